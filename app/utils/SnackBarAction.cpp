/*
 * Ties one callback to the snackbar on show by remembering that bar's serial. offer() stores the
 * label, callback and serial together, and the bar's signals lead to drop() once the serial
 * differs or the bar hides.
 */
#include "SnackBarAction.h"

#include "CustomSnackBar.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

#include <utility>

SnackBarAction::SnackBarAction(QObject* parent) : QObject(parent) {
  CustomSnackBar* bar = CustomSnackBar::instance();
  connect(bar, &CustomSnackBar::changed, this, [this, bar] {
    if (serial_ != bar->serial()) drop();
  });
  connect(bar, &CustomSnackBar::visibleChanged, this, [this, bar] {
    if (!bar->visible()) drop();
  });
}

SnackBarAction* SnackBarAction::instance() {
  static QPointer<SnackBarAction> action;
  if (!action) action = new SnackBarAction(QCoreApplication::instance());
  return action;
}

SnackBarAction* SnackBarAction::create(QQmlEngine*, QJSEngine*) {
  SnackBarAction* action = instance();
  QJSEngine::setObjectOwnership(action, QJSEngine::CppOwnership);
  return action;
}

void SnackBarAction::offer(const QString& label, std::function<void()> action) {
  CustomSnackBar* bar = CustomSnackBar::instance();
  if (!bar->visible()) return;
  serial_ = bar->serial();
  label_ = label;
  action_ = std::move(action);
  emit changed();
}

void SnackBarAction::run() {
  // Taken out before dismiss(), whose visibleChanged signal can reach drop() and clear action_.
  // Running it last also means an offer made inside the action is not wiped by the drop() above
  // it.
  auto action = std::exchange(action_, nullptr);
  CustomSnackBar::instance()->dismiss();
  drop();
  if (action) action();
}

void SnackBarAction::drop() {
  if (label_.isEmpty() && !action_) return;
  label_.clear();
  action_ = nullptr;
  serial_ = -1;
  emit changed();
}
