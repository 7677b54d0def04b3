/*
 * Drives a transfer dialog through two flags: shown_ follows show() and close() at once, while
 * open_ drops one event-loop turn later, followed by closed(). update() feeds the percentage and
 * closes at 100. Setters emit only on a real change.
 */
#include "ProgressDialog.h"

#include <QTimer>

ProgressDialog::ProgressDialog(QObject* parent) : QObject(parent) {}

void ProgressDialog::show(const QColor& cardColor, const QColor& shadeColor, const QString& message,
                          const QJSValue& onCancel) {
  show(cardColor, shadeColor, message, std::function<void()>());
  // Must follow the call above, which clears the script callback; the empty std::function there
  // selects the C++ overload.
  jsCancel_ = onCancel;
}

void ProgressDialog::show(const QColor& cardColor, const QColor& shadeColor, const QString& message,
                          std::function<void()> onCancel) {
  cancel_ = std::move(onCancel);
  jsCancel_ = QJSValue();
  cardColor_ = cardColor;
  shadeColor_ = shadeColor;
  emit colorsChanged();
  ++generation_;
  // A new transfer starts from nothing, not from where the last one ended.
  if (progress_ != 0) {
    progress_ = 0;
    emit progressChanged();
  }
  setShown(true);
  if (message_ != message) {
    message_ = message;
    emit messageChanged();
  }
  setOpen(true);
}

void ProgressDialog::update(int progress) {
  if (progress_ != progress) {
    progress_ = progress;
    emit progressChanged();
  }
  if (progress == 100) close();
}

void ProgressDialog::close() {
  if (!shown_) return;
  setShown(false);
  const int generation = generation_;
  QTimer::singleShot(0, this, [this, generation] {
    // Shown again in the meantime: that dialog stays.
    if (generation != generation_ || !open_) return;
    setOpen(false);
    emit closed(QStringLiteral("dialog"));
  });
}

void ProgressDialog::cancel() {
  // Only the callbacks run here; the dialog stays until close() or update(100) is called.
  if (cancel_) cancel_();
  if (jsCancel_.isCallable()) jsCancel_.call();
}

QString ProgressDialog::percentText() const {
  return progress_ > 0 ? QStringLiteral("%1%").arg(progress_) : QString();
}

void ProgressDialog::setShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  emit shownChanged();
}

void ProgressDialog::setOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  emit openChanged();
}
