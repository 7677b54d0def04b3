/*
 * Holds the decisions of video playback as free functions that keep no state between calls beyond
 * constant tables. The resolver's JSON becomes a Manifest, its video list is thinned to the
 * offered qualities, and the index functions then pick a quality and its matching audio. Indexes
 * refer to the list passed in, with -1 for no choice, so they lose their meaning once that list is
 * replaced. A failure goes from text to cause to screen answer to key phrase, one function per
 * step.
 */
#include "VideoRules.h"

#include "Controller/SettingsController.h"
#include "Service/LoadState.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace VideoRules {

namespace {

// A key that is missing, null or of another type gives an empty string, since get() would throw on
// a wrong type.
QString text(const nlohmann::json& format, const char* key) {
  auto it = format.find(key);
  return it != format.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

double number(const nlohmann::json& format, const char* key) {
  auto it = format.find(key);
  return it != format.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool isWebAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

Manifest readManifest(const QByteArray& json) {
  // With exceptions turned off, bad text comes back as a discarded value, so callers see
  // ManifestError and not the JSON library's own exceptions.
  const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw ManifestError("the resolver's answer is not a JSON object");
  auto formats = doc.find("formats");
  if (formats == doc.end() || !formats->is_array()) throw ManifestError("the resolver's answer has no formats");
  Manifest manifest;
  for (const nlohmann::json& f : *formats) {
    if (!f.is_object()) continue;
    StreamInfo s;
    s.url = text(f, "url");
    if (!isWebAddress(s.url)) continue;
    const QString ext = text(f, "ext");
    const QString vcodec = text(f, "vcodec");
    const QString acodec = text(f, "acodec");
    s.size = static_cast<qint64>(number(f, "filesize") > 0 ? number(f, "filesize") : number(f, "filesize_approx"));
    // yt-dlp gives bitrates in kbit/s.
    const double kbits = number(f, "tbr") > 0 ? number(f, "tbr") : std::max(number(f, "vbr"), number(f, "abr"));
    // Adding 0.5 before the cast rounds to the nearest whole number: 129.474 becomes 129474 even
    // if the product falls a hair below it.
    s.bitrate = static_cast<qint64>(kbits * 1000.0 + 0.5);
    // A missing codec counts the same as "none", so an entry that names neither codec falls
    // through both branches and is dropped.
    const bool hasVideo = !vcodec.isEmpty() && vcodec != QLatin1String("none");
    const bool hasAudio = !acodec.isEmpty() && acodec != QLatin1String("none");
    if (hasVideo && !hasAudio) {
      s.width = static_cast<int>(number(f, "width"));
      s.height = static_cast<int>(number(f, "height"));
      s.mediaType = QStringLiteral("video/%1; codecs=\"%2\"").arg(ext, vcodec);
      manifest.videoOnly.push_back(s);
    } else if (hasAudio && !hasVideo) {
      const QString container = ext == QLatin1String("m4a") ? QStringLiteral("mp4") : ext;
      s.mediaType = QStringLiteral("audio/%1; codecs=\"%2\"").arg(container, acodec);
      manifest.audioOnly.push_back(s);
    }
  }
  return manifest;
}

// Each accepted form of address just fills the candidate; one pattern check at the end judges it,
// and an unmatched address leaves the candidate empty, which fails that check.
std::optional<QString> videoId(const QString& address) {
  static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    return std::nullopt;
  const QString host = url.host().toLower();
  // Empty parts are dropped so that a closing slash does no harm: /shorts/ID/ still gives two
  // segments.
  const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString candidate;
  const bool youtube = host == QLatin1String("youtube.com") || host == QLatin1String("www.youtube.com") ||
                       host == QLatin1String("m.youtube.com");
  if (host == QLatin1String("youtu.be")) {
    if (segments.size() == 1) candidate = segments[0];
  } else if (youtube && segments.size() == 1 && segments[0] == QLatin1String("watch")) {
    candidate = QUrlQuery(url).queryItemValue(QStringLiteral("v"));
  } else if (youtube && segments.size() == 2 &&
             (segments[0] == QLatin1String("shorts") || segments[0] == QLatin1String("embed") ||
              segments[0] == QLatin1String("live"))) {
    candidate = segments[1];
  } else if ((host == QLatin1String("youtube-nocookie.com") || host == QLatin1String("www.youtube-nocookie.com")) &&
             segments.size() == 2 && segments[0] == QLatin1String("embed")) {
    candidate = segments[1];
  }
  if (!idPattern.match(candidate).hasMatch()) return std::nullopt;
  return candidate;
}

// Walks the list once and takes a stream when no taken one has its height: mp4 360, webm 720, mp4
// 360, mp4 720 gives the first and the last.
std::vector<StreamInfo> assignVideoQualities(const std::vector<StreamInfo>& videoOnly) {
  std::vector<StreamInfo> offered;
  for (const StreamInfo& s : videoOnly) {
    if (!s.mediaType.contains(QLatin1String("mp4"))) continue;
    if (std::any_of(offered.begin(), offered.end(), [&](const StreamInfo& o) { return o.height == s.height; })) continue;
    offered.push_back(s);
  }
  return offered;
}

int defaultQualityIndex(int count) { return count > 0 ? count / 4 : -1; }

PlayerKind playerKind(const QString& storedName) {
  // The result hangs on the order of playerNames(). An unknown name has index -1 and, like index
  // 0, takes the default branch.
  switch (SettingsController::playerNames().indexOf(storedName)) {
    case 1: return PlayerKind::Exact;
    case 2: return PlayerKind::ScreenFit;
    default: return PlayerKind::Adaptive;
  }
}

// One pass finds both the tallest height that fits and the shortest of all as a fallback, whatever
// the list's order. For heights 1080, 720 and 360, a screen of 800 gives index 1 and a screen of
// 240 gives index 2.
int initialQualityIndex(PlayerKind kind, const std::vector<StreamInfo>& qualities, int screenHeight) {
  const int n = static_cast<int>(qualities.size());
  if (kind != PlayerKind::ScreenFit || screenHeight <= 0 || n == 0) return defaultQualityIndex(n);
  int fit = -1, shortest = 0;
  for (int i = 0; i < n; ++i) {
    const int h = qualities[static_cast<std::size_t>(i)].height;
    if (h <= screenHeight && (fit < 0 || h > qualities[static_cast<std::size_t>(fit)].height)) fit = i;
    if (h < qualities[static_cast<std::size_t>(shortest)].height) shortest = i;
  }
  return fit >= 0 ? fit : shortest;
}

// Compares heights, not positions, so the list need not be sorted: from 720 in 480, 1080, 720, 360
// the answer is index 0.
int lowerQualityIndex(const std::vector<StreamInfo>& qualities, int selected) {
  const int n = static_cast<int>(qualities.size());
  if (selected < 0 || selected >= n) return -1;
  const int from = qualities[static_cast<std::size_t>(selected)].height;
  int best = -1;
  for (int i = 0; i < n; ++i) {
    const int h = qualities[static_cast<std::size_t>(i)].height;
    if (h < from && (best < 0 || h > qualities[static_cast<std::size_t>(best)].height)) best = i;
  }
  return best;
}

int closestAudioIndex(int height, const std::vector<StreamInfo>& audioOnly) {
  if (audioOnly.empty()) return -1;
  const int n = static_cast<int>(audioOnly.size());
  auto firstIn = [&](qint64 low, qint64 high) {
    for (int i = 0; i < n; ++i)
      if (audioOnly[i].bitrate >= low && audioOnly[i].bitrate <= high) return i;
    return -1;
  };
  if (height <= 360) {
    // A stream of unknown rate has bitrate 0 and so counts as fitting here.
    const int i = firstIn(0, 128000);
    return i >= 0 ? i : 0;
  }
  if (height <= 720) {
    const int i = firstIn(128001, 256000);
    return i >= 0 ? i : n / 2;
  }
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (audioOnly[i].bitrate > audioOnly[best].bitrate) best = i;
  return best;
}

// These values are exact in binary, so the equality test behind contains() in YQPlayerState is not
// upset by rounding.
const QList<double>& speeds() {
  static const QList<double> list{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
  return list;
}

QString speedLabel(double speed) {
  // The 'g' format drops a trailing .0, so 2.0 arrives as "2" and gets it back below, while 0.75
  // is left as it is.
  QString number = QString::number(speed, 'g', 6);
  if (!number.contains(QLatin1Char('.'))) number += QStringLiteral(".0");
  return QStringLiteral("x") + number;
}

QString qualityLabel(int height) { return QString::number(height) + QLatin1Char('p'); }

QPointF watermarkPosition(QSizeF screen, double textWidth, double r1, double r2) {
  if (screen.width() <= 0 || screen.height() <= 0) screen = QSizeF(300, 300);
  // On a 640 × 360 screen with a text 120 wide, r1 = r2 = 0.5 gives x = 260 and y = 155.
  const double x = r1 * (screen.width() - std::max(50.0, textWidth));
  const double y = r2 * (screen.height() - 50.0);
  return {std::max(0.0, x), std::max(0.0, y)};
}

// The amount is in seconds for Seek and in volume points for Volume; a negative one goes back or
// down.
KeyStep keyStep(int key) {
  switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K: return {KeyAction::PlayPause, 0};
    case Qt::Key_J: return {KeyAction::Seek, -10};
    case Qt::Key_L: return {KeyAction::Seek, 10};
    case Qt::Key_Left: return {KeyAction::Seek, -5};
    case Qt::Key_Right: return {KeyAction::Seek, 5};
    case Qt::Key_Up: return {KeyAction::Volume, 5};
    case Qt::Key_Down: return {KeyAction::Volume, -5};
    case Qt::Key_F: return {KeyAction::FullScreen, 0};
    case Qt::Key_Escape: return {KeyAction::Leave, 0};
    default: return {};
  }
}

bool keepsResumePlace(double position, double duration) {
  if (position < 10) return false;
  // A 600 s video keeps places from 10 up to, but not including, 570.
  return duration <= 0 || position < duration * 0.95;
}

int unavailableRetryDelayMs(int retry) { return retry >= 1 && retry <= 2 ? 2000 : -1; }

FailureCause streamFailureCause(const QString& detail) {
  // The word boundaries demand exactly three digits, the first a 4 or 5, so a longer number is not
  // taken for a status.
  static const QRegularExpression httpError(QStringLiteral("\\bHTTP error [45]\\d\\d\\b"));
  return httpError.match(detail).hasMatch() ? FailureCause::StreamRefused : FailureCause::StreamBroken;
}

bool needsServerCheck(FailureCause cause) {
  return cause == FailureCause::ResolverFailed || cause == FailureCause::StreamBroken;
}

// The server's answer counts only for causes that needsServerCheck() names; for the rest a false
// is ignored.
PlayerFailure playerFailure(FailureCause cause, bool serverAnswers) {
  if (needsServerCheck(cause) && !serverAnswers) return PlayerFailure::Offline;
  switch (cause) {
    case FailureCause::NotYouTube:
    case FailureCause::NoPlayableStream: return PlayerFailure::NotPlayableHere;
    case FailureCause::ResolverFailed:
    case FailureCause::ResolverUnreadable: return PlayerFailure::AddressesNotFetched;
    case FailureCause::Unavailable: return PlayerFailure::Unavailable;
    case FailureCause::StreamRefused:
    case FailureCause::StreamBroken: return PlayerFailure::HostRefused;
  }
  return PlayerFailure::HostRefused;
}

const char* failureKey(PlayerFailure failure) {
  switch (failure) {
    case PlayerFailure::NotPlayableHere: return "This lesson's video can't be played in this app";
    case PlayerFailure::AddressesNotFetched: return "The video's addresses could not be fetched";
    case PlayerFailure::Unavailable: return "This video is unavailable";
    case PlayerFailure::HostRefused: return "The video host refused or broke off the stream";
    case PlayerFailure::Offline: return Failure::key(FailureReason::Offline);
  }
  return "";
}

}  // namespace VideoRules
