// The host program's start sequence and window rules, written against two small interfaces (the platform's
// window services and the UI engine) so they run the same on every platform and can be tested with fakes.
#pragma once

#include "vellora/engine.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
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

// The version as the program reports it ("1.7.6+52").
const char* versionText();
// "--version" and "--help" (or "-h") are answered on out, before any window or display is opened: returns
// the exit code when the arguments asked for one of them, nothing otherwise.
std::optional<int> answerInformationOptions(const std::vector<std::string>& arguments, std::ostream& out);

// Logical origin and size scaled by the monitor's DPI (96 = 100 %), fractions truncated. A DPI of 0 (a
// monitor or a system that cannot tell) scales by 1.
Rect scaleForDpi(Point origin, Size size, unsigned dpi);

// The assets folder the engine is started with. Returns the line to print when it is missing. (A missing app
// library is the engine's to report: it cannot run, and the view cannot be created.)
std::optional<std::string> missingAssets(const EngineProject& project,
                                         const std::function<bool(const std::string&)>& isDirectory);

// The title-bar theme follows the user's "apps use light theme" setting: a 32-bit number, 0 for dark.
enum class TitleBarTheme { Untouched, Light, Dark };
// A value as read from the settings store: its type tag and raw bytes (little-endian).
struct SettingValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};
inline constexpr std::uint32_t kSettingDword = 4;  // the store's tag for a 32-bit number
// Missing, of another type or of another size: unreadable, so the frame keeps the system default.
TitleBarTheme titleBarThemeFor(const std::optional<SettingValue>& appsUseLightTheme);
const char* toString(TitleBarTheme theme);

struct PluginEntry {
  const char* name;
  void (*registerWithRegistrar)(VelloraRegistrarRef);
};

// What the host does with a top-level window message. Each platform maps its own message numbers onto
// these; everything else goes to the platform's default handling.
enum class Message {
  Other,
  Size,
  Activate,
  FontChange,
  DpiChanged,
  // The window is going away (closed by the user or destroyed by the system).
  Destroy,
  ColorizationChanged,
};

// The Linux host's messages are the VELLORA_WM_* numbers of the engine's interface.
Message messageFromLinux(std::uint32_t message);
// Windows' message numbers.
Message messageFromWin32(std::uint32_t message);
namespace win32msg {
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kSize = 0x0005;
inline constexpr std::uint32_t kActivate = 0x0006;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kFontChange = 0x001D;
inline constexpr std::uint32_t kDpiChanged = 0x02E0;
inline constexpr std::uint32_t kColorizationChanged = 0x0320;
}  // namespace win32msg

class HostWindow;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The platform's message number → what the host does with it.
  virtual Message classify(std::uint32_t message) = 0;
  virtual unsigned dpiNearestTo(Point point) = 0;
  // An overlapped top-level window at the physical rectangle, not yet visible; 0 on failure. The window's
  // messages go to owner->handleMessage().
  virtual NativeHandle createWindow(const std::string& title, Rect physical, HostWindow* owner) = 0;
  virtual Size clientSize(NativeHandle window) = 0;
  virtual void embed(NativeHandle window, NativeHandle child, Size size) = 0;
  virtual void resizeChild(NativeHandle child, Size size) = 0;
  virtual void focus(NativeHandle child) = 0;
  virtual void show(NativeHandle window) = 0;
  // The window is gone for the host: destroy it if it is still there.
  virtual void destroyWindow(NativeHandle window) = 0;
  // Moves the window to the rectangle the system suggests with a DPI change (the message's lparam).
  virtual void moveToSuggested(NativeHandle window, std::intptr_t suggested) = 0;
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
  // Offers the platform's message to the engine first; true when it consumed it (*result is the answer).
  virtual bool offer(NativeHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                     std::intptr_t* result) = 0;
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
  bool offer(NativeHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
             std::intptr_t* result) override;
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
  // The creation hook for a window made elsewhere (createTopLevel): engine, view, plug-ins, embedding.
  bool onCreate(NativeHandle window);
  // The destruction hook: releases the engine's view controller.
  void onDestroy();
  void setQuitOnClose(bool quit) { quitOnClose_ = quit; }
  bool quitOnClose() const { return quitOnClose_; }
  // A platform message (see WindowSystem::classify). Returns true when handled; *result is the answer.
  // False: the platform's default handling applies.
  bool handleMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t* result);
  NativeHandle handle() const { return window_; }
  NativeHandle child() const { return child_; }

 private:
  bool onCreate();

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

// The top-level window of the title at origin × DPI factor and size × DPI factor, hidden, with the title-bar
// theme applied; 0 when the system refuses.
NativeHandle createTopLevel(WindowSystem& system, const std::string& title, Point origin, Size size,
                            HostWindow* owner);

// The program's window: title, logical origin and size.
inline constexpr const char* kWindowTitle = "vellora_mobile";
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};

// The whole start: window, engine, plug-ins, message loop. Returns the process's exit code.
int runHost(WindowSystem& system, Engine& engine, EngineProject project, std::vector<PluginEntry> plugins,
            std::ostream& errors);

}  // namespace host
