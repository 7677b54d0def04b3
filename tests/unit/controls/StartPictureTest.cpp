// The start's first frame: the splash picture kept between starts at the size it is drawn, and the work that
// waits for the window's next frame.
#include "utils/NextFrame.h"
#include "utils/SplashPicture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

extern void qml_register_types_Vellora();

namespace {

// A picture with detail in it (so that a wrong scale or a byte out of place shows), saved as PNG.
QString writePicture(const QTemporaryDir& dir, const QColor& corner) {
  QImage image(160, 90, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 89, (x * y) % 256));
  QPainter(&image).fillRect(0, 0, 10, 10, corner);
  const QString file = dir.filePath("Splash.png");
  EXPECT_TRUE(image.save(file));
  return file;
}

QImage scaledAsTheScreensDrawIt(const QString& file, QSize size) {
  return QImage(file).scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

bool samePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The splash picture, with what it was asked for.
class AskedSplashPicture final : public SplashPicture {
 public:
  using SplashPicture::SplashPicture;
  QImage requestImage(const QString& id, QSize* size, const QSize& asked) override {
    asks.push_back(asked);
    return SplashPicture::requestImage(id, size, asked);
  }
  std::vector<QSize> asks;  // read on the UI thread: a kept picture is read at once
};

}  // namespace

TEST(SplashPicture, KeptAtTheDrawnSizeAndReadByTheNextStart) {
  QTemporaryDir dir;
  const QString file = writePicture(dir, Qt::red);
  const QString kept = dir.filePath("cache/splash.picture");
  const QSize window(64, 36);
  const QImage expected = scaledAsTheScreensDrawIt(file, window);

  SplashPicture first(file, kept);
  EXPECT_FALSE(first.atHand());
  QSize size;
  EXPECT_TRUE(samePixels(first.requestImage("picture", &size, window), expected));
  EXPECT_EQ(size, window);
  ASSERT_TRUE(QFile::exists(kept));

  SplashPicture next(file, kept);
  EXPECT_TRUE(next.atHand());
  EXPECT_TRUE(samePixels(next.requestImage("picture", &size, window), expected));
  // Without a size (or one side only) the kept picture serves as it is.
  EXPECT_TRUE(samePixels(next.requestImage("picture", &size, QSize(0, 0)), expected));

  // Another window size: read from the file again at that size, and kept at it for the start after.
  const QSize larger(96, 54);
  EXPECT_TRUE(samePixels(next.requestImage("picture", &size, larger), scaledAsTheScreensDrawIt(file, larger)));
  SplashPicture after(file, kept);
  EXPECT_TRUE(after.atHand());
  EXPECT_TRUE(samePixels(after.requestImage("picture", &size, larger), scaledAsTheScreensDrawIt(file, larger)));
}

TEST(SplashPicture, AKeptFileThatDoesNotFitIsReadAsNoneAndWrittenAnew) {
  const QSize window(64, 36);
  const struct {
    const char* what;
    std::function<void(const QString& file, const QString& kept)> spoil;
  } cases[] = {
      {"cut short", [](const QString&, const QString& kept) { QFile(kept).resize(QFile(kept).size() - 7); }},
      {"not a kept picture",
       [](const QString&, const QString& kept) {
         QFile f(kept);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.write("PNG!", 4);
       }},
      {"longer than its rows", [](const QString&, const QString& kept) {
         QFile f(kept);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("tail", 4);
       }},
      {"of another picture (the app's picture changed)",
       [](const QString& file, const QString&) {
         QImage other(200, 100, QImage::Format_RGB32);
         other.fill(Qt::green);
         ASSERT_TRUE(other.save(file));
       }},
      {"empty", [](const QString&, const QString& kept) { QFile(kept).resize(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString file = writePicture(dir, Qt::blue);
    const QString kept = dir.filePath("splash.picture");
    QSize size;
    SplashPicture(file, kept).requestImage("picture", &size, window);
    c.spoil(file, kept);

    SplashPicture start(file, kept);
    EXPECT_FALSE(start.atHand());
    EXPECT_TRUE(samePixels(start.requestImage("picture", &size, window), scaledAsTheScreensDrawIt(file, window)));
    SplashPicture next(file, kept);
    EXPECT_TRUE(next.atHand()) << "written anew";
    EXPECT_TRUE(samePixels(next.requestImage("picture", &size, window), scaledAsTheScreensDrawIt(file, window)));
  }
}

TEST(SplashPicture, AskedAgainWhileShownHandsOutTheSamePixels) {
  QTemporaryDir dir;
  const QString file = writePicture(dir, Qt::yellow);
  SplashPicture provider(file, dir.filePath("splash.picture"));
  QSize size;
  const QImage shown = provider.requestImage("picture", &size, QSize(64, 36));
  const QImage again = provider.requestImage("picture", &size, QSize(64, 36));
  EXPECT_EQ(shown.constBits(), again.constBits());
  EXPECT_EQ(again.size(), QSize(64, 36));
  // No picture file: nothing to show, and nothing kept.
  SplashPicture missing(dir.filePath("none.png"), dir.filePath("none.picture"));
  EXPECT_TRUE(missing.requestImage("picture", &size, QSize(64, 36)).isNull());
  EXPECT_FALSE(QFile::exists(dir.filePath("none.picture")));
}

TEST(SplashPicture, TheWindowsFirstContentAsksForItOnceAtTheWindowsSize) {
  qml_register_types_Vellora();
  QTemporaryDir dir;
  const QString file = writePicture(dir, Qt::red);
  const QString kept = dir.filePath("splash.picture");
  QSize size;
  SplashPicture(file, kept).requestImage("picture", &size, QSize(320, 180));  // kept by an earlier start

  QQuickView view;
  view.resize(320, 180);
  auto* picture = new AskedSplashPicture(file, kept);  // the engine's
  ASSERT_TRUE(picture->atHand());
  view.engine()->addImageProvider("splash", picture);
  view.rootContext()->setContextProperty("splashPictureAtHand", true);
  view.rootContext()->setContextProperty("screensReady", false);
  view.rootContext()->setContextProperty("windowSizeAtStart", view.size());
  view.setSource(QUrl("qrc:/Vellora/Boot.qml"));
  ASSERT_EQ(view.status(), QQuickView::Ready);
  // Asked for once, before anything is drawn (each further asking read the kept file again).
  EXPECT_EQ(picture->asks, std::vector<QSize>{QSize(320, 180)});
  const auto* image = view.rootObject()->findChild<QQuickItem*>("bootSplashImage");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->property("status").toInt(), 1) << "ready for the first frame";
  // Another window size: asked for again, once, at that size.
  view.resize(400, 225);
  QTRY_COMPARE(picture->asks.size(), 2u);
  EXPECT_EQ(picture->asks.back(), QSize(400, 225));
}

TEST(NextFrame, RunsOnceAfterAFrameOrTheFallback) {
  QObject context;
  int runs = 0;
  // No window: on the next turn of the loop.
  NextFrame::then(&context, [&] { ++runs; }, -1, nullptr);
  EXPECT_EQ(runs, 0);
  QTRY_COMPARE(runs, 1);

  // A window that is never drawn: the fallback, once.
  QQuickWindow hidden;
  runs = 0;
  NextFrame::then(&context, [&] { ++runs; }, 50, &hidden);
  QTRY_COMPARE(runs, 1);
  QTest::qWait(150);
  EXPECT_EQ(runs, 1);

  // A drawn window: after its frame, once, though the fallback comes too.
  QQuickWindow window;
  window.resize(80, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
  runs = 0;
  NextFrame::then(&context, [&] { ++runs; }, 2000, &window);
  QTRY_COMPARE(runs, 1);
  EXPECT_GE(swapped.count(), 1) << "ran before any frame";
  window.update();
  QTest::qWait(100);
  EXPECT_EQ(runs, 1);

  // Dropped with its context.
  auto gone = std::make_unique<QObject>();
  runs = 0;
  NextFrame::then(gone.get(), [&] { ++runs; }, 20, &hidden);
  gone.reset();
  QTest::qWait(100);
  EXPECT_EQ(runs, 0);
}
