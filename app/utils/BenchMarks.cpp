#include "BenchMarks.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

void write(const QString& name) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::fprintf(stderr, "vellora-mark %s %lld\n", qPrintable(name), static_cast<long long>(ns));
  std::fflush(stderr);
}

QQuickWindow* view() {
  for (QWindow* w : QGuiApplication::allWindows())
    if (auto* q = qobject_cast<QQuickWindow*>(w)) return q;
  return nullptr;
}

}  // namespace

BenchMarks* BenchMarks::instance() {
  static BenchMarks* marks = [] {
    auto* m = new BenchMarks;
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
  }();
  return marks;
}

bool BenchMarks::enabled() {
  static const bool on = qEnvironmentVariable("VELLORA_BENCH_MARKS") == QLatin1String("1");
  return on;
}

void BenchMarks::now(const QString& name) {
  if (enabled()) write(name);
}

void BenchMarks::atNextFrame(const QString& name) {
  if (!enabled()) return;
  QQuickWindow* window = view();
  if (!window) return write(name);
  // Queued from the render thread, two swaps can both be on their way before the first is handled: the
  // mark is written once all the same.
  auto* once = new QObject(instance());
  auto written = std::make_shared<bool>(false);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, once,
      [name, once, written] {
        if (*written) return;
        *written = true;
        once->deleteLater();
        write(name);
      },
      Qt::QueuedConnection);
  window->update();
}
