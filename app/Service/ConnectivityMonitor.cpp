#include "ConnectivityMonitor.h"

#include "AppConfig.h"
#include "Http.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>

ConnectivityMonitor* ConnectivityMonitor::instance() {
  static ConnectivityMonitor* monitor = [] {
    auto* m = new ConnectivityMonitor;
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
  }();
  return monitor;
}

void ConnectivityMonitor::setOnline(bool online) {
  if (online_ == online) return;
  online_ = online;
  emit onlineChanged();
}

void ConnectivityMonitor::start(int probeIntervalMs) {
  timer_.setInterval(probeIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &ConnectivityMonitor::probe, Qt::UniqueConnection);
  timer_.start();
  probe();
}

void ConnectivityMonitor::probe() {
  if (probing_ || app_config::serverOrigin().isEmpty()) return;
  probing_ = true;
  QNetworkRequest request{QUrl(app_config::serverOrigin() + "/")};
  request.setTransferTimeout(8000);
  QNetworkReply* reply = MyHttpoverrides::client().head(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    probing_ = false;
    // Any HTTP status is an answer from the server; no status is a failure of the network.
    setOnline(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    reply->deleteLater();
  });
}
