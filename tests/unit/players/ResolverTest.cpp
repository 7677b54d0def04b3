// The stream resolver over the fake yt-dlp (video hosts cannot be reached here): the arguments it is run
// with, the manifest it prints, and every way a run goes wrong (unavailable, another error, not JSON, too
// slow, no program) ending in its own error.
#include "AppConfig.h"
#include "StreamResolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Each test has its own temporary directory, which holds both the files the fake program answers
// from and the log of its runs.
class Resolver : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Passed through the environment, which the started program inherits, so these must be set
    // before the first resolve.
    qputenv("VELLORA_FAKE_MANIFESTS", dir.path().toUtf8());
    qputenv("VELLORA_FAKE_MEDIA_ORIGIN", "http://127.0.0.1:9");
    qputenv("VELLORA_FAKE_RESOLVER_LOG", dir.filePath("runs.log").toUtf8());
    Deployment d;
    d.videoResolver = QStringLiteral(VELLORA_FAKE_RESOLVER);
    // The deployment is shared by the whole process; setting it for each test also undoes the
    // missing program that one test puts in.
    Deployment::setCurrent(d);
  }
  // The name is the video id and its ending picks the fake's behaviour: .json for a manifest,
  // .unavailable, .text for raw output, .slow for a late answer.
  void put(const QString& name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  void putManifest(const QString& id, const char* file) {
    QFile source(QStringLiteral(VELLORA_MANIFESTS "/") + file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    put(id + ".json", source.readAll());
  }
  // Empty when no run has been logged yet.
  QString runs() {
    QFile f(dir.filePath("runs.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // waitFor runs the event loop until the task ends and passes on its exception, so use this only
  // where success is expected.
  static VideoRules::Manifest resolve(const QString& id, int timeoutMs = StreamResolver::kTimeoutMs) {
    return QCoro::waitFor(StreamResolver::manifest(id, timeoutMs));
  }
  // How resolving ends when it fails: the error's kind and message ("" when it succeeded).
  static std::string failure(const QString& id, int timeoutMs = StreamResolver::kTimeoutMs) {
    std::string outcome;
    // Everything is passed as a parameter rather than captured; outcome may be a reference because
    // waitFor returns only after the coroutine has finished.
    QCoro::waitFor([](QString id, int timeoutMs, std::string& outcome) -> QCoro::Task<void> {
      try {
        co_await StreamResolver::manifest(id, timeoutMs);
      } catch (const VideoUnavailableException& e) {
        outcome = std::string("VideoUnavailableException: ") + e.what();
      } catch (const ResolverError& e) {
        outcome = std::string("ResolverError: ") + e.what();
      } catch (const VideoRules::ManifestError& e) {
        outcome = std::string("ManifestError: ") + e.what();
      } catch (const std::exception& e) {
        // Comes last, since a handler for the base class placed earlier would hide the specific
        // kinds.
        outcome = std::string("other: ") + e.what();
      }
    }(id, timeoutMs, outcome));
    return outcome;
  }
  QTemporaryDir dir;
};

TEST_F(Resolver, TheManifestOfAVideoIdWithTheWatchAddressAfterTheOptions) {
  putManifest("aqz-KE-bpKQ", "six-heights.json");
  const VideoRules::Manifest m = resolve("aqz-KE-bpKQ");
  // The whole log is compared, so this also proves a single run. The "--" ends the options, so
  // what follows cannot be read as one.
  EXPECT_EQ(runs(), "-J --no-playlist -- https://www.youtube.com/watch?v=aqz-KE-bpKQ\n");
  ASSERT_FALSE(m.videoOnly.empty());
  ASSERT_FALSE(m.audioOnly.empty());
  for (const auto& s : m.videoOnly) EXPECT_TRUE(s.url.startsWith("http://127.0.0.1:9/")) << s.url.toStdString();
  // The same file is read directly as a yardstick, so no stream may be lost on the way through the
  // program.
  EXPECT_EQ(m.videoOnly.size(), VideoRules::readManifest([&] {
                                  QFile f(dir.filePath("aqz-KE-bpKQ.json"));
                                  f.open(QIODevice::ReadOnly);
                                  return f.readAll();
                                }()).videoOnly.size());
}

TEST_F(Resolver, EveryFailedRunEndsInItsOwnError) {
  put("unavailabl1.unavailable", "");
  put("notjson0001.text", "<html>Too many requests</html>");
  put("emptyoutput.text", "");
  // An unavailable video.
  EXPECT_EQ(failure("unavailabl1"), "VideoUnavailableException: ERROR: [youtube] unavailabl1: Video unavailable. "
                                     "This video has been removed by the uploader");
  // Another error of the resolver (its last line is the reason).
  const std::string other = failure("agelimited1");
  // rfind with position 0 matches only at the start, which makes this a prefix check.
  EXPECT_EQ(other.rfind("ResolverError: ", 0), 0u) << other;
  EXPECT_NE(other.find("Sign in to confirm your age"), std::string::npos) << other;
  // What it printed is not a manifest.
  for (const char* id : {"notjson0001", "emptyoutput"})
    EXPECT_EQ(failure(id).rfind("ManifestError", 0), 0u) << id;
  // No such program.
  Deployment d;
  // Nothing creates this file in the fresh directory, so the program cannot be started.
  d.videoResolver = dir.filePath("no-such-resolver");
  Deployment::setCurrent(d);
  EXPECT_EQ(failure("aqz-KE-bpKQ").rfind("ResolverError", 0), 0u);
}

TEST_F(Resolver, ARunPastItsTimeIsStoppedAndFails) {
  put("slowvideo01.slow", "30");
  // A good manifest is there as well, so only the time limit can make this run fail.
  putManifest("slowvideo01", "six-heights.json");
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(failure("slowvideo01", 500).rfind("ResolverError", 0), 0u);
  // Far above the 500 ms limit to allow for a busy machine, yet low enough to show that the run
  // was cut short.
  EXPECT_LT(timer.elapsed(), 10000);
}

}  // namespace

// The application object must exist before the tests, because QCoro::waitFor needs an event loop.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
