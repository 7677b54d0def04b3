/*
 * Fetches the student's classes and one class's record, turns the record's meetings into timed
 * rows, and opens a meeting, sends a review or writes a calendar file from them. A record enters
 * through setShownClass, which replaces shownClass_ and rebuilds the rows; spans() supplies the
 * times that both the rows and the joining code index by position. Joining goes through the Zoom
 * program or through openMeetingPage, whose meetingViews_ count keeps a second meeting page from
 * opening. Slow work runs as coroutines that hold a QPointer to the controller and test it after a
 * wait before touching members, while busy flags turn away a repeated request.
 */
#include "ClassController.h"

#include "ClassCalendar.h"
#include "Config/AppConfig.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "LearningLoad.h"
#include "MeetingReminders.h"
#include "Service/Http.h"
#include "Service/FileChooser.h"
#include "Service/LocalStore.h"
#include "Service/Navigation.h"
#include "Service/PlatformFiles.h"
#include "Service/Registry.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"
#include "utils/CustomSnackBar.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <iostream>

namespace {

// Both are process-wide and start out empty: an unset function and a default-constructed, invalid
// zone make now() and zone() fall back to the system's.
std::function<qint64()> g_clock;
QTimeZone g_zone;

const QUrl kDetailsPage(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/MyClassDetailsPage.qml"));
const QUrl kJitsiPage(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/JitsiMeetClass.qml"));
const QUrl kZoomPage(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/ZoomLaunchMeeting.qml"));
const QUrl kBbbPage(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/BigBlueButtonTest.qml"));
const QUrl kJitsiRoomPage(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/JitsiMeeting.qml"));

// Opaque red 255, green 87, blue 34.
const QColor kDeepOrange{0xFFFF5722};

void unableToStart() {
  CustomSnackBar::instance()->show(HomeController::translate("Error"),
                                   HomeController::translate("Unable to start live class"), CustomSnackBar::red,
                                   CustomSnackBar::Top);
}

// A missing value and an empty one both come out as an empty string, so callers that must tell
// them apart have to look at the optional itself.
QString text(const std::optional<std::string>& v) { return QString::fromStdString(v.value_or("")); }

}  // namespace

ClassController::ClassController(QObject* parent) : QObject(parent) {
  LearningLoad::clearOnSignOut(this, [this] {
    myClasses_.clear();
    classesState_.clear();
    MeetingReminders::instance()->clear();
  });
  // Single shot, because refreshSchedule works out a new wait each time it runs and starts the
  // timer again itself.
  scheduleTimer_.setSingleShot(true);
  connect(&scheduleTimer_, &QTimer::timeout, this, &ClassController::refreshSchedule);
}

void ClassController::registerLazily() {
  Registry::lazyPut<ClassController>(
      [] {
        auto* c = new ClassController;
        // Queued, so the load starts from the event loop after the factory has returned the
        // instance, not in the middle of its creation. With `c` as the context object, the call is
        // dropped if the instance is gone by then.
        QMetaObject::invokeMethod(c, [c] { c->load(); }, Qt::QueuedConnection);
        return c;
      },
      /*permanent=*/true);
}

ClassController* ClassController::obtain() {
  registerLazily();
  return Registry::find<ClassController>();
}

void ClassController::setClock(std::function<qint64()> nowMs) { g_clock = std::move(nowMs); }
void ClassController::setZone(const QTimeZone& zone) { g_zone = zone; }
qint64 ClassController::now() { return g_clock ? g_clock() : QDateTime::currentMSecsSinceEpoch(); }
QTimeZone ClassController::zone() { return g_zone.isValid() ? g_zone : QTimeZone::systemTimeZone(); }

// ---- the list ---------------------------------------------------------------------------------------------

QCoro::Task<void> ClassController::fetchAllMyClass(bool replace) {
  // The controller may be destroyed while the list is being fetched. The QPointer is a local of
  // the coroutine, so it can still be tested afterwards; it has to be tested before classesState_,
  // which is a member.
  QPointer<ClassController> self(this);
  co_await LearningLoad::run<MyClassModel>(
      this, &myClasses_, replace, [] { return RemoteServices::fetchAllMyClass(); },
      [this](bool busy) {
        if (classListBusy_ == busy) return;
        classListBusy_ = busy;
        emit classListBusyChanged();
      },
      &classesState_);
  // The reminders follow the classes the student owns.
  if (!self || !classesState_.loaded()) co_return;
  // Reached only with a loaded list. After a failed load the reminders keep the ids they had,
  // instead of being told that the student owns nothing.
  std::vector<qint64> ids;
  for (const MyClassModel& c : myClasses_.items()) ids.push_back(c.id);
  MeetingReminders::instance()->setOwned(std::move(ids));
}

void ClassController::load() { fetchAllMyClass(false); }
void ClassController::refresh() { fetchAllMyClass(true); }

// ---- the details ------------------------------------------------------------------------------------------

void ClassController::setSelectedClassId(int id) {
  // Only records the choice. The record is fetched by getClassDetails, which reads this id when it
  // starts.
  if (selectedClassId_ == id) return;
  selectedClassId_ = id;
  emit selectedClassIdChanged();
}

void ClassController::setDetailsTab(int tab) {
  if (detailsTab_ == tab) return;
  detailsTab_ = tab;
  emit detailsTabChanged();
}

void ClassController::setClassBusy(bool busy) {
  if (classBusy_ == busy) return;
  classBusy_ = busy;
  emit classBusyChanged();
}

void ClassController::setShownClass(CourseMain course) {
  // Has to come before the move on the next line, which empties `course`. The blank record used
  // for "nothing to show" has a null id and is not reported to the reminders.
  if (!course.id.is_null()) MeetingReminders::instance()->classLoaded(course);
  shownClass_ = std::move(course);
  emit shownClassChanged();
  // Comes after the assignment because the rows are built from shownClass_. It also re-arms the
  // timer, which was set for the previous class's meetings.
  refreshSchedule();
}

// Loads the selected class under a ticket, and an answer whose ticket is no longer current changes
// nothing. Say class 5 is opened and then class 7 before 5 has answered: the late record of 5 is
// dropped. When a load fails, the record on screen stays if it is the class asked for (a failed
// retry of 7 while 7 is shown); otherwise a blank one replaces it.
QCoro::Task<void> ClassController::getClassDetails() {
  QPointer<ClassController> self(this);
  // Copied before the wait, since the selection can change meanwhile and the failure branch must
  // compare with the class this request was for.
  const int id = selectedClassId_;
  setClassBusy(true);
  const int ticket = detailsState_.begin();
  try {
    std::optional<CourseMain> course = co_await RemoteServices::getClassDetails(id);
    if (!self) co_return;
    if (detailsState_.current(ticket)) {
      // An answer without a record counts as a failure, and a blank class is shown.
      if (course)
        detailsState_.succeed(ticket);
      else
        detailsState_.fail(ticket, FailureReason::ServerError);
      setShownClass(course ? std::move(*course) : CourseMain{});
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return;
    // Another class's record is never shown in place of the one asked for.
    if (detailsState_.fail(ticket, e) && !(shownClass_.id.is_number_integer() && shownClass_.id.get<qint64>() == id))
      setShownClass(CourseMain{});
  }
  // Only the current request clears the flag. One that was overtaken leaves it set for the newer
  // request still on its way.
  if (detailsState_.current(ticket)) setClassBusy(false);
}

void ClassController::retryDetails() { runLogged(getClassDetails()); }

// The id must be set first: a QCoro task runs at once up to its first suspension, so
// getClassDetails reads selectedClassId_ during this call. The page is pushed without waiting for
// the answer and fills in through the change signals.
void ClassController::openClass(int classId) {
  setSelectedClassId(classId);
  setDetailsTab(0);
  runLogged(getClassDetails());
  CatalogueNavigation::get()->push(kDetailsPage);
}

QString ClassController::courseTitle() const {
  const QString title = text(shownClass_.title);
  return title.isEmpty() ? HomeController::translate("No Title") : title;
}

QString ClassController::courseImage() const { return text(shownClass_.image); }

double ClassController::courseRating() const { return CatalogueRules::ratingOf(shownClass_.review); }

QString ClassController::courseRatingText() const {
  // Stays empty when the record has no review list at all, which is not the same as a list with
  // zero reviews.
  std::optional<std::size_t> count;
  if (shownClass_.reviews) count = shownClass_.reviews->size();
  return CatalogueRules::ratingLine(shownClass_.review, count, HomeController::translate("based on"),
                                    HomeController::translate("review"));
}

QString ClassController::provider() const {
  if (!shownClass_.classData) return {};
  switch (ClassRules::providerOf(shownClass_.classData->host)) {
    case ClassRules::Provider::Zoom: return QStringLiteral("zoom");
    case ClassRules::Provider::Bbb: return QStringLiteral("bbb");
    case ClassRules::Provider::Jitsi: return QStringLiteral("jitsi");
    case ClassRules::Provider::None: break;
  }
  return {};
}

QVariantMap ClassController::instructor() const {
  QVariantMap m;
  if (!shownClass_.instructor) return m;
  const User& u = *shownClass_.instructor;
  m["name"] = text(u.name);
  m["headline"] = text(u.headline);
  // The fallback to `image` applies only when there is no avatar value; an avatar that is present
  // but empty is kept.
  m["avatar"] = u.avatar ? text(u.avatar) : QString::fromStdString(u.image);
  m["rating"] = u.totalRating.value_or(0.0);
  m["about"] = text(u.about);
  return m;
}

QVariantList ClassController::reviews() const {
  QVariantList out;
  if (!shownClass_.reviews) return out;
  for (const Review& r : *shownClass_.reviews) {
    QVariantMap m;
    m["userImage"] = QString::fromStdString(r.userImage);
    m["userName"] = text(r.userName);
    m["star"] = r.star;
    m["comment"] = text(r.comment);
    out.push_back(m);
  }
  return out;
}

// ---- the schedule -----------------------------------------------------------------------------------------

std::vector<std::optional<ClassRules::Span>> ClassController::spans() const {
  // One entry per meeting, in the provider's order. A meeting with unreadable times keeps its
  // place as an empty optional, so entry i always belongs to meeting i of the provider's list;
  // refreshSchedule and joinMeeting rely on that. Leaving such entries out would make a tap on one
  // row join another meeting. A missing list gives an empty result.
  std::vector<std::optional<ClassRules::Span>> out;
  if (!shownClass_.classData) return out;
  const ClassData& c = *shownClass_.classData;
  const QTimeZone z = zone();
  switch (ClassRules::providerOf(c.host)) {
    case ClassRules::Provider::Zoom:
      if (c.zoomMeetings)
        for (const auto& m : *c.zoomMeetings) out.push_back(ClassRules::zoomSpan(m, z));
      break;
    case ClassRules::Provider::Bbb:
      if (c.bbbMeetings)
        for (const auto& m : *c.bbbMeetings) out.push_back(ClassRules::bbbSpan(m));
      break;
    case ClassRules::Provider::Jitsi:
      if (c.jitsiMeetings)
        for (const auto& m : *c.jitsiMeetings) out.push_back(ClassRules::jitsiSpan(m));
      break;
    case ClassRules::Provider::None: break;
  }
  return out;
}

// Rebuilds all rows from shownClass_ and sets the timer for the next change. It runs when a record
// is shown, when the timer fires and when a tap comes too late or too early.
void ClassController::refreshSchedule() {
  QVariantList rows;
  // Read once, so that every row and the timer are judged by the same instant.
  const qint64 at = now();
  const auto all = spans();
  if (shownClass_.classData) {
    const ClassData& c = *shownClass_.classData;
    const QTimeZone z = zone();
    const ClassRules::Provider p = ClassRules::providerOf(c.host);
    // Having an entry in `all` proves that this provider's list exists, because spans() filled it
    // from there. That is why the optional lists are dereferenced below without a test, and why
    // the last branch can only be Jitsi.
    for (std::size_t i = 0; i < all.size(); ++i) {
      std::optional<qint64> minutes;
      QString topic;
      if (p == ClassRules::Provider::Zoom) {
        minutes = ClassRules::zoomMinutes((*c.zoomMeetings)[i]);
        topic = text((*c.zoomMeetings)[i].topic);
      } else if (p == ClassRules::Provider::Bbb) {
        minutes = ClassRules::bbbMinutes((*c.bbbMeetings)[i]);
        topic = text((*c.bbbMeetings)[i].topic);
      } else {
        minutes = ClassRules::jitsiMinutes((*c.jitsiMeetings)[i]);
        topic = text((*c.jitsiMeetings)[i].topic);
      }
      const ClassRules::State state = ClassRules::stateAt(all[i], at);
      const ClassRules::RowTexts t = ClassRules::rowTexts(all[i], minutes, p != ClassRules::Provider::Zoom, z);
      rows.push_back(QVariantMap{{"index", static_cast<int>(i)},
                                 {"topic", topic},
                                 {"date", t.date},
                                 {"times", t.times},
                                 {"duration", t.duration},
                                 {"state", ClassRules::stateName(state)},
                                 {"color", ClassRules::rowColor(state)},
                                 {"icon", ClassRules::rowIcon(state)}});
    }
  }
  schedule_ = rows;
  emit scheduleChanged();
  // One timer to the next start or end among the rows.
  scheduleTimer_.stop();
  // Without a further start or end the timer stays stopped.
  if (const auto next = ClassRules::nextChange(all, at + 1)) {
    // Fires one millisecond past the change, so the state has already turned when the rows are
    // rebuilt: at 1,000 with a change at 61,000 the wait is 60,001 ms. The cap of a day
    // (86,400,000 ms) keeps the value within int, which ends near 24.8 days; a capped timer simply
    // rebuilds the rows and measures again.
    const qint64 wait = std::min<qint64>(*next - at + 1, 24LL * 3600 * 1000);
    scheduleTimer_.start(static_cast<int>(std::max<qint64>(wait, 1)));
  }
}

// ---- joining ----------------------------------------------------------------------------------------------

void ClassController::setJoining(bool joining) {
  if (joining_ == joining) return;
  joining_ = joining;
  emit joiningChanged();
}

void ClassController::join(int index) { runLogged(joinMeeting(index)); }

// Checks the tap, then hands over to the provider's way of joining. joining_ stays set until that
// has finished, so further taps return at the first line. An exception from any provider is logged
// here, and the flag is still released.
QCoro::Task<void> ClassController::joinMeeting(int index) {
  if (joining_ || !shownClass_.classData) co_return;
  const auto all = spans();
  if (index < 0 || static_cast<std::size_t>(index) >= all.size()) co_return;
  // Judged by the clock at the tap, not by the colour the row was drawn in.
  if (!ClassRules::joinable(all[static_cast<std::size_t>(index)], now())) {
    // The row was drawn for an earlier moment; redrawing shows why nothing opened.
    refreshSchedule();
    co_return;
  }
  const ClassData& c = *shownClass_.classData;
  const auto i = static_cast<std::size_t>(index);
  QPointer<ClassController> self(this);
  setJoining(true);
  try {
    switch (ClassRules::providerOf(c.host)) {
      case ClassRules::Provider::Zoom: {
        // A copy, because shownClass_ can be replaced while the join is waiting. The Jitsi case
        // has no wait and can use a reference.
        const ZoomMeeting meeting = (*c.zoomMeetings)[i];
        co_await joinZoom(meeting);
        break;
      }
      case ClassRules::Provider::Bbb: {
        const BbbMeeting meeting = (*c.bbbMeetings)[i];
        co_await joinBbb(meeting);
        break;
      }
      case ClassRules::Provider::Jitsi: {
        const JitsiMeeting& meeting = (*c.jitsiMeetings)[i];
        jitsiRoom_ = text(meeting.meetingId);
        jitsiSubject_ = text(meeting.topic);
        // Only the room and subject are prepared here. The meeting itself is opened later by
        // watchJitsi, which reads these two members.
        emit jitsiChanged();
        CatalogueNavigation::get()->push(kJitsiPage);
        break;
      }
      case ClassRules::Provider::None: break;
    }
  } catch (const std::exception& e) {
    logError(e);
  }
  if (self) setJoining(false);
}

// False means the address was refused, and callers then tell the student. An already open meeting
// page counts as success, with nothing changed, so no error appears for it.
bool ClassController::openMeetingPage(const QString& address, const QUrl& page) {
  if (!ClassRules::isWebAddress(address)) return false;
  // One meeting page at a time: a second one would keep the first one's microphone behind it.
  if (meetingViews_ > 0) return true;
  // Set before the page is pushed, so the page finds its address when it is created. meetingMayUse
  // also compares origins with this value.
  meetingAddress_ = QUrl(address);
  emit meetingAddressChanged();
  CatalogueNavigation::get()->push(page);
  return true;
}

bool ClassController::meetingMayLoad(const QUrl& target) {
  switch (ClassRules::navigationFor(target)) {
    case ClassRules::Navigation::Proceed: return true;
    case ClassRules::Navigation::Cancel: return false;
    case ClassRules::Navigation::HandToSystem: break;
  }
  // The page stays where it is; the system opens the link when it has a program for it.
  const QString link = target.toString();
  // The link is a parameter, not a capture: parameters are copied into the coroutine's frame,
  // while captures live in the lambda object, which is destroyed at the end of this statement,
  // before the coroutine resumes.
  runLogged([](QString link) -> QCoro::Task<void> {
    if (co_await PlatformFiles::current().canLaunch(link)) co_await PlatformFiles::current().launch(link);
  }(link));
  // Answered at once; whether the system can open the link is found out afterwards.
  return false;
}

bool ClassController::meetingMayUse(const QUrl& origin, const QString& feature) const {
  static const QHash<QString, ClassRules::Feature> features{
      {QStringLiteral("camera"), ClassRules::Feature::Camera},
      {QStringLiteral("microphone"), ClassRules::Feature::Microphone},
      {QStringLiteral("cameraAndMicrophone"), ClassRules::Feature::CameraAndMicrophone},
      {QStringLiteral("location"), ClassRules::Feature::Location},
  };
  // A feature name that is not in the table is judged as Other.
  return ClassRules::grants(meetingAddress_, origin, features.value(feature, ClassRules::Feature::Other));
}

void ClassController::meetingViewOpened() {
  ++meetingViews_;
  emit meetingViewsChanged();
}

void ClassController::meetingViewClosed() {
  // Keeps the count from going below zero when a close arrives without an open.
  if (meetingViews_ == 0) return;
  // A Jitsi meeting left by leaving its page ends with it.
  if (jitsiInMeeting_) {
    const ClassRules::JitsiEvent ended{QStringLiteral("terminated"),
                                       QString::fromStdString(nlohmann::json{{"roomName", jitsiLogRoom_.toStdString()},
                                                                             {"reason", "the page was left"}}.dump())};
    for (const QString& written : ClassRules::jitsiEventLines(jitsiLogRoom_, ended))
      std::cerr << written.toStdString() << std::endl;
  }
  // Clearing the room also ends the logging: jitsiConsoleLine ignores lines while it is empty, so
  // late output of the closed page is not recorded.
  jitsiInMeeting_ = false;
  jitsiLogRoom_.clear();
  --meetingViews_;
  emit meetingViewsChanged();
}

// Tries the installed Zoom program first and falls back to the web client. The fallback covers
// four outcomes: the system has no program for the link, asking threw, launching returned false,
// or launching threw. The error message appears only if the web address is refused as well.
QCoro::Task<void> ClassController::joinZoom(ZoomMeeting meeting) {
  const Deployment& d = Deployment::current();
  const QString id = ClassRules::orNull(meeting.meetingId);
  const QString password = ClassRules::orNull(meeting.password);
  const QString client = ClassRules::zoomAppLink(d.zoomAppHost, id, password);
  bool canOpen = false;
  try {
    canOpen = co_await PlatformFiles::current().canLaunch(client);
  } catch (const std::exception& e) {
    logError(e);  // cannot tell: the web client
  }
  if (canOpen) {
    bool launched = false;
    try {
      launched = co_await PlatformFiles::current().launch(client);
    } catch (const std::exception& e) {
      logError(e);
    }
    if (launched) co_return;
  }
  if (!openMeetingPage(ClassRules::zoomWebLink(d.zoomWebHost, id, password), kZoomPage)) unableToStart();
}

QCoro::Task<void> ClassController::joinBbb(BbbMeeting meeting) {
  // The exception ends in joinMeeting, which logs it and releases joining_.
  if (!LocalStore::instance().token()) throw std::runtime_error("no token is stored");
  const QString name = text(Registry::find<DashboardController>() ? Registry::find<DashboardController>()->currentUser().name
                                                                  : std::optional<std::string>{});
  HttpAnswer answer;
  try {
    answer = co_await RemoteServices::getBbbStartUrl(text(meeting.meetingId), name);
  } catch (const std::exception& e) {
    logError(e);
    unableToStart();
    co_return;
  }
  if (answer.status != 200) {
    unableToStart();
    co_return;
  }
  const nlohmann::json body = RemoteServices::parseLenient(answer.body);
  // The type tests come first because nlohmann's value() throws on anything but an object, and
  // get<std::string>() throws on a non-string. A body that is not an object, or has no text
  // status, yields an empty status and is answered with the "Waiting" message.
  const std::string status = body.is_object() && body.value("status", nlohmann::json()).is_string()
                                 ? body["status"].get<std::string>()
                                 : std::string();
  if (status != "running") {
    CustomSnackBar::instance()->show(HomeController::translate("Waiting"),
                                     QStringLiteral("The Live Class haven't started yet"), kDeepOrange,
                                     CustomSnackBar::Bottom);
    co_return;
  }
  // `body` is known to be an object here, since the status was read from it. A missing or non-text
  // url becomes an empty string, which is no web address and ends in the error message.
  const QString url = body.value("url", nlohmann::json()).is_string()
                          ? QString::fromStdString(body["url"].get<std::string>())
                          : QString();
  if (!openMeetingPage(url, kBbbPage)) unableToStart();
}

void ClassController::watchNow(bool audioOnly, bool audioMuted, bool videoMuted) {
  runLogged(watchJitsi(audioOnly, audioMuted, videoMuted));
}

// Contains no co_await, so it runs through in one go and needs no QPointer. joining_ is only
// tested, not set.
QCoro::Task<void> ClassController::watchJitsi(bool audioOnly, bool audioMuted, bool videoMuted) {
  if (joining_) co_return;
  const auto* session = Registry::find<DashboardController>();
  ClassRules::JitsiOptions o;
  o.room = jitsiRoom_;
  o.subject = jitsiSubject_;
  o.displayName = session ? text(session->currentUser().name) : QString();
  o.email = session ? text(session->currentUser().email) : QString();
  o.audioOnly = audioOnly;
  o.audioMuted = audioMuted;
  o.videoMuted = videoMuted;
  std::cerr << ClassRules::jitsiOptionsLine(o).toStdString() << std::endl;
  const QString server = Deployment::current().jitsiServer;
  const QString address = ClassRules::jitsiLink(server, o);
  if (address.isEmpty()) {
    unableToStart();
    co_return;
  }
  // With a meeting page open, openMeetingPage will leave that page in place, so its page text and
  // log room must stay those of the running meeting. The page text and its address have no signal
  // of their own: they are announced by meetingAddressChanged, which openMeetingPage emits, and so
  // must be set before that call.
  if (meetingViews_ == 0) {
    jitsiPage_ = ClassRules::jitsiMeetingPage(server, o);
    jitsiPageAddress_ = QUrl(ClassRules::jitsiPageAddress(server));
    jitsiLogRoom_ = o.room;
    jitsiInMeeting_ = false;
  }
  if (!openMeetingPage(address, kJitsiRoomPage)) unableToStart();
}

void ClassController::jitsiConsoleLine(const QString& line, const QUrl& source) {
  // The page's own scripts run at its address (or, by some engines' account, at the data it was given).
  const bool ours = source == jitsiPageAddress_ || source.scheme() == QLatin1String("data");
  // An empty room means that no Jitsi meeting page is being followed.
  if (jitsiLogRoom_.isEmpty() || !ours) return;
  const auto event = ClassRules::jitsiEventOf(line);
  if (!event) return;
  // Remembers whether an end is still owed: meetingViewClosed writes a "terminated" event only
  // while this is set, so a meeting that reported its own end is not logged as ended twice.
  if (event->event == QLatin1String("joined")) jitsiInMeeting_ = true;
  if (event->event == QLatin1String("terminated")) jitsiInMeeting_ = false;
  // Uses the room stored when the page was opened, because jitsiRoom_ may by now hold another
  // row's room. The lines are written before the page is left, since closing it clears that stored
  // room.
  for (const QString& written : ClassRules::jitsiEventLines(jitsiLogRoom_, *event))
    std::cerr << written.toStdString() << std::endl;
  // The meeting's own "leave" ends its page.
  if (event->event == QLatin1String("close") && meetingViews_ > 0) CatalogueNavigation::get()->back();
}

// ---- reviews ----------------------------------------------------------------------------------------------

void ClassController::setReviewInput(const QString& text) {
  if (classReviewInput_ == text) return;
  classReviewInput_ = text;
  emit reviewInputChanged();
}

bool ClassController::rateCourse() {
  // Cleared on every call, also when the sheet may not open, so a new review starts from empty
  // text. Without a HomeController the answer is false.
  setReviewInput(QString());
  // The sign-in prompt is the catalogue's.
  auto* home = Registry::find<HomeController>();
  return home && home->rateCourse();
}

void ClassController::startSubmitReview(double rating) {
  // A blank class has a null id, so there is nothing to review until a record is shown.
  if (!shownClass_.id.is_number_integer() || reviewSending_) return;
  runLogged(submitCourseReview(QVariant::fromValue(shownClass_.id.get<qint64>()), classReviewInput_, rating));
}

QCoro::Task<void> ClassController::submitCourseReview(QVariant courseId, QString text, double rating) {
  // Tested again here because this method is public and can be called without startSubmitReview.
  if (reviewSending_) co_return;
  QPointer<ClassController> self(this);
  reviewSending_ = true;
  emit reviewSendingChanged();
  const std::optional<QString> accepted = co_await HomeController::sendReview(courseId, text, rating);
  if (!self) co_return;
  // Released as soon as the server has answered; the reload further down does not count as
  // sending.
  reviewSending_ = false;
  emit reviewSendingChanged();
  // No value means the review was not accepted. The typed text stays in place for another attempt.
  if (!accepted) co_return;
  emit reviewAccepted();
  CustomSnackBar::instance()->snackBarSuccess(*accepted);
  // Reloads the selected class, not `courseId`. The text is cleared only when this has finished,
  // and the controller is tested again because it may have gone during the wait.
  co_await getClassDetails();
  if (self) setReviewInput(QString());
}

// ---- the schedule as a calendar file ----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> ClassController::exportSchedule() {
  QPointer<ClassController> self(this);
  // A copy, so that the events and the title describe the same class even if another one is shown
  // while the save dialog is open.
  const CourseMain course = shownClass_;
  const std::vector<ClassCalendar::Event> events =
      ClassCalendar::classEvents(course, zone(), QUrl(app_config::serverOrigin()).host());
  const QString title = text(course.title);
  auto failed = [](const QString& message) {
    CustomSnackBar::instance()->bottom(HomeController::translate("Error"), message, /*success=*/false);
  };
  // Checked before the dialog, so the student is not asked for a place for a file without events.
  if (events.empty()) {
    failed(HomeController::translate("No meeting of this class has readable times"));
    co_return std::nullopt;
  }
  // (Locals only in the awaited call: GCC 12 mishandles temporaries of a co_await expression.)
  const QStringList filters{QStringLiteral("iCalendar (*.ics)")};
  const QString suggested = ClassCalendar::fileName(title);
  const std::optional<QString> chosen = co_await FileChooser::instance()->chooseSaveFile(filters, suggested);
  // A cancelled dialog ends quietly, without a message.
  if (!self || !chosen) co_return std::nullopt;
  QString path = *chosen;
  // A bare name gets the ending ("plan" becomes "plan.ics"); a name that already has one, such as
  // "plan.txt", is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ics");
  QSaveFile out(path);
  // QSaveFile writes to a temporary file and puts it in place only on commit(). If opening,
  // writing or committing fails, the later steps are skipped and a file already at that path keeps
  // its old content.
  if (!out.open(QIODevice::WriteOnly) || out.write(ClassCalendar::calendar(title, events, now())) < 0 || !out.commit()) {
    std::cerr << "calendar: cannot write " << path.toStdString() << ": " << out.errorString().toStdString() << "\n";
    failed(HomeController::translate("The schedule could not be saved: ") + out.errorString());
    co_return std::nullopt;
  }
  // The path reads left to right in an Arabic message too.
  CustomSnackBar::instance()->bottom(HomeController::translate("Success"),
                                     HomeController::translate("Schedule saved: ") + QChar(0x2066) + path + QChar(0x2069),
                                     /*success=*/true);
  co_return path;
}

void ClassController::saveToCalendar() {
  // The flag stays set while the save dialog is open, so a second tap cannot open another one.
  if (exporting_) return;
  exporting_ = true;
  emit exportingChanged();
  QPointer<ClassController> self(this);
  // Holds the QPointer instead of `this`, as it may run after the controller has gone.
  const auto done = [self] {
    if (!self) return;
    self->exporting_ = false;
    emit self->exportingChanged();
  };
  // `self` and `done` are passed as parameters so that they live in the coroutine's frame, as in
  // meetingMayLoad. An exception from exportSchedule would skip the inner done(), which is why
  // runLogged is given it too; otherwise exporting_ could stay set and block later exports.
  runLogged([](QPointer<ClassController> self, std::function<void()> done) -> QCoro::Task<void> {
    if (self) co_await self->exportSchedule();
    done();
  }(self, done), done);
}
