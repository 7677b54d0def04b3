// Time marks for scripts/bench.sh: with VELLORA_BENCH_MARKS=1 in the environment the app writes lines
// "vellora-mark <name> <ns>" on standard error, <ns> read from the system's monotonic clock, either at once or
// when the next frame has been presented. Without the variable nothing is written and nothing is connected.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class BenchMarks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  static BenchMarks* instance();
  static BenchMarks* create(QQmlEngine*, QJSEngine*) { return instance(); }

  static bool enabled();
  // The mark now.
  static void now(const QString& name);
  // The mark once the next frame of the window is on screen.
  static void atNextFrame(const QString& name);
  Q_INVOKABLE void markAtNextFrame(const QString& name) { atNextFrame(name); }

 private:
  using QObject::QObject;
};
