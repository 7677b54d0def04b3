// A monitor's DPI on Windows: shcore's GetDpiForMonitor (Windows 8.1 and later), looked up at run time so
// older systems fall back to the system DPI; 0 when neither answers (the host then scales by 1).
#pragma once

#include <windows.h>

namespace vellora_win32 {

inline unsigned monitorDpi(HMONITOR monitor) {
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    auto get = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0, y = 0;
    const HRESULT result = get ? get(monitor, 0 /* effective DPI */, &x, &y) : E_NOTIMPL;
    FreeLibrary(shcore);
    if (SUCCEEDED(result)) return x;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 0;
}

}  // namespace vellora_win32
