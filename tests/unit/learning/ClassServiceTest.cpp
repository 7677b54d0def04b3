// The class details and joining a meeting against a recording server on real sockets: what goes out on the
// wire (no token on the details, the token and encoded segments on the BigBlueButton request), what each
// answer does, what is handed to the system's address launcher and which meeting page opens in the app, with
// what it may use and where it may go. The clock is the test's.
#include "ServiceTest.h"

#include "CartController.h"
#include "ClassController.h"
#include "CustomSnackBar.h"
#include "HomeController.h"
#include "MeetingReminders.h"
#include "PlatformFiles.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <iostream>
#include <sstream>

namespace {

// The system's address launcher: what it was asked and what it opened.
struct Launcher final : PlatformFiles {
  bool zoomClient = false;  // a program for the zoomus scheme
  QStringList asked, launched;
  QCoro::Task<bool> storageGranted() override { co_return true; }
  QCoro::Task<OpenResult> openFile(QString) override { co_return OpenResult{}; }
  QCoro::Task<bool> canLaunch(QString url) override {
    asked << url;
    co_return url.startsWith("zoomus:") ? zoomClient : true;
  }
  QCoro::Task<bool> launch(QString url) override {
    launched << url;
    co_return true;
  }
};

constexpr qint64 kNow = 1710000000000;  // 2024-03-09T16:00:00Z
constexpr qint64 kNowS = kNow / 1000;

std::string meetingTimes(qint64 startS, int minutes) {
  auto iso = [](qint64 s) {
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ss.000000Z").toStdString();
  };
  return R"("start_time":")" + iso(startS) + R"(","end_time":")" + iso(startS + minutes * 60) +
         R"(","meeting_duration":")" + std::to_string(minutes) + R"(")";
}

std::string classBody(const std::string& host, const std::string& meetings, const char* title = "Live: Qt") {
  const std::string key = host == "Zoom" ? "zoom_meetings" : host == "BBB" ? "bbb_meetings" : "jitsi_meetings";
  return R"({"success":true,"data":{"id":10001,"title":")" + std::string(title) +
         R"(","image":"","reveiw":4,"reviews":[],"instructors":{"id":3,"name":"Mona","headline":"Teacher"},
         "class":{"id":10001,"title":{"en":"x"},"start_date":"2024-03-01","end_date":"2024-04-01","host":")" +
         host + R"(",")" + key + R"(":[)" + meetings + "]}}}";
}

const char* kCreated = R"("created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z")";

class ClassTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    Deployment d = Deployment::current();
    d.zoomAppHost = "zoom.us";
    d.zoomWebHost = QString::fromStdString(server.origin());
    d.jitsiServer = "https://meet.example.org";
    Deployment::setCurrent(d);
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<HomeController>([] { return new HomeController; }, true);
    Registry::lazyPut<ClassController>([] { return new ClassController; }, true);
    CustomSnackBar::instance()->dismiss();
    LocalStore::instance().setToken("tok-abc-123");
    // The session's own profile load gives the same student as the one set here, whichever ends last.
    server.answer("/api/user", 200,
                  R"({"success":true,"data":{"id":7,"name":"Sara Ali/..","email":"sara@example.org"}})");
    User u;
    u.name = "Sara Ali/..";
    u.email = "sara@example.org";
    Registry::find<DashboardController>()->setCurrentUser(u);
    auto l = std::make_unique<Launcher>();
    launcher = l.get();
    PlatformFiles::replace(std::move(l));
    ClassController::setClock([] { return kNow; });
    ClassController::setZone(QTimeZone::utc());
  }
  void TearDown() override {
    QTest::qWaitFor([&] { return !classes().joining() && !classes().classBusy(); }, 5000);
    PlatformFiles::replace(nullptr);
    ClassController::setClock(nullptr);
    ClassController::setZone(QTimeZone());
  }
  ClassController& classes() { return *Registry::find<ClassController>(); }
  void show(const std::string& body) {
    server.answer("/api/get-class-details/10001", 200, body);
    classes().setSelectedClassId(10001);
    QCoro::waitFor(classes().getClassDetails());
  }
  QString state(int row) { return classes().schedule().at(row).toMap().value("state").toString(); }

  Launcher* launcher = nullptr;
};

}  // namespace

TEST_F(ClassTest, DetailsWithoutTokenAScheduleByTheClockAndAFailedLoad) {
  show(classBody("Zoom", "{" + meetingTimes(kNowS - 3600, 60) + "," + kCreated + "},{" +
                             meetingTimes(kNowS - 600, 60) + "," + kCreated + "},{" + meetingTimes(kNowS + 1, 45) +
                             "," + kCreated + "}"));
  const auto sent = server.requestsTo("/api/get-class-details/10001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer null");
  EXPECT_FALSE(classes().classBusy());
  EXPECT_EQ(classes().courseTitle(), "Live: Qt");
  EXPECT_EQ(classes().provider(), "zoom");
  ASSERT_EQ(classes().schedule().size(), 3);
  EXPECT_EQ(state(0), "over");  // ends exactly now
  EXPECT_EQ(state(1), "live");
  EXPECT_EQ(state(2), "upcoming");
  const QVariantMap live = classes().schedule().at(1).toMap();
  EXPECT_EQ(live["date"].toString(), "Mar 9, 2024");
  EXPECT_EQ(live["times"].toString(), QString::fromUtf8("\u206803:50 مساءً\u2069 - \u206804:50 مساءً\u2069"));
  EXPECT_EQ(live["duration"].toString(), "01:00");
  EXPECT_EQ(classes().instructor()["name"].toString(), "Mona");

  // The row drawn as upcoming turns live when the clock passes its start, judged at the tap.
  ClassController::setClock([] { return kNow + 1001; });
  classes().refreshSchedule();
  EXPECT_EQ(state(2), "live");

  // A refused load: no class, "No Title", the failure's reason, busy down.
  server.answer("/api/get-class-details/10001", 404, R"({"success":false,"message":"gone"})");
  QCoro::waitFor(classes().getClassDetails());
  EXPECT_FALSE(classes().hasClass());
  EXPECT_EQ(classes().courseTitle(), HomeController::translate("No Title"));
  EXPECT_TRUE(classes().detailsState()->failed());
  EXPECT_FALSE(classes().classBusy());
  EXPECT_TRUE(classes().schedule().isEmpty());

  // A provider written "zoom": an empty schedule.
  show(classBody("zoom", "{" + meetingTimes(kNowS - 600, 60) + "," + kCreated + "}"));
  EXPECT_TRUE(classes().hasClass());
  EXPECT_TRUE(classes().schedule().isEmpty());
}

TEST_F(ClassTest, ZoomOpensTheClientWhenTheSystemHasOneElseTheWebClient) {
  show(classBody("Zoom", R"({"meeting_id":"857 46","password":"a#b&c",)" + meetingTimes(kNowS - 600, 60) + "," +
                             kCreated + R"(},{"meeting_id":"999",)" + meetingTimes(kNowS + 600, 60) + "," + kCreated +
                             R"(},{"meeting_id":"123",)" + meetingTimes(kNowS - 60, 60) + "," + kCreated + "}"));
  // An upcoming row: nothing is asked or opened.
  QCoro::waitFor(classes().joinMeeting(1));
  EXPECT_TRUE(launcher->asked.isEmpty());
  EXPECT_TRUE(launcher->launched.isEmpty());

  launcher->zoomClient = true;
  QCoro::waitFor(classes().joinMeeting(0));
  EXPECT_EQ(launcher->launched, QStringList{"zoomus://zoom.us/join?confno=857%2046&pwd=a%23b%26c"});

  // Without a program for the scheme: Zoom's web client in the app, the missing pass code written null.
  launcher->zoomClient = false;
  launcher->launched.clear();
  QCoro::waitFor(classes().joinMeeting(2));
  EXPECT_EQ(launcher->asked.last(), "zoomus://zoom.us/join?confno=123&pwd=null");
  EXPECT_TRUE(launcher->launched.isEmpty());
  const QString web = QString::fromStdString(server.origin()) + "/wc/123/join?pwd=null";
  EXPECT_EQ(classes().meetingAddress(), QUrl(web));
  EXPECT_FALSE(classes().joining());

  // The page: the camera and microphone for the meeting's own origin only, nothing else for anyone.
  const QUrl own = QUrl(web).adjusted(QUrl::RemovePath | QUrl::RemoveQuery);
  struct Use {
    QUrl origin;
    const char* feature;
    bool granted;
  };
  for (const Use& u : {Use{own, "camera", true}, Use{own, "microphone", true}, Use{own, "cameraAndMicrophone", true},
                       Use{own, "location", false}, Use{own, "other", false},
                       Use{QUrl("http://127.0.0.1:1"), "camera", false},
                       Use{QUrl("https://zoom.example.org"), "cameraAndMicrophone", false}})
    EXPECT_EQ(classes().meetingMayUse(u.origin, u.feature), u.granted) << u.origin.toString().toStdString() << " "
                                                                         << u.feature;

  // Its navigations: web pages load inside; the Zoom client's link goes to the system when it has a program
  // for it; any other scheme goes nowhere.
  EXPECT_TRUE(classes().meetingMayLoad(QUrl("https://zoom.example.org/wc/123/start")));
  const QUrl clientLink("zoomus://zoom.us/join?confno=123");
  EXPECT_FALSE(classes().meetingMayLoad(clientLink));
  QTest::qWait(50);
  EXPECT_EQ(launcher->asked.last(), clientLink.toString());
  EXPECT_TRUE(launcher->launched.isEmpty()) << "no program for it";
  launcher->zoomClient = true;
  EXPECT_FALSE(classes().meetingMayLoad(clientLink));
  QTest::qWaitFor([&] { return !launcher->launched.isEmpty(); }, 2000);
  EXPECT_EQ(launcher->launched, QStringList{clientLink.toString()});
  launcher->asked.clear();
  for (const char* other : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "chrome://gpu",
                            "vellora-unknown:join"})
    EXPECT_FALSE(classes().meetingMayLoad(QUrl(other))) << other;
  QTest::qWait(50);
  EXPECT_TRUE(launcher->asked.isEmpty());
  EXPECT_EQ(launcher->launched.size(), 1);
}

TEST_F(ClassTest, BigBlueButtonRunningWaitingAndRefused) {
  const std::string live = R"({"meeting_id":"bbb/1","datetime":")" + std::to_string(kNowS - 60) +
                           R"(","duration":90,)" + kCreated + "}";
  show(classBody("BBB", live + R"(,{"meeting_id":"bbb-2","datetime":"soon","duration":90,)" + kCreated + "}"));
  EXPECT_EQ(state(0), "live");
  EXPECT_EQ(state(1), "unreadable");
  EXPECT_TRUE(classes().schedule().at(1).toMap()["times"].toString().isEmpty());
  EXPECT_EQ(classes().schedule().at(0).toMap()["duration"].toString(), "01:30 Hr(s)");

  const std::string path = "/api/get-bbb-start-url/bbb/1/Sara Ali/..";  // as the server decodes it
  server.answer(path, 200, R"({"status":"running","url":"https://bbb.example.org/html5client/join?s=1"})");
  QCoro::waitFor(classes().joinMeeting(0));
  auto sent = server.requestsTo(path);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/api/get-bbb-start-url/bbb%2F1/Sara%20Ali%2F..");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-abc-123");
  EXPECT_EQ(classes().meetingAddress(), QUrl("https://bbb.example.org/html5client/join?s=1"));
  EXPECT_TRUE(classes().meetingMayUse(QUrl("https://bbb.example.org"), "cameraAndMicrophone"));

  // A join address that is not a web address is never opened.
  QSignalSpy pages(&classes(), &ClassController::meetingAddressChanged);
  for (const char* url : {R"x("javascript:alert(1)")x", R"x("file:///etc/passwd")x", "null"}) {
    CustomSnackBar::instance()->dismiss();
    server.answer(path, 200, std::string(R"({"status":"running","url":)") + url + "}");
    QCoro::waitFor(classes().joinMeeting(0));
    EXPECT_EQ(pages.size(), 0) << url;
    EXPECT_EQ(CustomSnackBar::instance()->message(), HomeController::translate("Unable to start live class"));
  }

  CustomSnackBar::instance()->dismiss();
  server.answer(path, 200, R"({"status":"waiting","url":null})");
  QCoro::waitFor(classes().joinMeeting(0));
  EXPECT_EQ(CustomSnackBar::instance()->title(), HomeController::translate("Waiting"));
  EXPECT_EQ(CustomSnackBar::instance()->message(), "The Live Class haven't started yet");

  CustomSnackBar::instance()->dismiss();
  server.answer(path, 500, "<html>oops</html>");
  QCoro::waitFor(classes().joinMeeting(0));
  EXPECT_EQ(CustomSnackBar::instance()->title(), HomeController::translate("Error"));
  EXPECT_EQ(CustomSnackBar::instance()->message(), HomeController::translate("Unable to start live class"));
  EXPECT_EQ(pages.size(), 0);

  // Two taps while the first request is on its way: one request, one page.
  server.clear();
  server.answer(path, 200, R"({"status":"running","url":"https://bbb.example.org/j"})");
  server.delay(path, 300);
  classes().join(0);
  classes().join(0);
  QTest::qWaitFor([&] { return !classes().joining(); }, 5000);
  EXPECT_EQ(server.requestsTo(path).size(), 1u);
  EXPECT_EQ(pages.size(), 1);
  EXPECT_EQ(classes().meetingAddress(), QUrl("https://bbb.example.org/j"));

  // Without a stored token nothing is sent.
  server.clear();
  LocalStore::instance().removeToken();
  QCoro::waitFor(classes().joinMeeting(0));
  EXPECT_TRUE(server.requestsTo(path).empty());
}

TEST_F(ClassTest, JitsiOptionsReachTheRoomAndAnEmptyRoomOpensNothing) {
  show(classBody("Jitsi", R"({"id":1,"meeting_id":"room one","topic":"Club","datetime":")" +
                              std::to_string(kNowS - 60) + R"(","duration":30,)" + kCreated +
                              R"(},{"id":2,"meeting_id":"open","datetime":")" + std::to_string(kNowS - 60) + R"(",)" +
                              kCreated + R"(},{"id":3,"meeting_id":"","datetime":")" + std::to_string(kNowS - 60) +
                              R"(","duration":30,)" + kCreated + "}"));
  EXPECT_EQ(state(0), "live");
  EXPECT_EQ(state(1), "over") << "no length: never live";
  EXPECT_EQ(classes().schedule().at(1).toMap()["duration"].toString(), "00:00 Hr(s)");

  QCoro::waitFor(classes().joinMeeting(0));
  EXPECT_EQ(classes().jitsiRoom(), "room one");
  EXPECT_EQ(classes().jitsiSubject(), "Club");
  std::stringstream log;
  std::streambuf* const cerr = std::cerr.rdbuf(log.rdbuf());
  QCoro::waitFor(classes().watchJitsi(true, true, false));
  // The meeting's page: the server's external API, standing at the server's root. Its events go to the log;
  // lines of other scripts (the meeting's own frame) do not, whatever they say.
  EXPECT_EQ(classes().jitsiPageAddress(), QUrl("https://meet.example.org/"));
  EXPECT_TRUE(classes().jitsiPage().contains(R"(<script src="https://meet.example.org/external_api.js">)"));
  const QString joined = R"(vellora-jitsi-event:{"event":"joined","message":{"roomName":"room one","id":"ab12"}})";
  classes().jitsiConsoleLine(joined, QUrl("https://meet.example.org/room%20one"));
  classes().jitsiConsoleLine(joined, QUrl("https://meet.example.org/"));
  classes().jitsiConsoleLine("console.log from the page", QUrl("https://meet.example.org/"));
  std::cerr.rdbuf(cerr);
  EXPECT_EQ(QString::fromStdString(log.str()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"Jitsi options: room=room one, serverURL=, subject=Club, displayName=Sara Ali/.., "
                         "email=sara@example.org, audioOnly=true, audioMuted=true, videoMuted=false, "
                         "welcomepage.enabled=false",
                         R"(joined with message: {"id":"ab12","roomName":"room one"})",
                         R"(room one joined with message: {"id":"ab12","roomName":"room one"})"}));
  EXPECT_EQ(classes().meetingAddress().toString(QUrl::FullyEncoded),
            "https://meet.example.org/room%20one#config.startAudioOnly=true&config.startWithAudioMuted=true"
            "&config.startWithVideoMuted=false&config.prejoinPageEnabled=false&config.welcomePage.disabled=true"
            "&config.subject=%22Club%22&userInfo.displayName=%22Sara%20Ali%2F..%22"
            "&userInfo.email=%22sara%40example.org%22");
  EXPECT_TRUE(launcher->launched.isEmpty());

  QSignalSpy pages(&classes(), &ClassController::meetingAddressChanged);
  QCoro::waitFor(classes().joinMeeting(2));
  EXPECT_EQ(classes().jitsiRoom(), "");
  QCoro::waitFor(classes().watchJitsi(true, true, true));
  EXPECT_EQ(pages.size(), 0);
  EXPECT_EQ(CustomSnackBar::instance()->message(), HomeController::translate("Unable to start live class"));
}

TEST_F(ClassTest, AReviewIsSentOnceRefusedKeepsTheTextAcceptedReloads) {
  show(classBody("Zoom", ""));
  // Refused: the server's message, the text kept, sending over.
  server.answer("/api/submit-review", 422, R"({"success":false,"message":"You already reviewed this class"})");
  classes().setReviewInput("Great class");
  classes().startSubmitReview(5);
  classes().startSubmitReview(5);  // a second press while the first is on its way
  EXPECT_TRUE(classes().reviewSending());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !classes().reviewSending(); }, 5000));
  auto sent = server.requestsTo("/api/submit-review");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields["course_id"], "10001");
  EXPECT_EQ(sent[0].fields["review"], "Great class");
  EXPECT_EQ(sent[0].fields["rating"], "5.0");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "You already reviewed this class");
  EXPECT_EQ(classes().reviewInput(), "Great class");

  // Accepted: the sheet is told, the class reloads, the text goes.
  server.answer("/api/submit-review", 200, R"({"success":true,"message":"Review submitted"})");
  bool accepted = false;
  QObject::connect(&classes(), &ClassController::reviewAccepted, [&] { accepted = true; });
  const auto detailsBefore = server.requestsTo("/api/get-class-details/10001").size();
  QCoro::waitFor(classes().submitCourseReview(10001, "Great class", 4.5));
  EXPECT_TRUE(accepted);
  EXPECT_FALSE(classes().reviewSending());
  EXPECT_EQ(server.requestsTo("/api/submit-review").back().fields["rating"], "4.5");
  EXPECT_EQ(server.requestsTo("/api/get-class-details/10001").size(), detailsBefore + 1);
  EXPECT_EQ(classes().reviewInput(), "");

  // Unreachable: busy ends all the same.
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:9";
  Deployment::setCurrent(d);
  classes().setReviewInput("again");
  QCoro::waitFor(classes().submitCourseReview(10001, "again", 3));
  EXPECT_FALSE(classes().reviewSending());
  EXPECT_EQ(classes().reviewInput(), "again");
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Reminders: ten minutes before each meeting of an owned class starts, once each, on the test's clock; a class
// the student does not own reminds of nothing; signing out forgets them.
TEST_F(ClassTest, RemindersTenMinutesAheadOfOwnedMeetingsOnceEach) {
  struct Shown {
    QString title, body, tag;
  };
  std::vector<Shown> shown;
  MeetingReminders& reminders = *MeetingReminders::instance();
  reminders.setSink([&](const QString& title, const QString& body, const QString& tag) { shown.push_back({title, body, tag}); });
  qint64 now = kNow;
  ClassController::setClock([&] { return now; });
  auto meeting = [](int id, qint64 startS, const char* topic) {
    return "{\"id\":" + std::to_string(id) + ",\"topic\":\"" + topic + "\"," + meetingTimes(startS, 45) + "," + kCreated + "}";
  };
  server.answer("/api/my-classes", 200, R"({"data":[{"id":10001,"title":"Live: Qt"}]})");
  server.answer("/api/get-class-details/10001", 200,
                classBody("Zoom", meeting(1, kNowS - 60, "started") + "," + meeting(2, kNowS + 5 * 60, "in five") + "," +
                                      meeting(3, kNowS + 25 * 60, "in twenty-five") + "," +
                                      meeting(4, kNowS + 10 * 60, "in ten")));
  QCoro::waitFor(classes().fetchAllMyClass(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000)) << shown.size();
  // In five and in exactly ten minutes; not the one that started, nor the one in twenty-five.
  EXPECT_TRUE(shown[0].body.startsWith("in five\nLive: Qt\nMar 9, 2024 · ")) << shown[0].body.toStdString();
  EXPECT_TRUE(shown[1].body.startsWith("in ten\n"));
  EXPECT_EQ(shown[0].title, HomeController::translate("Live class starting soon"));
  EXPECT_EQ(ReminderRules::classOfTag(shown[0].tag), 10001);

  // The list and the class page again: nothing twice.
  QCoro::waitFor(classes().fetchAllMyClass(true));
  show(classBody("Zoom", meeting(2, kNowS + 5 * 60, "in five") + "," + meeting(3, kNowS + 25 * 60, "in twenty-five")));
  QTest::qWait(200);
  EXPECT_EQ(shown.size(), 2u);
  // Its moment comes: the one in twenty-five (at start − 10 min to the millisecond).
  now = kNow + 15 * 60 * 1000 - 1;
  reminders.check();
  EXPECT_EQ(shown.size(), 2u);
  now = kNow + 15 * 60 * 1000;
  reminders.check();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[2].body.startsWith("in twenty-five\n"));

  // A class the student does not own, and after signing out: nothing.
  server.answer("/api/get-class-details/10001", 200, classBody("Zoom", meeting(6, kNowS + 20 * 60, "later")));
  reminders.clear();
  show(classBody("Zoom", meeting(6, kNowS + 20 * 60, "later")));
  now = kNow + 11 * 60 * 1000;
  reminders.check();
  EXPECT_EQ(shown.size(), 3u);
  reminders.setSink(nullptr);
}
