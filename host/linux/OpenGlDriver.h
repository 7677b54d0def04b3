// Mesa's OpenGL driver, mapped ahead of need: mapping it (with the compiler library it links) takes a core
// about 12 ms, and the application object otherwise does it on the UI thread while it readies OpenGL.
#pragma once

#include <functional>

namespace host {

// Whether the window may be drawn with Mesa's OpenGL, as far as the environment (`variable` reads it) tells:
// not when it chooses the driver itself (another driver folder, another vendor's OpenGL), when the screens
// are not drawn with OpenGL (Qt's software renderer, another graphics interface, a platform other than X11
// or Wayland), or when there is no display.
bool mayDrawWithMesa(const std::function<const char*(const char*)>& variable);

// Maps Mesa's driver on the calling thread (kept mapped: the OpenGL library finds it mapped), when the
// window may be drawn with it and Mesa is installed.
void mapOpenGlDriverAhead();

}  // namespace host
