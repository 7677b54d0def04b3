// The media player on libmpv: a video-only stream with an external audio track, its speed and place, and
// its picture drawn into an image by libmpv's software renderer (`MpvVideo` shows it). Every event of the
// core is handled on the thread the player lives on.
#pragma once

#include "MediaPlayer.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

struct mpv_handle;
struct mpv_render_context;

class MpvPlayer : public MediaPlayer {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by MpvVideo")
  // Pictures drawn since the player was made.
  Q_PROPERTY(int frames READ frames NOTIFY frameChanged)
  // Read again with each picture.
  Q_PROPERTY(double position READ position NOTIFY frameChanged)
  Q_PROPERTY(int videoHeight READ videoHeight NOTIFY frameChanged)
  Q_PROPERTY(double coreSpeed READ coreSpeed NOTIFY frameChanged)
  // From an opening to its first picture, and while the picture waits for data: the screen shows it is busy.
  Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
 public:
  explicit MpvPlayer(QObject* parent = nullptr);
  ~MpvPlayer() override;

  void open(const QString& url, double startSeconds, bool paused) override;
  void addAudio(const QString& url) override;
  void setSpeed(double speed) override;
  double position() const override;
  bool paused() const override;
  void stop() override;
  Q_INVOKABLE void setPaused(bool paused) override;
  Q_INVOKABLE bool isPaused() const { return paused(); }
  Q_INVOKABLE void seekBy(double seconds) override;
  void seekTo(double seconds) override;
  double duration() const override;
  double volume() const override;
  void setVolume(double volume) override;
  // What the core says its speed is (tests).
  double coreSpeed() const;
  // The height of the picture being played, 0 before one is.
  int videoHeight() const;
  // The picture's size in pixels (the view's); the latest picture.
  void setFrameSize(QSize size);
  const QImage& frame() const { return frame_; }
  int frames() const { return frames_; }
  bool usable() const { return mpv_ != nullptr; }
  bool buffering() const { return buffering_; }

 signals:
  void frameChanged();
  void bufferingChanged();

 private:
  void drain();
  void render();
  void setBuffering(bool buffering);
  // The player failed the open stream: said once the events and log lines waiting have been read.
  void failOpenStream(const QString& what);

  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  QSize frameSize_{640, 360};
  QImage frame_;
  int frames_ = 0;
  bool waiting_ = false;
  bool buffering_ = false;
  bool pictureSinceOpen_ = false;
  // Counts the streams opened: a command's reply names the one it was sent for.
  std::uint64_t opening_ = 0;
  // The network library's latest word on the open stream's connection ("http: HTTP error 404 Not Found",
  // "tcp: Connection to … failed: Connection refused"), which a failure carries; and the failure to say.
  QString connectionLog_;
  QString failure_;
};

// The video view: the player's latest picture, fitted inside the item on black.
class MpvVideo : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(MpvPlayer* player READ player CONSTANT)
 public:
  explicit MpvVideo(QQuickItem* parent = nullptr);
  MpvPlayer* player() const { return player_; }
  void paint(QPainter* painter) override;

 protected:
  void geometryChange(const QRectF& next, const QRectF& old) override;

 private:
  MpvPlayer* player_;
};
