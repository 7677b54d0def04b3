// The turn on the processor the window's thread asks for: the request itself on a plain thread, and the
// threads of a window the engine makes (on an X display, where the window draws on a render thread).
#include "ThreadTurns.h"

#include "vellora/engine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QThread>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs `body` on a thread of its own (what it changes there stays there).
template <class Body>
void onAThread(Body body) {
  std::thread thread(body);
  thread.join();
}

int niceOfCallingThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

// The turn a thread gets where it asks for none; zero where the kernel does not say.
std::chrono::microseconds standardTurn() {
  std::chrono::microseconds standard{};
  onAThread([&] { standard = threadturns::ofCallingThread(); });
  return standard;
}

}  // namespace

TEST(ThreadTurns, AThreadAsksForItselfKeepingItsNiceValueAndThreadsItStartsDoNot) {
  const auto standard = standardTurn();
  if (standard == 0us) GTEST_SKIP() << "this kernel does not say a thread's turn";
  ASSERT_NE(standard, threadturns::kWindowThread);
  onAThread([standard] {
    ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 3), 0);

    ASSERT_TRUE(threadturns::askForCallingThread(threadturns::kWindowThread));
    EXPECT_EQ(threadturns::ofCallingThread(), threadturns::kWindowThread);
    EXPECT_EQ(niceOfCallingThread(), 3) << "the nice value goes with the request";
    std::chrono::microseconds started{};
    int startedNice = 0;
    onAThread([&] {
      started = threadturns::ofCallingThread();
      startedNice = niceOfCallingThread();
    });
    EXPECT_EQ(started, standard) << "a thread started later takes the default turn";
    EXPECT_EQ(startedNice, 3);

    ASSERT_TRUE(threadturns::askForCallingThread(300us));
    EXPECT_EQ(threadturns::ofCallingThread(), 300us);
  });

  onAThread([] {
    // A thread someone moved to another scheduling class stays there.
    sched_param none{};
    ASSERT_EQ(sched_setscheduler(0, SCHED_BATCH, &none), 0);
    EXPECT_FALSE(threadturns::askForCallingThread(threadturns::kWindowThread));
    EXPECT_EQ(sched_getscheduler(0), SCHED_BATCH);
  });
}

TEST(ThreadTurns, TheWindowsThreadAsksForItsTurnAndTheThreadsItStartsDoNot) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
  const auto standard = standardTurn();
  if (standard == 0us) GTEST_SKIP() << "this kernel does not say a thread's turn";

  VelloraEngineProperties props{};
  props.assets_path = "";
  props.icu_data_path = "";
  props.app_library_path = VELLORA_APP_LIBRARY;
  VelloraViewControllerRef controller = VelloraViewControllerCreate(320, 200, VelloraEngineCreate(&props));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(threadturns::ofCallingThread(), threadturns::kWindowThread);

  auto* window = qobject_cast<QQuickWindow*>(
      reinterpret_cast<QWindow*>(VelloraViewGetWindow(VelloraViewControllerGetView(controller))));
  ASSERT_NE(window, nullptr);
  std::atomic<bool> drawn{false}, elsewhere{false};
  std::atomic<long long> renderTurn{0};
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        elsewhere = QThread::currentThread() != window->thread();
        renderTurn = threadturns::ofCallingThread().count();
        drawn = true;
      },
      Qt::DirectConnection);
  window->show();
  QElapsedTimer t;
  t.start();
  while (!drawn && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Nor is what the window's thread starts later held to its turn.
  std::chrono::microseconds started{};
  onAThread([&] { started = threadturns::ofCallingThread(); });
  window->hide();
  VelloraViewControllerDestroy(controller);

  EXPECT_EQ(started, standard);
  ASSERT_TRUE(drawn) << "no frame";
  if (!elsewhere) GTEST_SKIP() << "the window draws on its own thread here";
  EXPECT_EQ(renderTurn.load(), standard.count()) << "the render thread takes the default turn";
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
