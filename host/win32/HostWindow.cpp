#include "HostWindow.h"

#include <iostream>
#include <utility>

namespace host::win32 {

HostWindow::HostWindow(EngineProject project, std::vector<PluginEntry> plugins)
    : rules_(*this, engine_, std::move(project), std::move(plugins), std::cerr) {
  SetOwner(&rules_);
  // The rules ask to quit whenever the window goes; SetQuitOnClose decides whether it happens.
  rules_.setQuitOnClose(true);
}

HostWindow::~HostWindow() { OnDestroy(); }

bool HostWindow::OnCreate() { return rules_.onCreate(reinterpret_cast<NativeHandle>(GetHandle())); }

void HostWindow::OnDestroy() { rules_.onDestroy(); }

LRESULT HostWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  std::intptr_t result = 0;
  if (rules_.handleMessage(message, wparam, lparam, &result)) return result;
  return Win32Window::MessageHandler(window, message, wparam, lparam);
}

}  // namespace host::win32
