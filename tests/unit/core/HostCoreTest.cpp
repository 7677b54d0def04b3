// The host's start sequence and window rules, against a fake window system and a fake engine.
#include "core/HostCore.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace host;

namespace {

struct Log {
  std::vector<std::string> events;
  void add(std::string e) { events.push_back(std::move(e)); }
};

class FakeWindows : public WindowSystem {
 public:
  explicit FakeWindows(Log& log, unsigned dpi = 96) : log_(log), dpi_(dpi) {}
  unsigned dpiNearestTo(Point) override { return dpi_; }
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
  void moveTo(NativeHandle, Rect) override { log_.add("move"); }
  void applyTitleBarTheme(NativeHandle) override { log_.add("title-bar-theme"); }
  void postQuit(int code) override { quitCode_ = code; log_.add("quit"); }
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
  NativeHandle viewWindow() override { return works_ ? 7 : 0; }
  bool registerPlugin(const PluginEntry& plugin) override {
    log_.add(std::string("plugin ") + plugin.name);
    return true;
  }
  void onNextFrame(std::function<void()> callback) override { frame_ = std::move(callback); log_.add("next-frame"); }
  void forceRedraw() override {
    log_.add("redraw");
    if (frame_) std::exchange(frame_, nullptr)();
  }
  bool offer(Message, std::uintptr_t, std::intptr_t, std::intptr_t*) override { return false; }
  void reloadSystemFonts() override { log_.add("fonts"); }
  void destroy() override { log_.add("engine-destroyed"); }

  EngineProject project_;
  Size size_;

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
  windows.onLoop = [](HostWindow& w) {
    std::intptr_t r = 0;
    w.handleMessage(Message::Close, 0, 0, &r);
  };
  std::ostringstream errors;
  const int code = runHost(windows, engine, makeProject("/opt/app", '/'), plugins({"a", "b", "c"}), errors);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(windows.title_, "vellora_mobile");
  EXPECT_EQ(windows.rect_, (Rect{{10, 10}, {1280, 720}}));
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
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "plugin a"), 0);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "loop"), 0);
}

TEST(HostCore, WindowIsScaledByTheMonitorDpi) {
  struct Case { unsigned dpi; Rect expected; };
  for (const Case& c : {Case{96, {{10, 10}, {1280, 720}}}, Case{144, {{15, 15}, {1920, 1080}}},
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

TEST(HostCore, MessagesResizeFocusAndReloadFonts) {
  Log log;
  FakeWindows windows(log);
  FakeEngine engine(log);
  std::ostringstream errors;
  HostWindow window(windows, engine, makeProject("/x", '/'), {}, errors);
  ASSERT_TRUE(window.create("t", {0, 0}, {100, 50}));
  log.events.clear();
  std::intptr_t r = 0;
  window.handleMessage(Message::Size, 0, 0, &r);
  window.handleMessage(Message::Activate, 0, 0, &r);
  window.handleMessage(Message::FontChange, 0, 0, &r);
  EXPECT_EQ(log.events, (std::vector<std::string>{"resize 100", "focus", "fonts"}));
}

TEST(HostCore, ArgumentsConvertOrBecomeEmpty) {
  EXPECT_EQ(argumentFromUtf16(u"--lang=ar"), "--lang=ar");
  EXPECT_EQ(argumentFromUtf16(u"فيلورا"), "فيلورا");
  EXPECT_EQ(argumentFromUtf16(u"\U0001F600x"), "\xF0\x9F\x98\x80x");
  const char16_t lonelyHigh[] = {u'a', 0xD83D, u'b', 0};
  const char16_t lonelyLow[] = {0xDE00, 0};
  EXPECT_EQ(argumentFromUtf16(lonelyHigh), "");
  EXPECT_EQ(argumentFromUtf16(lonelyLow), "");

  EXPECT_EQ(argumentFromUtf8("فيلورا"), "فيلورا");
  for (const char* bad : {"\xC3", "a\xFF", "\xED\xA0\xBD", "\xC0\xAF", "\xF4\x90\x80\x80"})
    EXPECT_EQ(argumentFromUtf8(bad), "") << bad;
}
