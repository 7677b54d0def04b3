/*
 * Keeps the texts and shown flag of one application-wide sign-in prompt, which C++ and QML reach
 * through the same instance.
 */
#include "CustomAlertBox.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

CustomAlertBox::CustomAlertBox(QObject* parent) : QObject(parent) {}

CustomAlertBox* CustomAlertBox::instance() {
  static QPointer<CustomAlertBox> box;
  if (!box) box = new CustomAlertBox(QCoreApplication::instance());
  return box;
}

CustomAlertBox* CustomAlertBox::create(QQmlEngine*, QJSEngine*) {
  CustomAlertBox* box = instance();
  QJSEngine::setObjectOwnership(box, QJSEngine::CppOwnership);
  return box;
}

void CustomAlertBox::showLoginAlertDialog(const QString& title, const QString& message, const QString& buttonLabel) {
  title_ = title;
  message_ = message;
  buttonLabel_ = buttonLabel;
  // The texts are announced before the prompt appears, so it opens with the new ones; a call while
  // it is shown just swaps them.
  emit textsChanged();
  if (!shown_) {
    shown_ = true;
    emit shownChanged();
  }
}

void CustomAlertBox::accept() {
  // A second click finds the prompt closed, so loginRequested goes out once per showing.
  if (!shown_) return;
  shown_ = false;
  emit shownChanged();
  emit loginRequested();
}
