/*
 * Decodes one image file on a std::async thread at construction and serves it through an image
 * provider, where the first request collects that result and later ones decode the file again.
 */
#include "SplashPicture.h"

#include <QImageReader>
#include <QQmlEngine>

namespace {
QImage readPicture(const QString& file) {
  QImageReader reader(file);
  return reader.read();
}
}  // namespace

SplashPicture::SplashPicture(const QString& file)
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading),
      file_(file),
      first_(std::async(std::launch::async, readPicture, file)) {}

void SplashPicture::install(QQmlEngine* engine, const QString& file) {
  engine->addImageProvider(QStringLiteral("splash"), new SplashPicture(file));
}

QImage SplashPicture::requestImage(const QString&, QSize* size, const QSize& requestedSize) {
  // Called on the picture loader's thread: waiting here holds up no frame.
  QImage image;
  {
    std::lock_guard lock(mutex_);
    // get() empties the future, so valid() holds for one request only; the mutex keeps two loader
    // threads from both taking it.
    image = first_.valid() ? first_.get() : readPicture(file_);
  }
  if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size())
    image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  if (size) *size = image.size();
  return image;
}
