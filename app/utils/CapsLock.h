// Whether Caps Lock is on, as far as the keys typed tell: a letter typed upper case without Shift (or
// lower case with it) means on, the other way round off, and the Caps Lock key itself flips a known state.
// Qt offers no way to ask the keyboard; until a letter is typed the state is unknown (shown as off).
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

class CapsLock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool on READ on NOTIFY changed)
 public:
  static CapsLock* instance();
  static CapsLock* create(QQmlEngine*, QJSEngine*);

  // What one typed character says about Caps Lock: nothing for a character without case.
  static std::optional<bool> fromTyped(const QString& text, bool shift);

  bool on() const { return state_.value_or(false); }
  // A key press, as the application sees it (also used by the tests).
  void keyPressed(int key, const QString& text, bool shift);

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CapsLock(QObject* parent = nullptr);
  void set(std::optional<bool> state);
  std::optional<bool> state_;
};
