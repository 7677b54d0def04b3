#include "LinuxWindowSystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

namespace host {

namespace {

QWindow* toWindow(NativeHandle handle) { return reinterpret_cast<QWindow*>(handle); }

qreal ratioOf(const QWindow* window) { return window && window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0; }

// The top-level window: forwards what the host handles to its owner as window messages.
class TopLevelWindow final : public QWindow {
 public:
  explicit TopLevelWindow(HostWindow* owner) : owner_(owner) {}
  void forget() { owner_ = nullptr; }

 protected:
  bool event(QEvent* event) override {
    std::intptr_t result = 0;
    switch (event->type()) {
      case QEvent::Resize:
        send(VELLORA_WM_SIZE, &result);
        break;
      case QEvent::FocusIn:
        send(VELLORA_WM_ACTIVATE, &result);
        break;
      case QEvent::ApplicationFontChange:
        send(VELLORA_WM_FONTCHANGE, &result);
        break;
      case QEvent::Close:
        // The host lets the window go (and forgets it), unless the app holds the close: then it stays.
        send(VELLORA_WM_CLOSE, &result);
        event->setAccepted(owner_ == nullptr);
        return true;
      default:
        break;
    }
    return QWindow::event(event);
  }

 private:
  void send(std::uint32_t message, std::intptr_t* result) {
    if (owner_) owner_->handleMessage(message, 0, 0, result);
  }
  HostWindow* owner_;
};

}  // namespace

Message LinuxWindowSystem::classify(std::uint32_t message) { return messageFromLinux(message); }

unsigned LinuxWindowSystem::dpiNearestTo(Point point) {
  QScreen* screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  return VelloraGetDpiForMonitor(reinterpret_cast<VelloraNativeMonitor>(screen));
}

NativeHandle LinuxWindowSystem::createWindow(const std::string& title, Rect physical, HostWindow* owner) {
  auto* window = new TopLevelWindow(owner);
  window->setTitle(QString::fromStdString(title));
  // Qt positions windows in device-independent pixels.
  const qreal ratio = ratioOf(window);
  window->setGeometry(qRound(physical.origin.x / ratio), qRound(physical.origin.y / ratio),
                      qRound(physical.size.width / ratio), qRound(physical.size.height / ratio));
  window->setFramePosition(QPoint(qRound(physical.origin.x / ratio), qRound(physical.origin.y / ratio)));
  return reinterpret_cast<NativeHandle>(window);
}

Size LinuxWindowSystem::clientSize(NativeHandle handle) {
  QWindow* window = toWindow(handle);
  if (!window) return {};
  const qreal ratio = ratioOf(window);
  return {static_cast<int>(window->width() * ratio), static_cast<int>(window->height() * ratio)};
}

void LinuxWindowSystem::embed(NativeHandle handle, NativeHandle childHandle, Size size) {
  QWindow* window = toWindow(handle);
  QWindow* child = toWindow(childHandle);
  // The top-level's own window first: a child shown before its parent has one is made (and mapped) on the
  // desktop's root, then moved into the parent, which unmaps it and draws its first frame twice.
  window->create();
  child->setParent(window);
  resizeChild(childHandle, size);
  child->show();
  // X11 draws nothing into a window that is not mapped, so the first frame could never come: map the
  // window fully transparent until show() (a compositor keeps it invisible until then).
  window->setOpacity(0.0);
  window->show();
}

void LinuxWindowSystem::resizeChild(NativeHandle childHandle, Size size) {
  QWindow* child = toWindow(childHandle);
  if (!child) return;
  const qreal ratio = ratioOf(child);
  child->setGeometry(0, 0, qRound(size.width / ratio), qRound(size.height / ratio));
}

void LinuxWindowSystem::focus(NativeHandle childHandle) {
  if (QWindow* child = toWindow(childHandle)) child->requestActivate();
}

void LinuxWindowSystem::show(NativeHandle handle) {
  QWindow* window = toWindow(handle);
  if (!window) return;
  // The icon once the first frame is on screen, after what waited for that frame: finding it in the icon
  // theme and reading it take several milliseconds, and the window is first seen now.
  if (!iconSet_) {
    iconSet_ = true;
    QTimer::singleShot(0, [file = iconFile_] {
      QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.vellora.Vellora"), QIcon(file)));
    });
  }
  window->setOpacity(1.0);
  window->showNormal();
  window->raise();
  window->requestActivate();
}

void LinuxWindowSystem::destroyWindow(NativeHandle handle) {
  auto* window = static_cast<TopLevelWindow*>(toWindow(handle));
  if (!window) return;
  window->forget();
  window->hide();
  window->deleteLater();
}

void LinuxWindowSystem::moveToSuggested(NativeHandle handle, std::intptr_t lparam) {
  QWindow* window = toWindow(handle);
  if (!window) return;
  const Rect suggested = *reinterpret_cast<const Rect*>(lparam);
  const qreal ratio = ratioOf(window);
  window->setGeometry(qRound(suggested.origin.x / ratio), qRound(suggested.origin.y / ratio),
                      qRound(suggested.size.width / ratio), qRound(suggested.size.height / ratio));
}

void LinuxWindowSystem::applyTitleBarTheme(NativeHandle) {
  // The window manager draws the frame on Linux and follows the desktop's own theme.
}

void LinuxWindowSystem::postQuit(int code) { QCoreApplication::exit(code); }

int LinuxWindowSystem::runMessageLoop() { return QGuiApplication::exec(); }

}  // namespace host
