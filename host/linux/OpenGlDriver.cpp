#include "OpenGlDriver.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

namespace host {

bool mayDrawWithMesa(const std::function<const char*(const char*)>& variable) {
  auto value = [&](const char* name) {
    const char* v = variable(name);
    return std::string_view(v ? v : "");
  };
  if (value("DISPLAY").empty() && value("WAYLAND_DISPLAY").empty()) return false;
  const std::string_view platform = value("QT_QPA_PLATFORM");
  if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland")) return false;
  if (value("QT_QUICK_BACKEND") == "software" || !value("QSG_RHI_BACKEND").empty()) return false;
  if (!value("LIBGL_DRIVERS_PATH").empty()) return false;
  const std::string_view vendor = value("__GLX_VENDOR_LIBRARY_NAME");
  return vendor.empty() || vendor == "mesa";
}

void mapOpenGlDriverAhead() {
  if (!mayDrawWithMesa([](const char* name) { return std::getenv(name); })) return;
  // Mesa's drivers sit in "dri" beside its GLX library (kept mapped too: the OpenGL library loads the same).
  void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!glx) return;
  char folder[PATH_MAX] = {};
  if (dlinfo(glx, RTLD_DI_ORIGIN, folder) != 0) return;
  // One file under every driver's name (the same file whichever the display needs); the software one is
  // there with every build.
  const std::string driver = std::string(folder) + "/dri/swrast_dri.so";
  if (access(driver.c_str(), R_OK) == 0) dlopen(driver.c_str(), RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace host
