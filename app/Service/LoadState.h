// The outcome of a load, as every screen shows it: loading, loaded (maybe empty) or failed with its
// reason. A failed load is never shown as an empty list; it says why and offers "Retry".
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

// Why a load or a press failed.
enum class FailureReason {
  None = 0,
  Offline = 1,      // no connection to the server (refused, unreachable, reset, timed out)
  ServerError = 2,  // the server answered, but not with the answer asked for (a status other than 200)
  Unreadable = 3,   // an answer that does not read: not JSON, the wrong shape, cut short
  Certificate = 4,  // the server's certificate is not trusted
};

namespace Failure {
// The reason of an error raised by a request or a record reader.
FailureReason of(const std::exception& error);
FailureReason of(std::exception_ptr error);
// The key phrase of a reason, looked up in the translation table.
const char* key(FailureReason reason);
// The reason in the interface language.
QString text(FailureReason reason);
// A key phrase in the interface language.
QString text(const QString& key);
// What a press that failed says: the server's message when it gave one, else the reason, and for an
// answer that did not read, "Something went wrong".
QString pressMessage(FailureReason reason, const QString& serverMessage = {});
// The error snackbar for a press that failed.
void showPressFailure(FailureReason reason, const QString& serverMessage = {});
}  // namespace Failure

class LoadState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a controller")
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(int reason READ reasonCode NOTIFY changed)
  Q_PROPERTY(QString reasonText READ reasonText NOTIFY changed)
 public:
  enum Status { Idle = 0, Loading = 1, Loaded = 2, Failed = 3 };
  Q_ENUM(Status)

  // `retry` starts the load again (the "Retry" button, F5, and the server coming back).
  explicit LoadState(std::function<void()> retry = {}, QObject* parent = nullptr);
  ~LoadState() override;
  void setRetry(std::function<void()> retry) { retry_ = std::move(retry); }

  Status status() const { return status_; }
  bool loading() const { return status_ == Loading; }
  bool loaded() const { return status_ == Loaded; }
  bool failed() const { return status_ == Failed; }
  FailureReason reason() const { return reason_; }
  int reasonCode() const { return static_cast<int>(reason_); }
  QString reasonText() const;

  // A load starts; its ticket tells its outcome apart from an older load's that ends later.
  int begin();
  // The outcome of the load with that ticket; an outcome of a load that a newer one replaced is dropped
  // (false), so the state follows the most recent start.
  bool succeed(int ticket);
  bool fail(int ticket, FailureReason reason);
  bool fail(int ticket, const std::exception& error) { return fail(ticket, Failure::of(error)); }
  // A failure that says more than the shared reason: `key` is the key phrase shown for it.
  bool fail(int ticket, FailureReason reason, const QString& key);
  // Whether the load with that ticket is still the most recent one.
  bool current(int ticket) const { return ticket == ticket_; }
  // Back to "not loaded" (a list emptied by sign-out).
  void clear();

  Q_INVOKABLE void retry();
  // Every failed load that can start again does (the server answers again).
  static void retryAllFailed();

 signals:
  void changed();

 private:
  void set(Status status, FailureReason reason, const QString& key = {});
  std::function<void()> retry_;
  Status status_ = Idle;
  FailureReason reason_ = FailureReason::None;
  QString key_;  // what a failure says when it is not the reason's own text
  int ticket_ = 0;
};
