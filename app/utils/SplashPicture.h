// The splash picture, as the splash screens ask for it: "image://splash/picture", at the size they draw it.
//
// Decoding the picture file and scaling it to the window takes longer than the window's first frame, so the
// picture at the drawn size is kept in the cache folder (`keptFile`) for the next start. A start that finds it
// (for the same picture file, `atHand()`) reads it in a moment and the first frame shows the picture; a start
// without it reads the file on a thread of its own from the moment the program starts, the first frame shows
// the picture's field colour, and the picture follows. A kept file that is cut short, of another picture or of
// another size is read as no kept file, and written anew.
#pragma once

#include <QImage>
#include <QQuickImageProvider>

#include <future>
#include <memory>
#include <mutex>

class QQmlEngine;

class SplashPicture : public QQuickImageProvider {
 public:
  // Starts reading the picture and hands its provider to the engine (the context property
  // "splashPictureAtHand" says whether the picture can be shown at once).
  static void install(QQmlEngine* engine, const QString& file, const QString& keptFile);

  SplashPicture(const QString& file, const QString& keptFile);

  // Whether the picture was kept by an earlier start, at the size it was drawn then.
  bool atHand() const { return atHand_; }

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  QImage scaledPicture(const QSize& asked);
  QImage pictureAt(const QSize& asked);
  // An image over `held`'s pixels that keeps them while it (or a copy) lives.
  static QImage sharing(std::shared_ptr<const QImage> held);

  const QString file_;
  const QString keptFile_;
  std::mutex mutex_;
  QSize keptSize_;      // the size the kept picture was asked for; none without a kept picture
  bool atHand_ = false;  // a kept picture was found at start (set once, by the constructor)
  // The first reading (the kept picture, or else the file), started at once; handed to the first request and
  // not kept (the engine's picture cache keeps the drawn size).
  std::future<QImage> first_;
  std::weak_ptr<const QImage> shown_;  // the picture handed out last, while it is shown
  QSize shownAsked_;
};
