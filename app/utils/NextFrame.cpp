#include "NextFrame.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <utility>

namespace NextFrame {

QQuickWindow* view() {
  for (QWindow* w : QGuiApplication::allWindows())
    if (auto* q = qobject_cast<QQuickWindow*>(w)) return q;
  return nullptr;
}

void then(QObject* context, std::function<void()> then, int fallbackMs, QQuickWindow* window) {
  if (!window) {
    QTimer::singleShot(0, context, std::move(then));
    return;
  }
  // Queued from the render thread, two swaps can both be on their way before the first is handled, and the
  // fallback may come as well: `then` runs once all the same.
  auto* once = new QObject(context);
  auto run = [once, pending = std::make_shared<std::function<void()>>(std::move(then))] {
    if (!*pending) return;
    auto work = std::exchange(*pending, nullptr);
    once->deleteLater();
    work();
  };
  QObject::connect(window, &QQuickWindow::frameSwapped, once, run, Qt::QueuedConnection);
  if (fallbackMs >= 0) QTimer::singleShot(fallbackMs, once, run);
  window->update();
}

}  // namespace NextFrame
