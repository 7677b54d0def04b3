/*
 * Prints named monotonic-clock marks to standard error, at once or from a NextFrame callback, when
 * the cached environment switch is on.
 */
#include "BenchMarks.h"

#include "NextFrame.h"

#include <QQmlEngine>

#include <chrono>
#include <cstdio>

namespace {

void write(const QString& name) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::fprintf(stderr, "vellora-mark %s %lld\n", qPrintable(name), static_cast<long long>(ns));
  std::fflush(stderr);
}

}  // namespace

BenchMarks* BenchMarks::instance() {
  static BenchMarks* marks = [] {
    auto* m = new BenchMarks;
    // Otherwise the QML engine could delete the singleton that create() returns, leaving `marks`
    // dangling.
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
  }();
  return marks;
}

bool BenchMarks::enabled() {
  // Read once per process; values other than exactly "1" leave marks off.
  static const bool on = qEnvironmentVariable("VELLORA_BENCH_MARKS") == QLatin1String("1");
  return on;
}

void BenchMarks::now(const QString& name) {
  if (enabled()) write(name);
}

void BenchMarks::atNextFrame(const QString& name) {
  if (!enabled()) return;
  // The clock is read when the callback runs, not here.
  NextFrame::then(instance(), [name] { write(name); });
}
