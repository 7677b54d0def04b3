// A native plug-in whose platform work has not been built yet: it claims its channel and answers every
// method with "not implemented", so the app can tell a missing facility from a failing one.
#include "vellora/engine.h"

// Exported from the plug-in's own library; plain when the plug-in is built into the program.
#if defined(_WIN32) && defined(VELLORA_PLUGIN_BUILT_IN)
#  define VELLORA_PLUGIN_EXPORT
#elif defined(_WIN32)
#  define VELLORA_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define VELLORA_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {
void handle(const char*, const char*, VelloraReplyRef reply, void*) { VelloraReplyNotImplemented(reply); }
}  // namespace

extern "C" VELLORA_PLUGIN_EXPORT void VELLORA_PLUGIN_REGISTER(VelloraRegistrarRef registrar) {
  VelloraMessengerSetMethodHandler(VelloraRegistrarGetMessenger(registrar), VELLORA_PLUGIN_CHANNEL, &handle,
                                   nullptr);
}
