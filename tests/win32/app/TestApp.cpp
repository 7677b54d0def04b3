// A stand-in for the app library (data/app.so) in the Windows runtime tests: its entry point writes the
// arguments it received, byte by byte in hexadecimal, so a test can tell empty text from anything else.
#include "vellora/engine.h"

#include <cstdio>
#include <iostream>
#include <string>

extern "C" __declspec(dllexport) int VelloraAppMain(const VelloraAppHost* host, int argc, const char* const* argv) {
  std::string line = "test-app: entry with " + std::to_string(argc) + " argument(s)";
  for (int i = 0; i < argc; ++i) {
    line += " [";
    for (const char* p = argv[i]; *p; ++p) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*p));
      line += hex;
    }
    line += "]";
  }
  std::cerr << line << std::endl;
  if (host && host->set_root) host->set_root(host->context, "qrc:/Vellora/Main.qml");
  return 0;
}
