#include "RemoteServices.h"

nlohmann::json RemoteServices::parseLenient(const QByteArray& body) {
  return nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
}

nlohmann::json RemoteServices::decode(const QByteArray& body) {
  auto json = parseLenient(body);
  if (json.is_discarded()) throw UnreadableAnswer("the answer is not JSON");
  return json;
}

const nlohmann::json& RemoteServices::dataOf(const nlohmann::json& envelope) {
  static const nlohmann::json null;
  if (!envelope.is_object()) return null;
  auto it = envelope.find("data");
  return it == envelope.end() ? null : *it;
}
