// Video lessons from the catalogue, signed out: the free first lesson of a course nobody here owns plays
// with the product's name as its watermark, under each of the three players of the Settings screen (the
// first steps one quality down when the picture has waited 5 s for data, the second does not, the third
// starts with the tallest quality the screen holds); and what the player shows when its streams cannot be
// had: the host's refusal with Retry, the network gone with the offline panel over it until the server
// answers again.
#include "support/Journey.h"

#include <QThread>
#include <QUrl>

using namespace journey;

namespace {

// The stand-in video host's streams of the default manifest, tallest first.
const int kHeights[] = {1080, 720, 480, 360, 240, 144};
const char* const k720 = "/video-host/v/136.mp4";

class PlayerJourney : public JourneyTest {
 protected:
  double number(Client& app, const char* prop) { return app.property("videoPlayerPage", prop).toDouble(); }

  // All courses, the Python course (not owned), its curriculum with the first chapter open.
  void toCurriculum(Client& app) {
    ASSERT_TRUE(app.click("featuredSeeAll"));
    ASSERT_TRUE(app.waitFor("courseCard0"));
    ASSERT_TRUE(app.waitFor("homePage", 5000, /*shown=*/false));
    ASSERT_TRUE(app.type("headerSearch", QString::fromUtf8("بايثون")));
    QThread::msleep(300);
    ASSERT_TRUE(app.click("courseCard0"));
    ASSERT_TRUE(app.waitFor("courseDetailsPage"));
    ASSERT_TRUE(app.waitFor("enrollCourseButton", 10000)) << "a course the student does not own";
    ASSERT_TRUE(app.click("detailsTab1"));
    ASSERT_TRUE(app.waitFor("chapterCard0"));
    ASSERT_TRUE(app.click("expansionHeaderArea"));
    ASSERT_TRUE(app.waitFor("lessonRow0"));
    ASSERT_TRUE(app.waitFor("lockedLesson")) << "the later lessons are locked";
  }
  // The free first lesson, a video: the player opens over the course.
  void openFreeLesson(Client& app) {
    ASSERT_TRUE(app.click("lessonRow0"));
    ASSERT_TRUE(app.waitFor("videoPlayerPage"));
  }
  void waitPlaying(Client& app, int height) {
    ASSERT_TRUE(waitUntil([&] { return number(app, "frames") >= 5 && number(app, "videoHeight") == height; }, 30000))
        << number(app, "frames") << " frames at " << number(app, "videoHeight");
  }
  void leavePlayer(Client& app) {
    ASSERT_TRUE(app.key("Esc"));
    ASSERT_TRUE(app.waitFor("videoPlayerPage", 5000, /*shown=*/false));
    ASSERT_TRUE(app.waitFor("courseDetailsPage"));
  }
  // Settings (Ctrl+,): the player chooser, the n-th player confirmed; then back to the course.
  void choosePlayer(Client& app, int index) {
    ASSERT_TRUE(app.key("Ctrl+,"));
    ASSERT_TRUE(app.waitFor("settingsPage"));
    ASSERT_TRUE(press(app, "settingsPlayer"));
    ASSERT_TRUE(app.waitFor("playerChoice"));
    ASSERT_TRUE(app.click("playerChoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("playerOption%1").arg(index)));
    ASSERT_TRUE(app.click(QStringLiteral("playerOption%1").arg(index)));
    ASSERT_TRUE(waitUntil([&] { return app.property("playerChoice", "currentIndex").toInt() == index; }));
    ASSERT_TRUE(press(app, "playerConfirm"));
    ASSERT_TRUE(app.waitForText(QString::fromUtf8("تم اختيار مشغل %1").arg(index + 1)));
    ASSERT_TRUE(app.waitFor("playerNote", 5000, /*shown=*/false));
    // A sheet still closing keeps an Escape, and the message takes a back step while it shows.
    for (int i = 0; i < 4 && shown(app, "settingsPage"); ++i) {
      ASSERT_TRUE(app.key("Esc"));
      app.waitFor("settingsPage", 1500, /*shown=*/false);
    }
    ASSERT_FALSE(shown(app, "settingsPage"));
    ASSERT_TRUE(app.waitFor("lessonRow0"));
  }
  // The next request for the 720p stream gets two thirds of it at once (4 of its 6 s), then nothing for
  // 15 s. (The decoder holds back up to 16 pictures, 1.6 s here, so the picture stands at about 2 s.)
  void stallNext720(Devserver& s) {
    const qsizetype size = s.admin("GET", k720).size();  // made by the host now if it was not yet
    ASSERT_GT(size, 10000);
    s.admin("POST", "/__admin/faults",
            QStringLiteral(R"({"path":"%1","times":1,"hold_after":%2,"hold_ms":15000})").arg(k720).arg(size * 2 / 3).toUtf8());
  }
};

}  // namespace

TEST_F(PlayerJourney, AFreePreviewPlaysWithEachPlayerChoice) {
  Client& app = startAtHome();
  toCurriculum(app);

  // Nothing chosen yet: the first player. 720p plays, the picture waits for its data, and five seconds
  // later the next quality down plays from where the picture stood.
  stallNext720(*server);
  openFreeLesson(app);
  EXPECT_EQ(app.property("videoPlayerPage", "playerName").toString(), QString::fromUtf8("مشغل 1"));
  EXPECT_EQ(app.property("videoWatermark", "text").toString(), QString::fromUtf8("فيلورا")) << "signed out";
  waitPlaying(app, 720);
  app.screenshot(artifactsDir() + "/player-free-preview.png");
  double stoodAt = 0;
  ASSERT_TRUE(waitUntil([&] {
    if (number(app, "selectedHeight") != 720) return true;
    stoodAt = number(app, "position");
    return false;
  }, 20000)) << "no step down";
  EXPECT_EQ(number(app, "selectedHeight"), 480);
  EXPECT_GT(stoodAt, 1.0) << "it played before it stalled";
  waitPlaying(app, 480);
  EXPECT_GE(number(app, "position"), stoodAt - 0.6) << "the place is kept";
  leavePlayer(app);

  // The second player keeps the quality through the same wait.
  choosePlayer(app, 1);
  stallNext720(*server);
  openFreeLesson(app);
  EXPECT_EQ(app.property("videoPlayerPage", "playerName").toString(), QString::fromUtf8("مشغل 2"));
  waitPlaying(app, 720);
  QThread::msleep(9000);  // past the first player's 5 s from wherever the picture stalled
  EXPECT_EQ(number(app, "selectedHeight"), 720);
  EXPECT_EQ(number(app, "videoHeight"), 720);
  EXPECT_LT(number(app, "position"), 5.0) << "still waiting for the rest of the stream";
  leavePlayer(app);

  // The third starts with the tallest quality the screen holds (the test display is 1080 high).
  choosePlayer(app, 2);
  openFreeLesson(app);
  EXPECT_EQ(app.property("videoPlayerPage", "playerName").toString(), QString::fromUtf8("مشغل 3"));
  const int screen = static_cast<int>(number(app, "displayHeight"));
  int expected = kHeights[5];
  for (int h : kHeights)
    if (h <= screen) {
      expected = h;
      break;
    }
  ASSERT_TRUE(waitUntil([&] { return number(app, "selectedHeight") > 0; }, 20000));
  EXPECT_EQ(number(app, "selectedHeight"), expected) << "screen " << screen;
  if (screen >= 1080) EXPECT_EQ(expected, 1080) << "not the default 720";
  waitPlaying(app, expected);
  app.screenshot(artifactsDir() + "/player-third.png");

  // Back: the host hears nothing more.
  leavePlayer(app);
  const auto hostRequests = [&] { return server->requestedPaths().filter("/video-host/").size(); };
  const auto heard = hostRequests();
  QThread::msleep(1500);
  EXPECT_EQ(hostRequests(), heard);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PlayerJourney, AStreamThatCannotBeHadSaysWhyAndPlaysOnceItCanBe) {
  Client& app = startAtHome();
  toCurriculum(app);

  // The host refuses the stream: the reason with Retry, not a black picture.
  server->admin("POST", "/__admin/faults", QStringLiteral(R"({"path":"%1","times":-1,"status":404})").arg(k720).toUtf8());
  openFreeLesson(app);
  ASSERT_TRUE(app.waitFor("videoFailure", 30000));
  // The host's refusal, not the network (the demo server's Arabic table).
  EXPECT_EQ(app.property("videoFailureReason", "text").toString(), QString::fromUtf8("رفض مستضيف الفيديو البث أو قطعه"));
  EXPECT_TRUE(shown(app, "videoFailureRetry"));
  EXPECT_FALSE(shown(app, "videoStage"));
  EXPECT_FALSE(shown(app, "offlinePanel")) << "the server is there";
  app.screenshot(artifactsDir() + "/player-stream-refused.png");
  server->admin("DELETE", "/__admin/faults");
  ASSERT_TRUE(press(app, "videoFailureRetry"));
  waitPlaying(app, 720);
  EXPECT_FALSE(shown(app, "videoFailure"));
  leavePlayer(app);

  // The server goes away: the lesson opened then cannot have its streams. The player says why with Retry,
  // the offline panel covers the window; once the server answers again, the player starts by itself.
  const int port = QUrl(server->origin()).port();
  server.reset();
  openFreeLesson(app);
  ASSERT_TRUE(app.waitFor("videoFailure", 30000));
  EXPECT_TRUE(shown(app, "videoFailureRetry"));
  EXPECT_FALSE(shown(app, "videoStage"));
  // A connection nobody answers while the server does not answer either: the network, not the host.
  EXPECT_EQ(app.property("videoFailureReason", "text").toString(), QString::fromUtf8("يرجى التحقق من اتصالك بالإنترنت"));
  EXPECT_TRUE(app.waitFor("offlinePanel", 20000)) << "the offline panel over the player";
  app.screenshot(artifactsDir() + "/player-offline.png");
  server = std::make_unique<Devserver>(QStringList{"--port", QString::number(port)});
  ASSERT_TRUE(server->running()) << "the demo server took the port again";
  ASSERT_TRUE(app.waitFor("offlinePanel", 40000, /*shown=*/false)) << "back online";
  waitPlaying(app, 720);
  EXPECT_FALSE(shown(app, "videoFailure"));
  EXPECT_FALSE(shown(app, "videoBuffering"));
  app.screenshot(artifactsDir() + "/player-back-online.png");
  EXPECT_EQ(app.closeAndWait(), 0);
}
