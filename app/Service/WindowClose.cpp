/*
 * Keeps the hold on the window's close and passes it over the messenger, in both directions:
 * holdClose and close go out, closeRequested comes in and becomes a signal. A hold may be set
 * before connectTo, which then sends it.
 */
#include "WindowClose.h"

#include <nlohmann/json.hpp>

#include <string_view>

WindowClose* WindowClose::instance() {
  static auto* self = new WindowClose;
  return self;
}

void WindowClose::connectTo(VelloraMessengerRef messenger) {
  WindowClose* self = instance();
  self->messenger_ = messenger;
  VelloraMessengerSetMethodHandler(
      messenger, "vellora/close-requests",
      [](const char* method, const char*, VelloraReplyRef reply, void*) {
        if (std::string_view(method) != "closeRequested") {
          VelloraReplyNotImplemented(reply);
          return;
        }
        // Answered before the signal, so the reply does not wait for the slots.
        VelloraReplySuccess(reply, nullptr);
        emit instance()->closeRequested();
      },
      nullptr);
  // A hold set before the channel existed.
  if (self->held_) {
    // Reset first, because setHeld returns early on an unchanged value and would send nothing.
    self->held_ = false;
    self->setHeld(true);
  }
}

void WindowClose::setHeld(bool held) {
  if (held_ == held) return;
  held_ = held;
  if (messenger_)
    VelloraMessengerInvokeMethod(messenger_, "vellora/window", "holdClose", nlohmann::json{{"hold", held}}.dump().c_str(),
                                 nullptr, nullptr);
}

void WindowClose::closeNow() {
  // Cleared directly, without a holdClose message: the close request follows at once.
  held_ = false;
  if (messenger_) VelloraMessengerInvokeMethod(messenger_, "vellora/window", "close", "{}", nullptr, nullptr);
}
