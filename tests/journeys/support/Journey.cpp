/*
 * Runs the demo server and the real program as child processes and drives the program from
 * outside. A Client command is one line of JSON over a local socket, and the call blocks until one
 * line comes back; clicks, typing, lookups and screenshots all go that way. Devserver learns its
 * address from the server's output and reaches its admin routes with HTTP written by hand.
 * JourneyTest owns both, and the server has to exist before the client starts, because its origin
 * is handed over in the program's environment. Waiting is done by polling and sleeping, as no
 * event loop runs.
 */
#include "Journey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>

#include <iostream>
#include <unistd.h>
#include <QUrl>

namespace journey {

QString binDir() { return QStringLiteral(VELLORA_BIN_DIR); }

// The folder is created on each call, so callers can write into it at once; one that already
// exists is no error.
QString artifactsDir() {
  const QString dir = qEnvironmentVariable("VELLORA_TEST_ARTIFACTS", QDir::tempPath());
  QDir().mkpath(dir);
  return dir;
}

// ---- Devserver ----

Devserver::Devserver(QStringList extraArguments, const QString& program) {
  process_.setProgram(program.isEmpty() ? binDir() + QStringLiteral("/lms-devserver") : program);
  // Port 0 lets the system choose a free port, so the real one is known only from the server's
  // output. Extra arguments come last so that a test can pass a --port of its own.
  process_.setArguments(QStringList{"--port", "0", "--data-dir", data_.path()} + extraArguments);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // The log goes to a file in the data folder, which leaves standard output for the address line
  // read below.
  process_.setStandardErrorFile(data_.filePath("devserver.log"));
  process_.start();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 20000 && process_.state() != QProcess::NotRunning) {
    // Lines already buffered are taken before waiting, since one read can bring several and no new
    // data may follow. Lines other than the address are dropped.
    if (process_.canReadLine() || process_.waitForReadyRead(200)) {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      const int at = line.lastIndexOf(' ');
      if (line.startsWith("lms-devserver listening on ")) {
        // The prefix is 27 characters long and ends in a space: with an address without spaces
        // after it, at is 26 and mid(27) is the address.
        origin_ = line.mid(at + 1);
        return;
      }
    }
  }
}

Devserver::~Devserver() {
  process_.terminate();
  if (!process_.waitForFinished(3000)) process_.kill();
}

// Repeated requests stay in the list, so callers can count them. A server that cannot be reached
// gives an empty list, the same as an empty log.
QStringList Devserver::requestedPaths() {
  QStringList paths;
  const QJsonDocument doc = QJsonDocument::fromJson(admin("GET", "/__admin/requests"));
  for (const auto& r : doc.array()) paths << r.toObject().value("path").toString();
  return paths;
}

// Returns the body of the answer without its status. No connection, or an answer without the blank
// line after its headers, gives an empty result.
QByteArray Devserver::admin(const QByteArray& method, const QString& path, const QByteArray& body) {
  const QUrl url(origin_);
  QTcpSocket socket;
  socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
  if (!socket.waitForConnected(5000)) return {};
  QFile secretFile(data_.filePath("admin-secret"));
  const QByteArray secret = secretFile.open(QIODevice::ReadOnly) ? secretFile.readAll().trimmed() : QByteArray();
  socket.write(method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
               "\r\nX-Admin-Secret: " + secret +
               "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);
  // "Connection: close" in the request is what ends this loop: the wait fails when the server
  // hangs up, or after five silent seconds. The read after it takes what is left in the buffer.
  QByteArray answer;
  while (socket.waitForReadyRead(5000)) answer += socket.readAll();
  answer += socket.readAll();
  const int split = answer.indexOf("\r\n\r\n");
  return split < 0 ? QByteArray() : answer.mid(split + 4);
}

// ---- Client ----

Client::Client(Options options) {
  QProcessEnvironment env = options.environment;
  // Settings, data and cache all go under this one folder. Passing the homeDir of an earlier
  // client therefore continues from its stored state, while the default is a fresh temporary home.
  homePath_ = options.homeDir.isEmpty() ? home_.path() : options.homeDir;
  const QDir home(homePath_);
  const QString socketPath = home.filePath("automation.sock");
  env.insert("VELLORA_AUTOMATION_SOCKET", socketPath);
  env.insert("HOME", homePath_);
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CACHE_HOME", home.filePath("cache"));
  if (!options.serverOrigin.isEmpty()) env.insert("VELLORA_SERVER_ORIGIN", options.serverOrigin);
  process_.setProcessEnvironment(env);
  const QString dir = options.programDir.isEmpty() ? binDir() : options.programDir;
  process_.setProgram(options.program.isEmpty() ? dir + QStringLiteral("/vellora_mobile") : options.program);
  process_.setArguments(options.arguments);
  process_.start();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 20000 && process_.state() != QProcess::NotRunning) {
    // The socket can be reached only once the program listens on it, so connecting is tried again
    // and again for up to 20 seconds. The 100 ms wait for an exit is also the pause between tries,
    // and it stops the loop early if the program dies.
    socket_.connectToServer(socketPath);
    if (socket_.waitForConnected(200)) return;
    if (process_.waitForFinished(100)) break;
  }
}

Client::~Client() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

// Compact JSON holds no line break, so the newline marks the end of the command. Failures come
// back as an object with ok false, which lets callers read their value without a separate check.
QJsonObject Client::command(const QJsonObject& cmd) {
  if (!connected()) return {{"ok", false}, {"error", "not connected"}};
  socket_.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
  socket_.flush();
  QElapsedTimer timer;
  timer.start();
  while (!socket_.canReadLine() && timer.elapsed() < 10000) {
    // A wait that merely times out goes round again; a lost connection ends the loop, and a full
    // line that arrived before it is still read below.
    if (!socket_.waitForReadyRead(100) && !connected()) break;
  }
  if (!socket_.canReadLine()) return {{"ok", false}, {"error", "no answer"}};
  return QJsonDocument::fromJson(socket_.readLine()).object();
}

// True means that the program took the call, not that the screen has followed, so callers wait for
// the change they expect.
bool Client::advanceQuizClock(qint64 ms) {
  return command({{"cmd", "app"}, {"method", "advanceQuizClock"}, {"args", QJsonObject{{"ms", ms}}}})
      .value("ok")
      .toBool();
}

bool Client::waitFor(const QString& name, int timeoutMs, bool shown) {
  QElapsedTimer timer;
  timer.start();
  do {
    const QJsonObject r = command({{"cmd", "find"}, {"name", name}});
    // An answer without "visible" counts as not shown. The check comes before the time limit, so
    // even a timeout of 0 looks once.
    if (r.value("visible").toBool() == shown) return true;
    QThread::msleep(100);
  } while (timer.elapsed() < timeoutMs && connected());
  return false;
}

bool Client::waitForText(const QString& text, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  do {
    if (command({{"cmd", "find"}, {"text", text}}).value("visible").toBool()) return true;
    QThread::msleep(100);
  } while (timer.elapsed() < timeoutMs && connected());
  return false;
}

bool Client::click(const QString& name) {
  // Wait until the control stands still (a screen may still be sliding in), then click it.
  QJsonObject last;
  for (int i = 0; i < 30; ++i) {
    const QJsonObject now = command({{"cmd", "find"}, {"name", name}});
    // Two looks in a row at the same place mean it has stopped: x at 300, 80, 0, 0 ends on the
    // fourth. The first look has nothing to compare with. After 30 looks, about three seconds, the
    // click is sent anyway.
    if (i > 0 && now.value("x") == last.value("x") && now.value("y") == last.value("y")) break;
    last = now;
    QThread::msleep(100);
  }
  return command({{"cmd", "click"}, {"name", name}}).value("ok").toBool();
}
bool Client::clickText(const QString& text) {
  return command({{"cmd", "click"}, {"text", text}}).value("ok").toBool();
}
bool Client::type(const QString& name, const QString& text) {
  return command({{"cmd", "type"}, {"name", name}, {"text", text}}).value("ok").toBool();
}
QJsonObject Client::focused() { return command({{"cmd", "focus"}}); }
bool Client::key(const QString& key) { return command({{"cmd", "key"}, {"key", key}}).value("ok").toBool(); }
QJsonValue Client::property(const QString& name, const QString& prop) {
  return command({{"cmd", "get"}, {"name", name}, {"prop", prop}}).value("value");
}
bool Client::screenshot(const QString& path) {
  return command({{"cmd", "screenshot"}, {"path", path}}).value("ok").toBool();
}

int Client::closeAndWait(int timeoutMs) {
  command({{"cmd", "close"}});
  return waitForExit(timeoutMs);
}

int Client::waitForExit(int timeoutMs) {
  // The state is asked first because waitForFinished also returns false for a process that has
  // already ended. -1 stands for both still running and crashed.
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) return -1;
  stderr_ += process_.readAllStandardError();
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray Client::standardError() {
  // The test thread runs no event loop: what the program wrote since is read in here.
  QCoreApplication::processEvents();
  stderr_ += process_.readAllStandardError();
  return stderr_;
}

// ---- fixture ----

void JourneyTest::SetUp() {
  // A skip here leaves out the test's body, but TearDown still runs, with no client.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "journeys need a display: run them through ./test";
}

void JourneyTest::TearDown() {
  // The picture and the error output have to be taken before the reset below, while the program
  // may still answer.
  if (client && HasFailure()) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const QString path = artifactsDir() + "/" + info->test_suite_name() + "." + info->name() + ".png";
    client->screenshot(path);
    std::cerr << "screenshot: " << path.toStdString() << "\n" << client->standardError().toStdString();
  }
  client.reset();
  server.reset();
}

// Fills in what the test left open: a variable already in its environment is kept, except that the
// sandbox one is always set when running as root.
Client& JourneyTest::startClient(Client::Options options) {
  if (options.serverOrigin.isEmpty() && server) options.serverOrigin = server->origin();
  if (server && QFile::exists(server->paymentSettings()) && !options.environment.contains("VELLORA_PAYMENT_SETTINGS"))
    options.environment.insert("VELLORA_PAYMENT_SETTINGS", server->paymentSettings());
  // The payment pages' web engine: no sandbox as root (the test machine), and no GPU under Xvfb.
  if (::geteuid() == 0) options.environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!options.environment.contains("QTWEBENGINE_CHROMIUM_FLAGS"))
    options.environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
  // Video lessons: the fake resolver, whose streams are the demo server's stand-in video host; no sound.
  if (server && !options.environment.contains("VELLORA_VIDEO_RESOLVER")) {
    options.environment.insert("VELLORA_VIDEO_RESOLVER", VELLORA_SOURCE_DIR "/tests/fakes/fake-yt-dlp");
    options.environment.insert("VELLORA_FAKE_DEFAULT_MANIFEST", VELLORA_SOURCE_DIR "/tests/data/manifests/six-heights.json");
    options.environment.insert("VELLORA_FAKE_MEDIA_ORIGIN", server->origin() + "/video-host");
  }
  if (!options.environment.contains("VELLORA_AUDIO_OUTPUT")) options.environment.insert("VELLORA_AUDIO_OUTPUT", "null");
  // The new program is started before the old Client is destroyed, and a reference from an earlier
  // call is invalid afterwards.
  client = std::make_unique<Client>(std::move(options));
  return *client;
}

Client& JourneyTest::startAtHome() {
  server = std::make_unique<Devserver>();
  EXPECT_TRUE(server->running());
  Client& app = startClient();
  EXPECT_TRUE(app.waitFor("homePage", 10000));
  EXPECT_TRUE(app.waitFor("featuredCard0", 10000));
  return app;
}

void JourneyTest::signInFromCart(Client& app, const QString& email, const QString& password) {
  ASSERT_TRUE(app.click("tabCart"));
  ASSERT_TRUE(app.waitFor("signInEmailInput"));
  ASSERT_TRUE(app.type("signInEmailInput", email));
  ASSERT_TRUE(app.type("signInPasswordInput", password));
  ASSERT_TRUE(app.click("signInButton"));
  ASSERT_TRUE(app.waitFor("signInPage", 10000, /*shown=*/false));
  // The welcome message is seen to come and go, so that a later wait for a snackbar cannot be met
  // by this one.
  ASSERT_TRUE(app.waitFor("snackbar", 5000));
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
}

// Only the sleeps are counted, so a slow check stretches the wait. With 5000 there are 50 checks
// in the loop and a last one after the final sleep.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    if (done()) return true;
    QThread::msleep(100);
  }
  return done();
}

// Works by keyboard: typing nothing gives the control the focus, then Space presses it. If the
// control cannot be typed into, Space is not sent, as it would reach whatever has the focus.
bool press(Client& app, const QString& name) { return app.type(name, QString()) && app.key("Space"); }

bool shown(Client& app, const QString& name) {
  return app.command({{"cmd", "find"}, {"name", name}}).value("visible").toBool();
}

bool waitForProperty(Client& app, const QString& name, const QString& prop, const QString& value, int timeoutMs) {
  // toVariant turns numbers into text too, so a count of 3 equals "3"; toString on the JSON value
  // itself would give an empty string for a number.
  return waitUntil([&] { return app.property(name, prop).toVariant().toString() == value; }, timeoutMs);
}

}  // namespace journey

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
