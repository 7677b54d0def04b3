// The session controller: the signed-in state and the busy flag the shell shows a spinner for.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DashboardController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
 public:
  explicit DashboardController(QObject* parent = nullptr);
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  bool signedIn() const { return signedIn_; }
  // The signed-in state follows the stored token.
  void checkToken();

 signals:
  void busyChanged();
  void signedInChanged();

 private:
  bool busy_ = false;
  bool signedIn_ = false;
};
