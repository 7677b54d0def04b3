/*
 * Holds the content, visibility and timing of the single snackbar. The convenience methods pick a
 * title, colour and position and then go through show(), which stores the content, announces it
 * and starts the one-shot timer. Either the timer or dismiss() hides the bar again through
 * setVisible(), and the content fields keep their last values after that.
 */
#include "CustomSnackBar.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

CustomSnackBar::CustomSnackBar(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { setVisible(false); });
}

CustomSnackBar* CustomSnackBar::instance() {
  // Lives as long as the application object; QML engines come and go around it.
  static QPointer<CustomSnackBar> bar;
  // The QPointer turns null when the application object deletes the bar, so a later call builds a
  // new one instead of returning a dangling pointer.
  if (!bar) bar = new CustomSnackBar(QCoreApplication::instance());
  return bar;
}

CustomSnackBar* CustomSnackBar::create(QQmlEngine*, QJSEngine*) {
  CustomSnackBar* bar = instance();
  // Without C++ ownership a QML engine could delete the shared bar while C++ code still uses it.
  QJSEngine::setObjectOwnership(bar, QJSEngine::CppOwnership);
  return bar;
}

QString CustomSnackBar::firstCapital(const QString& text) {
  if (text.isEmpty()) return text;
  // A character outside the basic plane takes two code units.
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(first).toUpper() + text.mid(first).toLower();
}

void CustomSnackBar::snackBarSuccess(const QString& message) {
  show(tr("Success"), firstCapital(message), green, Top);
}

void CustomSnackBar::snackBarError(const QString& message) {
  show(tr("Error"), firstCapital(message), red, Top);
}

void CustomSnackBar::snackBarWarning(const QString& message) {
  show(tr("Warning"), firstCapital(message), orange, Top);
}

void CustomSnackBar::snackBarSuccessBottom(const QString& message) {
  show(tr("Success"), firstCapital(message), green, Bottom);
}

void CustomSnackBar::bottom(const QString& title, const QString& message, bool success, int durationMs) {
  show(title, message, success ? green : redAccent, Bottom, durationMs);
}

void CustomSnackBar::bottomPrimary(const QString& title, const QString& message, int durationMs) {
  // The invalid colour is what makes primaryColored() true, leaving the actual colour to the
  // theme.
  show(title, message, QColor(), Bottom, durationMs);
}

void CustomSnackBar::bottomColored(const QString& title, const QString& message, const QColor& color,
                                   int durationMs) {
  show(title, message, color, Bottom, durationMs);
}

void CustomSnackBar::show(const QString& title, const QString& message, const QColor& color,
                          CustomSnackBar::Position position, int durationMs) {
  title_ = title;
  message_ = message;
  color_ = color;
  position_ = position;
  // Zero and negative durations fall back to 3000 ms.
  duration_ = durationMs > 0 ? durationMs : defaultDuration;
  ++serial_;
  emit changed();
  // For a replacement this emits nothing, since the bar is already visible; the raised serial and
  // changed() are the signs of a new one.
  setVisible(true);
  // Starting a running timer restarts it, so the new bar gets its full time.
  timer_.start(duration_);
}

void CustomSnackBar::dismiss() {
  timer_.stop();
  setVisible(false);
}

void CustomSnackBar::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  emit visibleChanged();
}
