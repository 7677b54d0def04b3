/*
 * Takes a lesson's video from its address to a playing stream and back to rest. open() finds the
 * video id, fetchVideoQualities() asks the resolver in a coroutine, fetched() fills the quality
 * and audio lists, and openSelected() hands the chosen stream to the player; its audio follows by
 * timer once the file has loaded. Failures end in fail(), while an unavailable video first goes
 * through diagnostic() and reloadPage() for timed retries. Late answers are dropped by comparing
 * load_'s ticket or openedUrl_. close() is final: it sets closed_, which stops later fetches,
 * openings and saves.
 */
#include "YQPlayerState.h"

#include "Controller/SettingsController.h"
#include "Service/ConnectivityMonitor.h"
#include "Service/LocalStore.h"
#include "StreamResolver.h"
#include "utils/Async.h"
#include "utils/BenchMarks.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <iostream>

namespace {

constexpr int kWatermarkMs = 3000;
constexpr int kAudioAttachMs = 500;
// Places are also saved at this interval during playback, so an end without close() costs about 15
// s of progress at most.
constexpr int kResumeSaveMs = 15000;
// What the store keeps across openings: each lesson video's place ({video id: seconds}), and the last speed.
constexpr const char* kResumeKey = "videoResumePlaces";
constexpr const char* kSpeedKey = "videoSpeed";

bool webAddress(const QString& address) {
  const QUrl url(address);
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

YQPlayerState::YQPlayerState(QObject* parent)
    : QObject(parent),
      load_(new LoadState({}, this)),
      resolver_([](QString id) { return StreamResolver::manifest(std::move(id)); }),
      serverCheck_([](QObject* context, std::function<void(bool)> done) {
        ConnectivityMonitor::instance()->checkServer(context, std::move(done));
      }),
      random_([] { return QRandomGenerator::global()->generateDouble(); }) {
  // A retry by hand starts the count afresh, so an unavailable video gets its two timed attempts
  // again.
  load_->setRetry([this] {
    retries_ = 0;
    fetchVideoQualities();
  });
  watermarkTimer_.setInterval(kWatermarkMs);
  connect(&watermarkTimer_, &QTimer::timeout, this, &YQPlayerState::moveWatermark);
  attachTimer_.setSingleShot(true);
  attachTimer_.setInterval(kAudioAttachMs);
  attachTimer_.setTimerType(Qt::PreciseTimer);
  // The address is read when the timer fires, not when it starts, so an opening in between has
  // already replaced or emptied it.
  connect(&attachTimer_, &QTimer::timeout, this, [this] {
    if (!closed_ && player_ && !pendingAudio_.isEmpty()) player_->addAudio(pendingAudio_);
  });
  retryTimer_.setSingleShot(true);
  retryTimer_.setTimerType(Qt::PreciseTimer);
  connect(&retryTimer_, &QTimer::timeout, this, &YQPlayerState::fetchVideoQualities);
  resumeTimer_.setInterval(kResumeSaveMs);
  connect(&resumeTimer_, &QTimer::timeout, this, &YQPlayerState::saveResumePlace);
  stallTimer_.setSingleShot(true);
  stallTimer_.setInterval(VideoRules::stallMs);
  stallTimer_.setTimerType(Qt::PreciseTimer);
  connect(&stallTimer_, &QTimer::timeout, this, &YQPlayerState::stalled);
}

YQPlayerState::~YQPlayerState() { close(); }

// Rows follow the order of qualities_, so a row's number is the index changeVideoQuality() takes.
QVariantList YQPlayerState::videoQualityRows() const {
  QVariantList rows;
  for (const auto& q : qualities_)
    rows << QVariantMap{{QStringLiteral("height"), q.height}, {QStringLiteral("label"), VideoRules::qualityLabel(q.height)}};
  return rows;
}

int YQPlayerState::selectedHeight() const {
  return selected_ >= 0 && selected_ < static_cast<int>(qualities_.size()) ? qualities_[static_cast<std::size_t>(selected_)].height : 0;
}

QVariantList YQPlayerState::speedRows() const {
  QVariantList rows;
  for (double s : VideoRules::speeds())
    rows << QVariantMap{{QStringLiteral("value"), s}, {QStringLiteral("label"), VideoRules::speedLabel(s)}};
  return rows;
}

void YQPlayerState::setScreenSize(QSizeF size) {
  if (screen_ == size) return;
  screen_ = size;
  emit screenSizeChanged();
}

void YQPlayerState::setWatermarkWidth(double width) {
  // qFuzzyCompare() is of no use when one side is 0, so both are shifted by 1.
  if (qFuzzyCompare(watermarkWidth_ + 1, width + 1)) return;
  watermarkWidth_ = width;
  emit screenSizeChanged();
}

void YQPlayerState::setPlayer(MediaPlayer* player) {
  if (player_ == player) return;
  if (player_) disconnect(player_, nullptr, this, nullptr);
  player_ = player;
  if (player_) {
    connect(player_, &MediaPlayer::fileLoaded, this, &YQPlayerState::fileLoaded);
    connect(player_, &MediaPlayer::failed, this, &YQPlayerState::playerFailed);
    connect(player_, &MediaPlayer::waitingChanged, this, &YQPlayerState::playerWaiting);
    // A player that arrives after the streams did starts the selected one.
    if (!closed_ && selected_ >= 0 && openedUrl_.isEmpty()) initialiseVideoPlayer();
  }
  emit playerChanged();
}

void YQPlayerState::open(const QString& address, const QString& title, const QString& watermark) {
  if (closed_) return;
  BenchMarks::now(QStringLiteral("video-open"));
  videoTitle_ = title;
  watermarkText_ = watermark;
  videoId_ = VideoRules::videoId(address).value_or(QString());
  playerName_ = SettingsController::storedPlayer();
  playerKind_ = VideoRules::playerKind(playerName_);
  const QVariant lastSpeed = LocalStore::instance().value(kSpeedKey);
  // A stored speed counts only while it is still among the offered ones; otherwise speed_ stays as
  // it was.
  if (lastSpeed.isValid() && VideoRules::speeds().contains(lastSpeed.toDouble())) {
    speed_ = lastSpeed.toDouble();
    emit speedChanged();
  }
  emit openedChanged();
  watermarkTimer_.start();
  if (videoId_.isEmpty()) {
    // Nothing to ask the resolver for (a lesson hosted elsewhere): the screen says so.
    fail(VideoRules::FailureCause::NotYouTube, QStringLiteral("not a YouTube video address: ") + address);
    return;
  }
  fetchVideoQualities();
}

void YQPlayerState::fetchVideoQualities() {
  if (closed_ || videoId_.isEmpty()) return;
  // A pending timed retry would otherwise start a second fetch after this one.
  retryTimer_.stop();
  setLoadingStreams(true);
  // The ticket marks this fetch as the latest; an older one still running finds its own out of
  // date and returns quietly.
  const int ticket = load_->begin();
  // The lambda must capture nothing: captures live in the closure, which is gone after this
  // statement, whereas parameters are copied into the coroutine's frame and outlast the
  // suspension. The QPointer turns null if this object is deleted meanwhile.
  runLogged([](QPointer<YQPlayerState> self, int ticket, Resolver resolve, QString id) -> QCoro::Task<void> {
    using VideoRules::FailureCause;
    VideoRules::Manifest manifest;
    QString error;
    FailureCause cause = FailureCause::ResolverFailed;
    try {
      manifest = co_await resolve(id);
    } catch (const VideoUnavailableException& e) {
      // diagnostic() searches its line for this class name to start the retries, so the prefix
      // must stay as it is.
      error = QStringLiteral("VideoUnavailableException: ") + QString::fromUtf8(e.what());
      cause = FailureCause::Unavailable;
    } catch (const VideoRules::ManifestError& e) {
      error = QString::fromUtf8(e.what());
      cause = FailureCause::ResolverUnreadable;
    } catch (const std::exception& e) {
      // The general handler comes last because the two types above also derive from
      // std::exception; cause keeps its starting value, ResolverFailed.
      error = QString::fromUtf8(e.what());
    }
    // A closed screen, or a newer fetch, takes nothing from this one.
    if (!self || self->closed_ || !self->load_->current(ticket)) co_return;
    self->fetched(std::move(manifest), error, cause);
  }(QPointer<YQPlayerState>(this), ticket, resolver_, videoId_));
}

void YQPlayerState::fetched(VideoRules::Manifest manifest, const QString& error, VideoRules::FailureCause cause) {
  using VideoRules::FailureCause;
  if (!error.isEmpty()) {
    // An unavailable video is settled by the reload that its log line starts.
    if (cause == FailureCause::Unavailable) {
      // Cleared before diagnostic(), because reloadPage() beneath it may set the busy state again
      // for the retry.
      setLoadingStreams(false);
      diagnostic(QStringLiteral("Error fetching video/audio: ") + error);
    } else {
      fail(cause, error);
    }
    return;
  }
  if (manifest.videoOnly.empty() || manifest.audioOnly.empty()) {
    fail(FailureCause::NoPlayableStream, manifest.videoOnly.empty() ? QStringLiteral("the video has no video-only stream")
                                                                    : QStringLiteral("the video has no audio-only stream"));
    return;
  }
  retries_ = 0;
  audio_ = std::move(manifest.audioOnly);
  assignVideoQualities(manifest.videoOnly);
  if (qualities_.empty()) {
    fail(FailureCause::NoPlayableStream, QStringLiteral("the video has no mp4 stream"));
    return;
  }
  // Set after assignVideoQualities(), which resets it to -1. The list is not empty here, so the
  // index is valid.
  selected_ = VideoRules::initialQualityIndex(playerKind_, qualities_, displayHeight_);
  emit qualitiesChanged();
  load_->succeed(load_->begin());
  setLoadingStreams(false);
  initialiseVideoPlayer();
}

void YQPlayerState::fail(VideoRules::FailureCause cause, const QString& detail) {
  if (closed_) return;
  // The detail passed by reloadPage() leaves out the class name that diagnostic() looks for; with
  // it, the two would call each other through this method without end.
  diagnostic(QStringLiteral("Error fetching video/audio: ") + detail);
  // A new ticket lets a retry begun during the server check overrule the answer that arrives late.
  const int ticket = load_->begin();
  const auto settle = [this, ticket, cause](bool serverAnswers) {
    if (closed_ || !load_->current(ticket)) return;
    const VideoRules::PlayerFailure failure = VideoRules::playerFailure(cause, serverAnswers);
    const FailureReason reason = failure == VideoRules::PlayerFailure::Offline ? FailureReason::Offline
                                 : failure == VideoRules::PlayerFailure::NotPlayableHere ? FailureReason::Unreadable
                                                                                         : FailureReason::ServerError;
    setLoadingStreams(false);
    load_->fail(ticket, reason, QString::fromUtf8(VideoRules::failureKey(failure)));
  };
  if (!VideoRules::needsServerCheck(cause) || !serverCheck_) {
    // Passing true means no word of being offline: causes that need no check ignore the value, and
    // without a check there is no ground to claim it.
    settle(true);
    return;
  }
  // Until the server has answered or not, the screen stays busy: it says nothing it does not know.
  setLoadingStreams(true);
  serverCheck_(this, settle);
}

void YQPlayerState::assignVideoQualities(const std::vector<VideoRules::StreamInfo>& videoOnly) {
  // Each fetch replaces the list: the addresses of an older one may have expired.
  qualities_ = VideoRules::assignVideoQualities(videoOnly);
  selected_ = -1;
  emit qualitiesChanged();
}

// The pointer leads into audio_ and holds until the next fetch replaces that list; null means no
// selection or no audio.
const VideoRules::StreamInfo* YQPlayerState::getClosestAudioStream() const {
  if (selected_ < 0) return nullptr;
  const int i = VideoRules::closestAudioIndex(selectedHeight(), audio_);
  return i < 0 ? nullptr : &audio_[static_cast<std::size_t>(i)];
}

void YQPlayerState::initialiseVideoPlayer() {
  if (selected_ < 0) return;
  const double place = LocalStore::instance().value(kResumeKey).toMap().value(videoId_).toDouble();
  // The length is unknown before the stream opens, so 0 is passed and the 10 s minimum alone
  // decides: a stored 8 starts at 0, a stored 95 at 95.
  const double from = VideoRules::keepsResumePlace(place, 0) ? place : 0;
  if (resumedFrom_ != from) {
    resumedFrom_ = from;
    emit resumedFromChanged();
  }
  openSelected(from, false);
}

void YQPlayerState::openSelected(double startSeconds, bool paused) {
  if (closed_ || !player_ || selected_ < 0) return;
  const VideoRules::StreamInfo& stream = qualities_[static_cast<std::size_t>(selected_)];
  const VideoRules::StreamInfo* audio = getClosestAudioStream();
  // The audio of an older opening is never attached to this one, nor does its waiting count.
  attachTimer_.stop();
  stallTimer_.stop();
  // With no usable audio address this stays empty, and the attach timer then does nothing: the
  // picture plays without sound.
  pendingAudio_ = audio && webAddress(audio->url) ? audio->url : QString();
  if (!webAddress(stream.url)) {
    fail(VideoRules::FailureCause::NoPlayableStream, QStringLiteral("not a web address: ") + stream.url);
    return;
  }
  // Set before the player is called, so that fileLoaded() recognises a report that comes during
  // the call.
  openedUrl_ = stream.url;
  player_->open(stream.url, startSeconds, paused);
  player_->setSpeed(speed_);
}

void YQPlayerState::fileLoaded(const QString& url) {
  // A report for an address opened earlier is ignored, or it would start the audio timer too soon.
  if (closed_ || url != openedUrl_) return;
  attachTimer_.start();
  if (!resumeTimer_.isActive()) resumeTimer_.start();
}

void YQPlayerState::playerFailed(const QString& reason) {
  if (closed_) return;
  attachTimer_.stop();
  stallTimer_.stop();
  // With no open address, saveResumePlace() returns early and the last stored place survives the
  // failure.
  openedUrl_.clear();
  // A stream refused with an HTTP error is the host's doing; one that broke may be the network gone, which
  // the server's answer tells (and the window then says so).
  fail(VideoRules::streamFailureCause(reason), reason);
}

void YQPlayerState::setDisplayHeight(int height) {
  if (displayHeight_ == height) return;
  displayHeight_ = height;
  emit displayHeightChanged();
}

// Only Adaptive steps down by itself. A repeated report of waiting leaves a running timer alone,
// so the 5 s are counted from the first one.
void YQPlayerState::playerWaiting(bool waiting) {
  if (closed_ || playerKind_ != VideoRules::PlayerKind::Adaptive) return;
  if (!waiting)
    stallTimer_.stop();
  else if (!stallTimer_.isActive())
    stallTimer_.start();
}

void YQPlayerState::stalled() {
  if (closed_ || !player_ || player_->paused()) return;
  const int lower = VideoRules::lowerQualityIndex(qualities_, selected_);
  if (lower < 0) return;
  std::cerr << "The picture waited " << VideoRules::stallMs / 1000 << " s: playing " << selectedHeight() << " → "
            << qualities_[static_cast<std::size_t>(lower)].height << std::endl;
  // openSelected() stops the stall timer, so a further step down, say 720 to 480 after 1080 to
  // 720, needs 5 s of waiting of its own.
  changeVideoQuality(lower);
}

void YQPlayerState::changeVideoQuality(int index) {
  if (closed_ || index < 0 || index >= static_cast<int>(qualities_.size()) || index == selected_) return;
  selected_ = index;
  emit qualitiesChanged();
  // The place is read now: a paused player reports no new one, and the student keeps their place.
  const double place = player_ ? std::max(0.0, player_->position()) : 0.0;
  const bool paused = player_ && player_->paused();
  openSelected(place, paused);
}

void YQPlayerState::setSpeed(double speed) {
  if (closed_ || !VideoRules::speeds().contains(speed)) return;
  if (speed_ != speed) {
    speed_ = speed;
    emit speedChanged();
  }
  LocalStore::instance().setValue(kSpeedKey, speed_);
  if (player_) player_->setSpeed(speed_);
}

void YQPlayerState::close() {
  if (closed_) return;
  // Comes before closed_ is set, since saveResumePlace() does nothing on a closed state.
  saveResumePlace();
  setFullScreen(false);
  closed_ = true;
  resumeTimer_.stop();
  watermarkTimer_.stop();
  attachTimer_.stop();
  retryTimer_.stop();
  stallTimer_.stop();
  load_->clear();  // and a resolver answer that comes later belongs to no load
  setLoadingStreams(false);
  if (player_) {
    // Cut off first, so that whatever stop() reports no longer arrives here.
    disconnect(player_, nullptr, this, nullptr);
    player_->stop();
  }
  player_ = nullptr;
  openedUrl_.clear();
  pendingAudio_.clear();
}

void YQPlayerState::setFullScreen(bool on) {
  if (fullScreen_ == on || (on && closed_)) return;
  fullScreen_ = on;
  emit fullScreenChanged();
}

bool YQPlayerState::leaveFullScreen() {
  if (!fullScreen_) return false;
  setFullScreen(false);
  return true;
}

bool YQPlayerState::handleKey(int key) {
  if (closed_) return false;
  const VideoRules::KeyStep step = VideoRules::keyStep(key);
  using VideoRules::KeyAction;
  switch (step.action) {
    case KeyAction::None: return false;
    case KeyAction::FullScreen: setFullScreen(!fullScreen_); return true;
    // Escape is handed back; leaveFullScreen() does that step and tells whether there was a full
    // screen to leave.
    case KeyAction::Leave: return false;
    default: break;
  }
  // The rest needs a stream playing.
  if (!player_ || openedUrl_.isEmpty()) return false;
  switch (step.action) {
    case KeyAction::PlayPause: togglePause(); return true;
    case KeyAction::Seek: player_->seekBy(step.amount); return true;
    case KeyAction::Volume: {
      const double level = player_->volume();
      // A negative level is taken as no volume to work from, so the key is reported as not used.
      if (level < 0) return false;
      player_->setVolume(std::clamp(level + step.amount, 0.0, 100.0));
      return true;
    }
    default: return false;
  }
}

void YQPlayerState::togglePause() {
  if (closed_ || !player_) return;
  const bool pausing = !player_->paused();
  player_->setPaused(pausing);
  if (pausing) saveResumePlace();
}

void YQPlayerState::startOver() {
  if (closed_ || !player_ || openedUrl_.isEmpty()) return;
  player_->seekTo(0);
  // The stored place goes as well, so the next opening begins at 0 too unless a later save sets a
  // new one.
  QVariantMap places = LocalStore::instance().value(kResumeKey).toMap();
  if (places.remove(videoId_) > 0) LocalStore::instance().setValue(kResumeKey, places);
  resumedFrom_ = 0;
  emit resumedFromChanged();
}

void YQPlayerState::saveResumePlace() {
  if (closed_ || !player_ || videoId_.isEmpty() || openedUrl_.isEmpty()) return;
  const double place = player_->position();
  if (place < 0) return;
  QVariantMap places = LocalStore::instance().value(kResumeKey).toMap();
  // At 580 s of a 600 s video the place is not kept and an older entry is removed, so the next
  // opening starts from the beginning. With no entry to remove, nothing is written.
  const bool keep = VideoRules::keepsResumePlace(place, player_->duration());
  if (keep)
    places.insert(videoId_, place);
  else if (places.remove(videoId_) == 0)
    return;
  LocalStore::instance().setValue(kResumeKey, places);
}

void YQPlayerState::diagnostic(const QString& line) {
  std::cerr << line.toStdString() << std::endl;
  // This log line also drives the retries: the class name in its text is the trigger, so wording
  // matters here.
  if (line.contains(QLatin1String("VideoUnavailableException"))) reloadPage();
}

void YQPlayerState::reloadPage() {
  if (closed_ || videoId_.isEmpty()) return;
  // The first two calls wait 2000 ms each; the third gets -1 and gives up.
  const int delay = VideoRules::unavailableRetryDelayMs(retries_ + 1);
  if (delay < 0) {
    // Asked often enough: the screen says the video cannot be had, with "Retry".
    fail(VideoRules::FailureCause::Unavailable, QStringLiteral("the video stayed unavailable"));
    return;
  }
  ++retries_;
  setLoadingStreams(true);
  retryTimer_.start(delay);
}

void YQPlayerState::moveWatermark() {
  // Drawn in separate declarators, so the first number is the horizontal one; as arguments of one
  // call their order would be open.
  const double r1 = random_(), r2 = random_();
  const QPointF next = VideoRules::watermarkPosition(screen_, watermarkWidth_, r1, r2);
  if (next == watermark_) return;
  watermark_ = next;
  emit watermarkPositionChanged();
}

void YQPlayerState::setLoadingStreams(bool loading) {
  if (loadingStreams_ == loading) return;
  loadingStreams_ = loading;
  emit isLoadingStreamsChanged();
}
