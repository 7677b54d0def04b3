// Live classes against the demo server: signed in, the class tab, a class's schedule, and joining its live
// meeting. The address launcher records what it would open (VELLORA_AUTOMATION_OPENED_FILES) instead of
// starting a program; meeting services cannot run here, so the join addresses are asserted as handed over.
#include "support/Journey.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

using namespace journey;

namespace {

class ClassesJourney : public JourneyTest {
 protected:
  // Signed in; the dashboard's class tab with the student's five classes.
  Client& startOnClasses() {
    server = std::make_unique<Devserver>();
    EXPECT_TRUE(server->running());
    Client::Options options;
    options.serverOrigin = server->origin();
    record = records_.filePath("opened.txt");
    options.environment.insert("VELLORA_AUTOMATION_OPENED_FILES", record);
    options.environment.insert("VELLORA_ZOOM_WEB_HOST", "https://zoom.example.org");
    options.environment.insert("VELLORA_JITSI_SERVER", "https://meet.example.org");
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

  QTemporaryDir records_;
  QString record;
};

}  // namespace

TEST_F(ClassesJourney, ZoomScheduleUpcomingDoesNothingLiveOpensTheWebClient) {
  Client& app = startOnClasses();
  openClass(app, 4);
  EXPECT_EQ(text("meetingRow1Cell2"), "01:00");
  EXPECT_FALSE(text("meetingRow1Cell1").isEmpty());
  app.screenshot(artifactsDir() + "/classes-zoom-schedule.png");

  // The meeting in ten minutes: a tap opens nothing.
  ASSERT_TRUE(app.click("meetingRow2"));
  QThread::msleep(1500);
  EXPECT_TRUE(opened().isEmpty());

  // The live one: without a program for Zoom's scheme, Zoom's web client with the meeting and pass code.
  ASSERT_TRUE(app.click("meetingRow1"));
  ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, 10000));
  EXPECT_EQ(opened(), QStringList{"launch https://zoom.example.org/wc/81234567890/join?pwd=pass123"});
}

TEST_F(ClassesJourney, BigBlueButtonJoinAddressAndJitsiOptions) {
  Client& app = startOnClasses();
  openClass(app, 3);
  EXPECT_EQ(text("meetingRow1Cell2"), "01:30 Hr(s)");
  EXPECT_TRUE(text("meetingRow2Cell1").isEmpty()) << "an unreadable start has no times";
  ASSERT_TRUE(app.click("meetingRow1"));
  ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, 10000));
  const QString bbb = opened().value(0);
  EXPECT_TRUE(bbb.startsWith("launch " + server->origin() + "/bigbluebutton/api/join?")) << bbb.toStdString();
  EXPECT_TRUE(bbb.contains("meetingID=bbb-ui-live")) << bbb.toStdString();
  EXPECT_TRUE(server->requestedPaths().contains(QString::fromUtf8("/api/get-bbb-start-url/bbb-ui-live/سارة بن علي")))
      << "the student's name with its blanks, as one segment";

  ASSERT_TRUE(app.click("detailsBack"));
  ASSERT_TRUE(app.waitFor("myClassCard2", 10000));
  openClass(app, 2);
  ASSERT_TRUE(app.click("meetingRow2"));
  ASSERT_TRUE(app.waitFor("jitsiMeetClass"));
  app.screenshot(artifactsDir() + "/classes-jitsi-options.png");
  ASSERT_TRUE(app.click("jitsiVideoMuted"));  // video on
  ASSERT_TRUE(app.click("jitsiWatchNow"));
  ASSERT_TRUE(waitUntil([&] { return opened().size() >= 2; }, 10000));
  const QString jitsi = opened().value(1);
  EXPECT_TRUE(jitsi.startsWith("launch https://meet.example.org/vellora-english-club#config.startAudioOnly=true"
                               "&config.startWithAudioMuted=true&config.startWithVideoMuted=false"))
      << jitsi.toStdString();
}
