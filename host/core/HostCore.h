// The host program's start sequence and window rules, written against two small interfaces (the platform's
// window services and the UI engine) so they run the same on every platform and can be tested with fakes.
#pragma once

#include "vellora/engine.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Point { int x = 0; int y = 0; };
struct Size { int width = 0; int height = 0; };
struct Rect { Point origin; Size size; };
inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

using NativeHandle = std::uintptr_t;

// What the engine is started with: paths inside the folder "data" next to the program, and the arguments.
struct EngineProject {
  std::string assetsPath;
  std::string icuDataPath;
  std::string appLibraryPath;
  std::vector<std::string> arguments;
};

// programDir: the program's folder; separator: the platform's path separator.
EngineProject makeProject(const std::string& programDir, char separator);

// Command-line arguments reach the app as UTF-8; one that does not convert becomes empty text.
std::string argumentFromUtf16(std::u16string_view text);
std::string argumentFromUtf8(std::string_view bytes);

// Logical origin and size scaled by the monitor's DPI (96 = 100 %), fractions truncated.
Rect scaleForDpi(Point origin, Size size, unsigned dpi);

struct PluginEntry {
  const char* name;
  void (*registerWithRegistrar)(VelloraRegistrarRef);
};

// Top-level window messages the host handles itself.
enum class Message : std::uint32_t {
  Size = VELLORA_WM_SIZE,
  Activate = VELLORA_WM_ACTIVATE,
  FontChange = VELLORA_WM_FONTCHANGE,
  DpiChanged = VELLORA_WM_DPICHANGED,
  Close = VELLORA_WM_CLOSE,
};

class HostWindow;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual unsigned dpiNearestTo(Point point) = 0;
  // An overlapped top-level window at the physical rectangle, not yet visible; 0 on failure. The window's
  // messages go to owner->handleMessage().
  virtual NativeHandle createWindow(const std::string& title, Rect physical, HostWindow* owner) = 0;
  virtual Size clientSize(NativeHandle window) = 0;
  virtual void embed(NativeHandle window, NativeHandle child, Size size) = 0;
  virtual void resizeChild(NativeHandle child, Size size) = 0;
  virtual void focus(NativeHandle child) = 0;
  virtual void show(NativeHandle window) = 0;
  virtual void destroyWindow(NativeHandle window) = 0;
  virtual void moveTo(NativeHandle window, Rect suggested) = 0;
  virtual void applyTitleBarTheme(NativeHandle window) = 0;
  virtual void postQuit(int code) = 0;
  virtual int runMessageLoop() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Creates the engine and its view controller (which runs the app); false when either is missing.
  virtual bool create(const EngineProject& project, Size physical) = 0;
  virtual NativeHandle viewWindow() = 0;
  virtual bool registerPlugin(const PluginEntry& plugin) = 0;
  virtual void onNextFrame(std::function<void()> callback) = 0;
  virtual void forceRedraw() = 0;
  virtual bool offer(Message message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t* result) = 0;
  virtual void reloadSystemFonts() = 0;
  virtual void destroy() = 0;
};

// The engine behind the C interface of the UI engine library.
class EngineLibrary final : public Engine {
 public:
  ~EngineLibrary() override;
  bool create(const EngineProject& project, Size physical) override;
  NativeHandle viewWindow() override;
  bool registerPlugin(const PluginEntry& plugin) override;
  void onNextFrame(std::function<void()> callback) override;
  void forceRedraw() override;
  bool offer(Message message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t* result) override;
  void reloadSystemFonts() override;
  void destroy() override;

 private:
  VelloraViewControllerRef controller_ = nullptr;
  std::function<void()> nextFrame_;
};

// The program's top-level window with the engine's view inside.
class HostWindow {
 public:
  HostWindow(WindowSystem& system, Engine& engine, EngineProject project, std::vector<PluginEntry> plugins,
             std::ostream& errors);
  ~HostWindow();

  // Creates the window hidden; it shows itself once the app has drawn its first frame.
  bool create(const std::string& title, Point origin, Size size);
  void setQuitOnClose(bool quit) { quitOnClose_ = quit; }
  // Returns true when handled; *result is the answer.
  bool handleMessage(Message message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t* result);
  NativeHandle handle() const { return window_; }

 private:
  bool onCreate();
  void onDestroy();

  WindowSystem& system_;
  Engine& engine_;
  EngineProject project_;
  std::vector<PluginEntry> plugins_;
  std::ostream& errors_;
  NativeHandle window_ = 0;
  NativeHandle child_ = 0;
  bool quitOnClose_ = false;
  bool engineAlive_ = false;
};

// The whole start: window, engine, plug-ins, message loop. Returns the process's exit code.
int runHost(WindowSystem& system, Engine& engine, EngineProject project, std::vector<PluginEntry> plugins,
            std::ostream& errors);

}  // namespace host
