// Live classes against the demo server: signed in, the class tab, a class's schedule, and joining its live
// meeting. Meetings open in the app on the demo server's stand-ins for the meeting services (another origin than
// the LMS's), whose pages ask for the camera and microphone, frame a third party asking for the camera and the
// location, and show what each got in their title. The web engine has fake capture devices. The address
// launcher records what it would open (VELLORA_AUTOMATION_OPENED_FILES) instead of starting a program.
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <map>

using namespace journey;

namespace {

class ClassesJourney : public JourneyTest {
 protected:
  // Signed in; the dashboard's class tab with the student's five classes. A server already started is kept.
  Client& startOnClasses(const std::map<QString, QString>& environment = {}, const QString& homeDir = {}) {
    if (!server) server = std::make_unique<Devserver>();
    EXPECT_TRUE(server->running());
    const QJsonObject services = QJsonDocument::fromJson(server->admin("GET", "/__admin/meeting-services")).object();
    meetings = services.value("zoom_web_host").toString();
    EXPECT_FALSE(meetings.isEmpty());
    Client::Options options;
    options.serverOrigin = server->origin();
    record = records_.filePath("opened.txt");
    options.environment.insert("VELLORA_AUTOMATION_OPENED_FILES", record);
    // The save dialog's answer: the path written in this file.
    options.environment.insert("VELLORA_AUTOMATION_FILE_CHOICE", records_.filePath("choice.txt"));
    options.environment.insert("VELLORA_ZOOM_WEB_HOST", meetings);
    options.environment.insert("VELLORA_JITSI_SERVER", services.value("jitsi_server").toString());
    options.environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                               "--disable-gpu --disable-dev-shm-usage --use-fake-device-for-media-stream");
    for (const auto& [name, value] : environment) options.environment.insert(name, value);
    options.homeDir = homeDir;
    Client& app = startClient(options);
    EXPECT_TRUE(app.waitFor("homePage", 10000));
    signInFromCart(app);
    EXPECT_TRUE(app.click("tabDashboard"));
    EXPECT_TRUE(app.waitFor("courseAndClass"));
    EXPECT_TRUE(app.click("dashboardTab1"));
    EXPECT_TRUE(app.waitFor("myClassCard4", 10000)) << "the student's five classes";
    return app;
  }
  // The class cards, newest enrolment first: 10005, 10004, 10003 (Jitsi), 10002 (BBB), 10001 (Zoom).
  void openClass(Client& app, int card) {
    ASSERT_TRUE(app.click(QStringLiteral("myClassCard%1").arg(card)));
    ASSERT_TRUE(app.waitFor("myClassDetailsPage"));
    ASSERT_TRUE(app.waitFor("meetingRow3", 10000));
  }
  QStringList opened() {
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QString text(const QString& name) { return client->property(name, "text").toString(); }
  // A cell's text as read, without the marks that keep its direction.
  QString plain(const QString& name) {
    QString t = text(name);
    for (const char16_t mark : {u'\u200e', u'\u200f', u'\u2068', u'\u2069'}) t.remove(QChar(mark));
    return t;
  }
  // The meeting page once both it and the third party it frames have their answers.
  QString meetingOutcome() {
    QString title;
    waitUntil([&] {
      title = client->property("meetingView", "title").toString();
      return title.startsWith("media=") && !title.contains("asking");
    }, 20000);
    return title;
  }
  // Leaving a meeting page ends it.
  void expectLeft(const QString& page) {
    EXPECT_TRUE(client->waitFor(page, 10000, /*shown=*/false));
    EXPECT_TRUE(client->waitFor("myClassDetailsPage"));
    EXPECT_EQ(client->property("myClassDetailsPage", "openMeetingViews").toInt(), 0);
  }

  // Whether the middle of a control, as the window shows it, has turned from `blank` to something drawn.
  bool waitForFirstPaint(const QString& name, const QColor& blank) {
    const QString shot = records_.filePath("paint.png");
    return waitUntil([&] {
      const QJsonObject at = client->command({{"cmd", "find"}, {"name", name}});
      const QPoint middle(qRound(at.value("x").toDouble() + client->property(name, "width").toDouble() / 2),
                          qRound(at.value("y").toDouble() + client->property(name, "height").toDouble() / 2));
      const QImage picture = client->screenshot(shot) ? QImage(shot) : QImage();
      return picture.valid(middle) && picture.pixelColor(middle) != blank;
    }, 20000);
  }

  QTemporaryDir records_;
  QString record;
  QString meetings;  // the meeting services' origin
};

}  // namespace

TEST_F(ClassesJourney, ZoomUpcomingDoesNothingLiveOpensTheWebClientWithTheCameraForItsOriginOnly) {
  Client& app = startOnClasses();
  openClass(app, 4);
  EXPECT_EQ(text("meetingRow1Cell2"), "01:00");
  EXPECT_FALSE(text("meetingRow1Cell1").isEmpty());
  app.screenshot(artifactsDir() + "/classes-zoom-schedule.png");

  // The meeting in ten minutes: a tap opens nothing.
  ASSERT_TRUE(app.click("meetingRow2"));
  QThread::msleep(1500);
  EXPECT_FALSE(shown(app, "zoomLaunchMeeting"));
  EXPECT_TRUE(opened().isEmpty());

  // The live one: without a program for Zoom's scheme, Zoom's web client in the app with the meeting and pass
  // code. The camera and microphone are the meeting's; the third party it frames gets neither, nor the location.
  ASSERT_TRUE(app.click("meetingRow1"));
  ASSERT_TRUE(app.waitFor("zoomLaunchMeeting", 10000));
  EXPECT_EQ(app.property("meetingView", "url").toString(), meetings + "/wc/81234567890/join?pwd=pass123");
  EXPECT_EQ(meetingOutcome(), "media=granted third=camera=denied location=denied");
  EXPECT_EQ(app.property("myClassDetailsPage", "openMeetingViews").toInt(), 1);
  app.screenshot(artifactsDir() + "/classes-zoom-web-client.png");
  EXPECT_TRUE(opened().isEmpty());

  // The page has no bar: the back key leaves it, and the page ends.
  ASSERT_TRUE(app.key("Escape"));
  expectLeft("zoomLaunchMeeting");
}

TEST_F(ClassesJourney, BigBlueButtonJoinPageAndJitsiRoomWithItsOptions) {
  Client& app = startOnClasses();
  openClass(app, 3);
  EXPECT_EQ(text("meetingRow1Cell2"), "01:30 Hr(s)");
  EXPECT_TRUE(text("meetingRow2Cell1").isEmpty()) << "an unreadable start has no times";

  // The schedule saved as a calendar file where the save dialog says: the three meetings with readable
  // times, in UTC, with their ids; CRLF line ends.
  const QString ics = records_.filePath("schedule.ics");
  {
    QFile choice(records_.filePath("choice.txt"));
    ASSERT_TRUE(choice.open(QIODevice::WriteOnly));
    choice.write(ics.toUtf8() + "\n");
  }
  const qint64 clickedAt = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(app.click("saveToCalendar"));
  QByteArray file;
  EXPECT_TRUE(waitUntil([&] {
    QFile f(ics);
    file = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return file.endsWith("END:VCALENDAR\r\n");
  }, 10000));
  EXPECT_TRUE(file.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n")) << file.toStdString();
  EXPECT_EQ(file.count("\n"), file.count("\r\n")) << "every line ends with CRLF";
  EXPECT_EQ(file.count("BEGIN:VEVENT"), 3) << file.toStdString();
  EXPECT_EQ(file.count("UID:class-10002-bbb-"), 3);
  EXPECT_TRUE(file.contains("SUMMARY:" + QString::fromUtf8("مراجعة التصاميم").toUtf8() + "\r\n"));
  EXPECT_FALSE(file.contains("Unreadable start"));
  // The live meeting began half an hour before the server's now, written in UTC.
  const qsizetype live = file.indexOf("SUMMARY:Live critique");
  const qsizetype start = file.lastIndexOf("DTSTART:", live);
  ASSERT_TRUE(live > 0 && start > 0);
  QDateTime liveStart = QDateTime::fromString(QString::fromLatin1(file.mid(start + 8, 15)), "yyyyMMdd'T'HHmmss");
  liveStart.setTimeZone(QTimeZone::utc());
  EXPECT_EQ(file.mid(start + 23, 3), "Z\r\n");
  EXPECT_LT(std::abs(liveStart.toSecsSinceEpoch() - (clickedAt - 30 * 60)), 120) << file.mid(start, 26).toStdString();
  EXPECT_TRUE(app.waitFor("snackbar"));
  EXPECT_EQ(text("snackbarMessage"), QString::fromUtf8("حُفظ الجدول: \u2066") + ics + QChar(0x2069));
  app.screenshot(artifactsDir() + "/classes-schedule-saved.png");
  EXPECT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false)) << "(a showing message takes the next back step)";
  ASSERT_TRUE(app.click("meetingRow1"));
  ASSERT_TRUE(app.waitFor("bigBlueButtonTest", 10000));
  const QString bbb = app.property("meetingView", "url").toString();
  EXPECT_TRUE(bbb.startsWith(meetings + "/bigbluebutton/api/join?")) << bbb.toStdString();
  EXPECT_TRUE(bbb.contains("meetingID=bbb-ui-live")) << bbb.toStdString();
  EXPECT_TRUE(server->requestedPaths().contains(QString::fromUtf8("/api/get-bbb-start-url/bbb-ui-live/سارة بن علي")))
      << "the student's name with its blanks, as one segment";
  EXPECT_EQ(meetingOutcome(), "media=granted third=camera=denied location=denied");
  app.screenshot(artifactsDir() + "/classes-bbb-page.png");
  ASSERT_TRUE(app.click("meetingBack"));
  expectLeft("bigBlueButtonTest");

  ASSERT_TRUE(app.click("detailsBack"));
  ASSERT_TRUE(app.waitFor("myClassCard2", 10000));
  openClass(app, 2);
  ASSERT_TRUE(app.click("meetingRow2"));
  ASSERT_TRUE(app.waitFor("jitsiMeetClass"));
  app.screenshot(artifactsDir() + "/classes-jitsi-options.png");
  ASSERT_TRUE(app.click("jitsiVideoMuted"));  // video on
  ASSERT_TRUE(app.click("jitsiWatchNow"));
  ASSERT_TRUE(app.waitFor("jitsiMeeting", 10000));
  // Jitsi's external API (the stand-in's) frames the room with the options; the room got the camera and
  // microphone, its third party neither.
  QJsonObject room;
  EXPECT_TRUE(waitUntil([&] {
    for (const QJsonValue o : QJsonDocument::fromJson(server->admin("GET", "/__admin/meeting-outcomes")).array())
      if (o.toObject().value("service") == "Jitsi Meet") room = o.toObject();
    return !room.isEmpty();
  }, 20000));
  const QString address = room.value("address").toString();
  EXPECT_TRUE(address.startsWith(meetings + "/vellora-english-club#")) << address.toStdString();
  for (const char* option : {"config.startAudioOnly=true", "config.startWithAudioMuted=true",
                             "config.startWithVideoMuted=false", "config.prejoinPageEnabled=false"})
    EXPECT_TRUE(address.contains(option)) << option << " in " << address.toStdString();
  EXPECT_EQ(room.value("outcome").toString(), "media=granted third=camera=denied location=denied");
  // The options, then the meeting's events, in the log: the page's own line and the join's with the room.
  const QString name = QString::fromUtf8("سارة بن علي");
  QString log;
  EXPECT_TRUE(waitUntil([&] {
    log = QString::fromUtf8(app.standardError());
    return log.contains("vellora-english-club joined with message: ");
  }, 20000)) << log.toStdString();
  EXPECT_TRUE(log.contains("Jitsi options: room=vellora-english-club, serverURL=, subject=") &&
              log.contains("displayName=" + name) && log.contains("audioOnly=true, audioMuted=true, videoMuted=false"))
      << log.toStdString();
  for (const QString& line : {QString("\nwill join with message: {\"roomName\":\"vellora-english-club\"}"),
                              QString("\nvellora-english-club will join with message: {\"roomName\":\"vellora-english-club\"}"),
                              QString("\njoined with message: {\"avatarURL\":\"\",\"displayName\":\"" + name + "\","),
                              QString("\nvellora-english-club joined with message: {\"avatarURL\":\"\",\"displayName\":\"" + name + "\",")})
    EXPECT_TRUE(log.contains(line)) << line.toStdString();
  // The room's frame has painted over the page that holds it (its dark background) before the picture.
  EXPECT_TRUE(waitForFirstPaint("meetingView", QColor(0x1e, 0x1e, 0x1e))) << "the room's frame never painted";
  app.screenshot(artifactsDir() + "/classes-jitsi-meeting.png");
  // Leaving the page ends the meeting.
  ASSERT_TRUE(app.click("meetingBack"));
  EXPECT_TRUE(app.waitFor("jitsiMeeting", 10000, /*shown=*/false));
  EXPECT_TRUE(waitUntil([&] {
    return QString::fromUtf8(app.standardError()).contains("\nvellora-english-club terminated with message: ");
  }, 5000));
  EXPECT_TRUE(opened().isEmpty());
}

// The same meetings seen from two zones, and a meeting added a few seconds ahead while the schedule is open.
TEST_F(ClassesJourney, TheSameMeetingsInTwoZonesAndOneAddedAheadTurnsJoinableOnScreen) {
  struct Seen {
    QString zonedDate, zonedTimes, bareTimes;
  };
  std::map<QByteArray, Seen> seen;
  qint64 addedStart = 0;
  for (const QByteArray zone : {QByteArray("Asia/Riyadh"), QByteArray("America/New_York")}) {
    SCOPED_TRACE(zone.toStdString());
    Client& app = startOnClasses({{"TZ", QString::fromLatin1(zone)}});
    openClass(app, 4);
    if (addedStart == 0) {
      // Added while the schedule is open, far enough from a minute's turn that its minute is known here.
      waitUntil([] { return QDateTime::currentSecsSinceEpoch() % 60 < 45; }, 20000);
      addedStart = QDateTime::currentSecsSinceEpoch() + 8;
      const QByteArray added = server->admin("POST", "/__admin/meetings",
          R"({"class_id":10001,"provider":"Zoom","meeting_id":"555","topic":"Soon","start_in_seconds":8,"minutes":30})");
      ASSERT_TRUE(added.contains("\"success\":true")) << added.toStdString();
      // F5 loads the shown class again, and nothing of the dashboard under it.
      server->admin("DELETE", "/__admin/requests");
      ASSERT_TRUE(app.key("F5"));
      ASSERT_TRUE(app.waitFor("meetingRow4", 10000));
      const QStringList paths = server->requestedPaths().filter("/api/");
      EXPECT_TRUE(paths.contains("/api/get-class-details/10001")) << paths.join(' ').toStdString();
      EXPECT_FALSE(paths.contains("/api/my-classes")) << paths.join(' ').toStdString();
      // Between the live meeting and the one in ten minutes.
      ASSERT_TRUE(waitForProperty(app, "meetingRow2", "state", "upcoming", 10000));
      EXPECT_FALSE(app.property("meetingRow2", "enabled").toBool());
      // Its start passes with the page left alone: the row turns live and can be tapped.
      EXPECT_TRUE(waitForProperty(app, "meetingRow2", "state", "live", 15000));
      EXPECT_TRUE(app.property("meetingRow2", "enabled").toBool());
      app.screenshot(artifactsDir() + "/classes-added-live.png");
    } else {
      ASSERT_TRUE(app.waitFor("meetingRow4", 10000));
      EXPECT_EQ(app.property("meetingRow2", "state").toString(), "live");
    }
    // The added meeting's day and start in this zone, on the twelve-hour clock with the day-period mark.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(addedStart, QTimeZone(zone));
    const QString marked = QLocale::c().toString(start.time(), "hh:mm AP").left(5) + " " +
                           (start.time().hour() < 12 ? QString::fromUtf8("صباحًا") : QString::fromUtf8("مساءً"));
    EXPECT_EQ(text("meetingRow2Cell0"), QLocale(QLocale::English, QLocale::UnitedStates).toString(start.date(), "MMM d, yyyy"));
    EXPECT_TRUE(plain("meetingRow2Cell1").startsWith(marked)) << plain("meetingRow2Cell1").toStdString();
    seen[zone] = {text("meetingRow1Cell0"), plain("meetingRow1Cell1"), plain("meetingRow3Cell1")};
    client->closeAndWait();
  }
  // A time with its zone is one instant, shown eight hours apart; a bare time is the reader's wall time.
  EXPECT_NE(seen["Asia/Riyadh"].zonedTimes, seen["America/New_York"].zonedTimes);
  EXPECT_EQ(seen["Asia/Riyadh"].bareTimes, seen["America/New_York"].bareTimes);
  EXPECT_FALSE(seen["Asia/Riyadh"].bareTimes.isEmpty());
}

// The reminder ten minutes before a meeting, shown by the desktop's notification server (dunst, on the test
// session's bus and display), opens its class when activated. Then, with a program for Zoom's scheme (set as
// the default in the student's own settings by xdg-mime), the live meeting goes to it with the meeting and
// pass code, and nothing opens in the app.
TEST_F(ClassesJourney, AReminderOpensItsClassAndZoomGoesToTheSystemsZoomProgram) {
  QProcess notifications;
  notifications.start("dunst", {});
  ASSERT_TRUE(notifications.waitForStarted(5000)) << "dunst (scripts/setup-deps.sh)";
  ASSERT_TRUE(waitUntil([] { return QProcess::execute("dunstctl", {"count", "displayed"}) == 0; }, 10000));
  const QString asked = records_.filePath("notify.txt");
  QProcess monitor;
  monitor.setStandardOutputFile(asked);
  monitor.start("dbus-monitor", {"--session", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"});
  ASSERT_TRUE(monitor.waitForStarted(5000));
  auto notifyCalls = [&] {
    QFile f(asked);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };


  QTemporaryDir home;
  const QDir dir(home.path());
  ASSERT_TRUE(dir.mkpath("data/applications") && dir.mkpath("config"));
  const QString handler = dir.filePath("zoom-handler.sh");
  const QString received = dir.filePath("zoom-handler.txt");
  {
    QFile script(handler);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/zoom-handler.txt\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile desktop(dir.filePath("data/applications/vellora-test-zoom.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Zoom (test)\nExec=" + handler.toUtf8() +
                  " %u\nMimeType=x-scheme-handler/zoomus;\nNoDisplay=true\n");
  }
  const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
  ASSERT_FALSE(xdgMime.isEmpty()) << "xdg-utils (scripts/setup-deps.sh)";
  QProcess set;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  set.setProcessEnvironment(env);
  set.start(xdgMime, {"default", "vellora-test-zoom.desktop", "x-scheme-handler/zoomus"});
  ASSERT_TRUE(set.waitForFinished(10000));
  ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();

  // The address launcher really opens (nothing recorded in its place).
  Client& app = startOnClasses({{"VELLORA_AUTOMATION_OPENED_FILES", ""}}, home.path());
  // Signed in: the Zoom class's meeting in ten minutes is the only one starting that soon.
  QString calls;
  EXPECT_TRUE(waitUntil([&] { return (calls = notifyCalls()).contains("Starting soon"); }, 15000)) << calls.toStdString();
  EXPECT_TRUE(calls.contains(QString::fromUtf8("string \"حصة مباشرة تبدأ قريبًا\""))) << calls.toStdString();
  EXPECT_TRUE(calls.contains(QString::fromUtf8("string \"فتح الحصة\"")));
  EXPECT_EQ(calls.count("member=Notify"), 1) << calls.toStdString();
  // Activated (its default action, as a click does): the class opens on the dashboard.
  server->admin("DELETE", "/__admin/requests");
  EXPECT_EQ(QProcess::execute("dunstctl", {"action", "0"}), 0);
  ASSERT_TRUE(app.waitFor("myClassDetailsPage", 10000));
  ASSERT_TRUE(app.waitFor("meetingRow3", 10000));
  EXPECT_TRUE(server->requestedPaths().contains("/api/get-class-details/10001"));
  QThread::msleep(1000);
  EXPECT_EQ(notifyCalls().count("member=Notify"), 1) << "once each";
  ASSERT_TRUE(app.click("meetingRow1"));
  QStringList lines;
  EXPECT_TRUE(waitUntil([&] {
    QFile f(received);
    if (!f.open(QIODevice::ReadOnly)) return false;
    lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    return !lines.isEmpty();
  }, 15000));
  EXPECT_EQ(lines, QStringList{"zoomus://zoom.us/join?confno=81234567890&pwd=pass123"});
  EXPECT_FALSE(shown(app, "zoomLaunchMeeting"));
}
