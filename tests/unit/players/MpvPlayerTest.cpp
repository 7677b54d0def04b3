// The video screen's logic on the real libmpv (no sound output) with the fake resolver and a fake video
// host: short media made by ffmpeg, served over HTTP with ranges and a request log. The default quality
// plays and draws pictures, its audio is asked for after the picture, the speed reaches the core, a
// quality change continues at the place in the new height, a refused stream and an unavailable video end
// in a message.
#include "AppConfig.h"
#include "MpvPlayer.h"
#include "YQPlayerState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Serves a folder of media like a video host: ranges, a refused address, a stream that stops coming
// part-way, every request in order.
class FakeVideoHost {
 public:
  explicit FakeVideoHost(const QString& folder) {
    server_.set_mount_point("/", folder.toStdString());
    server_.Get("/v/refused.mp4", [](const httplib::Request&, httplib::Response& res) { res.status = 403; });
    // /v/stalling.mp4: the first 40 % of 136.mp4 at once, then nothing more for 15 s.
    server_.Get("/v/stalling.mp4", [this, folder](const httplib::Request&, httplib::Response& res) {
      QFile file(folder + "/v/136.mp4");
      if (!file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
      }
      auto data = std::make_shared<QByteArray>(file.readAll());
      const std::size_t cut = static_cast<std::size_t>(data->size()) * 2 / 5;
      auto since = std::make_shared<QElapsedTimer>();
      since->start();
      res.set_content_provider(static_cast<std::size_t>(data->size()), "video/mp4",
                               [this, data, cut, since](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (offset < cut) return sink.write(data->constData() + offset, std::min(length, cut - offset));
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                 return !stopping_ && since->elapsed() < 15000;
                               });
    });
    // /a/slow.m4a: 140.m4a, answered after 1.5 s.
    server_.Get("/a/slow.m4a", [folder](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      QFile file(folder + "/a/140.m4a");
      if (!file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
      }
      res.set_content(file.readAll().toStdString(), "audio/mp4");
    });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      std::lock_guard lock(mutex_);
      log_.push_back(req.path);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeVideoHost() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // A loopback port where nothing listens (bound and closed again).
  static int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int firstIndexOf(const std::string& path) {
    const auto l = log();
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i] == path) return static_cast<int>(i);
    return -1;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::atomic<bool> stopping_ = false;
};

// Eight seconds of picture at the given height (its height written on it), or of sound. Long enough that
// the part of a stream served before it stalls holds more frames than a many-threaded decoder keeps back
// before its first picture (up to sixteen on a machine with many cores).
void makeVideo(const QString& path, int height) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc=size=%1x%2:rate=10:duration=8").arg(height * 16 / 9 / 2 * 2).arg(height),
                          "-an", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p",
                          "-movflags", "+faststart", path});
  ffmpeg.waitForFinished(60000);
  if (ffmpeg.exitCode() != 0) throw std::runtime_error("ffmpeg: " + ffmpeg.readAllStandardError().toStdString());
}
void makeAudio(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=8", "-vn", "-c:a",
                          "aac", "-b:a", "48k", path});
  ffmpeg.waitForFinished(60000);
  if (ffmpeg.exitCode() != 0) throw std::runtime_error("ffmpeg: " + ffmpeg.readAllStandardError().toStdString());
}

// Shared by the whole suite, because encoding the media for each test would be slow. The request
// log therefore grows across tests, and an index in it can come from an earlier one.
QTemporaryDir* g_media = nullptr;
FakeVideoHost* g_host = nullptr;

class MpvPlayback : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_media = new QTemporaryDir;
    QDir(g_media->path()).mkpath("v");
    QDir(g_media->path()).mkpath("a");
    makeVideo(g_media->filePath("v/136.mp4"), 720);
    makeVideo(g_media->filePath("v/135.mp4"), 480);
    makeVideo(g_media->filePath("v/134.mp4"), 360);
    makeAudio(g_media->filePath("a/140.m4a"));
    makeAudio(g_media->filePath("a/139.m4a"));
    g_host = new FakeVideoHost(g_media->path());
  }
  static void TearDownTestSuite() {
    // The host goes before the folder it serves from.
    delete g_host;
    delete g_media;
  }
  // The manifests folder is a fixture member and so new for each test, which is why the variables
  // naming it are set again here. They must be in place before a test opens a video.
  void SetUp() override {
    qputenv("VELLORA_FAKE_MANIFESTS", manifests.path().toUtf8());
    qputenv("VELLORA_FAKE_MEDIA_ORIGIN", g_host->origin().toUtf8());
    qputenv("VELLORA_FAKE_RESOLVER_LOG", manifests.filePath("runs.log").toUtf8());
    Deployment d;
    d.videoResolver = QStringLiteral(VELLORA_FAKE_RESOLVER);
    Deployment::setCurrent(d);
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on without the manifest.
  void putManifest(const QString& id, const QByteArray& json) {
    QFile f(manifests.filePath(id + ".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
  }
  void putManifestFile(const QString& id, const char* name) {
    QFile source(QStringLiteral(VELLORA_MANIFESTS "/") + name);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    putManifest(id, source.readAll());
  }
  // The resolver's runs for a video id.
  int runs(const QString& id) {
    QFile f(manifests.filePath("runs.log"));
    return f.open(QIODevice::ReadOnly) ? static_cast<int>(QString::fromUtf8(f.readAll()).count(id)) : 0;
  }
  QTemporaryDir manifests;
};

TEST_F(MpvPlayback, TheDefaultQualityPlaysWithItsAudioAtTheChosenSpeedAndAChangeKeepsThePlace) {
  putManifestFile("aqz-KE-bpKQ", "six-heights.json");
  MpvPlayer player;
  ASSERT_TRUE(player.usable());
  YQPlayerState state;
  state.setPlayer(&player);
  state.open("https://youtu.be/aqz-KE-bpKQ", "Lesson 1", "student@vellora.test");
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 20000)) << state.load()->reasonText().toStdString();
  EXPECT_EQ(state.selectedHeight(), 720);

  // Pictures come, and the audio was asked for after the picture.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.frames() >= 3; }, 20000)) << player.frames();
  ASSERT_TRUE(QTest::qWaitFor([&] { return g_host->firstIndexOf("/a/140.m4a") >= 0; }, 5000));
  EXPECT_LT(g_host->firstIndexOf("/v/136.mp4"), g_host->firstIndexOf("/a/140.m4a"));
  EXPECT_EQ(player.videoHeight(), 720);
  EXPECT_FALSE(player.frame().isNull());
  EXPECT_FALSE(player.buffering()) << "pictures come";

  state.setSpeed(1.5);
  EXPECT_DOUBLE_EQ(player.coreSpeed(), 1.5);

  // At about a second in, paused: the change opens 360p there and stays paused.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() >= 1.0; }, 20000));
  player.setPaused(true);
  QTest::qWait(100);
  const double place = player.position();
  state.changeVideoQuality(3);
  EXPECT_EQ(state.selectedHeight(), 360);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.videoHeight() == 360; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() >= 0; }, 5000));
  EXPECT_NEAR(player.position(), place, 0.6);
  EXPECT_TRUE(player.paused());
  EXPECT_DOUBLE_EQ(player.coreSpeed(), 1.5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g_host->firstIndexOf("/a/139.m4a") >= 0; }, 5000));
  EXPECT_LT(g_host->firstIndexOf("/v/134.mp4"), g_host->firstIndexOf("/a/139.m4a"));
  EXPECT_FALSE(state.load()->failed());

  // Closed: the host hears nothing more.
  state.close();
  QTest::qWait(300);
  const std::size_t heard = g_host->log().size();
  QTest::qWait(700);
  EXPECT_EQ(g_host->log().size(), heard);
}

TEST_F(MpvPlayback, APictureThatWaitsFiveSecondsForDataStepsOneQualityDownAtItsPlace) {
  QFile source(QStringLiteral(VELLORA_MANIFESTS "/six-heights.json"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  putManifest("stallingvid", source.readAll().replace("/v/136.mp4", "/v/stalling.mp4"));
  MpvPlayer player;
  YQPlayerState state;  // nothing stored: the first player
  state.setPlayer(&player);
  state.open("https://www.youtube.com/watch?v=stallingvid", "Lesson 1", "w");
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 20000)) << state.load()->reasonText().toStdString();
  ASSERT_EQ(state.selectedHeight(), 720);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.frames() >= 3 && player.videoHeight() == 720; }, 20000));

  // The stream stops coming: the picture waits, and five seconds later plays 480 from where it stood.
  QSignalSpy waits(&player, &MediaPlayer::waitingChanged);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.isEmpty(); }, 20000));
  EXPECT_TRUE(waits.first().first().toBool());
  EXPECT_TRUE(player.buffering()) << "the screen shows the wait";
  const double stoodAt = player.position();
  QElapsedTimer waited;
  waited.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.selectedHeight() == 480; }, VideoRules::stallMs + 5000));
  EXPECT_GE(waited.elapsed(), VideoRules::stallMs - 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.videoHeight() == 480; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() >= 0; }, 5000));
  EXPECT_NEAR(player.position(), stoodAt, 0.6);
  EXPECT_GT(g_host->firstIndexOf("/v/135.mp4"), g_host->firstIndexOf("/v/stalling.mp4"));
  EXPECT_FALSE(state.load()->failed());
  state.close();
}

TEST_F(MpvPlayback, AnAudioTrackStillComingWhenAnotherStreamOpensIsNoFailureOneOfTheOpenStreamIs) {
  MpvPlayer player;
  QSignalSpy failures(&player, &MediaPlayer::failed);
  QSignalSpy loaded(&player, &MediaPlayer::fileLoaded);
  player.open(g_host->origin() + "/v/136.mp4", 0, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 20000));
  player.addAudio(g_host->origin() + "/a/slow.m4a");
  QTest::qWait(300);
  // Another quality opens while that audio is still being fetched: the player drops it, which is no fault.
  player.open(g_host->origin() + "/v/134.mp4", 0, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.videoHeight() == 360 && player.frames() >= 3; }, 20000));
  QTest::qWait(2000);
  EXPECT_TRUE(failures.isEmpty()) << failures.value(0).value(0).toString().toStdString();
  // An audio track of the stream now open that cannot be had is one.
  player.addAudio(g_host->origin() + "/a/missing.m4a");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 10000));
  // It names the host's answer: a refusal, not a broken connection.
  const QString detail = failures.value(0).value(0).toString();
  EXPECT_EQ(VideoRules::streamFailureCause(detail), VideoRules::FailureCause::StreamRefused) << detail.toStdString();
}

TEST_F(MpvPlayback, ARefusedStreamABrokenConnectionAndAnUnavailableVideoEachSayWhy) {
  // The host refuses the stream (403), or nothing listens where it should be (a refused connection), while
  // the LMS server does not answer either: only the second may be the network gone.
  const QString closedPort = QStringLiteral("http://127.0.0.1:%1/v/136.mp4").arg(g_host->closedPort());
  const struct {
    const char* id;
    QString videoUrl;
    const char* key;
    int checks;
  } cases[] = {
      {"refusedvid1", "https://media.example.test/v/refused.mp4", "The video host refused or broke off the stream", 0},
      {"nolistener1", closedPort, "Please check your Internet Connection", 1},
  };
  for (const auto& c : cases) {
    putManifest(c.id, QStringLiteral(R"({"id":"%1","formats":[
      {"format_id":"140","ext":"m4a","acodec":"mp4a.40.2","vcodec":"none","abr":129.5,"tbr":129.5,
       "url":"https://media.example.test/a/140.m4a"},
      {"format_id":"136","ext":"mp4","acodec":"none","vcodec":"avc1.4d401f","height":720,"width":1280,"tbr":2300,
       "url":"%2"}]})").arg(c.id, c.videoUrl).toUtf8());
    MpvPlayer player;
    YQPlayerState state;
    int checks = 0;
    state.setServerCheck([&](QObject*, std::function<void(bool)> done) {
      ++checks;
      done(false);
    });
    state.setPlayer(&player);
    state.open(QStringLiteral("https://www.youtube.com/watch?v=") + c.id, "Lesson 1", "w");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->failed(); }, 30000)) << c.id;
    EXPECT_EQ(state.load()->reasonText(), c.key) << c.id;
    EXPECT_EQ(checks, c.checks) << c.id;
    EXPECT_EQ(player.frames(), 0);
  }
  QFile(manifests.filePath("unavailabl1.unavailable")).open(QIODevice::WriteOnly);
  MpvPlayer player;
  YQPlayerState state;
  state.setPlayer(&player);
  state.open("https://www.youtube.com/watch?v=unavailabl1", "Lesson 1", "w");
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->failed(); }, 20000));
  EXPECT_EQ(runs("unavailabl1"), 3) << "the first run and two more";
  EXPECT_EQ(state.load()->reasonText(), "This video is unavailable");
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is built, so the variable must be set
  // before that; offscreen lets the test run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VELLORA_AUDIO_OUTPUT", "null");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
