// Whether the LMS server can be reached: a light probe of the server origin every few seconds; any HTTP
// answer means connected, a network failure means not. (The platform's own network information only says
// whether some network is up, not whether the server answers, and needs NetworkManager on Linux.)
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class ConnectivityMonitor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
 public:
  static ConnectivityMonitor* instance();
  static ConnectivityMonitor* create(QQmlEngine*, QJSEngine*) { return instance(); }

  bool online() const { return online_; }
  // Starts probing every interval.
  void start(int probeIntervalMs = 5000);
  // One probe now; the result arrives through onlineChanged.
  Q_INVOKABLE void probe();
  void setOnline(bool online);

 signals:
  void onlineChanged();

 private:
  // One instance only (QML reaches it through create()).
  explicit ConnectivityMonitor(QObject* parent = nullptr) : QObject(parent) {}
  bool online_ = true;
  bool probing_ = false;
  QTimer timer_;
};
