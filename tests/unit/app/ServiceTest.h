// The common ground of the controller tests: a recording server on a real socket, a deployment pointing
// at it, a store in a temporary folder with an in-memory secret store, and the session and site
// controllers registered.
#pragma once

#include "RecordingServer.h"

#include "AppConfig.h"
#include "DashboardController.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

class ServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    Registry::resetForTests();
    Deployment d;
    d.serverOrigin = QString::fromStdString(server.origin());
    d.apiKey = "TESTKEYABC";
    Deployment::setCurrent(d);
    QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
    Registry::lazyPut<DashboardController>([] { return new DashboardController; }, true);
    Registry::lazyPut<SiteController>([] { return new SiteController; }, true);
  }
  SiteController& site() { return *Registry::find<SiteController>(); }

  RecordingServer server;
  QTemporaryDir dir;
};

// Whether the task ends by throwing E. QCoro::waitFor never returns for a task that ends in an exception,
// so the task is awaited inside a coroutine that catches it.
template <class E, class T>
bool throws(QCoro::Task<T> task) {
  int outcome = 0;
  QCoro::waitFor([](QCoro::Task<T> t, int& result) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const E&) {
      result = 1;
    } catch (...) {
      result = 2;
    }
  }(std::move(task), outcome));
  return outcome == 1;
}
