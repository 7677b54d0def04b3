// The host's window services on Linux, on Qt's windowing (xcb or wayland).
#pragma once

#include "core/HostCore.h"

#include <QString>
#include <QWindow>

#include <utility>

namespace host {

class LinuxWindowSystem final : public WindowSystem {
 public:
  // `iconFile`: the window's icon when the desktop's icon theme has none of its own.
  explicit LinuxWindowSystem(QString iconFile) : iconFile_(std::move(iconFile)) {}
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
  int runMessageLoop() override;

 private:
  QString iconFile_;
  bool iconSet_ = false;
};

}  // namespace host
