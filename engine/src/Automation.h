// Test automation: when the environment names a socket (VELLORA_AUTOMATION_SOCKET), the engine listens on
// it and lets a test drive the view by control names: find, click, type, press keys, read properties and
// save screenshots, and pass calls to the app's automation channel. Nothing listens unless a test asked for it.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QJsonObject;
class QLocalServer;
class QLocalSocket;
struct VelloraViewControllerState;

class Automation : public QObject {
 public:
  static std::unique_ptr<Automation> startIfRequested(VelloraViewControllerState* controller);
  ~Automation() override;
  // Whether the socket may be made at this path: nothing is there, or a socket (of an earlier run) is.
  static bool replaceableSocketPath(const QString& path);

 private:
  explicit Automation(VelloraViewControllerState* controller);
  void onConnection();
  void onReadyRead(QLocalSocket* socket);
  QByteArray handle(const QByteArray& line);
  // "frame": the answer is written once the next frame has been presented.
  void answerAfterFrame(QLocalSocket* socket);
  // "stalls": the longest wait of the UI thread's queue since the last reset (a probe thread posts to it
  // every millisecond and measures how long each post waited).
  void startStallProbe();
  // "app": a call on the app's "vellora/automation" channel ({"method": …, "args": {…}}); answered with the
  // app's reply ({"ok": true, "result": …}) once it comes.
  void answerFromApp(QLocalSocket* socket, const QJsonObject& command);
  // Writes an answer that came later and reads the lines that came meanwhile.
  void answerLater(QLocalSocket* socket, const QByteArray& answer);

  VelloraViewControllerState* controller_;
  QLocalServer* server_;
  bool waitingForAnswer_ = false;  // a "frame" or "app" answer is pending: later lines wait
  std::atomic<bool> probing_{false};
  std::atomic<long long> worstStallUs_{0};
  std::thread probe_;
};
