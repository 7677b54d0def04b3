// The host's start sequence and window rules, against a fake window system and a fake engine.
#include "core/HostCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

using namespace host;

namespace {

// Runs the host's start and its message handling against fakes that write their calls as text into
// one shared Log, so a test can compare the whole order of calls as one list. FakeWindows sorts
// message numbers with the host's own mapping for the chosen platform, and FakeEngine notes what
// it is offered and can claim one message number. A test makes the Log first, because both fakes
// keep a reference to it, and then calls runHost or drives a HostWindow directly. The later tests
// need no fakes: they pass values to free functions and compare the answers.
struct Log {
  std::vector<std::string> events;
  void add(std::string e) { events.push_back(std::move(e)); }
};

enum class Platform { Linux, Win32 };

class FakeWindows : public WindowSystem {
 public:
  explicit FakeWindows(Log& log, unsigned dpi = 96, Platform platform = Platform::Linux)
      : log_(log), dpi_(dpi), platform_(platform) {}
  // The numbers go through the host's real mapping functions, so the message cases test those too,
  // and one number can mean different things on the two platforms.
  Message classify(std::uint32_t message) override {
    return platform_ == Platform::Linux ? messageFromLinux(message) : messageFromWin32(message);
  }
  unsigned dpiNearestTo(Point) override { return dpi_; }
  // The rectangle arrives already scaled to the monitor. The owner is only borrowed, and
  // runMessageLoop dereferences it, so a loop hook needs this call to have come first.
  NativeHandle createWindow(const std::string& title, Rect physical, HostWindow* owner) override {
    title_ = title;
    rect_ = physical;
    owner_ = owner;
    log_.add("create-window");
    return 42;
  }
  Size clientSize(NativeHandle) override { return rect_.size; }
  void embed(NativeHandle, NativeHandle, Size) override { log_.add("embed"); }
  void resizeChild(NativeHandle, Size size) override { log_.add("resize " + std::to_string(size.width)); }
  void focus(NativeHandle) override { log_.add("focus"); }
  void show(NativeHandle) override { log_.add("show"); }
  void destroyWindow(NativeHandle) override { log_.add("destroy-window"); }
  // The message argument is read back as the address of a Rect, so that Rect must still be alive
  // when the message is handled. Origin {3, 4} and size {500, 600} give "move 3,4 500x600".
  void moveToSuggested(NativeHandle, std::intptr_t suggested) override {
    const Rect& r = *reinterpret_cast<const Rect*>(suggested);
    log_.add("move " + std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " +
             std::to_string(r.size.width) + "x" + std::to_string(r.size.height));
  }
  void applyTitleBarTheme(NativeHandle) override { log_.add("title-bar-theme"); }
  void postQuit(int code) override { quitCode_ = code; log_.add("quit"); }
  // Returns after one run of the hook instead of blocking. The quit code is read after the hook,
  // so a close sent from the hook decides the result; with no quit posted it is still -1.
  int runMessageLoop() override {
    log_.add("loop");
    if (onLoop) onLoop(*owner_);
    return quitCode_;
  }

  std::function<void(HostWindow&)> onLoop;
  std::string title_;
  Rect rect_;
  HostWindow* owner_ = nullptr;
  int quitCode_ = -1;

 private:
  Log& log_;
  unsigned dpi_;
  Platform platform_;
};

class FakeEngine : public Engine {
 public:
  explicit FakeEngine(Log& log, bool works = true) : log_(log), works_(works) {}
  bool create(const EngineProject& project, Size physical) override {
    project_ = project;
    size_ = physical;
    log_.add("engine");
    return works_;
  }
  // Follows works_, so a failing engine both answers false from create and has no view handle.
  NativeHandle viewWindow() override { return works_ ? 7 : 0; }
  bool registerPlugin(const PluginEntry& plugin) override {
    log_.add(std::string("plugin ") + plugin.name);
    return true;
  }
  // Holds one callback, and a second call replaces the first. Nothing runs until forceRedraw,
  // which is why "show" can only follow "redraw" in the log.
  void onNextFrame(std::function<void()> callback) override { frame_ = std::move(callback); log_.add("next-frame"); }
  void forceRedraw() override {
    log_.add("redraw");
    // The exchange empties frame_ before the callback runs, so it fires once, and a callback that
    // registers another one does not lose it.
    if (frame_) std::exchange(frame_, nullptr)();
  }
  // The number is noted before the decision, so offered_ also lists messages the engine lets pass.
  // The result 99 can be told from the host's own 0.
  bool offer(NativeHandle, std::uint32_t message, std::uintptr_t, std::intptr_t, std::intptr_t* result) override {
    offered_.push_back(message);
    if (consumes_ != message) return false;
    *result = 99;
    return true;
  }
  void reloadSystemFonts() override { log_.add("fonts"); }
  void destroy() override { log_.add("engine-destroyed"); }

  EngineProject project_;
  Size size_;
  std::vector<std::uint32_t> offered_;
  std::uint32_t consumes_ = 0xFFFFFFFF;

 private:
  Log& log_;
  bool works_;
  std::function<void()> frame_;
};

void noRegistration(VelloraRegistrarRef) {}

std::vector<PluginEntry> plugins(std::initializer_list<const char*> names) {
  std::vector<PluginEntry> out;
  for (const char* n : names) out.push_back({n, &noRegistration});
  return out;
}

}  // namespace

TEST(HostCore, StartsHiddenRegistersPluginsInOrderAndShowsAfterFirstFrame) {
  Log log;
  FakeWindows windows(log);
  FakeEngine engine(log);
  // The close posts the quit with code 0. Without this hook the loop would hand -1 back to
  // runHost.
  windows.onLoop = [](HostWindow& w) {
    std::intptr_t r = 0;
    w.handleMessage(VELLORA_WM_CLOSE, 0, 0, &r);
  };
  std::ostringstream errors;
  const int code = runHost(windows, engine, makeProject("/opt/app", '/'), plugins({"a", "b", "c"}), errors);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(windows.title_, "vellora_mobile");
  EXPECT_EQ(windows.rect_, (Rect{{10, 10}, {1280, 720}}));
  // The order is the rule under test: plugins register once the engine exists and before its view
  // is embedded, the window is shown by the first frame's callback, and on close the engine goes
  // before the window, with the quit last.
  const std::vector<std::string> expected = {"create-window", "title-bar-theme", "engine", "plugin a", "plugin b",
                                             "plugin c", "embed", "focus", "next-frame", "redraw", "show", "loop",
                                             "engine-destroyed", "destroy-window", "quit"};
  EXPECT_EQ(log.events, expected);
  EXPECT_EQ(engine.project_.appLibraryPath, "/opt/app/data/app.so");
  EXPECT_EQ(engine.project_.icuDataPath, "/opt/app/data/icudtl.dat");
  EXPECT_TRUE(errors.str().empty());
}

TEST(HostCore, ViewThatCannotBeCreatedExitsWithOneAndTheMessage) {
  Log log;
  FakeWindows windows(log);
  FakeEngine engine(log, /*works=*/false);
  std::ostringstream errors;
  EXPECT_EQ(runHost(windows, engine, makeProject("/x", '/'), plugins({"a"}), errors), 1);
  EXPECT_EQ(errors.str(), "Failed to create view controller.\n");
  // Only the absence of the plugin and loop steps is checked, so this test does not fix which
  // clean-up calls a failed start makes.
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "plugin a"), 0);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "loop"), 0);
}

TEST(HostCore, WindowIsScaledByTheMonitorDpi) {
  struct Case { unsigned dpi; Rect expected; };
  // Each number is multiplied by dpi / 96 and the fraction is dropped. At 97, 1280 becomes 1293.3
  // and so 1293, and 720 becomes 727.5 and so 727; at 168, the origin 10 becomes 17.5 and so 17. A
  // dpi of 0 counts as 96.
  for (const Case& c : {Case{96, {{10, 10}, {1280, 720}}}, Case{144, {{15, 15}, {1920, 1080}}},
                        Case{0, {{10, 10}, {1280, 720}}}, Case{97, {{10, 10}, {1293, 727}}},
                        Case{120, {{12, 12}, {1600, 900}}}, Case{168, {{17, 17}, {2240, 1260}}}}) {
    Log log;
    FakeWindows windows(log, c.dpi);
    FakeEngine engine(log);
    std::ostringstream errors;
    runHost(windows, engine, makeProject("/x", '/'), {}, errors);
    EXPECT_EQ(windows.rect_, c.expected) << c.dpi;
    EXPECT_EQ(engine.size_, c.expected.size) << c.dpi;
  }
}

// Each platform's message numbers lead to the same handling; what the engine consumes goes no further.
TEST(HostCore, MessagesOfBothPlatformsAreHandledByOneRule) {
  // The answer and the events are separate: a font change logs "fonts" but is still reported as
  // not handled.
  struct Case {
    Platform platform;
    std::uint32_t message;
    bool engineConsumes;
    bool handled;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {Platform::Linux, VELLORA_WM_SIZE, false, true, {"resize 100"}},
      {Platform::Linux, VELLORA_WM_ACTIVATE, false, true, {"focus"}},
      {Platform::Linux, VELLORA_WM_FONTCHANGE, false, false, {"fonts"}},
      {Platform::Linux, VELLORA_WM_DPICHANGED, false, true, {"move 3,4 500x600"}},
      {Platform::Linux, VELLORA_WM_CLOSE, false, true, {"engine-destroyed", "destroy-window", "quit"}},
      {Platform::Linux, 77, false, false, {}},
      {Platform::Linux, VELLORA_WM_SIZE, true, true, {}},
      // A close the app holds: the window and the engine stay.
      {Platform::Linux, VELLORA_WM_CLOSE, true, true, {}},
      {Platform::Win32, win32msg::kClose, true, true, {}},
      {Platform::Win32, win32msg::kSize, false, true, {"resize 100"}},
      {Platform::Win32, win32msg::kActivate, false, true, {"focus"}},
      {Platform::Win32, win32msg::kFontChange, false, false, {"fonts"}},
      {Platform::Win32, win32msg::kDpiChanged, false, true, {"move 3,4 500x600"}},
      {Platform::Win32, win32msg::kDestroy, false, true, {"engine-destroyed", "destroy-window", "quit"}},
      {Platform::Win32, win32msg::kColorizationChanged, false, true, {"title-bar-theme"}},
      // WM_CLOSE takes the default path, which destroys the window (and so comes back as WM_DESTROY).
      {Platform::Win32, win32msg::kClose, false, false, {}},
      {Platform::Win32, VELLORA_WM_CLOSE /* WM_SIZE's neighbour, not a close */, false, true, {"resize 100"}},
      {Platform::Win32, win32msg::kFontChange, true, true, {}},
      {Platform::Win32, win32msg::kDestroy, true, true, {}},
  };
  for (const Case& c : cases) {
    const std::string where = (c.platform == Platform::Linux ? "linux " : "win32 ") + std::to_string(c.message);
    Log log;
    FakeWindows windows(log, 96, c.platform);
    FakeEngine engine(log);
    std::ostringstream errors;
    HostWindow window(windows, engine, makeProject("/x", '/'), {}, errors);
    // The close and destroy cases expect "quit", which is posted only when this is set.
    window.setQuitOnClose(true);
    ASSERT_TRUE(window.create("t", {0, 0}, {100, 50})) << where;
    // Drops what create logged, so that only the effects of the message are compared.
    log.events.clear();
    // The engine claims the raw platform number, not the classified message, and offered_ holds
    // the same raw number.
    if (c.engineConsumes) engine.consumes_ = c.message;
    const Rect suggested{{3, 4}, {500, 600}};
    std::intptr_t result = -1;
    // The address of the rectangle goes along with every message, but among the fakes only
    // moveToSuggested reads it.
    const bool handled = window.handleMessage(c.message, 1, reinterpret_cast<std::intptr_t>(&suggested), &result);
    EXPECT_EQ(handled, c.handled) << where;
    EXPECT_EQ(log.events, c.events) << where;
    EXPECT_EQ(engine.offered_, std::vector<std::uint32_t>{c.message}) << where;
    if (c.engineConsumes) EXPECT_EQ(result, 99) << where;
    else if (handled) EXPECT_EQ(result, 0) << where;
  }
}

TEST(HostCore, DestroyedWindowOffersNothingMoreToTheEngineAndQuitsOnlyWhenAsked) {
  for (const bool quit : {false, true}) {
    Log log;
    FakeWindows windows(log);
    FakeEngine engine(log);
    std::ostringstream errors;
    HostWindow window(windows, engine, makeProject("/x", '/'), {}, errors);
    window.setQuitOnClose(quit);
    ASSERT_TRUE(window.create("t", {0, 0}, {100, 50}));
    std::intptr_t r = 0;
    window.handleMessage(VELLORA_WM_CLOSE, 0, 0, &r);
    EXPECT_EQ(window.handle(), 0u);
    // Both records are emptied after the close, so whatever the late size message caused would
    // stand alone. It must cause nothing, as the engine is already destroyed.
    engine.offered_.clear();
    log.events.clear();
    window.handleMessage(VELLORA_WM_SIZE, 0, 0, &r);
    EXPECT_TRUE(engine.offered_.empty());
    EXPECT_TRUE(log.events.empty());
    // The fake starts at -1, so that value means no quit was posted.
    EXPECT_EQ(windows.quitCode_, quit ? 0 : -1);
  }
}

TEST(HostCore, TitleBarThemeFollowsTheLightThemeSetting) {
  // Splits the number into four bytes, lowest first, so 256 becomes 0, 1, 0, 0. A rule that looked
  // at the first byte alone would take it for 0 and answer Dark.
  auto dword = [](std::uint32_t v) {
    return SettingValue{kSettingDword, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                        std::uint8_t(v >> 24)}};
  };
  struct Case { const char* what; std::optional<SettingValue> value; TitleBarTheme expected; };
  // Only a value of the number kind with its four bytes is judged: zero is Dark, the other numbers
  // are Light. A wrong kind or length leaves the title bar alone, even when the bytes are all
  // zero.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, TitleBarTheme::Untouched},
      {"0", dword(0), TitleBarTheme::Dark},
      {"1", dword(1), TitleBarTheme::Light},
      {"256 (only a high byte set)", dword(256), TitleBarTheme::Light},
      {"0xFFFFFFFF", dword(0xFFFFFFFF), TitleBarTheme::Light},
      {"text \"0\"", SettingValue{1, {'0', 0, 0, 0}}, TitleBarTheme::Untouched},
      {"binary zeros", SettingValue{3, {0, 0, 0, 0}}, TitleBarTheme::Untouched},
      {"64-bit zero", SettingValue{11, {0, 0, 0, 0, 0, 0, 0, 0}}, TitleBarTheme::Untouched},
      {"number of 3 bytes", SettingValue{kSettingDword, {0, 0, 0}}, TitleBarTheme::Untouched},
      {"number of no bytes", SettingValue{kSettingDword, {}}, TitleBarTheme::Untouched},
  };
  for (const Case& c : cases) EXPECT_EQ(titleBarThemeFor(c.value), c.expected) << c.what;
}

TEST(HostCore, MissingAssetsFolderIsNamed) {
  const EngineProject project = makeProject("C:\\Program Files\\Vellora", '\\');
  EXPECT_EQ(project.appLibraryPath, "C:\\Program Files\\Vellora\\data\\app.so");
  EXPECT_EQ(project.assetsPath, "C:\\Program Files\\Vellora\\data\\assets");
  for (const bool present : {true, false}) {
    std::vector<std::string> asked;
    // The caller supplies the existence check, so no disk is touched, and the list shows that it
    // is asked once, for the assets folder alone.
    const auto line = missingAssets(project, [&](const std::string& p) { asked.push_back(p); return present; });
    EXPECT_EQ(asked, std::vector<std::string>{project.assetsPath});
    if (present) EXPECT_EQ(line, std::nullopt);
    else EXPECT_EQ(line, "The app's assets folder is missing: C:\\Program Files\\Vellora\\data\\assets");
  }
}

TEST(HostCore, ArgumentsConvertOrBecomeEmpty) {
  EXPECT_EQ(argumentFromUtf16(u"--lang=ar"), "--lang=ar");
  EXPECT_EQ(argumentFromUtf16(u"فيلورا"), "فيلورا");
  EXPECT_EQ(argumentFromUtf16(u"\U0001F600x"), "\xF0\x9F\x98\x80x");
  // Half of a surrogate pair has no UTF-8 form, and one such unit empties the whole argument, so
  // "a" and "b" are not kept. The units are spelt as numbers because a literal may not name a
  // surrogate with an escape.
  const char16_t lonelyHigh[] = {u'a', 0xD83D, u'b', 0};
  const char16_t lonelyLow[] = {0xDE00, 0};
  EXPECT_EQ(argumentFromUtf16(lonelyHigh), "");
  EXPECT_EQ(argumentFromUtf16(lonelyLow), "");

  EXPECT_EQ(argumentFromUtf8("فيلورا"), "فيلورا");
  // In order: a sequence cut short, a byte UTF-8 never uses, an encoded surrogate, an overlong
  // slash and a value above U+10FFFF.
  for (const char* bad : {"\xC3", "a\xFF", "\xED\xA0\xBD", "\xC0\xAF", "\xF4\x90\x80\x80"})
    EXPECT_EQ(argumentFromUtf8(bad), "") << bad;
}

TEST(InformationOptions, VersionAndHelpAreAnsweredOthersGoToTheApp) {
  struct Case { std::vector<std::string> arguments; bool answered; const char* contains; };
  // An option must match as a whole, so "--versions" goes to the app, and a lone "--" ends the
  // options, so what follows it is not answered.
  const Case cases[] = {
      {{"--version"}, true, "vellora 1.7.6+52\n"},
      {{"--server-origin", "https://lms.example", "--version"}, true, "vellora 1.7.6+52\n"},
      {{"--help"}, true, "--server-origin URL"},
      {{"-h"}, true, "/etc/xdg"},
      {{"--help"}, true, "VELLORA_API_KEY"},
      {{}, false, ""},
      {{"--server-origin", "https://lms.example"}, false, ""},
      {{"--", "--version"}, false, ""},
      {{"--versions"}, false, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    // A value is the exit code to end with; no value means the app goes on to start, and then
    // nothing may have been printed.
    const auto code = answerInformationOptions(c.arguments, out);
    EXPECT_EQ(code.has_value(), c.answered) << c.contains;
    if (c.answered) {
      EXPECT_EQ(*code, 0);
      EXPECT_NE(out.str().find(c.contains), std::string::npos) << out.str();
    } else {
      EXPECT_TRUE(out.str().empty());
    }
  }
}
