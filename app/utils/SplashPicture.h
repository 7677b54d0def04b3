// The splash picture, read from the asset folder on a thread of its own from the moment the program
// starts, so that its decoding overlaps the window's and the engine's start instead of following them.
// The splash screens ask for it as "image://splash/picture", at the size they draw it.
#pragma once

#include <QQuickImageProvider>

#include <future>
#include <mutex>

class QQmlEngine;

class SplashPicture : public QQuickImageProvider {
 public:
  // Starts reading the picture and hands its provider to the engine.
  static void install(QQmlEngine* engine, const QString& file);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  explicit SplashPicture(const QString& file);
  const QString file_;
  std::mutex mutex_;
  // The first reading, started at once; handed to the first request and not kept (the picture cache
  // keeps the drawn size; a later request, after a restart of the screens, reads the file again).
  std::future<QImage> first_;
};
