// A native plug-in whose platform work has not been built yet: it claims its channel and answers every
// method with "not implemented", so the app can tell a missing facility from a failing one.
#include "vellora/engine.h"

namespace {
void handle(const char*, const char*, VelloraReplyRef reply, void*) { VelloraReplyNotImplemented(reply); }
}  // namespace

extern "C" VELLORA_EXPORT void VELLORA_PLUGIN_REGISTER(VelloraRegistrarRef registrar) {
  VelloraMessengerSetMethodHandler(VelloraRegistrarGetMessenger(registrar), VELLORA_PLUGIN_CHANNEL, &handle,
                                   nullptr);
}
