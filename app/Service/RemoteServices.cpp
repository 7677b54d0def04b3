/*
 * Unwraps the server's JSON envelope for the endpoint methods: the body is parsed, then its `data`
 * or `message` is picked out, with null or an empty text when absent.
 */
#include "RemoteServices.h"

nlohmann::json RemoteServices::parseLenient(const QByteArray& body) {
  return nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
}

nlohmann::json RemoteServices::decode(const QByteArray& body) {
  auto json = parseLenient(body);
  if (json.is_discarded()) throw UnreadableAnswer("the answer is not JSON");
  return json;
}

QString RemoteServices::messageOf(const nlohmann::json& envelope) {
  if (envelope.is_object()) {
    auto it = envelope.find("message");
    if (it != envelope.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
  }
  return {};
}

// The result refers into the envelope, or to a static null, so the envelope must outlive its use.
const nlohmann::json& RemoteServices::dataOf(const nlohmann::json& envelope) {
  static const nlohmann::json null;
  if (!envelope.is_object()) return null;
  auto it = envelope.find("data");
  return it == envelope.end() ? null : *it;
}
