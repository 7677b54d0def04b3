/*
 * Maps errors to failure reasons and the text shown for them, and tracks each load's state by
 * ticket. A load takes its number from begin() and hands it back with its outcome, which counts
 * only while no later begin() or clear() has moved the number on. Each state also enters one
 * shared set when built and leaves it when destroyed, and retryAllFailed() walks that set. The set
 * has no lock, so states must be created, destroyed and retried on one thread.
 */
#include "LoadState.h"

#include "CustomSnackBar.h"
#include "Http.h"
#include "Registry.h"
#include "SiteController.h"

#include <QPointer>
#include <QSet>

namespace Failure {

FailureReason of(const std::exception& error) {
  if (const auto* network = dynamic_cast<const NetworkError*>(&error)) {
    switch (network->kind) {
      case NetworkError::Certificate: return FailureReason::Certificate;
      case NetworkError::CutShort: return FailureReason::Unreadable;
      case NetworkError::Unreachable: return FailureReason::Offline;
    }
  }
  // Errors of other types end here, UnreadableAnswer among them.
  return FailureReason::Unreadable;
}

FailureReason of(std::exception_ptr error) {
  try {
    // Rethrowing a null pointer is undefined, so an empty one skips to Unreadable, as does a
    // thrown object that is not a std::exception.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return of(e);
  } catch (...) {
  }
  return FailureReason::Unreadable;
}

const char* key(FailureReason reason) {
  switch (reason) {
    case FailureReason::Offline: return "Please check your Internet Connection";
    case FailureReason::ServerError: return "The server could not answer. Please try again later";
    case FailureReason::Unreadable: return "The server's answer could not be read";
    case FailureReason::Certificate: return "The server's certificate is not trusted";
    case FailureReason::None: break;
  }
  return "";
}

QString text(FailureReason reason) { return text(QString::fromUtf8(key(reason))); }

QString text(const QString& key) {
  if (key.isEmpty()) return key;
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(key) : key;
}

QString pressMessage(FailureReason reason, const QString& serverMessage) {
  if (!serverMessage.trimmed().isEmpty()) return serverMessage;
  // ServerError and Unreadable both fall through to the general phrase.
  if (reason == FailureReason::Offline || reason == FailureReason::Certificate) return text(reason);
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(QStringLiteral("Something went wrong")) : QStringLiteral("Something went wrong");
}

void showPressFailure(FailureReason reason, const QString& serverMessage) {
  CustomSnackBar::instance()->snackBarError(pressMessage(reason, serverMessage));
}

}  // namespace Failure

namespace {
QSet<LoadState*>& everyState() {
  static QSet<LoadState*> states;
  return states;
}
}  // namespace

LoadState::LoadState(std::function<void()> retry, QObject* parent) : QObject(parent), retry_(std::move(retry)) {
  everyState().insert(this);
}

LoadState::~LoadState() { everyState().remove(this); }

QString LoadState::reasonText() const {
  if (status_ != Failed) return {};
  return key_.isEmpty() ? Failure::text(reason_) : Failure::text(key_);
}

void LoadState::set(Status status, FailureReason reason, const QString& key) {
  // A second begin() during a load stops here without a signal, yet still takes a new ticket.
  if (status_ == status && reason_ == reason && key_ == key) return;
  status_ = status;
  reason_ = reason;
  key_ = key;
  emit changed();
}

int LoadState::begin() {
  set(Loading, FailureReason::None);
  // After two starts the tickets are 1 and 2: succeed(1) returns false and changes nothing,
  // succeed(2) counts.
  return ++ticket_;
}

bool LoadState::succeed(int ticket) {
  if (ticket != ticket_) return false;
  set(Loaded, FailureReason::None);
  return true;
}

bool LoadState::fail(int ticket, FailureReason reason) {
  if (ticket != ticket_) return false;
  set(Failed, reason == FailureReason::None ? FailureReason::Unreadable : reason);
  return true;
}

bool LoadState::fail(int ticket, FailureReason reason, const QString& key) {
  if (ticket != ticket_) return false;
  set(Failed, reason == FailureReason::None ? FailureReason::Unreadable : reason, key);
  return true;
}

void LoadState::clear() {
  // Outdates a load still running, so its late outcome cannot overwrite Idle.
  ++ticket_;
  set(Idle, FailureReason::None);
}

void LoadState::retry() {
  if (retry_) retry_();
}

void LoadState::retryAllFailed() {
  // Collected first, since a retry may create or destroy states and so change the set being
  // walked.
  QList<QPointer<LoadState>> failed;
  for (LoadState* s : everyState())
    if (s->failed() && s->retry_) failed << s;
  for (const QPointer<LoadState>& s : failed)
    if (s && s->failed()) s->retry();
}
