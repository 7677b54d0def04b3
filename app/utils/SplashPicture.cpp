#include "SplashPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSaveFile>

#include <cstring>
#include <optional>

namespace {

// The kept picture's file: this header, then the rows of pixels as the image holds them. The file stays on
// this machine, so the numbers are in the machine's own byte order.
struct KeptHeader {
  char magic[8];
  qint64 sourceSize;
  qint64 sourceModified;  // ms since the epoch
  qint32 askedWidth;      // the size the screens asked for (the picture covers it, its aspect kept)
  qint32 askedHeight;
  qint32 width;
  qint32 height;
  qint32 format;
  qint32 bytesPerLine;
};
constexpr char kMagic[8] = {'V', 'S', 'P', 'L', 'A', 'S', 'H', '1'};

KeptHeader headerFor(const QFileInfo& source, const QSize& asked, const QImage& image) {
  KeptHeader h{};
  h.askedWidth = asked.width();
  h.askedHeight = asked.height();
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.sourceSize = source.size();
  h.sourceModified = source.lastModified().toMSecsSinceEpoch();
  h.width = image.width();
  h.height = image.height();
  h.format = static_cast<qint32>(image.format());
  h.bytesPerLine = static_cast<qint32>(image.bytesPerLine());
  return h;
}

// The kept header, if it belongs to this picture file and describes an image that can be made; else none.
std::optional<KeptHeader> readKeptHeader(QFile& kept, const QFileInfo& source) {
  KeptHeader h{};
  if (kept.read(reinterpret_cast<char*>(&h), sizeof h) != sizeof h) return std::nullopt;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.sourceSize != source.size() ||
      h.sourceModified != source.lastModified().toMSecsSinceEpoch())
    return std::nullopt;
  if (h.width <= 0 || h.height <= 0 || h.width > 16384 || h.height > 16384 || h.format <= QImage::Format_Invalid ||
      h.format >= QImage::NImageFormats)
    return std::nullopt;
  if (kept.size() != static_cast<qint64>(sizeof h) + static_cast<qint64>(h.bytesPerLine) * h.height)
    return std::nullopt;
  return h;
}

// The header of the picture kept for this picture file, if one is kept.
std::optional<KeptHeader> keptHeaderOf(const QString& keptFile, const QString& file) {
  QFile kept(keptFile);
  if (!kept.open(QIODevice::ReadOnly)) return std::nullopt;
  return readKeptHeader(kept, QFileInfo(file));
}

// The rows of a kept picture whose header was read already.
QImage readKeptRows(const QString& keptFile, const KeptHeader& h) {
  QFile kept(keptFile);
  if (!kept.open(QIODevice::ReadOnly) || !kept.seek(sizeof h)) return {};
  QImage image(h.width, h.height, static_cast<QImage::Format>(h.format));
  if (image.isNull() || image.bytesPerLine() != h.bytesPerLine) return {};
  const qint64 bytes = static_cast<qint64>(h.bytesPerLine) * h.height;
  if (kept.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes) return {};
  return image;
}

QImage readKept(const QString& keptFile, const QString& file) {
  const auto h = keptHeaderOf(keptFile, file);
  return h ? readKeptRows(keptFile, *h) : QImage();
}

void keep(const QString& keptFile, const QString& file, const QSize& asked, const QImage& image) {
  QDir().mkpath(QFileInfo(keptFile).absolutePath());
  QSaveFile out(keptFile);
  if (!out.open(QIODevice::WriteOnly)) return;
  const KeptHeader h = headerFor(QFileInfo(file), asked, image);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  out.commit();  // a failed write leaves no kept picture (read as none next time)
}

QImage readPicture(const QString& file) {
  QImageReader reader(file);
  return reader.read();
}

}  // namespace

SplashPicture::SplashPicture(const QString& file, const QString& keptFile)
    : QQuickImageProvider(QQuickImageProvider::Image), file_(file), keptFile_(keptFile) {
  // The header is read here (whether the first frame can show the picture is known at once), the rows or the
  // file on a thread.
  const auto kept = keptHeaderOf(keptFile_, file_);
  atHand_ = kept.has_value();
  if (kept) keptSize_ = QSize(kept->askedWidth, kept->askedHeight);
  first_ = kept ? std::async(std::launch::async, readKeptRows, keptFile_, *kept)
                : std::async(std::launch::async, readPicture, file_);
}

void SplashPicture::install(QQmlEngine* engine, const QString& file, const QString& keptFile) {
  auto* provider = new SplashPicture(file, keptFile);
  engine->rootContext()->setContextProperty(QStringLiteral("splashPictureAtHand"), provider->atHand());
  engine->addImageProvider(QStringLiteral("splash"), provider);
}

QImage SplashPicture::requestImage(const QString&, QSize* size, const QSize& requestedSize) {
  const QImage image = scaledPicture(requestedSize);
  if (size) *size = image.size();
  return image;
}

QImage SplashPicture::scaledPicture(const QSize& asked) {
  // On the picture loader's thread, or on the UI thread when the kept picture is at hand (read by then).
  std::lock_guard lock(mutex_);
  // A screen asks again when its window's pixel ratio arrives: while the picture handed out is shown, the
  // same pixels are handed out again (neither read again nor held once nothing shows them).
  if (auto shown = shown_.lock(); shown && asked == shownAsked_) return sharing(std::move(shown));
  QImage image = pictureAt(asked);
  if (image.isNull()) return image;
  auto held = std::make_shared<const QImage>(std::move(image));
  shown_ = held;
  shownAsked_ = asked;
  return sharing(std::move(held));
}

QImage SplashPicture::sharing(std::shared_ptr<const QImage> held) {
  const QImage& image = *held;
  return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format(),
                [](void* holder) { delete static_cast<std::shared_ptr<const QImage>*>(holder); },
                new std::shared_ptr<const QImage>(std::move(held)));
}

QImage SplashPicture::pictureAt(const QSize& asked) {
  const QImage first = first_.valid() ? first_.get() : QImage();
  // No size, or one side only: the picture as it is kept, or at its own size; kept as it was.
  const bool sized = asked.width() > 0 && asked.height() > 0;
  if (keptSize_.isValid() && (!sized || asked == keptSize_)) {
    const QImage kept = atHand_ && !first.isNull() ? first : readKept(keptFile_, file_);
    if (!kept.isNull()) return kept;
  }
  QImage image = !atHand_ && !first.isNull() ? first : readPicture(file_);
  if (image.isNull() || !sized) return image;
  if (asked != image.size()) image = image.scaled(asked, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  if (!keptFile_.isEmpty()) {
    keep(keptFile_, file_, asked, image);
    keptSize_ = asked;
  }
  return image;
}
