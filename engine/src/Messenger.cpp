/*
 * Routes method calls with JSON text to the handler registered for a channel and brings the reply
 * back. Both ways are queued on the messenger's context object, so neither handler nor callback
 * runs inside the call that caused it, and deleting that object drops what is still queued. A
 * call's reply state passes through the handler to one of the reply functions, which consumes it:
 * a handler must answer exactly once, at once or later.
 */
#include "EngineState.h"

#include <QMetaObject>
#include <QPointer>

struct VelloraReplyState {
  VelloraReplyCallback callback = nullptr;
  void* userData = nullptr;
  QPointer<QObject> context;  // the messenger's; when it is gone the answer is dropped
};

namespace {

// Delivers the answer on a later turn of the event loop, never inside the call that produced it.
void deliver(VelloraReplyRef reply, VelloraReplyKind kind, std::string first, std::string message,
             std::string details) {
  if (!reply) return;
  // A call without a callback must still be answered, since this is where its state is freed.
  if (!reply->callback || !reply->context) {
    delete reply;
    return;
  }
  // The strings move into the queued call because the handler's own may be gone by then. The
  // callback gets pointers that last only while it runs.
  QMetaObject::invokeMethod(
      reply->context.data(),
      [reply, kind, first = std::move(first), message = std::move(message), details = std::move(details)] {
        reply->callback(kind, first.c_str(), message.c_str(), details.c_str(), reply->userData);
        delete reply;
      },
      Qt::QueuedConnection);
}

}  // namespace

extern "C" {

void VelloraMessengerSetMethodHandler(VelloraMessengerRef messenger, const char* channel,
                                      VelloraMethodHandler handler, void* userData) {
  if (!messenger || !channel) return;
  // A channel has one handler: a new one replaces the old, and null removes it.
  if (handler)
    messenger->handlers[channel] = {handler, userData};
  else
    messenger->handlers.erase(channel);
}

void VelloraMessengerInvokeMethod(VelloraMessengerRef messenger, const char* channel, const char* method,
                                  const char* argumentsJson, VelloraReplyCallback callback, void* userData) {
  if (!messenger || !messenger->context) return;
  auto* reply = new VelloraReplyState{callback, userData, messenger->context};
  std::string ch = channel ? channel : "";
  std::string m = method ? method : "";
  // Missing or empty arguments become "null", so a handler gets JSON text rather than an empty
  // string.
  std::string args = argumentsJson && *argumentsJson ? argumentsJson : "null";
  QMetaObject::invokeMethod(
      messenger->context,
      [messenger, reply, ch = std::move(ch), m = std::move(m), args = std::move(args)] {
        // Looked up on delivery, not when the call is made, so a handler set or removed in between
        // counts.
        auto it = messenger->handlers.find(ch);
        if (it == messenger->handlers.end()) {
          VelloraReplyNotImplemented(reply);
          return;
        }
        it->second.fn(m.c_str(), args.c_str(), reply, it->second.userData);
      },
      Qt::QueuedConnection);
}

void VelloraReplySuccess(VelloraReplyRef reply, const char* resultJson) {
  deliver(reply, VELLORA_REPLY_SUCCESS, resultJson && *resultJson ? resultJson : "null", "", "");
}

void VelloraReplyError(VelloraReplyRef reply, const char* code, const char* message, const char* detailsJson) {
  deliver(reply, VELLORA_REPLY_ERROR, code ? code : "", message ? message : "",
          detailsJson && *detailsJson ? detailsJson : "null");
}

void VelloraReplyNotImplemented(VelloraReplyRef reply) {
  deliver(reply, VELLORA_REPLY_NOT_IMPLEMENTED, "", "", "");
}

VelloraMessengerRef VelloraRegistrarGetMessenger(VelloraRegistrarRef registrar) {
  return registrar && registrar->engine ? &registrar->engine->messenger : nullptr;
}

const char* VelloraRegistrarGetPluginName(VelloraRegistrarRef registrar) {
  return registrar ? registrar->pluginName.c_str() : "";
}

void* VelloraRegistrarGetQmlEngine(VelloraRegistrarRef registrar) {
  return registrar && registrar->engine ? registrar->engine->qml.get() : nullptr;
}

}  // extern "C"
