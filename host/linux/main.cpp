// vellora_mobile on Linux: the same start as on Windows, on Qt's windowing.
#include "LinuxWindowSystem.h"
#include "PluginRegistrant.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include <iostream>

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

  // The payment pages' web view draws through contexts shared with the window's; sharing has to be asked
  // for before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication application(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);

  const QString programDir = QCoreApplication::applicationDirPath();
  QGuiApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("com.vellora.Vellora"),
                       QIcon(QDir(programDir).filePath(QStringLiteral("data/assets/images/app_icon.png")))));

  host::EngineProject project = host::makeProject(programDir.toStdString(), '/');
  project.arguments = std::move(arguments);
  const auto missing =
      host::missingAssets(project, [](const std::string& p) { return QFileInfo(QString::fromStdString(p)).isDir(); });
  if (missing) {
    std::cerr << *missing << std::endl;
    return 1;
  }

  host::LinuxWindowSystem windows;
  host::EngineLibrary engine;
  return host::runHost(windows, engine, std::move(project), host::registeredPlugins(), std::cerr);
}
