/*
 * Turns a program folder and raw arguments into an engine project, then opens a DPI-scaled window,
 * embeds the engine's view in it and answers its messages. The free functions hold the decisions
 * that need no window, such as text checks, scaling and message mapping; HostWindow keeps the
 * order of events through WindowSystem and Engine. runHost drives a start: creation runs first,
 * then the message loop. After that, a message is offered to the engine before the host acts on
 * it. engineAlive_, window_ and child_ record how far creation or teardown has got, and the
 * handlers check them.
 */
#include "HostCore.h"

#include "vellora/utf8.h"

#include <ostream>
#include <utility>

namespace host {

using vellora::appendUtf8;

// The separator is added only when it is missing, so "/opt/v" and "/opt/v/" both give
// "/opt/v/data/assets", and "/" gives "/data/assets". An empty programDir gives paths relative to
// the working directory. The arguments stay empty for the caller to fill in.
EngineProject makeProject(const std::string& programDir, char separator) {
  std::string data = programDir;
  if (!data.empty() && data.back() != separator) data += separator;
  data += "data";
  EngineProject project;
  project.assetsPath = data + separator + "assets";
  project.icuDataPath = data + separator + "icudtl.dat";
  project.appLibraryPath = data + separator + "app.so";
  return project;
}

// One unpaired surrogate empties the whole result, so the app gets no half-converted argument.
std::string argumentFromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return {};
      // Each half of the pair carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra ++i then steps over the low half.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return {};
    }
    appendUtf8(out, unit);
  }
  return out;
}

// Only validates: well-formed input comes back byte for byte, and the first bad sequence makes the
// whole result empty.
std::string argumentFromUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) { ++i; continue; }
    if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; }
    else return {};
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text is refused before the loop below reads past it.
    if (i + extra >= bytes.size()) return {};
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return {};
      // Each continuation byte adds 6 bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // The table, indexed by the number of continuation bytes, refuses overlong forms: C0 80
    // decodes to 0, below the 0x80 that two bytes must reach. Surrogates and values past U+10FFFF
    // are refused too.
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    i += extra + 1;
  }
  return std::string(bytes);
}

const char* versionText() { return VELLORA_VERSION_TEXT; }

std::optional<int> answerInformationOptions(const std::vector<std::string>& arguments, std::ostream& out) {
  for (const std::string& a : arguments) {
    // Whatever follows "--" is not read as an option here, so a later "--help" does not stop the
    // start.
    if (a == "--") break;
    if (a == "--version") {
      out << "vellora " << versionText() << std::endl;
      return 0;
    }
    if (a == "--help" || a == "-h") {
      out << "Usage: vellora [OPTION]...\n"
             "Vellora (فيلورا), the students' desktop client of an LMS server.\n"
             "\n"
             "  --server-origin URL   the LMS server's origin (scheme and host); its API is at URL/api\n"
             "  --api-key KEY         the value of the ApiKey header the server expects\n"
             "  --app-data-dir DIR    where the local store and the downloaded files are kept\n"
             "  -h, --help            show this help and exit\n"
             "  --version             show the version and exit\n"
             "\n"
             "The deployment settings are read in this order, each source overriding the ones before it:\n"
             "  1. data/deployment.json in the program's folder (the package's defaults)\n"
             "  2. vellora/deployment.json in each of $XDG_CONFIG_DIRS (default /etc/xdg: the school's settings)\n"
             "  3. $XDG_CONFIG_HOME/vellora/deployment.json (default ~/.config: the user's settings)\n"
             "  4. the environment: VELLORA_SERVER_ORIGIN, VELLORA_API_KEY, VELLORA_APP_DATA_DIR\n"
             "  5. the options above\n"
             "A deployment file that users other than its owner (or root) can change is refused.\n";
      out.flush();
      return 0;
    }
  }
  return std::nullopt;
}

// At 120 DPI the factor is 1.25: origin 10 becomes 12 (12.5 truncated) and 1280 x 720 becomes 1600
// x 900.
Rect scaleForDpi(Point origin, Size size, unsigned dpi) {
  const double factor = (dpi == 0 ? 96 : dpi) / 96.0;
  return Rect{{static_cast<int>(origin.x * factor), static_cast<int>(origin.y * factor)},
              {static_cast<int>(size.width * factor), static_cast<int>(size.height * factor)}};
}

std::optional<std::string> missingAssets(const EngineProject& project,
                                         const std::function<bool(const std::string&)>& isDirectory) {
  if (!isDirectory(project.assetsPath)) return "The app's assets folder is missing: " + project.assetsPath;
  return std::nullopt;
}

TitleBarTheme titleBarThemeFor(const std::optional<SettingValue>& value) {
  if (!value || value->type != kSettingDword || value->bytes.size() != 4) return TitleBarTheme::Untouched;
  // The bytes are promoted to int before shifting; the top one is cast to unsigned first, because
  // a value of 0x80 or more shifted by 24 would not fit a signed int.
  const std::uint32_t number = value->bytes[0] | (value->bytes[1] << 8) | (value->bytes[2] << 16) |
                               (static_cast<std::uint32_t>(value->bytes[3]) << 24);
  return number == 0 ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

const char* toString(TitleBarTheme theme) {
  switch (theme) {
    case TitleBarTheme::Untouched: return "untouched";
    case TitleBarTheme::Light: return "light";
    case TitleBarTheme::Dark: return "dark";
  }
  return "untouched";
}

// A close request maps to Destroy here, so the host itself tears the window down in handleMessage.
Message messageFromLinux(std::uint32_t message) {
  switch (message) {
    case VELLORA_WM_SIZE: return Message::Size;
    case VELLORA_WM_ACTIVATE: return Message::Activate;
    case VELLORA_WM_FONTCHANGE: return Message::FontChange;
    case VELLORA_WM_DPICHANGED: return Message::DpiChanged;
    case VELLORA_WM_CLOSE: return Message::Destroy;
    default: return Message::Other;
  }
}

Message messageFromWin32(std::uint32_t message) {
  switch (message) {
    case win32msg::kDestroy: return Message::Destroy;
    case win32msg::kSize: return Message::Size;
    case win32msg::kActivate: return Message::Activate;
    case win32msg::kFontChange: return Message::FontChange;
    case win32msg::kDpiChanged: return Message::DpiChanged;
    case win32msg::kColorizationChanged: return Message::ColorizationChanged;
    default: return Message::Other;  // WM_CLOSE included: its default handling destroys the window
  }
}

// The DPI is looked up from the unscaled origin, since it is needed before the physical rectangle
// can be computed.
NativeHandle createTopLevel(WindowSystem& system, const std::string& title, Point origin, Size size,
                            HostWindow* owner) {
  const unsigned dpi = system.dpiNearestTo(origin);
  const NativeHandle window = system.createWindow(title, scaleForDpi(origin, size, dpi), owner);
  if (window) system.applyTitleBarTheme(window);
  return window;
}

// ---- EngineLibrary ----

EngineLibrary::~EngineLibrary() { destroy(); }

bool EngineLibrary::create(const EngineProject& project, Size physical) {
  // These pointers borrow from project.arguments, so they are good only while that project and
  // this vector live. The engine gets the length through entrypoint_argc, as no null entry ends
  // the list.
  std::vector<const char*> argv;
  for (const auto& a : project.arguments) argv.push_back(a.c_str());
  VelloraEngineProperties props{};
  props.assets_path = project.assetsPath.c_str();
  props.icu_data_path = project.icuDataPath.c_str();
  props.app_library_path = project.appLibraryPath.c_str();
  props.entrypoint_argc = static_cast<int>(argv.size());
  props.entrypoint_argv = argv.data();
  VelloraEngineRef engine = VelloraEngineCreate(&props);
  if (!engine) return false;
  // Only the controller is kept; later calls reach the engine through it.
  controller_ = VelloraViewControllerCreate(physical.width, physical.height, engine);
  return controller_ != nullptr;
}

NativeHandle EngineLibrary::viewWindow() {
  return controller_ ? VelloraViewGetWindow(VelloraViewControllerGetView(controller_)) : 0;
}

bool EngineLibrary::registerPlugin(const PluginEntry& plugin) {
  if (!controller_) return false;
  VelloraRegistrarRef registrar = VelloraEngineGetPluginRegistrar(VelloraViewControllerGetEngine(controller_), plugin.name);
  if (!registrar) return false;
  plugin.registerWithRegistrar(registrar);
  return true;
}

// There is one slot, so a second call before the frame replaces the first callback. The C
// interface takes a plain function and a pointer, hence the callback waits in nextFrame_ and this
// object must stay in place until the frame.
void EngineLibrary::onNextFrame(std::function<void()> callback) {
  if (!controller_) return;
  nextFrame_ = std::move(callback);
  VelloraEngineSetNextFrameCallback(
      VelloraViewControllerGetEngine(controller_),
      [](void* self) {
        auto* me = static_cast<EngineLibrary*>(self);
        // Run from a local, so a callback that calls onNextFrame again does not overwrite the
        // function being executed.
        if (auto cb = std::move(me->nextFrame_)) cb();
      },
      this);
}

void EngineLibrary::forceRedraw() {
  if (controller_) VelloraViewControllerForceRedraw(controller_);
}

bool EngineLibrary::offer(NativeHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                          std::intptr_t* result) {
  if (!controller_) return false;
  return VelloraViewControllerHandleTopLevelWindowMessage(controller_, window, message, wparam, lparam, result);
}

void EngineLibrary::reloadSystemFonts() {
  if (controller_) VelloraEngineReloadSystemFonts(VelloraViewControllerGetEngine(controller_));
}

// Clearing controller_ makes a repeated call harmless, such as the destructor's after HostWindow
// has already released the view.
void EngineLibrary::destroy() {
  if (controller_) VelloraViewControllerDestroy(controller_);
  controller_ = nullptr;
}

// ---- HostWindow ----

HostWindow::HostWindow(WindowSystem& system, Engine& engine, EngineProject project, std::vector<PluginEntry> plugins,
                       std::ostream& errors)
    : system_(system), engine_(engine), project_(std::move(project)), plugins_(std::move(plugins)), errors_(errors) {}

// Covers a window that goes out of scope without a Destroy message; after onDestroy the flag is
// false and nothing is released twice.
HostWindow::~HostWindow() {
  if (engineAlive_) engine_.destroy();
}

bool HostWindow::create(const std::string& title, Point origin, Size size) {
  const NativeHandle window = createTopLevel(system_, title, origin, size, this);
  return window && onCreate(window);
}

bool HostWindow::onCreate(NativeHandle window) {
  window_ = window;
  return onCreate();
}

bool HostWindow::onCreate() {
  const Size client = system_.clientSize(window_);
  // engineAlive_ is still false during this call, so a message arriving meanwhile is not offered
  // to a half-made engine.
  if (!engine_.create(project_, client) || !engine_.viewWindow()) {
    errors_ << "Failed to create view controller." << std::endl;
    return false;
  }
  engineAlive_ = true;
  // A plug-in that fails to register does not stop the start.
  for (const auto& plugin : plugins_) engine_.registerPlugin(plugin);
  child_ = engine_.viewWindow();
  system_.embed(window_, child_, client);
  system_.focus(child_);
  // The callback is set before the redraw is forced, so the frame that redraw brings can show the
  // window.
  engine_.onNextFrame([this] { system_.show(window_); });
  engine_.forceRedraw();
  return true;
}

void HostWindow::onDestroy() {
  if (engineAlive_) engine_.destroy();
  engineAlive_ = false;
  child_ = 0;
}

bool HostWindow::handleMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                               std::intptr_t* result) {
  // The engine goes first, so the app can consume a close and keep the window open; the host's own
  // handling is then skipped.
  if (engineAlive_ && engine_.offer(window_, message, wparam, lparam, result)) return true;
  *result = 0;
  switch (system_.classify(message)) {
    case Message::FontChange:
      engine_.reloadSystemFonts();
      // Returns false so that the platform's default handling of the font change still runs.
      return false;
    case Message::Destroy: {
      // window_ is cleared before the teardown, so a Destroy message raised by destroyWindow finds
      // 0 and does not destroy the window again. The view is released while its parent window
      // still exists.
      const NativeHandle window = std::exchange(window_, 0);
      onDestroy();
      if (window) system_.destroyWindow(window);
      if (quitOnClose_) system_.postQuit(0);
      return true;
    }
    case Message::DpiChanged:
      if (window_ && lparam) system_.moveToSuggested(window_, lparam);
      return true;
    case Message::Size:
      // The size is read from the window, not from the message, whose parameters are 0 on Linux.
      if (child_) system_.resizeChild(child_, system_.clientSize(window_));
      return true;
    case Message::Activate:
      if (child_) system_.focus(child_);
      return true;
    case Message::ColorizationChanged:
      if (window_) system_.applyTitleBarTheme(window_);
      return true;
    case Message::Other:
      return false;
  }
  return false;
}

int runHost(WindowSystem& system, Engine& engine, EngineProject project, std::vector<PluginEntry> plugins,
            std::ostream& errors) {
  HostWindow window(system, engine, std::move(project), std::move(plugins), errors);
  // A failed creation returns 1 without entering the loop. Quitting on close is switched on only
  // afterwards, so a window closed during creation posts no quit.
  if (!window.create(kWindowTitle, kWindowOrigin, kWindowSize)) return 1;
  window.setQuitOnClose(true);
  return system.runMessageLoop();
}

}  // namespace host
