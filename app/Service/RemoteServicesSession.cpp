// The session's endpoints: sign-in, registration and the profile.
#include "RemoteServices.h"
#include "AnswerDecoder.h"

#include "CustomSnackBar.h"
#include "LoadState.h"

namespace {
// A sign-in answer that says "welcome" but carries no token the session can keep is no sign-in.
bool tokenUsable(const nlohmann::json& body) {
  const nlohmann::json& data = RemoteServices::dataOf(body);
  if (!data.is_object()) return false;
  const auto verify = data.find("is_verify");
  // Without is_verify the account is not verified: the session shows that, no token is needed.
  if (verify == data.end() || verify->is_null()) return true;
  const auto token = data.find("access_token");
  return token != data.end() && token->is_string() && token->get<std::string>().size() > 5;
}
}  // namespace

QCoro::Task<std::optional<nlohmann::json>> RemoteServices::login(QString email, QString password) {
  const nlohmann::ordered_json request = {{"email", email.toStdString()}, {"password", password.toStdString()}};
  const HttpAnswer answer =
      co_await Http::postJson("/login", QByteArray::fromStdString(request.dump()), HeaderGroup::WithoutToken);
  const nlohmann::json body = parseLenient(answer.body);
  // A 200 that does not read is no answer at all; a refusal is a refusal whatever its body.
  if (answer.status == 200 && (body.is_discarded() || !body.is_object()))
    throw UnreadableAnswer("the sign-in answer is not a JSON object");
  const bool success = body.is_object() && body.value("success", nlohmann::json()) == true;
  const bool accepted = answer.status == 200 && success && tokenUsable(body);
  QString message = messageOf(body);
  // The student always reads why: a refusal without a message (a bare 401), or a welcome without a
  // usable token, says so in words.
  if (!accepted && (message.trimmed().isEmpty() || (answer.status == 200 && success)))
    message = Failure::pressMessage(FailureReason::ServerError);
  CustomSnackBar::instance()->bottom(message, QString(), accepted);
  if (!accepted) co_return std::nullopt;
  co_return body;
}

QCoro::Task<std::optional<nlohmann::json>> RemoteServices::registerUser(QString name, QString email, QString phone,
                                                                        QString password, QString confirmation) {
  const nlohmann::ordered_json request = {{"name", name.toStdString()},
                                          {"email", email.toStdString()},
                                          {"phone", phone.toStdString()},
                                          {"password", password.toStdString()},
                                          {"password_confirmation", confirmation.toStdString()}};
  const HttpAnswer answer =
      co_await Http::postJson("/signup", QByteArray::fromStdString(request.dump()), HeaderGroup::WithoutToken);
  const nlohmann::json body = parseLenient(answer.body);
  if (answer.status != 200) {
    // The server's own words (its whole answer, as it lists the fields it refused); an answer that is not
    // JSON (an error page) is not shown as it came.
    CustomSnackBar::instance()->bottom(body.is_discarded() ? Failure::pressMessage(FailureReason::ServerError)
                                                           : QString::fromStdString(body.dump()),
                                       QString(), /*success=*/false);
    co_return std::nullopt;
  }
  if (body.is_discarded() || !body.is_object()) throw UnreadableAnswer("the registration answer is not a JSON object");
  co_return body;
}

QCoro::Task<std::optional<User>> RemoteServices::getProfile() {
  const HttpAnswer answer = co_await Http::get("/user", HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  AnswerDecoder::Reading<User> reading;
  co_await AnswerDecoder::run(reading, [&] { return read([&] { return User::fromJson(dataOf(decode(answer.body))); }); });
  co_return reading.take();
}
