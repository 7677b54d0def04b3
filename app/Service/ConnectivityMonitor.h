// Whether the LMS server can be reached. Nothing is polled while all is well: the platform's reachability
// (when it has a back end here) and the requests themselves tell. A request that gets no answer, or the
// platform saying the network went away, starts one light probe of the server; while the server cannot
// be reached it is probed again now and then (sooner when the platform says the network is back), and the
// first answer — of a probe or of any request — brings the app back online.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class ConnectivityMonitor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
  // Offline because the server's certificate is not trusted (not because the network is down).
  Q_PROPERTY(bool certificateRefused READ certificateRefused NOTIFY onlineChanged)
  // The offline panel's text, in the interface language.
  Q_PROPERTY(QString reasonKey READ reasonKey NOTIFY onlineChanged)
 public:
  static ConnectivityMonitor* instance();
  static ConnectivityMonitor* create(QQmlEngine*, QJSEngine*) { return instance(); }

  bool online() const { return online_; }
  bool certificateRefused() const { return certificateRefused_; }
  QString reasonKey() const;

  // Watches the platform's reachability (when a back end loads) and probes the server once.
  void start();
  // One probe now; the result arrives through onlineChanged.
  Q_INVOKABLE void probe();
  void setOnline(bool online, bool certificateRefused = false);
  // A request got an answer (any status): the server is there.
  void noteAnswer();
  // A request got no answer: probe, unless a probe is already under way.
  void noteFailure(bool certificate);
  // Whether the server answers now: one probe (or the one under way), its outcome to `done` unless
  // `context` has gone. Without a server to probe, the last known state.
  void checkServer(QObject* context, std::function<void(bool answers)> done);
  // The probe timer runs only while offline.
  bool probing() const { return retryTimer_.isActive(); }
  // The wait before the next probe while offline: 2 s, doubling up to 30 s.
  static int nextProbeDelay(int previousMs);

 signals:
  void onlineChanged();
  // The server answers again after being unreachable: what failed meanwhile loads again.
  void cameBack();
  // A probe ended: whether the server answered.
  void probed(bool answered);

 private:
  explicit ConnectivityMonitor(QObject* parent = nullptr);
  void platformReachabilityChanged();
  void scheduleProbe();

  bool online_ = true;
  bool certificateRefused_ = false;
  bool probeRunning_ = false;
  int delayMs_ = 0;
  QTimer retryTimer_;
};
