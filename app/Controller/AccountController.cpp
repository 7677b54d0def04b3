/*
 * Each setter stores and signals only a real change, so a QML binding that writes the same value
 * back raises no further signal; the store is the shared instance and is not owned here.
 */
#include "AccountController.h"

#include "LocalStore.h"

AccountController::AccountController(QObject* parent) : QObject(parent), store_(&LocalStore::instance()) {}

void AccountController::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void AccountController::setStatusText(const QString& text) {
  if (statusText_ == text) return;
  statusText_ = text;
  emit statusTextChanged();
}

void AccountController::setEmail(const QString& text) {
  if (email_ == text) return;
  email_ = text;
  emit emailChanged();
}

void AccountController::setPassword(const QString& text) {
  if (password_ == text) return;
  password_ = text;
  emit passwordChanged();
}
