// The video lesson screen's state: the video's streams asked of the resolver, the offered qualities and the
// selected one, the audio that goes with it (attached 500 ms after the picture has opened), the speed, the
// watermark that jumps every 3 s, and the player it drives. An unavailable video is asked again twice,
// then the screen says so with "Retry". Closing stops every timer and the player, and drops whatever
// arrives later.
#pragma once

#include "MediaPlayer.h"
#include "Service/LoadState.h"
#include "VideoRules.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class YQPlayerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString videoId READ videoId NOTIFY openedChanged)
  Q_PROPERTY(QString videoTitle READ videoTitle NOTIFY openedChanged)
  Q_PROPERTY(QString watermarkText READ watermarkText NOTIFY openedChanged)
  Q_PROPERTY(bool isLoadingStreams READ isLoadingStreams NOTIFY isLoadingStreamsChanged)
  Q_PROPERTY(LoadState* load READ load CONSTANT)
  // One row per offered quality: {height, label}, in the resolver's order.
  Q_PROPERTY(QVariantList videoQualities READ videoQualityRows NOTIFY qualitiesChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY qualitiesChanged)
  Q_PROPERTY(int selectedHeight READ selectedHeight NOTIFY qualitiesChanged)
  Q_PROPERTY(int audioStreamCount READ audioStreamCount NOTIFY qualitiesChanged)
  // The offered speeds: {value, label}, slowest first.
  Q_PROPERTY(QVariantList speeds READ speedRows CONSTANT)
  Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
  Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY speedChanged)
  Q_PROPERTY(QPointF watermarkPosition READ watermarkPosition NOTIFY watermarkPositionChanged)
  // The screen's size and the watermark text's width, for the watermark's bounds.
  Q_PROPERTY(QSizeF screenSize READ screenSize WRITE setScreenSize NOTIFY screenSizeChanged)
  Q_PROPERTY(double watermarkWidth READ watermarkWidth WRITE setWatermarkWidth NOTIFY screenSizeChanged)
  Q_PROPERTY(MediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
  // The student's choice of player, read from the store on opening, and the screen's height in pixels
  // (the tallest quality the third player picks).
  Q_PROPERTY(QString playerName READ playerName NOTIFY openedChanged)
  Q_PROPERTY(int displayHeight READ displayHeight WRITE setDisplayHeight NOTIFY displayHeightChanged)
  Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
  // Where this lesson's video was taken up again (seconds; 0 when it started from the beginning): the
  // screen offers "Start over" while it is set.
  Q_PROPERTY(double resumedFrom READ resumedFrom NOTIFY resumedFromChanged)
 public:
  using Resolver = std::function<QCoro::Task<VideoRules::Manifest>(QString videoId)>;
  // Asks whether the LMS server answers; the answer goes to `done` unless `context` has gone.
  using ServerCheck = std::function<void(QObject* context, std::function<void(bool answers)> done)>;

  explicit YQPlayerState(QObject* parent = nullptr);
  ~YQPlayerState() override;

  // The stream resolver (the yt-dlp one unless a test gives another) and the random source of the
  // watermark, numbers in [0, 1).
  void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  void setRandom(std::function<double()> random) { random_ = std::move(random); }
  // How a failure that may be the network learns whether the server answers (the connectivity monitor's
  // probe unless a test gives another).
  void setServerCheck(ServerCheck check) { serverCheck_ = std::move(check); }

  QString videoId() const { return videoId_; }
  QString videoTitle() const { return videoTitle_; }
  QString watermarkText() const { return watermarkText_; }
  bool isLoadingStreams() const { return loadingStreams_; }
  LoadState* load() const { return load_; }
  const std::vector<VideoRules::StreamInfo>& videoQualities() const { return qualities_; }
  const std::vector<VideoRules::StreamInfo>& audioOnlyStreamInfo() const { return audio_; }
  QVariantList videoQualityRows() const;
  int selectedIndex() const { return selected_; }
  int selectedHeight() const;
  int audioStreamCount() const { return static_cast<int>(audio_.size()); }
  QVariantList speedRows() const;
  double speed() const { return speed_; }
  QString speedLabel() const { return VideoRules::speedLabel(speed_); }
  QPointF watermarkPosition() const { return watermark_; }
  QSizeF screenSize() const { return screen_; }
  void setScreenSize(QSizeF size);
  double watermarkWidth() const { return watermarkWidth_; }
  void setWatermarkWidth(double width);
  MediaPlayer* player() const { return player_; }
  void setPlayer(MediaPlayer* player);
  bool closed() const { return closed_; }
  QString playerName() const { return playerName_; }
  int displayHeight() const { return displayHeight_; }
  void setDisplayHeight(int height);
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool on);
  double resumedFrom() const { return resumedFrom_; }

  // A key pressed on the screen; true when it did something. Escape is the window's back step, which
  // first leaves full screen (leaveFullScreen), so it is not handled here.
  Q_INVOKABLE bool handleKey(int key);
  // True when the screen was full and is not any more.
  Q_INVOKABLE bool leaveFullScreen();
  Q_INVOKABLE void togglePause();
  // From the beginning, forgetting the place this video was left at.
  Q_INVOKABLE void startOver();
  // The place the lesson's video was left at, kept for the next opening (pausing, closing, every 15 s).
  void saveResumePlace();

  // Opening the screen: the watermark starts moving and the video's streams are asked for.
  Q_INVOKABLE void open(const QString& address, const QString& title, const QString& watermark);
  Q_INVOKABLE void fetchVideoQualities();
  // Another quality from the place the player is at now (paused stays paused).
  Q_INVOKABLE void changeVideoQuality(int index);
  Q_INVOKABLE void setSpeed(double speed);
  Q_INVOKABLE void close();

  // The audio stream for the selected quality, or none.
  const VideoRules::StreamInfo* getClosestAudioStream() const;

 signals:
  void openedChanged();
  void isLoadingStreamsChanged();
  void qualitiesChanged();
  void speedChanged();
  void watermarkPositionChanged();
  void screenSizeChanged();
  void playerChanged();
  void displayHeightChanged();
  void fullScreenChanged();
  void resumedFromChanged();

 private:
  void fetched(VideoRules::Manifest manifest, const QString& error, VideoRules::FailureCause cause);
  // The screen says why the video cannot be played (after asking the server when the cause may be the
  // network), with "Retry"; `detail` goes to the diagnostic log.
  void fail(VideoRules::FailureCause cause, const QString& detail);
  void assignVideoQualities(const std::vector<VideoRules::StreamInfo>& videoOnly);
  void initialiseVideoPlayer();
  void openSelected(double startSeconds, bool paused);
  void fileLoaded(const QString& url);
  void playerFailed(const QString& reason);
  // The first player steps one quality down when the picture has waited for data long enough.
  void playerWaiting(bool waiting);
  void stalled();
  // A line of the diagnostic log; one naming an unavailable video asks for the streams again.
  void diagnostic(const QString& line);
  void reloadPage();
  void moveWatermark();
  void setLoadingStreams(bool loading);

  LoadState* load_;
  Resolver resolver_;
  ServerCheck serverCheck_;
  std::function<double()> random_;
  QPointer<MediaPlayer> player_;
  QString videoId_, videoTitle_, watermarkText_;
  std::vector<VideoRules::StreamInfo> qualities_;
  std::vector<VideoRules::StreamInfo> audio_;
  int selected_ = -1;
  double speed_ = 1.0;
  QPointF watermark_;
  QSizeF screen_;
  double watermarkWidth_ = 0;
  bool loadingStreams_ = true;
  bool closed_ = false;
  int retries_ = 0;  // of an unavailable video, since the last manifest that came
  QString openedUrl_;    // the stream the player was last asked to open
  QString pendingAudio_; // its audio, attached once it has opened
  QString playerName_;
  VideoRules::PlayerKind playerKind_ = VideoRules::PlayerKind::Adaptive;
  int displayHeight_ = 0;
  bool fullScreen_ = false;
  double resumedFrom_ = 0;
  QTimer resumeTimer_;
  QTimer watermarkTimer_, attachTimer_, retryTimer_, stallTimer_;
};
