// What the app keeps for the whole process: the host's handles and the start sequence.
#pragma once

#include "vellora/engine.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class QQmlEngine;

class AppRuntime : public QObject {
  Q_OBJECT
 public:
  static bool start(const VelloraAppHost& host, const QStringList& arguments);
  static AppRuntime* instance();
  // Shows a fresh root with the screens in it (a restart of the whole tree).
  void showRoot();
  // The window that names what is wrong with the deployment settings.
  void showDeploymentProblems();

  QQmlEngine* qmlEngine() const { return qml_; }
  VelloraMessengerRef messenger() const { return host_.messenger; }
  const QStringList& arguments() const { return arguments_; }

 private:
  AppRuntime(const VelloraAppHost& host, QStringList arguments);
  void runStart();
  // The root with the splash picture alone, shown before the start sequence; its screens load once
  // `screensReady` (a property of the root context) turns true.
  void showBoot(bool screensReady);
  QCoro::Task<void> startSequence();

  VelloraAppHost host_;
  QQmlEngine* qml_;
  QStringList arguments_;
};

// Rebuilds the whole screen tree (a fresh root); the registry, and with it the sign-in state and the
// loaded translations, survive.
class RestartApp : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE static void restartApp();
};
