// vellora_mobile on Linux: the same start as on Windows, on Qt's windowing.
#include "LinuxWindowSystem.h"
#include "OpenGlDriver.h"
#include "PluginRegistrant.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
  // The arguments for the app, before Qt takes its own out of argv.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(host::argumentFromUtf8(argv[i]));
  // Answered without a display: a package installed on a machine without one still says what it is.
  if (const auto code = host::answerInformationOptions(arguments, std::cout)) return *code;

  // The window's identity: the desktop groups the window under the menu entry (the desktop file's
  // StartupWMClass is the window class, i.e. the application name) and shows its icon.
  QGuiApplication::setApplicationName(QStringLiteral("vellora"));
  QGuiApplication::setApplicationVersion(QString::fromLatin1(host::versionText()));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.vellora.Vellora"));

  // The OpenGL driver and the app library are mapped on a thread while the application object
  // connects to the display and readies OpenGL: the driver first (the application object needs it first),
  // and the engine's load then finds the app library mapped. (Same flags as the engine's load, so that it is
  // the same mapping.)
  std::thread mapAhead([] {
    host::mapOpenGlDriverAhead();
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const host::EngineProject project = host::makeProject(program.parent_path().string(), '/');
    dlopen(project.appLibraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL);  // kept mapped, as the engine keeps it
  });

  // The payment pages' web view draws through contexts shared with the window's; sharing has to be asked
  // for before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication application(argc, argv);
  mapAhead.join();
  QGuiApplication::setQuitOnLastWindowClosed(false);

  const QString programDir = QCoreApplication::applicationDirPath();

  host::EngineProject project = host::makeProject(programDir.toStdString(), '/');
  project.arguments = std::move(arguments);
  const auto missing =
      host::missingAssets(project, [](const std::string& p) { return QFileInfo(QString::fromStdString(p)).isDir(); });
  if (missing) {
    std::cerr << *missing << std::endl;
    return 1;
  }

  host::LinuxWindowSystem windows(QDir(programDir).filePath(QStringLiteral("data/assets/images/app_icon.png")));
  host::EngineLibrary engine;
  return host::runHost(windows, engine, std::move(project), host::registeredPlugins(), std::cerr);
}
