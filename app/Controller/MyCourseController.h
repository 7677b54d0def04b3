// The student's enrolled courses: the dashboard's course list and the enrolled-course view (the course
// record, the lesson last opened, the question being written). One shared instance.
#pragma once

#include "LearningRules.h"
#include "Model/Course/CourseMain.h"
#include "Service/LoadState.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class MyCourseController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(LearningListModel* myCourses READ myCourses CONSTANT)
  // The grid's courses: the chip's (All, In progress, Completed), in list order or the last opened first.
  Q_PROPERTY(LearningListModel* shownCourses READ shownCourses CONSTANT)
  Q_PROPERTY(int courseFilter READ courseFilter WRITE setCourseFilter NOTIFY arrangementChanged)
  Q_PROPERTY(bool recentFirst READ recentFirst WRITE setRecentFirst NOTIFY arrangementChanged)
  // Moves whenever a lesson is opened (the cards' "Continue" lines read it).
  Q_PROPERTY(int lastLessonsRevision READ lastLessonsRevision NOTIFY lastLessonsChanged)
  Q_PROPERTY(bool isLoadingCourses READ isLoadingCourses NOTIFY isLoadingCoursesChanged)
  // The list's last load (its failure and "Retry" show over an empty list).
  Q_PROPERTY(LoadState* coursesState READ coursesState CONSTANT)
  // The list shown is the copy saved at the last load (not refreshed since the program started).
  Q_PROPERTY(bool savedCopy READ savedCopy NOTIFY savedCopyChanged)
  // The course shown is its saved copy (the server could not be reached).
  Q_PROPERTY(bool detailsSaved READ detailsSaved NOTIFY savedCopyChanged)
  Q_PROPERTY(int openedCourseId READ openedCourseId WRITE setOpenedCourseId NOTIFY openedCourseIdChanged)
  Q_PROPERTY(int selectedLessonId READ selectedLessonId WRITE setSelectedLessonId NOTIFY selectedLessonIdChanged)
  Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY isLoadingDetailsChanged)
  Q_PROPERTY(LoadState* detailsState READ detailsState CONSTANT)
  // The enrolled view's tab selector (Curriculum, Files, Q/A).
  Q_PROPERTY(int detailsTab READ detailsTab WRITE setDetailsTab NOTIFY detailsTabChanged)
  Q_PROPERTY(bool isSubmittingComment READ isSubmittingComment NOTIFY isSubmittingCommentChanged)
  Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
  // The course shown, as the view draws it.
  Q_PROPERTY(QVariant courseId READ courseId NOTIFY courseDetailsChanged)
  Q_PROPERTY(bool hasCourse READ hasCourse NOTIFY courseDetailsChanged)
  Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY courseDetailsChanged)
  Q_PROPERTY(QString courseImage READ courseImage NOTIFY courseDetailsChanged)
  Q_PROPERTY(double courseRating READ courseRating NOTIFY courseDetailsChanged)
  Q_PROPERTY(QString courseRatingText READ courseRatingText NOTIFY courseDetailsChanged)
  Q_PROPERTY(QVariantList chapters READ chapters NOTIFY courseDetailsChanged)
  Q_PROPERTY(QVariantList files READ files NOTIFY courseDetailsChanged)
  Q_PROPERTY(QVariantList comments READ comments NOTIFY courseDetailsChanged)
 public:
  explicit MyCourseController(QObject* parent = nullptr);
  // The registered instance, registered and created when absent.
  static MyCourseController* obtain();
  // Registers the lazy factory (first registration wins); the instance loads its list when created.
  static void registerLazily();

  LearningListModel* myCourses() { return &myCourses_; }
  MyCourseListModel& courseList() { return myCourses_; }
  LearningListModel* shownCourses() { return &shownCourses_; }
  MyCourseListModel& shownCourseList() { return shownCourses_; }
  int courseFilter() const { return static_cast<int>(courseFilter_); }
  void setCourseFilter(int filter);
  bool recentFirst() const { return recentFirst_; }
  void setRecentFirst(bool recent);
  int lastLessonsRevision() const { return lastLessonsRevision_; }
  bool savedCopy() const { return savedCopy_; }
  bool detailsSaved() const { return detailsSaved_; }
  // The lesson of the course last opened on this machine: {lesson, name, at}, empty when none.
  QVariantMap lastLesson(qint64 courseId) const;
  // A card's "Continue" line (empty when no lesson of the course was opened).
  Q_INVOKABLE QString continueLine(qint64 courseId) const;
  bool isLoadingCourses() const { return isLoadingCourses_; }
  LoadState* coursesState() { return &coursesState_; }
  int openedCourseId() const { return openedCourseId_; }
  void setOpenedCourseId(int id);
  int selectedLessonId() const { return selectedLessonId_; }
  void setSelectedLessonId(int id);
  bool isLoadingDetails() const { return isLoadingDetails_; }
  LoadState* detailsState() { return &detailsState_; }
  int detailsTab() const { return detailsTab_; }
  void setDetailsTab(int tab);
  bool isSubmittingComment() const { return isSubmittingComment_; }
  QString commentText() const { return commentText_; }
  void setCommentText(const QString& text);
  bool canSend() const { return LearningRules::canSend(commentText_, isSubmittingComment_); }
  const CourseMain& courseDetails() const { return courseDetails_; }

  QVariant courseId() const;
  bool hasCourse() const { return !courseDetails_.id.is_null(); }
  QString courseTitle() const { return QString::fromStdString(courseDetails_.title.value_or("")); }
  QString courseImage() const { return QString::fromStdString(courseDetails_.image); }
  double courseRating() const;
  QString courseRatingText() const;
  QVariantList chapters() const;
  QVariantList files() const;
  QVariantList comments() const;

  // Operations.
  // Merges /my-courses into the list; `replace` (a refresh) puts the answer in place instead.
  QCoro::Task<void> fetchMyCourse(bool replace = false);
  QCoro::Task<void> getCourseDetails();
  QCoro::Task<void> submitComment(QString courseId, QString text);
  // Opening a course from a card: the overlay, the course's id, the first tab, no lesson, the details,
  // then the enrolled view.
  QCoro::Task<void> openCourse(qint64 courseId);
  // Opening a lesson of the shown course (its index in the course's lessons).
  QCoro::Task<void> openLesson(int lessonIndex);
  // A card's "Continue": the course, then the lesson last opened in it (when it is still there).
  QCoro::Task<void> continueCourse(qint64 courseId);

  // Starters for the screens.
  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void clearCourses() { myCourses_.clear(); }
  Q_INVOKABLE void startOpenCourse(int courseId);
  Q_INVOKABLE void startOpenLesson(int lessonIndex);
  Q_INVOKABLE void startContinueCourse(int courseId);
  Q_INVOKABLE void retryDetails();
  // The send button and Ctrl+Enter: the question as typed, unless it is blank or one is on its way.
  Q_INVOKABLE void send();
  // The view closes: the question and the highlighted lesson are let go.
  Q_INVOKABLE void closeView();
  // The view opens: storage access for the course files (a refusal is only logged).
  Q_INVOKABLE void askStoragePermission();

 signals:
  void isLoadingCoursesChanged();
  void openedCourseIdChanged();
  void selectedLessonIdChanged();
  void isLoadingDetailsChanged();
  void detailsTabChanged();
  void isSubmittingCommentChanged();
  void commentTextChanged();
  void canSendChanged();
  void arrangementChanged();
  void lastLessonsChanged();
  void savedCopyChanged();
  void courseDetailsChanged();
  // A quiz lesson's details are in: the view opens the start dialog.
  void quizDialogRequested();

 private:
  void setLoadingCourses(bool busy);
  void setLoadingDetails(bool busy);
  void setSubmittingComment(bool busy);
  void setCourseDetails(CourseMain course);
  void rememberLesson(qint64 courseId, qint64 lessonId, const QString& name);
  void arrangeCourses();
  void setSaved(bool list, bool details);

  MyCourseListModel myCourses_;
  MyCourseListModel shownCourses_;
  LearningRules::CourseFilter courseFilter_ = LearningRules::CourseFilter::All;
  bool recentFirst_ = false;
  // Per student on this machine (let go at sign-out): course id (text) -> {lesson, name, at}.
  QVariantMap lastLessons_;
  int lastLessonsRevision_ = 0;
  bool savedCopy_ = false;
  bool detailsSaved_ = false;
  bool isLoadingCourses_ = false;
  LoadState coursesState_{[this] { refresh(); }};
  int openedCourseId_ = 1;
  int selectedLessonId_ = 0;
  bool isLoadingDetails_ = false;
  LoadState detailsState_{[this] { retryDetails(); }};
  int detailsTab_ = 0;
  bool isSubmittingComment_ = false;
  QString commentText_;
  CourseMain courseDetails_;
};
