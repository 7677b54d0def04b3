/*
 * Tracks whether the latest relevant input came from the keyboard or a pointer. An event filter on
 * the application object passes window-level events to observe(), which sets the flag, and
 * listeners are told only when it flips.
 */
#include "FocusVisible.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

FocusVisible* FocusVisible::instance() {
  static FocusVisible* self = [] {
    auto* created = new FocusVisible(QCoreApplication::instance());
    // create() hands this same object to QML, so the engine must not take ownership and delete it.
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(created);
    return created;
  }();
  return self;
}

void FocusVisible::observe(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    // Qt sends this ahead of the key press, and a key used up by a shortcut may never arrive as a
    // KeyPress.
    case QEvent::ShortcutOverride:
      setKeyboard(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      setKeyboard(false);
      break;
    default:
      break;
  }
}

bool FocusVisible::eventFilter(QObject* watched, QEvent* event) {
  // Each input event reaches the filter once per receiver on its way; the window's copy is enough.
  if (watched && watched->isWindowType()) observe(event);
  // The base filter returns false, so events are observed but not consumed.
  return QObject::eventFilter(watched, event);
}

void FocusVisible::setKeyboard(bool on) {
  if (keyboard_ == on) return;
  keyboard_ = on;
  emit keyboardChanged();
}

