// Mapping Mesa's OpenGL driver ahead: when, and that OpenGL then uses the mapping made ahead.
#include "OpenGlDriver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSet>

#include <map>
#include <string>

TEST(OpenGlDriver, MappedAheadOnlyWhenTheWindowMayBeDrawnWithMesa) {
  const struct {
    std::map<std::string, std::string> environment;
    bool mayDraw;
  } cases[] = {
      {{}, false},  // no display
      {{{"DISPLAY", ":1"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "xcb"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland-egl"}}, true},
      {{{"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "offscreen"}}, false},
      {{{"DISPLAY", ":1"}, {"QT_QUICK_BACKEND", "software"}}, false},
      {{{"DISPLAY", ":1"}, {"QSG_RHI_BACKEND", "vulkan"}}, false},
      {{{"DISPLAY", ":1"}, {"LIBGL_DRIVERS_PATH", "/opt/dri"}}, false},
      {{{"DISPLAY", ":1"}, {"__GLX_VENDOR_LIBRARY_NAME", "nvidia"}}, false},
      {{{"DISPLAY", ":1"}, {"__GLX_VENDOR_LIBRARY_NAME", "mesa"}}, true},
  };
  for (const auto& c : cases) {
    const auto variable = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    std::string shown;
    for (const auto& [k, v] : c.environment) shown += k + "=" + v + " ";
    EXPECT_EQ(host::mayDrawWithMesa(variable), c.mayDraw) << shown;
  }
}

// The driver files mapped in this process: inode → the names it is mapped by.
std::map<QByteArray, QSet<QByteArray>> mappedDrivers() {
  std::map<QByteArray, QSet<QByteArray>> drivers;
  QFile maps("/proc/self/maps");
  if (!maps.open(QIODevice::ReadOnly)) return drivers;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 6 && fields[5].endsWith("_dri.so")) drivers[fields[4]].insert(fields[5]);
  }
  return drivers;
}

TEST(OpenGlDriver, OpenGlUsesTheDriverMappedAhead) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
  ASSERT_TRUE(mappedDrivers().empty());
  host::mapOpenGlDriverAhead();
  EXPECT_EQ(mappedDrivers().size(), 1u) << "mapped ahead";
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  ASSERT_TRUE(context.create());
  ASSERT_TRUE(context.makeCurrent(&surface));
  // Still one driver file, whatever name OpenGL loaded it by (not a second copy beside the first).
  EXPECT_EQ(mappedDrivers().size(), 1u);
  context.doneCurrent();
}
