// The video screen's logic with a recording player and a resolver that answers when the test says so:
// the default quality opens and its audio follows only 500 ms after the picture opened; a quality change
// opens at the place read at once (paused stays paused) and an older opening never attaches its audio;
// an unavailable video is asked again twice, 2 s apart, then fails; closing stops everything and drops
// what comes later; the watermark stays inside the screen.
#include "LocalStore.h"
#include "MediaPlayer.h"
#include "StreamResolver.h"
#include "YQPlayerState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>

namespace {

// What the screen asked of the player, one line per call, with the time since the test began.
class RecordingPlayer final : public MediaPlayer {
 public:
  // The text is what tests compare, so its wording is part of the expectations: a changed format
  // in a recording method breaks the matching strings in the tests.
  struct Call {
    QString what;
    qint64 atMs;
  };
  // The numbers go through QString::arg, which drops trailing zeros: a start of 0 reads "at 0" and
  // 130.5 reads "at 130.5". The " paused" ending appears only for a paused opening, so an exact
  // match on the line also checks the paused flag.
  void open(const QString& url, double startSeconds, bool paused) override {
    record(QStringLiteral("open %1 at %2%3").arg(url).arg(startSeconds).arg(paused ? " paused" : ""));
    // Kept so that opened() can announce the address of the latest opening, as fileLoaded carries
    // it.
    url_ = url;
  }
  void addAudio(const QString& url) override { record("audio " + url); }
  void setSpeed(double speed) override { record(QStringLiteral("speed %1").arg(speed)); }
  double position() const override { return position_; }
  bool paused() const override { return paused_; }
  void stop() override { record("stop"); }
  // The new value is stored as well as recorded, so a later paused() sees it. That is why Space
  // and then K give "pause" and then "play" in the key test.
  void setPaused(bool paused) override {
    paused_ = paused;
    record(paused ? "pause" : "play");
  }
  void seekBy(double seconds) override { record(QStringLiteral("seek by %1").arg(seconds)); }
  void seekTo(double seconds) override { record(QStringLiteral("seek to %1").arg(seconds)); }
  double duration() const override { return duration_; }
  double volume() const override { return volume_; }
  // Stored so that the next volume key starts from here: 100 goes down to 95, then up to 100
  // again.
  void setVolume(double volume) override {
    volume_ = volume;
    record(QStringLiteral("volume %1").arg(volume));
  }

  // The open stream has opened; its picture waits for data, or plays again.
  void opened() { emit fileLoaded(url_); }
  void waiting(bool w) { emit waitingChanged(w); }
  // Calls come back in the order they were made. The default empty prefix matches every line, so
  // calls() is the whole record, and calls().last() needs at least one call.
  QStringList calls(const QString& prefix = {}) const {
    QStringList out;
    for (const Call& c : calls_)
      if (c.what.startsWith(prefix)) out << c.what;
    return out;
  }
  // Gives the time of the first call with exactly this text, or -1 if it was never made. A missing
  // call therefore fails a "not earlier than" check.
  qint64 at(const QString& what) const {
    for (const Call& c : calls_)
      if (c.what == what) return c.atMs;
    return -1;
  }
  // A negative value stands for a place that is not known yet. Tests write these fields directly,
  // which changes what the screen reads without adding a line to the record.
  double position_ = -1;
  bool paused_ = false;
  double duration_ = 0;
  double volume_ = 100;
  // SetUp starts it for the fixture's player, the one whose times the tests compare. Players made
  // inside a test are checked by their text alone.
  QElapsedTimer clock;

 private:
  void record(const QString& what) { calls_.push_back({what, clock.elapsed()}); }
  QString url_;
  std::vector<Call> calls_;
};

// A resolver whose answers the test gives, one per run: a manifest, or an error to throw.
struct ScriptedResolver {
  // The failure runs first and is expected to throw. If it is absent or returns, the manifest is
  // dereferenced without a check, so an answer that gets used needs one of the two.
  struct Answer {
    std::optional<VideoRules::Manifest> manifest;
    std::function<void()> fail;
  };
  std::deque<Answer> answers;
  QStringList asked;
  // While true, a run has noted its id but takes no answer, which lets a test act in the middle of
  // a load.
  bool hold = false;

  // The function keeps a pointer to this object and reads it again after each wait, so the
  // ScriptedResolver must outlive the runs it serves. The id is taken by value, so it stays valid
  // while the coroutine is suspended.
  YQPlayerState::Resolver resolver() {
    return [this](QString id) -> QCoro::Task<VideoRules::Manifest> {
      asked << id;
      while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
      // A run the test did not plan for ends as an ordinary resolver error instead of reading from
      // an empty queue.
      if (answers.empty()) throw ResolverError("no answer");
      // Copied and removed before the failure is thrown, so a failing run uses up its answer too
      // and the next run gets the next one.
      Answer a = answers.front();
      answers.pop_front();
      if (a.fail) a.fail();
      co_return *a.manifest;
    };
  }
};

// Throws when the file cannot be opened, so a wrong path fails the test at once instead of looking
// like an empty manifest.
VideoRules::Manifest manifestFile(const char* name) {
  QFile f(QStringLiteral(VELLORA_MANIFESTS "/") + name);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("no manifest file");
  return VideoRules::readManifest(f.readAll());
}

// The part after "v=" is the id the resolver is asked for, and also the key under which the resume
// place is stored.
const char* kAddress = "https://www.youtube.com/watch?v=aqz-KE-bpKQ";

class PlayerState : public testing::Test {
 protected:
  void SetUp() override {
    // Nothing kept from an earlier test: no player choice, places or speed.
    for (const char* key : {"selectedVideoPlayer", "videoResumePlaces", "videoSpeed"}) LocalStore::instance().remove(key);
    // Started before the screen gets the player, so every recorded call has a valid time.
    player.clock.start();
    state.setResolver(resolver.resolver());
    state.setPlayer(&player);
  }
  // Waits for the end of loading, which a failure reaches as well, so this alone does not prove
  // that a stream opened. A failed ASSERT here leaves only this helper, and the calling test goes
  // on.
  void openWith(const VideoRules::Manifest& m) {
    resolver.answers.push_back({m, {}});
    state.open(kAddress, "Lesson 1", "student@vellora.test");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isLoadingStreams(); }, 5000));
  }
  // The index is not checked, so the fixture's state must have loaded its qualities first.
  QString url(int quality) const { return state.videoQualities()[static_cast<std::size_t>(quality)].url; }

  // Members are destroyed in reverse order, so the state goes first, while the player and the
  // resolver it was given still exist. Keep it declared last.
  RecordingPlayer player;
  ScriptedResolver resolver;
  YQPlayerState state;
};

TEST_F(PlayerState, TheDefaultQualityOpensAndItsAudioFollowsHalfASecondAfterThePictureOpened) {
  const VideoRules::Manifest m = manifestFile("six-heights.json");
  openWith(m);
  EXPECT_EQ(resolver.asked, QStringList{"aqz-KE-bpKQ"});
  EXPECT_TRUE(state.load()->loaded());
  ASSERT_EQ(state.videoQualities().size(), 6u);
  EXPECT_EQ(state.selectedIndex(), 1);
  EXPECT_EQ(state.selectedHeight(), state.videoQualities()[1].height);
  const QString open = QStringLiteral("open %1 at 0").arg(url(1));
  EXPECT_EQ(player.calls("open"), QStringList{open});

  // Nothing is attached before the picture has opened, however long that takes.
  QTest::qWait(700);
  EXPECT_TRUE(player.calls("audio").isEmpty());
  player.opened();
  const qint64 openedAt = player.clock.elapsed();
  const auto* audio = state.getClosestAudioStream();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.calls("audio").isEmpty(); }, 3000));
  EXPECT_EQ(player.calls("audio"), QStringList{"audio " + audio->url});
  // The bound sits 20 ms under the delay, because openedAt is read just after the signal that
  // starts the wait.
  EXPECT_GE(player.at("audio " + audio->url) - openedAt, 480);
}

TEST_F(PlayerState, AQualityChangeOpensAtThePlaceReadAtOnceAndDropsTheOlderAudio) {
  openWith(manifestFile("six-heights.json"));
  player.opened();
  // Changed before the first audio was attached: only the new opening's audio comes.
  player.position_ = 130.5;
  // Set directly, not through setPaused(), so that no "pause" line is recorded.
  player.paused_ = true;
  state.changeVideoQuality(3);
  EXPECT_EQ(state.selectedIndex(), 3);
  EXPECT_EQ(player.calls("open").last(), QStringLiteral("open %1 at 130.5 paused").arg(url(3)));
  // Outlasts the 500 ms that began with the first opened(). The second opening has not reported
  // its picture yet, so any audio seen here would belong to the first.
  QTest::qWait(700);
  EXPECT_TRUE(player.calls("audio").isEmpty()) << "the first opening's audio is dropped";
  player.opened();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.calls("audio").isEmpty(); }, 3000));
  EXPECT_EQ(player.calls("audio"), QStringList{"audio " + state.getClosestAudioStream()->url});

  // A place not known yet counts from the start; the same quality again changes nothing.
  player.position_ = -1;
  player.paused_ = false;
  state.changeVideoQuality(0);
  EXPECT_EQ(player.calls("open").last(), QStringLiteral("open %1 at 0").arg(url(0)));
  const int opens = player.calls("open").size();
  state.changeVideoQuality(0);
  // The list has six entries, so 99 is out of range and must be ignored like the repeated choice.
  state.changeVideoQuality(99);
  EXPECT_EQ(player.calls("open").size(), opens);
}

TEST_F(PlayerState, TheSpeedReachesThePlayerAndStaysAcrossAChange) {
  openWith(manifestFile("six-heights.json"));
  EXPECT_EQ(state.speedLabel(), "x1.0");
  state.setSpeed(1.5);
  EXPECT_EQ(state.speedLabel(), "x1.5");
  EXPECT_EQ(player.calls("speed").last(), "speed 1.5");
  // A speed outside the offered ones is ignored, not rounded to the nearest: 1.5 stays.
  state.setSpeed(3.7);  // not offered
  EXPECT_EQ(state.speed(), 1.5);
  state.changeVideoQuality(2);
  EXPECT_EQ(player.calls("speed").last(), "speed 1.5");
}

TEST_F(PlayerState, AnUnavailableVideoIsAskedTwiceMoreTwoSecondsApartThenFails) {
  const auto unavailable = [] { throw VideoUnavailableException("ERROR: [youtube] aqz-KE-bpKQ: Video unavailable"); };
  // One answer for the first run and one for each of the two repeats. A fourth run would find the
  // queue empty and end with the resolver's general error instead.
  for (int i = 0; i < 3; ++i) resolver.answers.push_back({std::nullopt, unavailable});
  // Everything written to stderr until GetCapturedStderr() is collected, so the load must start
  // and fail between the two calls.
  testing::internal::CaptureStderr();
  QElapsedTimer clock;
  clock.start();
  state.open(kAddress, "Lesson 1", "student@vellora.test");
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->failed(); }, 10000));
  const qint64 took = clock.elapsed();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(resolver.asked.size(), 3);
  EXPECT_EQ(state.load()->reasonText(), "This video is unavailable");
  // Three runs have two waits between them. With 2 s each, less 100 ms of slack, the failure may
  // come no earlier than 3900 ms.
  EXPECT_GE(took, 2 * VideoRules::unavailableRetryDelayMs(1) - 100);
  EXPECT_FALSE(state.isLoadingStreams());
  EXPECT_NE(log.find("Error fetching video/audio: VideoUnavailableException"), std::string::npos) << log;
  EXPECT_TRUE(player.calls("open").isEmpty());

  // "Retry" asks again, and a manifest that comes plays.
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.load()->retry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 5000));
  // Three runs from the failed load and one from the retry, which succeeds on its first run.
  EXPECT_EQ(resolver.asked.size(), 4);
  EXPECT_EQ(player.calls("open").size(), 1);
}

TEST_F(PlayerState, EveryOtherFailureSaysItsOwnReasonWithRetry) {
  const QString notHere = "This lesson's video can't be played in this app";
  const QString noAddresses = "The video's addresses could not be fetched";
  const QString offline = "Please check your Internet Connection";
  // One failing load: what the resolver answers, whether the server would answer, the expected
  // message and how often the server is asked. Only a resolver error leads to that question; an
  // unusable manifest or a foreign address is final without it.
  struct Case {
    const char* what;
    ScriptedResolver::Answer answer;
    const char* address;
    bool serverAnswers;
    QString key;
    int checks;  // the server asked whether it answers
  };
  const auto failing = [] { throw ResolverError("the video resolver failed"); };
  const Case cases[] = {
      {"not a YouTube address", {}, "https://player.vdocipher.com/v2/?otp=1", false, notHere, 0},
      {"resolver failing, server there", {std::nullopt, failing}, kAddress, true, noAddresses, 1},
      {"resolver failing, server gone", {std::nullopt, failing}, kAddress, false, offline, 1},
      {"not a manifest", {std::nullopt, [] { throw VideoRules::ManifestError("not JSON"); }}, kAddress, false,
       noAddresses, 0},
      {"no audio", {manifestFile("no-audio.json"), {}}, kAddress, false, notHere, 0},
      {"no video", {manifestFile("no-video.json"), {}}, kAddress, false, notHere, 0},
  };
  for (const Case& c : cases) {
    // Each row gets its own player, resolver and state, so neither calls nor check counts carry
    // over. The state is declared last and so is destroyed before the two it uses.
    RecordingPlayer p;
    ScriptedResolver r;
    r.answers.push_back(c.answer);
    YQPlayerState s;
    int checks = 0;
    s.setServerCheck([&](QObject*, std::function<void(bool)> done) {
      ++checks;
      // Answers inside the call itself, so the screen must cope with a result that comes before
      // the check has returned.
      done(c.serverAnswers);
    });
    s.setResolver(r.resolver());
    s.setPlayer(&p);
    s.open(c.address, "Lesson", "w");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.load()->failed(); }, 5000)) << c.what;
    EXPECT_EQ(s.load()->reasonText(), c.key) << c.what;
    EXPECT_EQ(checks, c.checks) << c.what;
    EXPECT_FALSE(s.isLoadingStreams()) << c.what;
    EXPECT_TRUE(p.calls("open").isEmpty()) << c.what;
  }

  // A stream the player cannot open. The host answering with an HTTP error is the host's refusal, without
  // asking the server.
  const QString refused = "The video host refused or broke off the stream";
  // Holds the screen's callback, so the test decides when the server's answer arrives and can look
  // at the state in between.
  std::function<void(bool)> pending;
  int checks = 0;
  state.setServerCheck([&](QObject*, std::function<void(bool)> done) {
    ++checks;
    pending = std::move(done);
  });
  openWith(manifestFile("six-heights.json"));
  // The signal is handled within the emit, so the result is checked on the next line without
  // waiting. The HTTP status in the text is what makes this a refusal.
  emit player.failed("the stream could not be played: loading failed (http: HTTP error 403 Forbidden)");
  EXPECT_TRUE(state.load()->failed());
  EXPECT_EQ(state.load()->reasonText(), refused);
  EXPECT_EQ(checks, 0);
  // "Retry" asks for fresh addresses; a stream that then breaks may be the network: until the server's
  // answer is in, the screen is busy and says nothing.
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.load()->retry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 5000));
  EXPECT_EQ(player.calls("open").size(), 2);
  emit player.failed("the stream could not be played: loading failed (tcp: Connection to tcp://h:443 failed: Connection refused)");
  ASSERT_EQ(checks, 1);
  EXPECT_FALSE(state.load()->failed());
  EXPECT_TRUE(state.isLoadingStreams());
  pending(false);
  EXPECT_EQ(state.load()->reasonText(), offline);
  EXPECT_FALSE(state.isLoadingStreams());
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.load()->retry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 5000));
  emit player.failed("the stream could not be played: unrecognized file format (http: Stream ends prematurely at 112)");
  ASSERT_EQ(checks, 2);
  // The server answers, so the network is there and the broken stream is put down to the video
  // host. With false, as in the step before, the same kind of break is reported as a missing
  // connection.
  pending(true);
  EXPECT_EQ(state.load()->reasonText(), refused);
  // An answer that comes after "Retry" started another load says nothing.
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.load()->retry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 5000));
  // A message that names no cause in brackets also leads to the server check.
  emit player.failed("the stream could not be played: loading failed");
  ASSERT_EQ(checks, 3);
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.load()->retry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.load()->loaded(); }, 5000));
  // This callback belongs to the load before the retry. If it were still heeded, the false would
  // replace the playing video with the connection message.
  pending(false);
  EXPECT_TRUE(state.load()->loaded());
}

TEST_F(PlayerState, ClosingStopsTheTimersAndThePlayerAndDropsWhatComesLater) {
  // Closed while the resolver is still running: its answer opens nothing.
  resolver.hold = true;
  resolver.answers.push_back({manifestFile("six-heights.json"), {}});
  state.open(kAddress, "Lesson 1", "student@vellora.test");
  // Lets the event loop start the run, so that closing happens while it is waiting on hold.
  QTest::qWait(50);
  state.close();
  resolver.hold = false;
  // The held run looks at hold every 10 ms, so 300 ms is ample for it to finish and deliver its
  // late answer.
  QTest::qWait(300);
  EXPECT_TRUE(player.calls("open").isEmpty());
  EXPECT_FALSE(state.load()->loading());
  // Compares the whole record, so an opening, a speed or an audio call from the abandoned load
  // would fail here too.
  EXPECT_EQ(player.calls(), QStringList{"stop"});

  // Closed between the opening and its audio: no audio, no watermark move, nothing more.
  RecordingPlayer p;
  ScriptedResolver r;
  r.answers.push_back({manifestFile("six-heights.json"), {}});
  YQPlayerState s;
  s.setResolver(r.resolver());
  s.setPlayer(&p);
  int moves = 0;
  // Connected before the size is set and the video opened, so a move caused by either of those
  // would be counted as well.
  QObject::connect(&s, &YQPlayerState::watermarkPositionChanged, [&] { ++moves; });
  s.setScreenSize({800, 450});
  s.open(kAddress, "Lesson 1", "w");
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.load()->loaded(); }, 5000));
  p.opened();
  s.close();
  // Outlasts both the 500 ms audio delay and the first watermark jump at 3 s, so a timer left
  // running would be noticed.
  QTest::qWait(3300);
  EXPECT_TRUE(p.calls("audio").isEmpty());
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(p.calls().last(), "stop");
  // After closing, neither a quality nor a speed may reach the player, so "stop" remains its last
  // call.
  s.changeVideoQuality(3);
  s.setSpeed(2.0);
  EXPECT_EQ(p.calls().last(), "stop");
}

// The student's choice of player, as the settings screen stores it.
struct ChosenPlayer {
  // The fixture's state already exists when a test stores the choice, so the choice must take
  // effect without building a new state. The destructor removes it even when a failed ASSERT
  // leaves the test early.
  explicit ChosenPlayer(const QString& name) { LocalStore::instance().setValue("selectedVideoPlayer", name); }
  ~ChosenPlayer() { LocalStore::instance().remove("selectedVideoPlayer"); }
};

TEST_F(PlayerState, TheFirstPlayerStepsOneQualityDownAfterFiveSecondsOfWaitingAndKeepsThePlace) {
  openWith(manifestFile("six-heights.json"));  // nothing stored: the first player
  EXPECT_EQ(state.playerName(), "مشغل 1");
  EXPECT_EQ(state.selectedHeight(), 720);
  player.opened();
  // Short waits change nothing.
  player.waiting(true);
  QTest::qWait(1500);
  player.waiting(false);
  player.waiting(true);
  // With a 5 s limit, 1.5 s and 4 s of waiting make 5.5 s in all. A count that ran on across the
  // break would have stepped down by now.
  QTest::qWait(VideoRules::stallMs - 1000);
  EXPECT_EQ(player.calls("open").size(), 1) << "the waiting began again";
  // A paused player that waits is not stalled.
  player.paused_ = true;
  // The second wait has now lasted 4 s plus 1.5 s, past the limit, and only the pause holds the
  // step back.
  QTest::qWait(1500);
  EXPECT_EQ(player.calls("open").size(), 1);
  player.paused_ = false;
  player.waiting(false);

  player.position_ = 42.0;
  player.waiting(true);
  const qint64 from = player.clock.elapsed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.calls("open").size() == 2; }, VideoRules::stallMs + 2000));
  // Counted from just after the waiting signal, with 50 ms of slack. The upper limit is the
  // timeout of the wait above.
  EXPECT_GE(player.clock.elapsed() - from, VideoRules::stallMs - 50);
  EXPECT_EQ(state.selectedHeight(), 480);
  EXPECT_EQ(player.calls("open").last(), QStringLiteral("open %1 at 42").arg(url(state.selectedIndex())));
}

TEST_F(PlayerState, TheSecondPlayerKeepsItsQualityAndTheThirdTakesTheTallestTheScreenHolds) {
  {
    // The block ends this choice before the third player's is stored, so the two objects never
    // remove each other's value.
    ChosenPlayer chosen("مشغل 2");
    openWith(manifestFile("six-heights.json"));
    EXPECT_EQ(state.selectedHeight(), 720);
    player.opened();
    player.waiting(true);
    QTest::qWait(VideoRules::stallMs + 500);
    EXPECT_EQ(player.calls("open").size(), 1) << "the second player never steps down";
    state.close();
  }
  struct Case {
    int screen;
    int height;
  };
  // The tallest height that fits is taken: 1080 does not fit 1024, so 720 is. When none fits, as
  // with 100, the smallest (144) plays, and a screen height of 0 counts as unknown and gives the
  // default 720.
  const Case cases[] = {{1080, 1080}, {1024, 720}, {768, 720}, {600, 480}, {100, 144}, {0, 720}};
  ChosenPlayer chosen("مشغل 3");
  for (const Case& c : cases) {
    RecordingPlayer p;
    ScriptedResolver r;
    r.answers.push_back({manifestFile("six-heights.json"), {}});
    YQPlayerState s;
    s.setResolver(r.resolver());
    s.setPlayer(&p);
    s.setDisplayHeight(c.screen);
    s.open(kAddress, "Lesson", "w");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.load()->loaded(); }, 5000)) << c.screen;
    EXPECT_EQ(s.playerName(), "مشغل 3");
    EXPECT_EQ(s.selectedHeight(), c.height) << "screen " << c.screen;
    // A single opening shows that the height was chosen before the stream opened, not corrected by
    // a second one.
    EXPECT_EQ(p.calls("open").size(), 1);
  }
}

TEST_F(PlayerState, TheDesktopKeysDriveThePlayerAndEscapeLeavesFullScreenFirst) {
  // Before a stream plays only full screen answers.
  EXPECT_FALSE(state.handleKey(Qt::Key_Space));
  openWith(manifestFile("six-heights.json"));
  player.opened();
  // Nearer to the start than the 10 s jump back. The expected "seek by -10" shows that the screen
  // passes the full step on and leaves the limit to the player.
  player.position_ = 3;
  struct Case {
    int key;
    const char* call;
  };
  // The rows depend on their order, since each starts from the player the last one left: K plays
  // because Space paused, and the second Up stays at 100 because that is the top.
  const Case cases[] = {
      {Qt::Key_Space, "pause"},       {Qt::Key_K, "play"},           {Qt::Key_J, "seek by -10"},
      {Qt::Key_L, "seek by 10"},      {Qt::Key_Left, "seek by -5"},  {Qt::Key_Right, "seek by 5"},
      {Qt::Key_Down, "volume 95"},    {Qt::Key_Up, "volume 100"},    {Qt::Key_Up, "volume 100"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(state.handleKey(c.key)) << c.call;
    EXPECT_EQ(player.calls().last(), c.call);
  }
  EXPECT_FALSE(state.handleKey(Qt::Key_A));
  player.volume_ = -1;  // a player without a volume
  // False means the key was not used, so a negative volume must leave the key untaken rather than
  // count up from -1.
  EXPECT_FALSE(state.handleKey(Qt::Key_Up));

  // Escape is the window's back step: it leaves full screen first, and only then closes the screen.
  EXPECT_FALSE(state.handleKey(Qt::Key_Escape));
  EXPECT_FALSE(state.leaveFullScreen());
  EXPECT_TRUE(state.handleKey(Qt::Key_F));
  EXPECT_TRUE(state.fullScreen());
  // Escape is left unhandled even in full screen. The change is made by leaveFullScreen(), whose
  // result tells whether there was a full screen to leave.
  EXPECT_FALSE(state.handleKey(Qt::Key_Escape));
  EXPECT_TRUE(state.fullScreen());
  EXPECT_TRUE(state.leaveFullScreen());
  EXPECT_FALSE(state.fullScreen());
  EXPECT_FALSE(state.leaveFullScreen());
  state.setFullScreen(true);
  state.close();
  EXPECT_FALSE(state.fullScreen()) << "closing leaves full screen";
}

TEST_F(PlayerState, ALessonTakesUpWhereItWasLeftWithStartOverAndTheLastSpeed) {
  openWith(manifestFile("six-heights.json"));
  EXPECT_EQ(state.resumedFrom(), 0);
  player.opened();
  state.setSpeed(1.25);
  // Paused at 95 s of 200: kept.
  player.position_ = 95;
  player.duration_ = 200;
  state.togglePause();
  EXPECT_EQ(player.calls().last(), "pause");
  state.close();

  // A second visit to the same lesson, with a new player, resolver and state, so what it resumes
  // can only come from LocalStore. The constructor just starts the load; the wait is left to the
  // test, because ASSERT macros cannot be used in a constructor.
  struct Reopened {
    RecordingPlayer p;
    ScriptedResolver r;
    YQPlayerState s;
    explicit Reopened() {
      r.answers.push_back({manifestFile("six-heights.json"), {}});
      s.setResolver(r.resolver());
      s.setPlayer(&p);
      s.open(kAddress, "Lesson 1", "w");
    }
  };
  {
    Reopened again;
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.s.load()->loaded(); }, 5000));
    // url() reads the fixture's state, which is closed by now but still has its list. Both states
    // read the same manifest, so the addresses agree.
    EXPECT_EQ(again.p.calls("open").first(), QStringLiteral("open %1 at 95").arg(url(1)));
    EXPECT_EQ(again.s.resumedFrom(), 95);
    EXPECT_EQ(again.s.speedLabel(), "x1.25");
    EXPECT_EQ(again.p.calls("speed").last(), "speed 1.25");
    again.p.opened();
    // Moves the open player by a seek instead of opening the stream again, and also forgets the
    // stored place, as the next visit shows by opening at 0.
    again.s.startOver();
    EXPECT_EQ(again.p.calls().last(), "seek to 0");
    EXPECT_EQ(again.s.resumedFrom(), 0);
  }
  {
    Reopened again;  // started over: from the beginning
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.s.load()->loaded(); }, 5000));
    EXPECT_EQ(again.p.calls("open").first(), QStringLiteral("open %1 at 0").arg(url(1)));
    again.p.opened();
    // Neither the first 10 s nor the last 5 % are kept; each closing replaces the place.
    struct Case {
      double at, length, next;
    };
    // With a length of 200, 9.5 is too early and 191 is past 190, so both leave nothing; the 191
    // also clears the 60 stored before it. A length of 0 is unknown, so the end rule cannot apply
    // and 30 is kept.
    const Case cases[] = {{9.5, 200, 0}, {60, 200, 60}, {191, 200, 0}, {30, 0, 30}};
    for (const Case& c : cases) {
      again.p.position_ = c.at;
      again.p.duration_ = c.length;
      again.s.saveResumePlace();
      // A missing entry converts to 0, so an expected 0 stands for "no place kept".
      const double kept = LocalStore::instance().value("videoResumePlaces").toMap().value("aqz-KE-bpKQ").toDouble();
      EXPECT_EQ(kept, c.next) << c.at << " of " << c.length;
    }
  }
}

TEST_F(PlayerState, TheWatermarkJumpsEveryThreeSecondsInsideTheScreen) {
  // Each jump takes two numbers, first for x and then for y: 0.999 and 0.999 for the first, 0.0
  // and 0.5 for the second. An extra draw before the first jump would shift the pairs and fail the
  // test.
  const double numbers[] = {0.999, 0.999, 0.0, 0.5};
  int next = 0;
  state.setRandom([&] { return numbers[next++ % 4]; });
  state.setScreenSize({640, 360});
  state.setWatermarkWidth(180);
  // The load never finishes here, so the jumps must be timed from the opening and not from the
  // loaded video.
  resolver.hold = true;
  state.open(kAddress, "Lesson 1", "student@vellora.test");
  EXPECT_EQ(state.watermarkPosition(), QPointF(0, 0));
  QSignalSpy moved(&state, &YQPlayerState::watermarkPositionChanged);
  ASSERT_TRUE(moved.wait(3500));
  const QPointF first = state.watermarkPosition();
  EXPECT_LE(first.x(), 640 - 180);
  // The free width is 640 - 180 = 460, and 0.999 of it is 459.54, so x lies between 459 and 460.
  // The free height of 310 gives 309.69.
  EXPECT_GT(first.x(), 640 - 180 - 1);
  EXPECT_LE(first.y(), 360 - 50);
  ASSERT_TRUE(moved.wait(3500));
  // The factor 0.0 puts x at the left edge, and 0.5 of the free 310 puts y at 155.
  EXPECT_EQ(state.watermarkPosition(), QPointF(0, (360 - 50) * 0.5));
  state.close();
  resolver.hold = false;
}

}  // namespace

int main(int argc, char** argv) {
  // The timers, the coroutine waits and qWaitFor need an application object with an event loop, so
  // it is made before any test runs. No windows are shown, so the core application is enough.
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
