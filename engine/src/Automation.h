// Test automation: when the environment names a socket (VELLORA_AUTOMATION_SOCKET), the engine listens on
// it and lets a test drive the view by control names: find, click, type, press keys, read properties and
// save screenshots. Nothing listens unless a test asked for it.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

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

  VelloraViewControllerState* controller_;
  QLocalServer* server_;
  bool waitingForFrame_ = false;
  std::atomic<bool> probing_{false};
  std::atomic<long long> worstStallUs_{0};
  std::thread probe_;
};
