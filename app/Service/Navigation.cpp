#include "Navigation.h"

#include "CustomSnackBar.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqml.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// What the screens left behind is given back once their closing transition is over: their objects, the
// scripts' garbage, the textures and glyphs no item uses any more, and the freed heap pages. So a large list
// that was left costs nothing once it is gone.
void releaseLeftScreens(QQuickItem* stack) {
  if (!stack) return;
  if (QQmlEngine* engine = qmlEngine(stack)) engine->collectGarbage();
  if (QQuickWindow* window = stack->window()) window->releaseResources();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

Navigation* Navigation::instance() {
  static Navigation* navigation = [] {
    auto* n = new Navigation;
    QQmlEngine::setObjectOwnership(n, QQmlEngine::CppOwnership);
    return n;
  }();
  return navigation;
}

void Navigation::attach(QQuickItem* stackView) {
  if (stack_) disconnect(stack_, nullptr, this, nullptr);
  stack_ = stackView;
  if (stack_) {
    connect(stack_, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
    connect(stack_, SIGNAL(currentItemChanged()), this, SIGNAL(topChanged()));
    connect(stack_, SIGNAL(currentItemChanged()), this, SLOT(onTopScreenChanged()));
  }
  topDepth_ = depth();
  emit depthChanged();
  emit topChanged();
}

QQuickItem* Navigation::top() const {
  return stack_ ? stack_->property("currentItem").value<QQuickItem*>() : nullptr;
}

bool Navigation::holds(QQuickItem* top, QQuickItem* item) {
  if (!item) return false;
  return !top || top == item || top->isAncestorOf(item);
}

Navigation::Navigation(QObject* parent) : QObject(parent), release_(new QTimer(this)) {
  release_->setSingleShot(true);
  release_->setInterval(1000);
  connect(release_, &QTimer::timeout, this, [this] { releaseLeftScreens(stack_); });
}

void Navigation::onTopScreenChanged() {
  const int now = depth();
  if (now <= topDepth_) release_->start();
  topDepth_ = now;
}

int Navigation::depth() const { return stack_ ? stack_->property("depth").toInt() : 0; }

void Navigation::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit loadingChanged();
}

void Navigation::push(const QUrl& url, const QVariantMap& properties) {
  if (!stack_) return;
  QMetaObject::invokeMethod(stack_, "pushScreen", Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
}

bool Navigation::back() {
  if (CustomSnackBar::instance()->visible()) {
    CustomSnackBar::instance()->dismiss();
    return true;
  }
  // The top screen may take the step itself (a video leaving full screen): its takeBackStep() says so.
  if (stack_) {
    QObject* top = this->top();
    if (top && top->metaObject()->indexOfMethod("takeBackStep()") >= 0) {
      QVariant taken;
      QMetaObject::invokeMethod(top, "takeBackStep", Q_RETURN_ARG(QVariant, taken));
      if (taken.toBool()) return true;
    }
  }
  return closeScreen();
}

bool Navigation::closeScreen() {
  if (!stack_ || depth() <= 1) return false;
  QMetaObject::invokeMethod(stack_, "popScreen");
  return true;
}

void Navigation::popMany(int count) {
  if (!stack_ || count <= 0) return;
  // Queued: the caller is often a button of the top screen, which must not be destroyed under its own call.
  QPointer<QQuickItem> stack = stack_;
  QMetaObject::invokeMethod(
      this,
      [stack, count] {
        if (stack) QMetaObject::invokeMethod(stack, "popScreens", Q_ARG(QVariant, count));
      },
      Qt::QueuedConnection);
}

void Navigation::replaceAll(const QUrl& url, const QVariantMap& properties) {
  if (!stack_) return;
  QMetaObject::invokeMethod(stack_, "clearAndPush", Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
}

void Navigation::raiseWindow() {
  QWindow* window = stack_ ? stack_->window() : nullptr;
  while (window && window->parent()) window = window->parent();
  if (!window) return;
  if (window->windowState() & Qt::WindowMinimized) window->showNormal();
  window->raise();
  window->requestActivate();
}
