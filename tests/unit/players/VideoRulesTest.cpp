/*
 * Tests the VideoRules functions, which turn plain input such as manifest text, key codes,
 * addresses and screen sizes into the decisions a video player needs. Stream data follows one
 * path: a JSON fixture goes through readManifest, its video-only list through
 * assignVideoQualities, and the quality functions then answer with an index into that reduced
 * list, while closestAudioIndex works on the audio-only list directly. An index of -1 stands for
 * no choice. Many tests are tables walked by a loop, with the failing row named after <<. They
 * share no changing state, so they can run in any order.
 */
#include "VideoRules.h"

#include <QFile>

#include <gtest/gtest.h>

#include <tuple>

using namespace VideoRules;

namespace {

// VELLORA_MANIFESTS has to be a string literal, since it is joined to "/" at compile time. A
// fixture that cannot be opened throws, so the calling test fails with the file's name.
Manifest manifest(const char* name) {
  QFile file(QStringLiteral(VELLORA_MANIFESTS "/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("no manifest ") + name);
  return readManifest(file.readAll());
}

// Reduces a list to its heights, so that a single comparison checks count, order and content
// together.
std::vector<int> heights(const std::vector<StreamInfo>& streams) {
  std::vector<int> out;
  for (const StreamInfo& s : streams) out.push_back(s.height);
  return out;
}

// Builds a stream with just a bitrate in bits per second and an address derived from it. Two calls
// with the same bitrate give equal streams, which only their index can tell apart.
StreamInfo audio(qint64 bitrate) {
  StreamInfo s;
  s.bitrate = bitrate;
  s.url = QStringLiteral("https://a.test/%1").arg(bitrate);
  return s;
}

TEST(Manifest, VideoOnlyAndAudioOnlyInTheResolversOrder) {
  const Manifest m = manifest("six-heights.json");
  // The storyboard (no picture, no sound) and the stream with both are left out.
  EXPECT_EQ(heights(m.videoOnly), (std::vector<int>{1080, 1080, 720, 720, 480, 360, 240, 144, 144}));
  // ASSERT rather than EXPECT: the lines below subscript this list, and a shorter one would be
  // read past its end.
  ASSERT_EQ(m.audioOnly.size(), 5u);
  EXPECT_EQ(m.audioOnly[0].bitrate, 48000);
  EXPECT_EQ(m.audioOnly[2].bitrate, 129500);
  EXPECT_EQ(m.audioOnly[0].mediaType, QStringLiteral("audio/mp4; codecs=\"mp4a.40.5\""));
  EXPECT_EQ(m.audioOnly[0].size, 300000);
  EXPECT_EQ(m.audioOnly[1].mediaType, QStringLiteral("audio/webm; codecs=\"opus\""));
  const StreamInfo& hd = m.videoOnly[0];
  EXPECT_EQ(hd.url, QStringLiteral("https://media.example.test/v/137.mp4"));
  EXPECT_EQ(hd.mediaType, QStringLiteral("video/mp4; codecs=\"avc1.640028\""));
  EXPECT_EQ(hd.width, 1920);
  EXPECT_EQ(hd.size, 10800000);
  EXPECT_EQ(hd.bitrate, 4400000);

  // A manifest lacking one kind of stream is still valid: that list is empty and no ManifestError
  // is thrown.
  EXPECT_TRUE(manifest("no-audio.json").audioOnly.empty());
  EXPECT_EQ(manifest("no-audio.json").videoOnly.size(), 1u);
  EXPECT_TRUE(manifest("no-video.json").videoOnly.empty());
}

TEST(Manifest, TextThatIsNotAManifestFailsAndForeignAddressesAreDropped) {
  // Taken together, these say that the text must parse as a JSON object whose "formats" is an
  // array. Empty text, plain words, a top-level array, a missing or non-array "formats" and
  // cut-off JSON all throw.
  for (const char* bad : {"", "ERROR: [youtube] x: Video unavailable", "[]", "{\"id\":\"x\"}", "{\"formats\":{}}", "{"})
    EXPECT_THROW(readManifest(bad), ManifestError) << bad;
  // Inside a valid array, a bad entry is skipped and does not fail the whole manifest. The file
  // and rtmp addresses, the audio without an address and the bare number 7 all go, leaving the 360
  // stream.
  const Manifest m = readManifest(R"({"formats":[
    {"url":"file:///etc/passwd","ext":"mp4","vcodec":"avc1","acodec":"none","height":720},
    {"url":"rtmp://x.test/live","ext":"mp4","vcodec":"avc1","acodec":"none","height":480},
    {"ext":"m4a","vcodec":"none","acodec":"mp4a.40.2","abr":128},
    {"url":"https://ok.test/v.mp4","ext":"mp4","vcodec":"avc1","acodec":"none","height":360},
    7]})");
  EXPECT_EQ(heights(m.videoOnly), std::vector<int>{360});
  EXPECT_TRUE(m.audioOnly.empty());
}

TEST(Qualities, Mp4OnlyOneEachHeightFirstKeptAndDefaultAQuarterDown) {
  // Nine video streams shrink to six, because the second 1080, 720 and 144 are not offered again.
  const std::vector<StreamInfo> offered = assignVideoQualities(manifest("six-heights.json").videoOnly);
  EXPECT_EQ(heights(offered), (std::vector<int>{1080, 720, 480, 360, 240, 144}));
  EXPECT_EQ(offered[1].url, QStringLiteral("https://media.example.test/v/136.mp4")) << "the first 720 stays";
  EXPECT_EQ(offered[defaultQualityIndex(int(offered.size()))].height, 720);
  // A second fetch replaces the list: nothing of the first one is kept.
  std::vector<StreamInfo> fresh = {offered[2]};
  fresh[0].url = QStringLiteral("https://media.example.test/v/135-fresh.mp4");
  EXPECT_EQ(assignVideoQualities(fresh), fresh);

  // The index equals the count divided by four, rounded down: 3 / 4 gives 0, 7 / 4 gives 1 and 8 /
  // 4 gives 2. An empty list has no default, hence -1.
  const int expected[] = {-1, 0, 0, 0, 1, 1, 1, 1, 2};
  for (int n = 0; n <= 8; ++n) EXPECT_EQ(defaultQualityIndex(n), expected[n]) << n << " qualities";
}

TEST(PlayerChoice, WhatEachPlayerStartsWithAndWhereTheFirstStepsDown) {
  EXPECT_EQ(playerKind("مشغل 1"), PlayerKind::Adaptive);
  EXPECT_EQ(playerKind("مشغل 2"), PlayerKind::Exact);
  EXPECT_EQ(playerKind("مشغل 3"), PlayerKind::ScreenFit);
  EXPECT_EQ(playerKind(""), PlayerKind::Adaptive) << "nothing stored";
  // The stored name must match in full. This text begins with the second player's name but goes
  // on, so it falls back to Adaptive just as an empty setting does.
  EXPECT_EQ(playerKind("مشغل 2: مشغل جيد مع إمكانية تغيير الجودة يدويًا."), PlayerKind::Adaptive);

  const std::vector<StreamInfo> six = assignVideoQualities(manifest("six-heights.json").videoOnly);  // 1080 … 144
  std::vector<StreamInfo> unsorted = six;
  // Puts height order and index order at odds, so a rule that takes the first entry for the
  // tallest, or the next entry for one step down, fails here.
  std::swap(unsorted[0], unsorted[4]);  // 240, 720, 480, 360, 1080, 144
  struct Case {
    PlayerKind kind;
    const std::vector<StreamInfo>* qualities;
    int screen;
    int height;
  };
  // Adaptive and Exact ignore the screen and start at the default, index 1 of 6, which is 720.
  // ScreenFit takes the tallest height that does not exceed the screen: 1080 still fits 1080,
  // while 1079 gives 720. When nothing fits, as at 100, it takes the shortest, and a screen of 0
  // gives the default again.
  const Case cases[] = {
      {PlayerKind::Adaptive, &six, 2160, 720}, {PlayerKind::Exact, &six, 2160, 720},
      {PlayerKind::ScreenFit, &six, 2160, 1080}, {PlayerKind::ScreenFit, &six, 1080, 1080},
      {PlayerKind::ScreenFit, &six, 1079, 720}, {PlayerKind::ScreenFit, &six, 400, 360},
      {PlayerKind::ScreenFit, &six, 100, 144}, {PlayerKind::ScreenFit, &six, 0, 720},
      {PlayerKind::ScreenFit, &unsorted, 1024, 720}, {PlayerKind::ScreenFit, &unsorted, 100, 144},
      {PlayerKind::ScreenFit, &unsorted, 4000, 1080},
  };
  for (const Case& c : cases) {
    const int i = initialQualityIndex(c.kind, *c.qualities, c.screen);
    // Stops before the cast below, which would turn -1 into a huge subscript.
    ASSERT_GE(i, 0);
    EXPECT_EQ((*c.qualities)[std::size_t(i)].height, c.height) << int(c.kind) << " on " << c.screen;
  }
  EXPECT_EQ(initialQualityIndex(PlayerKind::ScreenFit, {}, 1080), -1);

  // One step down: the tallest shorter one, whatever the list's order; none below the shortest.
  const int downs[][2] = {{1080, 720}, {720, 480}, {480, 360}, {360, 240}, {240, 144}};
  // The cast gives both pointers the same type; a braced list mixing const and non-const pointers
  // would not compile in a range-for.
  for (const std::vector<StreamInfo>* list : {&six, static_cast<const std::vector<StreamInfo>*>(&unsorted)})
    for (const auto& [from, to] : downs) {
      int at = -1;
      for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].height == from) at = int(i);
      // In the unsorted list 1080 sits at index 4 and is followed by 144, yet the step down must
      // lead to 720 at index 1.
      const int lower = lowerQualityIndex(*list, at);
      ASSERT_GE(lower, 0) << from;
      EXPECT_EQ((*list)[std::size_t(lower)].height, to);
    }
  // Index 5 is 144, the shortest, so there is nowhere to go. The next two lines pass indexes
  // outside the list, which also give -1 and must not be used as subscripts.
  EXPECT_EQ(lowerQualityIndex(six, 5), -1);
  EXPECT_EQ(lowerQualityIndex(six, -1), -1);
  EXPECT_EQ(lowerQualityIndex(six, 6), -1);
}

TEST(Keys, EachKeysStepAndTheResumeRule) {
  // The number carries size and direction, so Left and Right differ only in sign. Actions that
  // need no amount carry 0, and keys without a role, here Return and H, give a default KeyStep.
  const std::pair<int, KeyStep> keys[] = {
      {Qt::Key_Space, {KeyAction::PlayPause, 0}}, {Qt::Key_K, {KeyAction::PlayPause, 0}},
      {Qt::Key_J, {KeyAction::Seek, -10}},       {Qt::Key_L, {KeyAction::Seek, 10}},
      {Qt::Key_Left, {KeyAction::Seek, -5}},     {Qt::Key_Right, {KeyAction::Seek, 5}},
      {Qt::Key_Up, {KeyAction::Volume, 5}},      {Qt::Key_Down, {KeyAction::Volume, -5}},
      {Qt::Key_F, {KeyAction::FullScreen, 0}},   {Qt::Key_Escape, {KeyAction::Leave, 0}},
      {Qt::Key_Return, {}},                      {Qt::Key_H, {}},
  };
  for (const auto& [key, step] : keys) EXPECT_EQ(keyStep(key), step) << key;

  // A place is kept from 10 onwards, 10 included, and for a length of 100 up to but not including
  // 95. A length of 0 switches off the upper limit, so 3600 is kept, but the lower one still
  // applies and 5 is not.
  const std::tuple<double, double, bool> places[] = {
      {0, 100, false}, {9.99, 100, false}, {10, 100, true}, {94.9, 100, true}, {95, 100, false},
      {120, 100, false}, {10, 0, true}, {3600, 0, true}, {5, 0, false},
  };
  for (const auto& [at, length, kept] : places) EXPECT_EQ(keepsResumePlace(at, length), kept) << at << "/" << length;
}

TEST(Audio, ByHeightBand) {
  const std::vector<StreamInfo> full = manifest("six-heights.json").audioOnly;  // 48, 55, 129.5, 160, 256 kbit/s
  const std::vector<StreamInfo> noMiddle = manifest("no-middle-band-audio.json").audioOnly;  // 48, 31, 320
  const std::vector<StreamInfo> onlyHigh = {audio(160000), audio(320000)};
  struct Case {
    int height;
    const std::vector<StreamInfo>* list;
    int expected;
  };
  // Heights up to 360 form the low band, 361 to 720 the middle one, and anything above gets the
  // highest bitrate. In the full list, 720 gives 129.5 at index 2 and 721 gives 256 at index 4. If
  // no stream suits the band the lowest bitrate is used: 480 with 48, 31 and 320 gives 31 at index
  // 1.
  const Case cases[] = {
      {144, &full, 0},      {360, &full, 0},      {361, &full, 2},     {480, &full, 2},
      {720, &full, 2},      {721, &full, 4},      {1080, &full, 4},    {480, &noMiddle, 1},
      {720, &noMiddle, 1},  {360, &onlyHigh, 0},  {1080, &noMiddle, 2}, {2160, &onlyHigh, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(closestAudioIndex(c.height, *c.list), c.expected) << c.height << "p";
  EXPECT_EQ(closestAudioIndex(720, {}), -1);
  // Equal highest bitrates: the first.
  EXPECT_EQ(closestAudioIndex(1080, {audio(128000), audio(256000), audio(256000)}), 1);
  // Band edges.
  EXPECT_EQ(closestAudioIndex(360, {audio(128001), audio(128000)}), 1);
  // The middle band excludes 128000 and includes 256000, so index 2 is the only stream left in it.
  EXPECT_EQ(closestAudioIndex(480, {audio(128000), audio(256001), audio(256000)}), 2);
}

TEST(Labels, SpeedsAndQualities) {
  QStringList labels;
  // Joining the labels checks order, count and format at once: whole speeds keep one decimal, as
  // in x1.0, and quarter steps show two.
  for (double s : speeds()) labels << speedLabel(s);
  EXPECT_EQ(labels.join(' '), QStringLiteral("x0.5 x0.75 x1.0 x1.25 x1.5 x2.0"));
  EXPECT_EQ(qualityLabel(720), QStringLiteral("720p"));
  EXPECT_EQ(qualityLabel(144), QStringLiteral("144p"));
}

TEST(Watermark, StaysInsideTheScreenWhateverTheRandomNumbers) {
  struct Case {
    QSizeF screen;
    double textWidth, r1, r2;
    QPointF expected;
  };
  const double nearOne = 0.9999999;
  // Each coordinate is the random number times the free space. Across, that is the width less the
  // larger of 50 and the text width: 0.5 × (800 − 50) = 375, or 0.5 × (800 − 180) = 310. Down, it
  // is the height less 50: 0.5 × (450 − 50) = 200. Negative space counts as 0, so 120 − 180 puts
  // the text at the start.
  const Case cases[] = {
      {{800, 450}, 40, 0.0, 0.0, {0, 0}},
      {{800, 450}, 40, 0.5, 0.5, {375, 200}},            // a short text: 50 from the edge
      {{800, 450}, 180, 0.5, 0.5, {310, 200}},           // a long e-mail: its own width
      {{0, 0}, 40, 0.5, 0.5, {125, 125}},                // size not known yet: 300 × 300
      {{120, 40}, 180, 0.7, 0.7, {0, 0}},                // a screen narrower than the text: at the start
  };
  for (const Case& c : cases) {
    const QPointF p = watermarkPosition(c.screen, c.textWidth, c.r1, c.r2);
    EXPECT_DOUBLE_EQ(p.x(), c.expected.x()) << c.screen.width() << "x" << c.screen.height();
    EXPECT_DOUBLE_EQ(p.y(), c.expected.y());
  }
  // A fake random source over the whole range: the text never ends past the right edge, nor starts within
  // 50 of the bottom.
  for (double width : {10.0, 50.0, 120.0, 333.0}) {
    for (int i = 0; i <= 20; ++i) {
      // Steps of 0.05 from 0 to 0.95, then a value just below 1 to reach the far end of the range.
      const double r = i == 20 ? nearOne : i / 20.0;
      const QPointF p = watermarkPosition({640, 360}, width, r, r);
      EXPECT_LE(p.x() + std::max(50.0, width), 640.0);
      EXPECT_LE(p.y(), 310.0);
      EXPECT_GE(p.x(), 0.0);
    }
  }
}

TEST(VideoId, OurRuleForEachKindOfAddress) {
  const QString id = QStringLiteral("aqz-KE-bpKQ");
  // Besides the different hosts and paths, these cover v standing later in the query, trailing
  // parameters, plain http and spaces around the address, none of which may change the id.
  for (const char* address : {"https://www.youtube.com/watch?v=aqz-KE-bpKQ", "https://youtube.com/watch?v=aqz-KE-bpKQ&t=30s",
                              "https://m.youtube.com/watch?feature=share&v=aqz-KE-bpKQ", "http://www.youtube.com/shorts/aqz-KE-bpKQ",
                              "https://www.youtube.com/embed/aqz-KE-bpKQ?start=5", "https://youtu.be/aqz-KE-bpKQ?si=abc",
                              "https://www.youtube-nocookie.com/embed/aqz-KE-bpKQ", " https://youtu.be/aqz-KE-bpKQ "})
    EXPECT_EQ(videoId(QString::fromLatin1(address)), id) << address;
  // Everything has to fit: the scheme, the whole host and not just its beginning, a known path
  // with nothing after the id, and an id of exactly 11 characters. The channel address fails
  // although its last part has the right length, and so does a bare id.
  for (const char* address : {"https://player.vdocipher.com/v2/?otp=abc&playbackInfo=xyz", "https://vimeo.com/123456789",
                              "https://www.youtube.com/watch?v=short", "https://www.youtube.com/watch?v=aqz-KE-bpKQx",
                              "https://youtube.com.evil.test/watch?v=aqz-KE-bpKQ", "https://youtu.be/aqz-KE-bpKQ/extra",
                              "ftp://youtu.be/aqz-KE-bpKQ", "aqz-KE-bpKQ", "", "https://www.youtube.com/channel/aqz-KE-bpKQ"})
    EXPECT_FALSE(videoId(QString::fromLatin1(address)).has_value()) << address;
}

TEST(Retries, TwoRetriesTwoSecondsApartThenTheMessage) {
  // The argument counts attempts from 1. A result of -1 means do not retry, and 0, which is no
  // valid attempt, gets it as well.
  EXPECT_EQ(unavailableRetryDelayMs(1), 2000);
  EXPECT_EQ(unavailableRetryDelayMs(2), 2000);
  EXPECT_EQ(unavailableRetryDelayMs(3), -1);
  EXPECT_EQ(unavailableRetryDelayMs(0), -1);
}

TEST(Failures, EachCauseSaysItsOwnReasonAndOnlyAServerThatDoesNotAnswerIsOffline) {
  using C = FailureCause;
  using F = PlayerFailure;
  const struct {
    FailureCause cause;
    bool checked;             // the server is asked first
    PlayerFailure answering;  // what the screen says when it answers
  } cases[] = {
      {C::NotYouTube, false, F::NotPlayableHere},
      {C::NoPlayableStream, false, F::NotPlayableHere},
      {C::ResolverFailed, true, F::AddressesNotFetched},
      {C::ResolverUnreadable, false, F::AddressesNotFetched},
      {C::Unavailable, false, F::Unavailable},
      {C::StreamRefused, false, F::HostRefused},
      {C::StreamBroken, true, F::HostRefused},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.cause);
    EXPECT_EQ(needsServerCheck(c.cause), c.checked) << n;
    EXPECT_EQ(playerFailure(c.cause, true), c.answering) << n;
    // For causes that need no check the second argument must make no difference: Unavailable stays
    // Unavailable either way, while ResolverFailed turns into Offline when the server is silent.
    EXPECT_EQ(playerFailure(c.cause, false), c.checked ? F::Offline : c.answering) << n;
  }
  // Every reason has a key phrase of its own.
  QStringList keys;
  for (F f : {F::NotPlayableHere, F::AddressesNotFetched, F::Unavailable, F::HostRefused, F::Offline})
    keys << QString::fromUtf8(failureKey(f));
  // Dropping repeats and still counting five proves that no two failures share a key. Offline was
  // added last, so last() below is its key.
  keys.removeDuplicates();
  EXPECT_EQ(keys.size(), 5);
  EXPECT_FALSE(keys.contains(QString()));
  EXPECT_EQ(keys.last(), "Please check your Internet Connection");
}

TEST(Failures, AStreamFailureIsARefusalOnlyWhenTheHostAnsweredWithAnHttpError) {
  // The decision rests on an HTTP error with a three-digit status in the detail, not on the word
  // "refused": a refused TCP connection never got an HTTP answer and counts as broken. The number
  // 3000 has four digits and is not taken for a status.
  const std::pair<const char*, FailureCause> cases[] = {
      {"the stream could not be played: loading failed (http: HTTP error 404 File not found)", FailureCause::StreamRefused},
      {"the player refused a command: error running command (http: HTTP error 403 Forbidden)", FailureCause::StreamRefused},
      {"the stream could not be played: loading failed (http: HTTP error 503 Service Unavailable)", FailureCause::StreamRefused},
      {"the stream could not be played: loading failed (tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused)",
       FailureCause::StreamBroken},
      {"the stream could not be played: unrecognized file format (http: Stream ends prematurely at 112, should be 100000)",
       FailureCause::StreamBroken},
      {"the stream could not be played: loading failed", FailureCause::StreamBroken},
      {"the stream could not be played: loading failed (http: HTTP error 3000)", FailureCause::StreamBroken},
  };
  for (const auto& [detail, cause] : cases) EXPECT_EQ(streamFailureCause(QString::fromLatin1(detail)), cause) << detail;
}

}  // namespace
