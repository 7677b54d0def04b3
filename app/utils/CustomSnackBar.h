// The one snackbar manager of the app. Screens and controllers ask it for a snackbar; the window's
// SnackBarHost draws the one that is showing. A new snackbar replaces the one on screen and restarts the
// clock.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class CustomSnackBar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  // Invalid when the bar takes the theme's primary colour.
  Q_PROPERTY(QColor color READ color NOTIFY changed)
  Q_PROPERTY(bool primaryColored READ primaryColored NOTIFY changed)
  Q_PROPERTY(Position position READ position NOTIFY changed)
  Q_PROPERTY(int duration READ duration NOTIFY changed)
  // Counts every snackbar shown, so the host can replay its entrance for a replacement.
  Q_PROPERTY(int serial READ serial NOTIFY changed)
  Q_PROPERTY(int defaultDuration READ defaultDurationMs CONSTANT)
  Q_PROPERTY(int longDuration READ longDurationMs CONSTANT)
  Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
  Q_PROPERTY(int radius MEMBER radius CONSTANT)

 public:
  enum Position { Top, Bottom };
  Q_ENUM(Position)

  static constexpr int defaultDuration = 3000;
  // The e-mail verification notice stays longer.
  static constexpr int longDuration = 6000;
  static inline const QColor green{0xFF4CAF50};
  static inline const QColor red{0xFFF44336};
  static inline const QColor redAccent{0xFFFF5252};
  static inline const QColor orange{0xFFF89406};
  static inline const QColor textColor{Qt::white};
  static constexpr int radius = 5;

  static CustomSnackBar* instance();
  static CustomSnackBar* create(QQmlEngine*, QJSEngine*);

  // "SERVER SAID NO" -> "Server said no"; empty stays empty.
  static QString firstCapital(const QString& text);

  // The four standard snackbars: translated title, first-capital message, 3 seconds.
  Q_INVOKABLE void snackBarSuccess(const QString& message);
  Q_INVOKABLE void snackBarError(const QString& message);
  Q_INVOKABLE void snackBarWarning(const QString& message);
  Q_INVOKABLE void snackBarSuccessBottom(const QString& message);

  // Direct snackbars at the bottom, texts shown as given: red-accent for a failure, green for a success.
  Q_INVOKABLE void bottom(const QString& title, const QString& message, bool success,
                          int durationMs = defaultDuration);
  // At the bottom on the theme's primary colour ("Done", "Processing", ...).
  Q_INVOKABLE void bottomPrimary(const QString& title, const QString& message, int durationMs = defaultDuration);
  // At the bottom on a given colour.
  Q_INVOKABLE void bottomColored(const QString& title, const QString& message, const QColor& color,
                                 int durationMs = defaultDuration);
  Q_INVOKABLE void show(const QString& title, const QString& message, const QColor& color,
                        CustomSnackBar::Position position, int durationMs = defaultDuration);
  // Closes the showing snackbar (the back step closes a snackbar before any screen).
  Q_INVOKABLE void dismiss();

  bool visible() const { return visible_; }
  QString title() const { return title_; }
  QString message() const { return message_; }
  QColor color() const { return color_; }
  bool primaryColored() const { return !color_.isValid(); }
  Position position() const { return position_; }
  int duration() const { return duration_; }
  int serial() const { return serial_; }
  int defaultDurationMs() const { return defaultDuration; }
  int longDurationMs() const { return longDuration; }

 signals:
  void visibleChanged();
  void changed();

 private:
  explicit CustomSnackBar(QObject* parent = nullptr);
  void setVisible(bool visible);

  QTimer timer_;
  bool visible_ = false;
  QString title_;
  QString message_;
  QColor color_;
  Position position_ = Top;
  int duration_ = defaultDuration;
  int serial_ = 0;
};
