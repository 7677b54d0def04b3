#include "AppRuntime.h"

#include "AppConfig.h"
#include "ConnectivityMonitor.h"
#include "CustomSnackBar.h"
#include "DashboardBinding.h"
#include "Http.h"
#include "LoadState.h"
#include "LocalStore.h"
#include "QuizClock.h"
#include "Registry.h"
#include "WindowClose.h"
#include "MeetingReminders.h"
#include "SiteController.h"
#include "ServerTranslator.h"
#include "SiteSettings.h"
#include "utils/Assets.h"
#include "utils/FocusVisible.h"
#include "utils/NextFrame.h"
#include "utils/SplashPicture.h"
#include "utils/Async.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <nlohmann/json.hpp>

#include <iostream>
#include <string_view>

extern void qml_register_types_Vellora();

namespace {

AppRuntime* g_runtime = nullptr;

// A window that is never drawn (not mapped, or hidden from the start) must not hold the start for ever.
constexpr int kStartWithoutFrameMs = 1000;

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

// Under automation (a test drives the program through the engine's socket), quiz time can be moved on:
// the attempts run on a clock that a call on this channel makes jump ("advanceQuizClock", {"ms": n}).
// Without the automation socket neither the channel nor the clock exists.
void setUpAutomationChannel(VelloraMessengerRef messenger) {
  if (qEnvironmentVariableIsEmpty("VELLORA_AUTOMATION_SOCKET")) return;
  // Kept to the end of the process (its timer must not outlive the application object in a destructor).
  static auto* clock = new JumpingQuizClock;
  QuizClock::setCurrent(clock);
  VelloraMessengerSetMethodHandler(
      messenger, "vellora/automation",
      [](const char* method, const char* arguments, VelloraReplyRef reply, void*) {
        if (std::string_view(method) != "advanceQuizClock") {
          VelloraReplyNotImplemented(reply);
          return;
        }
        const auto args = nlohmann::json::parse(arguments, nullptr, false);
        if (!args.is_object() || !args.contains("ms") || !args["ms"].is_number()) {
          VelloraReplyError(reply, "bad-arguments", "advanceQuizClock needs a number \"ms\"", nullptr);
          return;
        }
        clock->jump(args["ms"].get<qint64>());
        VelloraReplySuccess(reply, nlohmann::json{{"now", clock->now()}, {"pending", clock->pending()}}.dump().c_str());
      },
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
  SplashPicture::install(g_runtime->qml_, Assets::root() + QStringLiteral("/images/Splash.png"),
                         QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                             .filePath(QStringLiteral("splash.picture")));
  // One Controls style, the one the screens are drawn for, chosen before the first component loads (otherwise
  // the platform's default style is loaded as well, and plain controls are drawn in it).
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // Focus marks follow the input from the first event on.
  FocusVisible::instance();
  Deployment::setCurrent(Deployment::load(QFileInfo(assets).absolutePath(), arguments));
  if (!Deployment::current().usable()) {
    // Settings that can never reach a server are named, on standard error and in the window, instead of
    // a catalogue that stays empty.
    for (const QString& problem : Deployment::current().problems)
      std::cerr << "Deployment settings: " << problem.toStdString() << std::endl;
    Assets::loadFonts();
    qml_register_types_Vellora();
    QTimer::singleShot(0, g_runtime, [] { g_runtime->showDeploymentProblems(); });
    return true;
  }
  // Pictures are kept in the user's cache folder, before the screens ask for any (no longer beside the store).
  MyHttpoverrides::dropOldPictureCache(QDir(Deployment::current().appDataDir).filePath("cache/pictures"));
  MyHttpoverrides::installForScreens(g_runtime->qml_, MyHttpoverrides::pictureCacheFolder());
  qml_register_types_Vellora();
  // The splash first, ready before the host shows the window; the start sequence once its first frame is on
  // screen (its threads would compete with that frame for the processor; the host has registered the
  // plug-ins by then), and the splash stays while it runs (the local store alone takes a few hundred
  // milliseconds on a cold keyring).
  g_runtime->showBoot(false);
  NextFrame::then(g_runtime, [] { g_runtime->runStart(); }, kStartWithoutFrameMs);
  return true;
}

QCoro::Task<void> AppRuntime::startSequence() {
  // The app's fonts are registered on a worker thread meanwhile (they are first needed by the screens).
  Assets::startLoadingFonts();
  // 1. The local store, ready before anything reads it.
  co_await LocalStore::open(Deployment::current().appDataDir);
  // Without a credential store the sign-in lives in memory only: the student is told, once.
  QObject::connect(&LocalStore::instance(), &LocalStore::secretsNotPersisted, g_runtime, [] {
    auto* site = Registry::find<SiteController>();
    auto tr = [site](const char* key) { return site ? site->lookup(QString::fromUtf8(key)) : QString::fromUtf8(key); };
    CustomSnackBar::instance()->show(
        tr("Warning"),
        tr("Your sign-in will not be kept after you close the program: no credential store is available."),
        CustomSnackBar::orange, CustomSnackBar::Bottom, CustomSnackBar::longDuration);
  });
  // 2. The one HTTP client factory.
  MyHttpoverrides::install();
  // When the server answers again, every load that failed meanwhile (the translation table, the lists,
  // the screen on top) starts again by itself.
  QObject::connect(ConnectivityMonitor::instance(), &ConnectivityMonitor::cameBack, g_runtime,
                   [] { LoadState::retryAllFailed(); });
  ConnectivityMonitor::instance()->start();
  // 3-5. Media engine (the players bring their own), bindings, the notification channel.
  setUpNotificationChannel(host_.messenger);
  setUpAutomationChannel(host_.messenger);
  WindowClose::connectTo(host_.messenger);
  MeetingReminders::connectTo(host_.messenger);
  DashboardBinding::dependencies();
  // 7. The site settings, not waited for.
  runLogged(SiteSettings::loadCurrencySymbol());
  // 6. The screen tree, its texts looked up in the server's table (the site controller starts loading it).
  Registry::find<SiteController>();
  ServerTranslator::install(qml_);
  Assets::finishLoadingFonts();
  qml_->rootContext()->setContextProperty(QStringLiteral("screensReady"), true);
}

void AppRuntime::runStart() { runLogged(startSequence()); }

void AppRuntime::showDeploymentProblems() {
  qml_->rootContext()->setContextProperty(QStringLiteral("deploymentProblems"), Deployment::current().problems);
  host_.set_root(host_.context, "qrc:/Vellora/Views/DeploymentProblems.qml");
}

void AppRuntime::showBoot(bool screensReady) {
  qml_->rootContext()->setContextProperty(QStringLiteral("screensReady"), screensReady);
  // The size the splash pictures are asked for before they are in the window (then the window's own).
  const QQuickWindow* window = NextFrame::view();
  qml_->rootContext()->setContextProperty(QStringLiteral("windowSizeAtStart"), window ? window->size() : QSize());
  host_.set_root(host_.context, "qrc:/Vellora/Boot.qml");
}

void AppRuntime::showRoot() { showBoot(true); }

void RestartApp::restartApp() {
  // Later: the caller is part of the tree being replaced.
  if (g_runtime) QTimer::singleShot(0, g_runtime, [] { g_runtime->showRoot(); });
}
