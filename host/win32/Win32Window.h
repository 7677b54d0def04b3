// The base of the Windows program's top-level window: the Win32 side of host/core's window services.
// The rules (which message does what, the creation steps, the DPI and theme choices) live in host/core;
// this class carries them out with Win32 calls.
#pragma once

#include "core/HostCore.h"

#include <windows.h>

#include <string>

namespace host::win32 {

class Win32Window : public WindowSystem {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the top-level window hidden, at origin and size (logical units) scaled for the monitor nearest
  // the origin, with the title-bar theme applied; then runs the creation hook. False when either fails.
  bool Create(const std::string& title, Point origin, Size size);
  // Post the quit message when this window is destroyed.
  void SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
  HWND GetHandle() const { return window_; }
  HWND GetChildContent() const { return child_; }

  // Process-wide: windows alive, and whether the window class is registered.
  static int LiveWindows() { return liveWindows_; }
  static bool ClassRegistered() { return classRegistered_; }

  // Gets, translates and dispatches messages until the quit message.
  int runMessageLoop() override;

 protected:
  // Every message of the window except the non-client creation; the base gives it the default handling.
  virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Runs once the window exists; false fails the creation. The base returns true.
  virtual bool OnCreate();
  // Runs when the window is being destroyed, before it is gone.
  virtual void OnDestroy();

  // The window object the host's rules drive (set by a derived class that has one).
  void SetOwner(HostWindow* owner) { owner_ = owner; }

  // ---- WindowSystem ----
  Message classify(std::uint32_t message) override;
  unsigned dpiNearestTo(Point point) override;
  NativeHandle createWindow(const std::string& title, Rect physical, HostWindow* owner) override;
  Size clientSize(NativeHandle window) override;
  void embed(NativeHandle window, NativeHandle child, Size size) override;
  void resizeChild(NativeHandle child, Size size) override;
  void focus(NativeHandle child) override;
  void show(NativeHandle window) override;
  void destroyWindow(NativeHandle window) override;
  void moveToSuggested(NativeHandle window, std::intptr_t suggested) override;
  void applyTitleBarTheme(NativeHandle window) override;
  void postQuit(int code) override;

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static const wchar_t* RegisterWindowClass();
  static void UnregisterWindowClass();

  HWND window_ = nullptr;
  HWND child_ = nullptr;
  bool quitOnClose_ = false;
  bool destroying_ = false;
  bool counted_ = false;
  HostWindow* owner_ = nullptr;

  static int liveWindows_;
  static bool classRegistered_;
};

// UTF-8 → UTF-16 for the Win32 calls.
std::wstring widen(const std::string& text);

// Lines for the tests that run the program: written to standard error when VELLORA_HOST_DIAGNOSTICS is set.
bool diagnosticsEnabled();
void diagnostic(const std::string& line);

}  // namespace host::win32
