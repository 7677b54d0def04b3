// The app library's entry point: the engine calls it once it runs, with the host's arguments.
#include "AppRuntime.h"

#include "vellora/engine.h"

extern "C" VELLORA_EXPORT int VelloraAppMain(const VelloraAppHost* host, int argc, const char* const* argv) {
  if (!host || !host->qml_engine) return 1;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i] ? argv[i] : "");
  return AppRuntime::start(*host, arguments) ? 0 : 2;
}
