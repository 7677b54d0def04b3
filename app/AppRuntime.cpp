#include "AppRuntime.h"

#include "utils/Assets.h"

#include <QQmlEngine>
#include <QTimer>

extern void qml_register_types_Vellora();

namespace {
AppRuntime* g_runtime = nullptr;
}

AppRuntime::AppRuntime(const VelloraAppHost& host, QStringList arguments)
    : QObject(static_cast<QQmlEngine*>(host.qml_engine)),
      host_(host),
      qml_(static_cast<QQmlEngine*>(host.qml_engine)),
      arguments_(std::move(arguments)) {}

AppRuntime* AppRuntime::instance() { return g_runtime; }

bool AppRuntime::start(const VelloraAppHost& host, const QStringList& arguments) {
  if (g_runtime) return true;
  g_runtime = new AppRuntime(host, arguments);
  Assets::setRoot(QString::fromUtf8(host.assets_path ? host.assets_path : ""));
  Assets::loadFonts();
  qml_register_types_Vellora();
  // The screen tree starts on the first turn of the event loop, once the host has registered the plug-ins.
  QTimer::singleShot(0, g_runtime, [] { g_runtime->showRoot(); });
  return true;
}

void AppRuntime::showRoot() { host_.set_root(host_.context, "qrc:/Vellora/MyApp.qml"); }
