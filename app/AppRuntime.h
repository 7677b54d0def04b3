// What the app keeps for the whole process: the host's handles and the start sequence.
#pragma once

#include "vellora/engine.h"

#include <QObject>
#include <QStringList>

class QQmlEngine;

class AppRuntime : public QObject {
  Q_OBJECT
 public:
  static bool start(const VelloraAppHost& host, const QStringList& arguments);
  static AppRuntime* instance();

  QQmlEngine* qmlEngine() const { return qml_; }
  VelloraMessengerRef messenger() const { return host_.messenger; }
  const QStringList& arguments() const { return arguments_; }

 private:
  AppRuntime(const VelloraAppHost& host, QStringList arguments);
  void showRoot();

  VelloraAppHost host_;
  QQmlEngine* qml_;
  QStringList arguments_;
};
