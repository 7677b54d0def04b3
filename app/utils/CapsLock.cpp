/*
 * Infers the Caps Lock state from key presses passing through the application. A typed letter
 * settles it and the Caps Lock key then flips it.
 */
#include "CapsLock.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPointer>

CapsLock::CapsLock(QObject* parent) : QObject(parent) {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CapsLock* CapsLock::instance() {
  // Becomes null when the application deletes its child.
  static QPointer<CapsLock> caps;
  if (!caps) caps = new CapsLock(QCoreApplication::instance());
  return caps;
}

CapsLock* CapsLock::create(QQmlEngine*, QJSEngine*) {
  CapsLock* caps = instance();
  QJSEngine::setObjectOwnership(caps, QJSEngine::CppOwnership);
  return caps;
}

// "A" without Shift means on, "A" with Shift off, "a" with Shift on. Digits and letters without a
// second case say nothing.
std::optional<bool> CapsLock::fromTyped(const QString& text, bool shift) {
  if (text.size() != 1) return std::nullopt;
  const QChar c = text.at(0);
  if (c.isUpper() && c.toLower() != c) return !shift;
  if (c.isLower() && c.toUpper() != c) return shift;
  return std::nullopt;
}

void CapsLock::keyPressed(int key, const QString& text, bool shift) {
  if (key == Qt::Key_CapsLock) {
    // An unknown state cannot be flipped and stays unknown until a letter is typed.
    if (state_) set(!*state_);
    return;
  }
  if (const auto said = fromTyped(text, shift)) set(said);
}

void CapsLock::set(std::optional<bool> state) {
  const bool was = on();
  state_ = state;
  if (on() != was) emit changed();
}

bool CapsLock::eventFilter(QObject* watched, QEvent* event) {
  // Every key press reaches the application object once per receiver; the window's own is enough.
  if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held Caps Lock key would otherwise flip the state repeatedly.
    if (!key->isAutoRepeat()) keyPressed(key->key(), key->text(), key->modifiers().testFlag(Qt::ShiftModifier));
  }
  return QObject::eventFilter(watched, event);
}
