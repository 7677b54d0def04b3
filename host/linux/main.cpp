// vellora_mobile on Linux: the same start as on Windows, on Qt's windowing.
#include "LinuxWindowSystem.h"
#include "PluginRegistrant.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
  // The arguments for the app, before Qt takes its own out of argv.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(host::argumentFromUtf8(argv[i]));

  QGuiApplication application(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);

  host::EngineProject project = host::makeProject(QCoreApplication::applicationDirPath().toStdString(), '/');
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
