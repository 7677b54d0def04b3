/*
 * Judges the three typed password texts, posts them as a form and reports the answer in a snack
 * bar. The checks only produce messages: startUpdatePassword sends whatever is typed. busy_ spans
 * one request from start to end and keeps the starter from running a second, while the texts are
 * wiped after an accepted change and on destruction.
 */
#include "ChangePasswordController.h"

#include "CustomSnackBar.h"
#include "Http.h"
#include "utils/Async.h"
#include "RemoteServices.h"

#include <QPointer>

#include <iostream>

namespace {
constexpr int kShortestPassword = 8;
}

ChangePasswordController::ChangePasswordController(QObject* parent) : QObject(parent) {}

ChangePasswordController::~ChangePasswordController() { clearTexts(); }

// Emptiness is tested first so that it gets its own message; 7 characters give the length message,
// 8 give an empty string, meaning no complaint.
QString ChangePasswordController::passwordMessage(const QString& password) {
  if (password.isEmpty()) return QStringLiteral("Please type your password");
  if (password.size() < kShortestPassword) return QStringLiteral("Password must be at-least 8 characters");
  return {};
}

QString ChangePasswordController::confirmationMessage(const QString& confirmation, const QString& newPassword) {
  // The confirmation must pass the password checks before it is compared, so a short one reports
  // its length even when it matches.
  if (const QString message = passwordMessage(confirmation); !message.isEmpty()) return message;
  if (confirmation != newPassword) return QStringLiteral("New Password and Confirm Password is not same");
  return {};
}

std::optional<bool> ChangePasswordController::successOf(const QByteArray& body) {
  const nlohmann::json json = RemoteServices::parseLenient(body);
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find("success");
  if (it == json.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

void ChangePasswordController::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

void ChangePasswordController::setText(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  emit textsChanged();
}

void ChangePasswordController::clearTexts() {
  // Overwritten before they are let go.
  for (QString* text : {&old_, &new_, &confirm_}) text->fill(QChar(0));
  old_.clear();
  new_.clear();
  confirm_.clear();
  emit textsChanged();
}

QCoro::Task<void> ChangePasswordController::updatePassword() {
  QPointer<ChangePasswordController> self(this);
  setBusy(true);
  auto* bar = CustomSnackBar::instance();
  try {
    // (Built before the wait: GCC 12 cannot keep a braced list alive across co_await.)
    QList<QPair<QString, QString>> fields;
    fields.append({QStringLiteral("old_password"), old_});
    fields.append({QStringLiteral("new_password"), new_});
    fields.append({QStringLiteral("confirm_password"), confirm_});
    const HttpAnswer answer = co_await Http::postForm(QStringLiteral("/change-password"), fields, HeaderGroup::Hand);
    // The controller can be destroyed during the wait, so members are touched only after this
    // check.
    if (!self) co_return;
    const std::optional<bool> success = successOf(answer.body);
    // A missing flag is a failure, not a refusal: {"success": "true"} ends here, {"success":
    // false} goes on to show the server's message.
    if (!success) throw UnreadableAnswer("the answer has no boolean success (status " +
                                         std::to_string(answer.status) + ")");
    const QString message = RemoteServices::messageText(RemoteServices::parseLenient(answer.body));
    if (*success) {
      bar->snackBarSuccess(message);
      clearTexts();
      emit cleared();
    } else {
      bar->snackBarError(message);
    }
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    if (!self) co_return;
    bar->snackBarError(QStringLiteral("An error occurred. Please try again."));
  }
  setBusy(false);
}

void ChangePasswordController::startUpdatePassword() {
  // QCoro tasks start at once, so busy_ is already set when this call returns and a second tap
  // does nothing.
  if (!busy_) runLogged(updatePassword());
}
