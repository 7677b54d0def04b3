// The state of the transfer dialog (progress in percent, message, shown) and its show/update/close rules.
// ProgressDialogView draws it as a modal card that neither a tap outside nor the back step closes.
#pragma once

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ProgressDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  // Set by show(), cleared at once by close().
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // Whether the dialog is on screen; it leaves the screen one event-loop turn after close().
  Q_PROPERTY(bool open READ open NOTIFY openChanged)
  Q_PROPERTY(QColor cardColor READ cardColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor shadeColor READ shadeColor NOTIFY colorsChanged)
  Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY progressChanged)
  // "N%" while there is progress, else empty.
  Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)

 public:
  explicit ProgressDialog(QObject* parent = nullptr);

  Q_INVOKABLE void show(const QColor& cardColor, const QColor& shadeColor, const QString& message,
                        const QJSValue& onCancel = QJSValue());
  void show(const QColor& cardColor, const QColor& shadeColor, const QString& message,
            std::function<void()> onCancel);
  // Progress in percent; exactly 100 closes the dialog.
  Q_INVOKABLE void update(int progress);
  Q_INVOKABLE void close();
  // The "Cancel" button.
  Q_INVOKABLE void cancel();

  int progress() const { return progress_; }
  QString message() const { return message_; }
  bool shown() const { return shown_; }
  bool open() const { return open_; }
  QColor cardColor() const { return cardColor_; }
  QColor shadeColor() const { return shadeColor_; }
  bool indeterminate() const { return progress_ <= 0; }
  QString percentText() const;

 signals:
  void progressChanged();
  void messageChanged();
  void shownChanged();
  void openChanged();
  void colorsChanged();
  // The dialog left the screen; its result is "dialog".
  void closed(const QString& result);

 private:
  void setShown(bool shown);
  void setOpen(bool open);

  int progress_ = 0;
  QString message_;
  bool shown_ = false;
  bool open_ = false;
  // Tells a pending removal apart from a dialog shown again after it was scheduled.
  int generation_ = 0;
  QColor cardColor_;
  QColor shadeColor_;
  QJSValue jsCancel_;
  std::function<void()> cancel_;
};
