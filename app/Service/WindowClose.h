// The program's window and its close button while something must be asked first (a quiz attempt): while
// the close is held the window stays open when the student closes it, and the request comes here for the
// screen that holds it to answer — stay, or close after all.
#pragma once

#include "vellora/engine.h"

#include <QObject>

class WindowClose : public QObject {
  Q_OBJECT
 public:
  static WindowClose* instance();
  // Wires the window's channels once the app has its messenger (without one, nothing is held).
  static void connectTo(VelloraMessengerRef messenger);

  // Holds the window's close (true) or lets it close the window again (false).
  void setHeld(bool held);
  bool held() const { return held_; }
  // Closes the window after all (the hold ends).
  void closeNow();

 signals:
  // The student closed the window while it was held.
  void closeRequested();

 private:
  VelloraMessengerRef messenger_ = nullptr;
  bool held_ = false;
};
