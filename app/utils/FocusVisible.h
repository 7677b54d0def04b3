// Whether focus marks are drawn: from the first key press until the next pointer press, as desktop
// browsers do. A control with the active focus shows its ring while this is on, however the focus reached
// it (Tab, a shortcut, a list moving its current item, a dialog closing), and never after a click.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class FocusVisible : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)
 public:
  static FocusVisible* instance();
  static FocusVisible* create(QQmlEngine*, QJSEngine*) { return instance(); }
  bool keyboard() const { return keyboard_; }
  // What an input event does to the mode (a key press turns it on, a pointer press off; others nothing).
  void observe(const QEvent* event);

 signals:
  void keyboardChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Not default-constructible: the engine takes the one instance from create().
  explicit FocusVisible(QObject* parent) : QObject(parent) {}
  void setKeyboard(bool on);
  bool keyboard_ = false;
};
