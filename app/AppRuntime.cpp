#include "AppRuntime.h"

#include "AppConfig.h"
#include "ConnectivityMonitor.h"
#include "DashboardBinding.h"
#include "Http.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"
#include "ServerTranslator.h"
#include "SiteSettings.h"
#include "utils/Assets.h"
#include "utils/Async.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <nlohmann/json.hpp>

#include <iostream>

extern void qml_register_types_Vellora();

namespace {

AppRuntime* g_runtime = nullptr;

void setUpNotificationChannel(VelloraMessengerRef messenger) {
  const nlohmann::ordered_json channel = {
      {"channelKey", "basic_channel"},
      {"channelName", "Basic notifications"},
      {"channelDescription", "Notification channel for basic tests"},
      {"defaultColor", 0xFF9D50DDu},
      {"ledColor", 0xFFFFFFFFu},
      {"channelGroupKey", "basic_channel_group"},
      {"channelGroupName", "Basic group"},
      {"icon", "resource://drawable/notification_icon"},
      {"debug", true},
  };
  VelloraMessengerInvokeMethod(messenger, "vellora/notifications", "initialize", channel.dump().c_str(), nullptr,
                               nullptr);
}

}  // namespace

AppRuntime::AppRuntime(const VelloraAppHost& host, QStringList arguments)
    : QObject(static_cast<QQmlEngine*>(host.qml_engine)),
      host_(host),
      qml_(static_cast<QQmlEngine*>(host.qml_engine)),
      arguments_(std::move(arguments)) {}

AppRuntime* AppRuntime::instance() { return g_runtime; }

bool AppRuntime::start(const VelloraAppHost& host, const QStringList& arguments) {
  if (g_runtime) return true;
  g_runtime = new AppRuntime(host, arguments);
  const QString assets = QString::fromUtf8(host.assets_path ? host.assets_path : "");
  Assets::setRoot(assets);
  Assets::loadFonts();
  Deployment::setCurrent(Deployment::load(QFileInfo(assets).absolutePath(), arguments));
  // Pictures are kept on disk beside the store, before the screens ask for any.
  MyHttpoverrides::installForScreens(g_runtime->qml_, QDir(Deployment::current().appDataDir).filePath("cache/pictures"));
  qml_register_types_Vellora();
  // The start sequence runs on the event loop, once the host has registered the plug-ins.
  QTimer::singleShot(0, g_runtime, [] { g_runtime->runStart(); });
  return true;
}

QCoro::Task<void> AppRuntime::startSequence() {
  // 1. The local store, ready before anything reads it.
  co_await LocalStore::open(Deployment::current().appDataDir);
  // 2. The one HTTP client factory.
  MyHttpoverrides::install();
  ConnectivityMonitor::instance()->start();
  // 3-5. Media engine (the players bring their own), bindings, the notification channel.
  setUpNotificationChannel(host_.messenger);
  DashboardBinding::dependencies();
  // 7. The site settings, not waited for.
  runLogged(SiteSettings::loadCurrencySymbol());
  // 6. The screen tree, its texts looked up in the server's table (the site controller starts loading it).
  Registry::find<SiteController>();
  ServerTranslator::install(qml_);
  showRoot();
}

void AppRuntime::runStart() { runLogged(startSequence()); }

void AppRuntime::showRoot() { host_.set_root(host_.context, "qrc:/Vellora/MyApp.qml"); }

void RestartApp::restartApp() {
  // Later: the caller is part of the tree being replaced.
  if (g_runtime) QTimer::singleShot(0, g_runtime, [] { g_runtime->showRoot(); });
}
