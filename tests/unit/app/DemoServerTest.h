// Controller tests against the demo server: the server started once for the suite (`g_server`), and for each
// test a fresh registry with the session and site controllers, a deployment naming the server and a store in
// a folder of the test's own.
#pragma once

#include "AppConfig.h"
#include "DashboardController.h"
#include "DemoServer.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

inline DemoServer* g_server = nullptr;

class DemoServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { g_server = new DemoServer; }
  static void TearDownTestSuite() {
    delete g_server;
    g_server = nullptr;
  }
  void SetUp() override { start(); }
  // `configure` completes the deployment before it is set.
  void start(const std::function<void(Deployment&)>& configure = {}) {
    Registry::resetForTests();
    Deployment d;
    d.serverOrigin = QString::fromStdString(g_server->origin);
    d.apiKey = "VELLORADEV";
    if (configure) configure(d);
    Deployment::setCurrent(d);
    QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
    Registry::lazyPut<DashboardController>([] { return new DashboardController; }, true);
    Registry::lazyPut<SiteController>([] { return new SiteController; }, true);
  }
  QTemporaryDir dir;
};
