// The video player's rules: the stream manifest read from the resolver's JSON, the offered qualities and
// the default one, the audio that matches a quality, the speeds, the watermark's place, the video id of a
// lesson address, and the retries of an unavailable video.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace VideoRules {

// One stream of a video: its address, media type with codecs ("video/mp4; codecs=\"avc1.4d401f\""), picture
// size (video), size in bytes (0 when unknown) and bits per second.
struct StreamInfo {
  QString url;
  QString mediaType;
  int width = 0;
  int height = 0;
  qint64 size = 0;
  qint64 bitrate = 0;
  bool operator==(const StreamInfo&) const = default;
};

struct Manifest {
  std::vector<StreamInfo> videoOnly;  // no audio in them, in the resolver's order
  std::vector<StreamInfo> audioOnly;  // no picture in them, in the resolver's order
};

// The resolver's JSON could not be read as a manifest.
struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the resolver's JSON (its "formats"): formats without audio ("acodec" "none") are video-only, those
// without picture ("vcodec" "none") audio-only; formats with both, or without an http(s) address, are left
// out. Throws ManifestError for text that is not a JSON object with a "formats" list.
Manifest readManifest(const QByteArray& json);

// The id of a video address: youtube.com (www., m.) /watch?v=ID, /shorts/ID, /embed/ID, /live/ID,
// youtube-nocookie.com/embed/ID and youtu.be/ID, ID being 11 letters, digits, '-' or '_'. Nothing for
// any other address.
std::optional<QString> videoId(const QString& address);

// The offered qualities: the mp4 streams, at most one per picture height (the first), in the resolver's
// order. Each fetch gives a list of its own.
std::vector<StreamInfo> assignVideoQualities(const std::vector<StreamInfo>& videoOnly);
// The index of the default quality among n offered: n div 4 (a quarter down the list); -1 for none.
int defaultQualityIndex(int count);
// What the student's choice of player ("مشغل 1", "مشغل 2", "مشغل 3") changes in playback:
// - Adaptive ("مشغل 1", and anything that is no player's name): the default quality, then one quality down
//   each time the picture has waited for data `stallMs` on end while playing (the place is kept);
// - Exact ("مشغل 2"): the default quality, changed only by the student;
// - ScreenFit ("مشغل 3"): the tallest quality not taller than the screen (in pixels), the shortest when
//   every one is taller; the default when the screen's height is not known.
enum class PlayerKind { Adaptive, Exact, ScreenFit };
PlayerKind playerKind(const QString& storedName);
int initialQualityIndex(PlayerKind kind, const std::vector<StreamInfo>& qualities, int screenHeight);
// The quality one step down from `selected`: the tallest one shorter than it; -1 when there is none.
int lowerQualityIndex(const std::vector<StreamInfo>& qualities, int selected);
constexpr int stallMs = 5000;

// The player's desktop keys: Space and K play or pause; J and L go 10 s back and on, ← and → 5 s (← is
// back in time whichever way the text runs); ↑ and ↓ change the volume by 5; F switches full screen;
// Escape leaves full screen (and, when not in it, is the window's back step).
enum class KeyAction { None, PlayPause, Seek, Volume, FullScreen, Leave };
struct KeyStep {
  KeyAction action = KeyAction::None;
  double amount = 0;
  bool operator==(const KeyStep&) const = default;
};
KeyStep keyStep(int key);

// Where a lesson's video was left is kept from 10 s in until the last 5 % (a video watched to its end
// starts from the beginning again); the duration is unknown when 0 or less.
bool keepsResumePlace(double position, double duration);

// The index of the audio stream for a picture height: up to 360, the first of at most 128 kbit/s (else the
// first); 361 to 720, the first of 128.001 to 256 kbit/s (else the middle one); above 720, the highest
// bitrate. -1 without audio streams.
int closestAudioIndex(int height, const std::vector<StreamInfo>& audioOnly);

// The offered speeds, slowest first, and their labels ("x1.0", "x0.75").
const QList<double>& speeds();
QString speedLabel(double speed);
// "720p".
QString qualityLabel(int height);

// The watermark's top-left corner for the random numbers r1, r2 in [0, 1): x = r1 × (W − max(50, text
// width)), y = r2 × (H − 50), never below 0; a screen of unknown size counts as 300 × 300.
QPointF watermarkPosition(QSizeF screen, double textWidth, double r1, double r2);

// An unavailable video is asked again twice, 2 s apart; the wait before attempt number `retry` (1, 2), or
// -1 when no more are made.
int unavailableRetryDelayMs(int retry);

// Why the player could not play a lesson's video, as far as it knows when it happens:
enum class FailureCause {
  NotYouTube,        // the lesson's address is no YouTube video (a VdoCipher lesson)
  NoPlayableStream,  // the resolver's manifest has no mp4 video-only stream, or no audio-only one
  ResolverFailed,    // the resolver could not be started, failed, or ran too long
  ResolverUnreadable,// what the resolver printed is not a manifest
  Unavailable,       // the resolver says the video cannot be had (after the retries)
  StreamRefused,     // the video host answered a stream with an HTTP error (403, 404, ...)
  StreamBroken,      // a stream that could not be opened, was cut off or did not read (no HTTP error seen)
};
// What the screen says, each with its own key phrase:
enum class PlayerFailure {
  NotPlayableHere,      // "This lesson's video can't be played in this app"
  AddressesNotFetched,  // "The video's addresses could not be fetched"
  Unavailable,          // "This video is unavailable"
  HostRefused,          // "The video host refused or broke off the stream"
  Offline,              // the shared offline reason
};
// The cause of a failure the media player reported, from its text: an HTTP error status the host
// answered with ("HTTP error 404") is a refusal; anything else (connection refused, reset, cut short, a
// stream that does not read) may be the network as much as the host.
FailureCause streamFailureCause(const QString& detail);
// Whether the cause may be the network gone, so the LMS server is asked whether it answers before the
// screen says why.
bool needsServerCheck(FailureCause cause);
// What the screen says for a cause, knowing whether the LMS server answered (only asked when
// needsServerCheck): the offline reason only when it did not.
PlayerFailure playerFailure(FailureCause cause, bool serverAnswers);
// The key phrase of what the screen says, looked up in the translation table.
const char* failureKey(PlayerFailure failure);

}  // namespace VideoRules
