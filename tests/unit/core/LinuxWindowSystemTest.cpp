// The program's window on a real X display: the view is embedded in the top-level window before either is
// on screen, and shows there once.
#include "LinuxWindowSystem.h"

#include <gtest/gtest.h>

#include <QExposeEvent>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// A child window that records whether it was exposed at each expose event.
class ExposureLog final : public QWindow {
 public:
  std::vector<bool> exposures;

 protected:
  void exposeEvent(QExposeEvent*) override { exposures.push_back(isExposed()); }
};

}  // namespace

TEST(LinuxWindowSystem, TheEmbeddedViewIsShownOnceInsideItsWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
  host::LinuxWindowSystem windows{QString()};
  const host::NativeHandle top = windows.createWindow("Vellora", {{40, 40}, {320, 200}}, nullptr);
  auto* view = new ExposureLog;  // owned by the top-level once embedded
  windows.embed(top, reinterpret_cast<host::NativeHandle>(static_cast<QWindow*>(view)), {320, 200});
  windows.show(top);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QTest::qWait(300);  // what the display still sends about the windows
  // Never unexposed on the way (it would be when it was first made on the desktop itself and then moved).
  EXPECT_EQ(std::count(view->exposures.begin(), view->exposures.end(), false), 0);
  EXPECT_EQ(view->parent(), reinterpret_cast<QWindow*>(top));
  EXPECT_TRUE(view->isExposed());
  windows.destroyWindow(top);
}

int main(int argc, char** argv) {
  // The display of the test session when there is one (the window rules are about X's windows).
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
