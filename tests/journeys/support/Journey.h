// Drives the real program (host, engine, app library, plug-ins) against the real demo server, by control
// names through the engine's automation socket. Needs a display (./test provides Xvfb).
#pragma once

#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace journey {

// lms-devserver on a free loopback port with a fresh seeded database.
class Devserver {
 public:
  // program: default the build's lms-devserver.
  explicit Devserver(QStringList extraArguments = {}, const QString& program = {});
  ~Devserver();
  const QString& origin() const { return origin_; }
  bool running() const { return !origin_.isEmpty(); }
  // The payment providers' settings the server wrote for this run (their stand-ins' addresses and keys).
  QString paymentSettings() const { return data_.filePath("payment-settings.json"); }
  // Sends an admin request (fault injection, request log); returns the body.
  QByteArray admin(const QByteArray& method, const QString& path, const QByteArray& body = {});
  // The paths asked since the start or the last clearing of the request log, in order.
  QStringList requestedPaths();

 private:
  QTemporaryDir data_;
  QProcess process_;
  QString origin_;
};

// The client program, started with an automation socket.
class Client {
 public:
  struct Options {
    QString serverOrigin;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString programDir;  // default: the build's bin folder
    QString program;     // default: vellora_mobile in programDir
    QString homeDir;     // default: a fresh folder of its own; another client's homeDir() restarts "the same machine"
  };
  explicit Client(Options options);
  ~Client();

  bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
  QJsonObject command(const QJsonObject& command);
  // Waits until a control with the name is shown (or, with shown=false, until none is shown).
  bool waitFor(const QString& name, int timeoutMs = 10000, bool shown = true);
  bool waitForText(const QString& text, int timeoutMs = 10000);
  bool click(const QString& name);
  bool clickText(const QString& text);
  // With an empty name: types into whatever has the keyboard focus.
  bool type(const QString& name, const QString& text);
  // The control with the keyboard focus (its name or its nearest named container's) and whether a focus
  // ring shows it: {"name": …, "ring": …}.
  QJsonObject focused();
  bool key(const QString& key);
  QJsonValue property(const QString& name, const QString& prop);
  bool screenshot(const QString& path);
  // Moves the quiz attempts' clock forward (the program runs them on a clock automation can make jump);
  // what falls due runs before the answer. False when the program refused.
  bool advanceQuizClock(qint64 ms);
  // Closes the window and waits for the process; returns its exit code (-1 when it did not end).
  int closeAndWait(int timeoutMs = 10000);
  int waitForExit(int timeoutMs = 10000);
  QByteArray standardError();
  const QString& homeDir() const { return homePath_; }
  qint64 pid() const { return process_.processId(); }

 private:
  QTemporaryDir home_;
  QString homePath_;
  QProcess process_;
  QLocalSocket socket_;
  QByteArray stderr_;
};

QString binDir();
QString artifactsDir();

// Polls every 100 ms until done() holds or the time is up; the last answer of done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Presses a control from the keyboard: focus, then Space (the harness's mouse click leaves buttons
// pressed in this build).
bool press(Client& app, const QString& name);
// Whether a control with the name is shown.
bool shown(Client& app, const QString& name);
// Waits until the control's property, as text, equals the value.
bool waitForProperty(Client& app, const QString& name, const QString& prop, const QString& value,
                     int timeoutMs = 10000);

// A test fixture that saves a screenshot of the client when the test fails.
class JourneyTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<Devserver> server;
  std::unique_ptr<Client> client;
  Client& startClient(Client::Options options = {});
  // A fresh demo server and the client on it, at home with the featured courses in.
  Client& startAtHome();
  // Signs in from the Cart tab with the form's button, and lets the welcome message go by.
  void signInFromCart(Client& app, const QString& email = "student@vellora.test",
                      const QString& password = "student123");
};

}  // namespace journey
