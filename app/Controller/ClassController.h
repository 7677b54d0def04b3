// The student's live classes: the dashboard's list, one class's details with its meeting schedule, and
// joining a meeting that is on. One shared instance.
#pragma once

#include "ClassRules.h"
#include "LearningRules.h"
#include "Model/Course/CourseMain.h"
#include "Service/LoadState.h"

#include <QObject>
#include <QTimeZone>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class ClassController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(LearningListModel* myClasses READ myClasses CONSTANT)
  Q_PROPERTY(bool classListBusy READ classListBusy NOTIFY classListBusyChanged)
  Q_PROPERTY(LoadState* classesState READ classesState CONSTANT)
  // The class details.
  Q_PROPERTY(int selectedClassId READ selectedClassId WRITE setSelectedClassId NOTIFY selectedClassIdChanged)
  Q_PROPERTY(bool classBusy READ classBusy NOTIFY classBusyChanged)
  Q_PROPERTY(LoadState* detailsState READ detailsState CONSTANT)
  Q_PROPERTY(int detailsTab READ detailsTab WRITE setDetailsTab NOTIFY detailsTabChanged)
  Q_PROPERTY(bool hasClass READ hasClass NOTIFY shownClassChanged)
  // The header's fields (the course header reads these names); "No Title" when the class has none.
  Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY shownClassChanged)
  Q_PROPERTY(QString courseImage READ courseImage NOTIFY shownClassChanged)
  Q_PROPERTY(double courseRating READ courseRating NOTIFY shownClassChanged)
  Q_PROPERTY(QString courseRatingText READ courseRatingText NOTIFY shownClassChanged)
  // "zoom", "bbb", "jitsi" or "" (no schedule).
  Q_PROPERTY(QString provider READ provider NOTIFY shownClassChanged)
  // One map per meeting: index, topic, date, times, duration, state ("live", "upcoming", "over", "unreadable").
  Q_PROPERTY(QVariantList schedule READ schedule NOTIFY scheduleChanged)
  Q_PROPERTY(QVariantMap instructor READ instructor NOTIFY shownClassChanged)
  Q_PROPERTY(QVariantList reviews READ reviews NOTIFY shownClassChanged)
  Q_PROPERTY(bool joining READ joining NOTIFY joiningChanged)
  // The review being written (the review sheet reads these names) and its sending.
  Q_PROPERTY(QString reviewInput READ reviewInput WRITE setReviewInput NOTIFY reviewInputChanged)
  Q_PROPERTY(bool reviewRunning READ reviewSending NOTIFY reviewSendingChanged)
  Q_PROPERTY(bool reviewSending READ reviewSending NOTIFY reviewSendingChanged)
  // The Jitsi page's meeting: room and subject.
  Q_PROPERTY(QString jitsiRoom READ jitsiRoom NOTIFY jitsiChanged)
  Q_PROPERTY(QString jitsiSubject READ jitsiSubject NOTIFY jitsiChanged)
  // The meeting page's address, and how many meeting pages are open (leaving one ends it).
  Q_PROPERTY(QUrl meetingAddress READ meetingAddress NOTIFY meetingAddressChanged)
  Q_PROPERTY(int meetingViews READ meetingViews NOTIFY meetingViewsChanged)
  // The Jitsi meeting's own page (Jitsi's external API joining the room) and the address it stands at.
  Q_PROPERTY(QString jitsiPage READ jitsiPage NOTIFY meetingAddressChanged)
  Q_PROPERTY(QUrl jitsiPageAddress READ jitsiPageAddress NOTIFY meetingAddressChanged)
  // The schedule is being written to a calendar file.
  Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
 public:
  explicit ClassController(QObject* parent = nullptr);
  static ClassController* obtain();
  // Registers the lazy factory (first registration wins); the instance loads its list when created.
  static void registerLazily();

  LearningListModel* myClasses() { return &myClasses_; }
  MyClassListModel& classList() { return myClasses_; }
  bool classListBusy() const { return classListBusy_; }
  LoadState* classesState() { return &classesState_; }

  int selectedClassId() const { return selectedClassId_; }
  void setSelectedClassId(int id);
  bool classBusy() const { return classBusy_; }
  LoadState* detailsState() { return &detailsState_; }
  int detailsTab() const { return detailsTab_; }
  void setDetailsTab(int tab);
  const CourseMain& shownClass() const { return shownClass_; }
  bool hasClass() const { return !shownClass_.id.is_null(); }
  QString courseTitle() const;
  QString courseImage() const;
  double courseRating() const;
  QString courseRatingText() const;
  QString provider() const;
  QVariantList schedule() const { return schedule_; }
  QVariantMap instructor() const;
  QVariantList reviews() const;
  bool joining() const { return joining_; }
  QString reviewInput() const { return classReviewInput_; }
  void setReviewInput(const QString& text);
  bool reviewSending() const { return reviewSending_; }
  QString jitsiRoom() const { return jitsiRoom_; }
  QString jitsiSubject() const { return jitsiSubject_; }
  QUrl meetingAddress() const { return meetingAddress_; }
  int meetingViews() const { return meetingViews_; }
  QString jitsiPage() const { return jitsiPage_; }
  QUrl jitsiPageAddress() const { return jitsiPageAddress_; }
  bool exporting() const { return exporting_; }

  // The clock and zone the schedule is judged by (tests set their own; nullptr/invalid: the system's).
  static void setClock(std::function<qint64()> nowMs);
  static void setZone(const QTimeZone& zone);
  static qint64 now();
  static QTimeZone zone();

  QCoro::Task<void> fetchAllMyClass(bool replace = false);
  QCoro::Task<void> getClassDetails();
  // Joins the meeting of a schedule row when it is on by the clock at this moment; one join at a time.
  QCoro::Task<void> joinMeeting(int index);
  // The Jitsi page's "Watch now": the meeting with the three options.
  QCoro::Task<void> watchJitsi(bool audioOnly, bool audioMuted, bool videoMuted);
  // Sends a review of the class; one at a time. Accepted: the sheet closes, the class reloads, the text is
  // cleared; refused: the server's message, the text kept.
  QCoro::Task<void> submitCourseReview(QVariant courseId, QString text, double rating);
  // The shown class's meetings as a calendar file where the student chooses (the save dialog); the file
  // written, or nothing (cancelled, no meeting with readable times, not written — each said).
  QCoro::Task<std::optional<QString>> exportSchedule();

  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();
  // A card of the class tab: the class's details, then its page.
  Q_INVOKABLE void openClass(int classId);
  Q_INVOKABLE void retryDetails();
  Q_INVOKABLE void join(int index);
  Q_INVOKABLE void watchNow(bool audioOnly, bool audioMuted, bool videoMuted);
  // The schedule's states by the clock now (the timer does this at each start and end).
  Q_INVOKABLE void refreshSchedule();
  // "Rate the course": true when the sheet may open (signed in), else the sign-in prompt.
  Q_INVOKABLE bool rateCourse();
  Q_INVOKABLE void startSubmitReview(double rating);
  // The meeting page's navigations: true when one may load inside; the Zoom client's links are handed to the
  // system when it has a program for them, everything else stays out.
  Q_INVOKABLE bool meetingMayLoad(const QUrl& target);
  // Whether the meeting page may use a device ("camera", "microphone", "cameraAndMicrophone", "location",
  // "other") for a page of this origin: the camera and microphone for the meeting's own origin only.
  Q_INVOKABLE bool meetingMayUse(const QUrl& origin, const QString& feature) const;
  Q_INVOKABLE void meetingViewOpened();
  Q_INVOKABLE void meetingViewClosed();
  // A console line of the Jitsi meeting's page from the script at `source`: the meeting's events are written
  // to the diagnostic log, and the page is left when the meeting asks to be closed. Lines of other scripts
  // (the meeting's frame, anything it loads) are not the page's events.
  Q_INVOKABLE void jitsiConsoleLine(const QString& line, const QUrl& source);
  // "Save to calendar": one export at a time.
  Q_INVOKABLE void saveToCalendar();

 signals:
  void classListBusyChanged();
  void selectedClassIdChanged();
  void classBusyChanged();
  void detailsTabChanged();
  void shownClassChanged();
  void scheduleChanged();
  void joiningChanged();
  void jitsiChanged();
  void meetingAddressChanged();
  void meetingViewsChanged();
  void reviewInputChanged();
  void reviewSendingChanged();
  void reviewAccepted();
  void exportingChanged();

 private:
  void setClassBusy(bool busy);
  void setJoining(bool joining);
  void setShownClass(CourseMain course);
  QCoro::Task<void> joinZoom(ZoomMeeting meeting);
  QCoro::Task<void> joinBbb(BbbMeeting meeting);
  // Opens a meeting's web address (http/https only) on the page given; false when it was not one.
  bool openMeetingPage(const QString& address, const QUrl& page);
  std::vector<std::optional<ClassRules::Span>> spans() const;

  MyClassListModel myClasses_;
  bool classListBusy_ = false;
  LoadState classesState_{[this] { refresh(); }};
  int selectedClassId_ = 1;
  bool classBusy_ = false;
  LoadState detailsState_{[this] { retryDetails(); }};
  int detailsTab_ = 0;
  CourseMain shownClass_;
  QVariantList schedule_;
  QTimer scheduleTimer_;
  bool joining_ = false;
  QString jitsiRoom_;
  QString jitsiSubject_;
  QUrl meetingAddress_;
  int meetingViews_ = 0;
  QString jitsiPage_;
  QUrl jitsiPageAddress_;
  // The room of the Jitsi meeting whose page is open, and whether it joined and has not ended yet.
  QString jitsiLogRoom_;
  bool jitsiInMeeting_ = false;
  QString classReviewInput_;
  bool reviewSending_ = false;
  bool exporting_ = false;
};
