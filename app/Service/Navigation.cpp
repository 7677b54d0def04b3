#include "Navigation.h"

#include "CustomSnackBar.h"

#include <QQmlEngine>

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
  if (stack_) connect(stack_, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
  emit depthChanged();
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
  return closeScreen();
}

bool Navigation::closeScreen() {
  if (!stack_ || depth() <= 1) return false;
  QMetaObject::invokeMethod(stack_, "popScreen");
  return true;
}

void Navigation::replaceAll(const QUrl& url, const QVariantMap& properties) {
  if (!stack_) return;
  QMetaObject::invokeMethod(stack_, "clearAndPush", Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
}
