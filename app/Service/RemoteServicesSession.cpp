// The session's endpoints: sign-in, registration and the profile.
#include "RemoteServices.h"

#include "CustomSnackBar.h"

namespace {

QString messageOf(const nlohmann::json& body) {
  if (!body.is_object()) return {};
  auto it = body.find("message");
  if (it == body.end() || it->is_null()) return {};
  return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

}  // namespace

QCoro::Task<std::optional<nlohmann::json>> RemoteServices::login(QString email, QString password) {
  const nlohmann::ordered_json request = {{"email", email.toStdString()}, {"password", password.toStdString()}};
  const HttpAnswer answer =
      co_await Http::postJson("/login", QByteArray::fromStdString(request.dump()), HeaderGroup::WithoutToken);
  nlohmann::json body = decode(answer.body);
  const bool success = body.is_object() && body.value("success", nlohmann::json()) == true;
  const bool accepted = answer.status == 200 && success;
  CustomSnackBar::instance()->bottom(messageOf(body), QString(), accepted);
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
  nlohmann::json body = decode(answer.body);
  if (answer.status != 200) {
    CustomSnackBar::instance()->bottom(QString::fromStdString(body.dump()), QString(), /*success=*/false);
    co_return std::nullopt;
  }
  co_return body;
}

QCoro::Task<std::optional<User>> RemoteServices::getProfile() {
  const HttpAnswer answer = co_await Http::get("/user", HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  const nlohmann::json body = decode(answer.body);
  co_return read([&] { return User::fromJson(dataOf(body)); });
}
