// The student's enrolled courses: the dashboard's course list and the enrolled-course view (the course
// record, the lesson last opened, the question being written). One shared instance.
#pragma once

#include "LearningRules.h"
#include "Model/Course/CourseMain.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class MyCourseController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(LearningListModel* myCourses READ myCourses CONSTANT)
  Q_PROPERTY(bool isLoadingCourses READ isLoadingCourses NOTIFY isLoadingCoursesChanged)
  // Why the last list load failed (empty when it did not); the page offers a retry over an empty list.
  Q_PROPERTY(QString coursesError READ coursesError NOTIFY coursesErrorChanged)
  Q_PROPERTY(int openedCourseId READ openedCourseId WRITE setOpenedCourseId NOTIFY openedCourseIdChanged)
  Q_PROPERTY(int selectedLessonId READ selectedLessonId WRITE setSelectedLessonId NOTIFY selectedLessonIdChanged)
  Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY isLoadingDetailsChanged)
  Q_PROPERTY(QString detailsError READ detailsError NOTIFY detailsErrorChanged)
  // The enrolled view's tab selector (Curriculum, Files, Q/A).
  Q_PROPERTY(int detailsTab READ detailsTab WRITE setDetailsTab NOTIFY detailsTabChanged)
  Q_PROPERTY(bool isSubmittingComment READ isSubmittingComment NOTIFY isSubmittingCommentChanged)
  Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
  // The course shown, as the view draws it.
  Q_PROPERTY(QVariant courseId READ courseId NOTIFY courseDetailsChanged)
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
  bool isLoadingCourses() const { return isLoadingCourses_; }
  QString coursesError() const { return coursesError_; }
  int openedCourseId() const { return openedCourseId_; }
  void setOpenedCourseId(int id);
  int selectedLessonId() const { return selectedLessonId_; }
  void setSelectedLessonId(int id);
  bool isLoadingDetails() const { return isLoadingDetails_; }
  QString detailsError() const { return detailsError_; }
  int detailsTab() const { return detailsTab_; }
  void setDetailsTab(int tab);
  bool isSubmittingComment() const { return isSubmittingComment_; }
  QString commentText() const { return commentText_; }
  void setCommentText(const QString& text);
  bool canSend() const { return LearningRules::canSend(commentText_, isSubmittingComment_); }
  const CourseMain& courseDetails() const { return courseDetails_; }

  QVariant courseId() const;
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

  // Starters for the screens.
  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void clearCourses() { myCourses_.clear(); }
  Q_INVOKABLE void startOpenCourse(int courseId);
  Q_INVOKABLE void startOpenLesson(int lessonIndex);
  Q_INVOKABLE void retryDetails();
  // The send button and Ctrl+Enter: the question as typed, unless it is blank or one is on its way.
  Q_INVOKABLE void send();
  // The view closes: the question and the highlighted lesson are let go.
  Q_INVOKABLE void closeView();
  // The view opens: storage access for the course files (a refusal is only logged).
  Q_INVOKABLE void askStoragePermission();

 signals:
  void isLoadingCoursesChanged();
  void coursesErrorChanged();
  void openedCourseIdChanged();
  void selectedLessonIdChanged();
  void isLoadingDetailsChanged();
  void detailsErrorChanged();
  void detailsTabChanged();
  void isSubmittingCommentChanged();
  void commentTextChanged();
  void canSendChanged();
  void courseDetailsChanged();
  // A quiz lesson's details are in: the view opens the start dialog.
  void quizDialogRequested();

 private:
  void setLoadingCourses(bool busy);
  void setCoursesError(const QString& reason);
  void setLoadingDetails(bool busy);
  void setDetailsError(const QString& reason);
  void setSubmittingComment(bool busy);
  void setCourseDetails(CourseMain course);

  MyCourseListModel myCourses_;
  bool isLoadingCourses_ = false;
  QString coursesError_;
  int openedCourseId_ = 1;
  int selectedLessonId_ = 0;
  bool isLoadingDetails_ = false;
  QString detailsError_;
  int detailsTab_ = 0;
  bool isSubmittingComment_ = false;
  QString commentText_;
  CourseMain courseDetails_;
};
