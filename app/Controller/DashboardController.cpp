#include "DashboardController.h"

#include "LocalStore.h"

DashboardController::DashboardController(QObject* parent) : QObject(parent) {
  checkToken();
  connect(&LocalStore::instance(), &LocalStore::changed, this, [this](const QString& key) {
    if (key == QLatin1String("token")) checkToken();
  });
}

void DashboardController::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void DashboardController::checkToken() {
  const bool signedIn = LocalStore::instance().token().has_value();
  if (signedIn_ == signedIn) return;
  signedIn_ = signedIn;
  emit signedInChanged();
}
