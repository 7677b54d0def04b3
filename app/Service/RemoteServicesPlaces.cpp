// The place lists: countries, the states of a country, the cities of a state.
#include "RemoteServices.h"

#include "Model/Cart/Country.h"

namespace {

// The lists of places can be long (every city of a state): unpacked and read on the decoding thread.
QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>> placeList(QString path) {
  using Outcome = std::pair<RemoteServices::Reply, std::optional<CountryList>>;
  const HttpAnswer answer = co_await Http::getPacked(path, HeaderGroup::WithToken);
  co_return co_await RemoteServices::readAnswer<Outcome>(answer, [&](const QByteArray& text) -> Outcome {
    if (answer.status != 200)
      return {RemoteServices::Reply{false, RemoteServices::messageText(RemoteServices::parseLenient(text))}, std::nullopt};
    const nlohmann::json body = RemoteServices::decode(text);
    return {RemoteServices::Reply{true, RemoteServices::messageText(body)},
            RemoteServices::read([&] { return CountryList::fromJson(RemoteServices::dataOf(body)); })};
  });
}

}  // namespace

// A text message comes back as it is, and another type as its JSON: {"message": ["a", "b"]} gives
// ["a","b"]. A missing or null message, or an envelope that is not an object, gives an empty
// string.
QString RemoteServices::messageText(const nlohmann::json& envelope) {
  if (!envelope.is_object()) return {};
  const auto it = envelope.find("message");
  if (it == envelope.end() || it->is_null()) return {};
  return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>> RemoteServices::getCountries() {
  return placeList(QStringLiteral("/countries"));
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>> RemoteServices::getStates(qint64 countryId) {
  return placeList(QStringLiteral("/states/") + QString::number(countryId));
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>> RemoteServices::getCities(qint64 stateId) {
  return placeList(QStringLiteral("/cities/") + QString::number(stateId));
}
