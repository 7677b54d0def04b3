// What the video screen asks of a media player: open a stream (at a place, playing or paused), attach an
// external audio track, change the speed, pause, move, read the place and the length, the volume, stop. The libmpv player is one; tests drive the
// screen's logic with a recording one.
#pragma once

#include <QObject>
#include <QString>

class MediaPlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens an address from `startSeconds`; `fileLoaded` (with the address) follows once it has opened, `failed` when it cannot.
  virtual void open(const QString& url, double startSeconds, bool paused) = 0;
  // Plays this audio stream beside the picture of the open stream.
  virtual void addAudio(const QString& url) = 0;
  virtual void setSpeed(double speed) = 0;
  // The place in seconds, or -1 when there is none yet.
  virtual double position() const = 0;
  virtual bool paused() const = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void seekBy(double seconds) = 0;
  virtual void seekTo(double seconds) = 0;
  // The open stream's length in seconds, or 0 when not known.
  virtual double duration() const = 0;
  // The volume from 0 to 100, or -1 for a player without one.
  virtual double volume() const = 0;
  virtual void setVolume(double volume) = 0;
  // Stops and lets go of the stream (closing the screen).
  virtual void stop() = 0;

 signals:
  void fileLoaded(const QString& url);
  void failed(const QString& reason);
  // The picture waits for data while it should be playing (true), or plays again (false).
  void waitingChanged(bool waiting);
};
