// The Windows program's window: the engine's project and its view controller inside a Win32Window.
#pragma once

#include "Win32Window.h"

#include <vector>

namespace host::win32 {

class HostWindow : public Win32Window {
 public:
  HostWindow(EngineProject project, std::vector<PluginEntry> plugins);
  ~HostWindow() override;

 protected:
  // Offers each message to the engine first, reloads fonts on a font change, then the base handling.
  LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // Engine and view at the client size, plug-ins, the view embedded; shown after the first frame.
  bool OnCreate() override;
  // Releases the view controller.
  void OnDestroy() override;

 private:
  EngineLibrary engine_;  // owns the view controller
  host::HostWindow rules_;
};

}  // namespace host::win32
