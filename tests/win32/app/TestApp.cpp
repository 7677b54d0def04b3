// A stand-in for the app library (data/app.so) in the Windows runtime tests: its entry point writes the
// arguments it received, byte by byte in hexadecimal, so a test can tell empty text from anything else.
// Like the app it sets up the notification channel at its start, and it asks for one notification (the
// engine delivers both once the plug-ins are registered); an activation is written as it arrives.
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
  if (host && host->messenger) {
    VelloraMessengerSetMethodHandler(
        host->messenger, "vellora/notification-events",
        [](const char* method, const char* arguments, VelloraReplyRef reply, void*) {
          std::cerr << "test-app: " << method << " " << arguments << std::endl;
          VelloraReplySuccess(reply, "null");
        },
        nullptr);
    VelloraMessengerInvokeMethod(host->messenger, "vellora/notifications", "initialize",
                                 R"({"channelKey":"basic_channel","channelName":"Basic notifications","debug":true})",
                                 nullptr, nullptr);
    // A title longer than the notification area's 63 characters, ending in a character outside the basic plane.
    VelloraMessengerInvokeMethod(
        host->messenger, "vellora/notifications", "show",
        R"({"tag":"class:7:m\"1","title":"حصة مباشرة تبدأ قريبًا — تصميم الواجهات للمبتدئين، اللقاء الثالث 😀",)"
        R"("body":"Starting soon\nJan 3, 2027 · 03:42 صباحًا","action":"فتح الحصة"})",
        nullptr, nullptr);
  }
  if (host && host->set_root) host->set_root(host->context, "qrc:/Vellora/Main.qml");
  return 0;
}
