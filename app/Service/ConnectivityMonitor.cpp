/*
 * Keeps one online or offline state and settles doubts about it with a HEAD request to the server.
 * Probe results and the outcomes reported by requests meet in setOnline, which signals changes and
 * ends the back-off once online. While offline, a finished probe arms a single-shot timer for the
 * next one, and probeRunning_ keeps probes from overlapping.
 */
#include "ConnectivityMonitor.h"

#include "AppConfig.h"
#include "Http.h"

#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>

#include <algorithm>
#include <memory>

ConnectivityMonitor* ConnectivityMonitor::instance() {
  static ConnectivityMonitor* monitor = [] {
    auto* m = new ConnectivityMonitor;
    // The engine gets this same object from create(); without C++ ownership it could delete it
    // while C++ callers still use it.
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
  }();
  return monitor;
}

ConnectivityMonitor::ConnectivityMonitor(QObject* parent) : QObject(parent) {
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, &ConnectivityMonitor::probe);
}

QString ConnectivityMonitor::reasonKey() const {
  return certificateRefused_ ? QStringLiteral("The server's certificate is not trusted")
                             : QStringLiteral("Please check your Internet Connection");
}

// Starting from 0 the waits are 2000, 4000, 8000, 16000 and then 30000, as 32000 is capped.
int ConnectivityMonitor::nextProbeDelay(int previousMs) { return previousMs <= 0 ? 2000 : std::min(previousMs * 2, 30000); }

void ConnectivityMonitor::setOnline(bool online, bool certificateRefused) {
  if (online) certificateRefused = false;
  // Repeated reports of the same state stay silent, but a change of the certificate flag alone is
  // signalled, since reasonKey depends on it.
  if (online_ == online && certificateRefused_ == certificateRefused) return;
  const bool back = online && !online_;
  online_ = online;
  certificateRefused_ = certificateRefused;
  if (online_) {
    // A timer armed while offline would otherwise still fire; clearing the delay makes the next
    // outage start at 2 s again.
    retryTimer_.stop();
    delayMs_ = 0;
  }
  emit onlineChanged();
  if (back) emit cameBack();
}

void ConnectivityMonitor::start() {
  // The platform's view of the network: a hint to probe now rather than later, never the verdict (it
  // knows nothing of the server, and a loopback server is there with no network at all).
  if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
  if (auto* info = QNetworkInformation::instance()) {
    if (info->supports(QNetworkInformation::Feature::Reachability))
      connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityMonitor::platformReachabilityChanged,
              Qt::UniqueConnection);
  }
  probe();
}

void ConnectivityMonitor::platformReachabilityChanged() {
  // Either way something changed: one probe settles it (and, offline, restarts the back-off).
  delayMs_ = 0;
  retryTimer_.stop();
  probe();
}

void ConnectivityMonitor::noteAnswer() { setOnline(true); }

void ConnectivityMonitor::noteFailure(bool certificate) {
  if (certificate) {
    setOnline(false, true);
    scheduleProbe();
    return;
  }
  // Once offline, the back-off sets the pace, so further failing requests do not add probes.
  if (online_) probe();
}

void ConnectivityMonitor::scheduleProbe() {
  if (online_ || retryTimer_.isActive() || probeRunning_) return;
  delayMs_ = nextProbeDelay(delayMs_);
  retryTimer_.start(delayMs_);
}

void ConnectivityMonitor::probe() {
  if (probeRunning_ || app_config::serverOrigin().isEmpty()) return;
  probeRunning_ = true;
  QNetworkRequest request{QUrl(app_config::serverOrigin() + "/")};
  // A stalled probe would keep probeRunning_ set and block later ones; the time-out makes it
  // finish without a status.
  request.setTransferTimeout(8000);
  QNetworkReply* reply = MyHttpoverrides::client().head(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // Cleared first, because scheduleProbe does nothing while a probe is running. setOnline also
    // comes before scheduleProbe, which reads online_, and probed goes out last so that its
    // listeners find the state updated.
    probeRunning_ = false;
    // Any HTTP status is an answer from the server; no status is a failure of the network.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
    reply->deleteLater();
    setOnline(answered, !answered && certificate);
    scheduleProbe();
    emit probed(answered);
  });
}

void ConnectivityMonitor::checkServer(QObject* context, std::function<void(bool answers)> done) {
  if (app_config::serverOrigin().isEmpty()) {
    done(online_);
    return;
  }
  // The handler needs its own connection to disconnect itself after one result, and that handle
  // exists only once connect has returned.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = connect(this, &ConnectivityMonitor::probed, context, [once, done = std::move(done)](bool answered) {
    QObject::disconnect(*once);
    done(answered);
  });
  // If a probe is already running this call does nothing, and that probe's result reaches the
  // handler.
  probe();
}
