// The engine library through its C interface: message channels, the app library by path, the registrar rule.
#include "vellora/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// One reply kept as owned strings, so a test can compare it after the callback's pointers are
// gone. For a success, first holds the result; for an error, it holds the code, with message and
// details beside it.
struct Answer {
  VelloraReplyKind kind;
  std::string first, message, details;
};

// The reply callback. The user pointer must be the address of the caller's std::optional<Answer>;
// filling it is also what ends the wait loop in call(). Each text becomes a std::string, so none
// of the three may be null, whatever the kind of reply.
void remember(VelloraReplyKind kind, const char* first, const char* message, const char* details, void* user) {
  *static_cast<std::optional<Answer>*>(user) = Answer{kind, first, message, details};
}

// Sends one method call, then runs the event loop until remember() has filled the answer or two
// seconds have passed. On a timeout it returns an empty optional, which the callers must check
// before they read it.
std::optional<Answer> call(VelloraMessengerRef messenger, const char* channel, const char* method, const char* args) {
  std::optional<Answer> answer;
  VelloraMessengerInvokeMethod(messenger, channel, method, args, &remember, &answer);
  // The reply has to come through the event loop. If it were already here, the callback would have
  // run before the invoke returned.
  EXPECT_FALSE(answer.has_value()) << "answered inside the call";
  QElapsedTimer t;
  t.start();
  while (!answer && t.elapsed() < 2000) QCoreApplication::processEvents();
  return answer;
}

VelloraEngineRef makeEngine(const std::string& library) {
  VelloraEngineProperties props{};
  props.assets_path = "";
  props.icu_data_path = "";
  // This pointer is good only as long as the caller's string, which for a literal or macro
  // argument is a temporary that ends with the calling expression.
  props.app_library_path = library.c_str();
  return VelloraEngineCreate(&props);
}

// An echo handler that answers later, or fails for the method "fail".
void echo(const char* method, const char* args, VelloraReplyRef reply, void*) {
  if (std::string(method) == "fail")
    VelloraReplyError(reply, "bad_input", "Input was bad", "{\"field\":\"x\"}");
  else
    VelloraReplySuccess(reply, args);
}

}  // namespace

// The engine is never run here: its messenger carries calls and replies as soon as the engine has
// been created.
TEST(Engine, ChannelRoundTripErrorAndNotImplemented) {
  VelloraEngineRef engine = makeEngine(VELLORA_APP_LIBRARY);
  ASSERT_NE(engine, nullptr);
  VelloraMessengerRef messenger = VelloraEngineGetMessenger(engine);
  VelloraMessengerSetMethodHandler(messenger, "test/echo", &echo, nullptr);

  // The Arabic text goes out and must come back byte for byte, so a change of encoding on the way
  // would show.
  auto ok = call(messenger, "test/echo", "say", "{\"text\":\"مرحبا\"}");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->kind, VELLORA_REPLY_SUCCESS);
  EXPECT_EQ(ok->first, "{\"text\":\"مرحبا\"}");

  auto failed = call(messenger, "test/echo", "fail", "null");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, VELLORA_REPLY_ERROR);
  EXPECT_EQ(failed->first, "bad_input");
  EXPECT_EQ(failed->message, "Input was bad");
  EXPECT_EQ(failed->details, "{\"field\":\"x\"}");

  // Nothing is registered on this channel, and the arguments are null. The caller must still get a
  // reply rather than wait until the timeout.
  auto missing = call(messenger, "test/nobody", "x", nullptr);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind, VELLORA_REPLY_NOT_IMPLEMENTED);
  VelloraEngineDestroy(engine);
}

// Asks for the registrar twice: before the engine runs, which gives null and a message, and after
// a view controller has set it running.
TEST(Engine, RegistrarOnlyOnceRunning) {
  VelloraEngineRef engine = makeEngine(VELLORA_APP_LIBRARY);
  // The comparison below is for the whole captured text, so any other output to stderr during the
  // call would fail it too.
  testing::internal::CaptureStderr();
  EXPECT_EQ(VelloraEngineGetPluginRegistrar(engine, "p"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot get plugin registrar on an engine that isn't running; call Run first.\n");
  // This test makes no call to Run: creating the controller with the engine is what gets it
  // running.
  VelloraViewControllerRef controller = VelloraViewControllerCreate(640, 360, engine);
  ASSERT_NE(controller, nullptr) << "the app library at " << VELLORA_APP_LIBRARY << " did not run";
  EXPECT_TRUE(VelloraEngineIsRunning(engine));
  VelloraRegistrarRef registrar = VelloraEngineGetPluginRegistrar(engine, "p");
  ASSERT_NE(registrar, nullptr);
  EXPECT_STREQ(VelloraRegistrarGetPluginName(registrar), "p");
  // The registrar hands out the engine's own messenger, the same handle and not a second one.
  EXPECT_EQ(VelloraRegistrarGetMessenger(registrar), VelloraEngineGetMessenger(engine));
  EXPECT_NE(VelloraRegistrarGetQmlEngine(registrar), nullptr);
  EXPECT_NE(VelloraViewGetWindow(VelloraViewControllerGetView(controller)), 0u);
  VelloraViewControllerDestroy(controller);
}

TEST(Engine, MissingAppLibraryIsAClearError) {
  VelloraEngineRef engine = makeEngine("/nonexistent/data/app.so");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(VelloraEngineRun(engine));
  // Fetching the text also ends the capture, so later failure messages reach the real stderr
  // again.
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string(VelloraEngineLastError(engine)).find("Failed to load the app library /nonexistent/data/app.so"),
            std::string::npos);
  EXPECT_NE(printed.find("/nonexistent/data/app.so"), std::string::npos);
  EXPECT_FALSE(VelloraEngineIsRunning(engine));
  VelloraEngineDestroy(engine);
  // The same failure seen through the controller: with an engine that cannot load its library, no
  // controller is made.
  EXPECT_EQ(VelloraViewControllerCreate(10, 10, makeEngine("/nonexistent/app.so")), nullptr);
}

TEST(Engine, AutomationSocketReplacesOnlyASocket) {
  // A path that names a file (or a link to one) is left as it is: no socket, nothing deleted.
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  const QString link = dir.filePath("link.sock");
  const QString fresh = dir.filePath("fresh.sock");
  {
    // The inner scope closes the file, so its content is on disk before an engine is given the
    // path.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  ASSERT_TRUE(QFile::link(file, link));
  for (const QString& path : {file, link, fresh}) {
    // Set before the engine and the controller are made, since the socket is expected to exist
    // once the controller does.
    qputenv("VELLORA_AUTOMATION_SOCKET", QFile::encodeName(path));
    VelloraEngineRef engine = makeEngine(VELLORA_APP_LIBRARY);
    testing::internal::CaptureStderr();
    VelloraViewControllerRef controller = VelloraViewControllerCreate(320, 200, engine);
    const std::string printed = testing::internal::GetCapturedStderr();
    // A refused socket path is only reported; the controller is still made.
    ASSERT_NE(controller, nullptr);
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool listening = socket.waitForConnected(2000);
    if (path == fresh) {
      EXPECT_TRUE(listening) << "a free path gets the socket";
    } else {
      EXPECT_FALSE(listening) << path.toStdString();
      EXPECT_NE(printed.find("is not a socket"), std::string::npos) << printed;
    }
    VelloraViewControllerDestroy(controller);
  }
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
  // Checked apart from the content, because replacing the link would leave notes.txt intact.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // follow.
  qunsetenv("VELLORA_AUTOMATION_SOCKET");
}

TEST(Engine, AutomationPeerThatLeavesRightAfterItsCommandIsForgotten) {
  // One connection per command, as a shell's socat makes them: the line arrives, the peer is gone while the
  // command (a click delivers its events through the event loop) still runs. The program stays up and
  // answers the next peer.
  QTemporaryDir dir;
  const QString path = dir.filePath("automation.sock");
  qputenv("VELLORA_AUTOMATION_SOCKET", QFile::encodeName(path));
  VelloraEngineRef engine = makeEngine(VELLORA_APP_LIBRARY);
  VelloraViewControllerRef controller = VelloraViewControllerCreate(320, 200, engine);
  ASSERT_NE(controller, nullptr);
  // Shown, so that a click reaches its content (here the page that says the deployment names no server).
  for (QWindow* window : QGuiApplication::topLevelWindows()) window->show();
  // Keeps running events for the full time instead of sleeping: the engine's end of the socket is
  // served by this same thread.
  auto settle = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents();
  };
  for (int i = 0; i < 20; ++i) {
    // The peer's end of the connection: its line, then its half-close (end of input), as socat sends them.
    const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(peer, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Copies at most one byte less than the field holds, so the zero from the initialisation above
    // still ends the path.
    std::memcpy(address.sun_path, name.constData(), std::min<std::size_t>(name.size(), sizeof(address.sun_path) - 1));
    // The kernel completes this connection from the listen queue, before the program accepts it;
    // the settle that follows gives it time to do so.
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    settle(5);
    const std::string line = "{\"cmd\":\"click\",\"name\":\"deploymentProblems\"}\n";
    ASSERT_EQ(::write(peer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::shutdown(peer, SHUT_WR);
    // The line and the end of input are handled in this time; the full close comes after it.
    settle(30);
    ::close(peer);
  }
  QLocalSocket last;
  last.connectToServer(path);
  ASSERT_TRUE(last.waitForConnected(2000));
  last.write("{\"cmd\":\"ping\"}\n");
  QElapsedTimer t;
  t.start();
  // Both ends live on this thread: processEvents lets the program read and answer, and
  // waitForReadyRead brings the answer into this socket.
  while (!last.canReadLine() && t.elapsed() < 2000) {
    QCoreApplication::processEvents();
    last.waitForReadyRead(10);
  }
  EXPECT_TRUE(last.readLine().contains("\"ok\":true"));
  VelloraViewControllerDestroy(controller);
  qunsetenv("VELLORA_AUTOMATION_SOCKET");
}

int main(int argc, char** argv) {
  // Must come before QGuiApplication, whose constructor chooses the platform plug-in.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
