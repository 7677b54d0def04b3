// The place lists: countries, the states of a country, the cities of a state.
#include "RemoteServices.h"

#include "Model/Cart/Country.h"

namespace {

// The one request behind countries, states and cities, which differ only in their path. The path
// is taken by value because the coroutine may still need it after the caller's temporary string is
// gone.
QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>> placeList(QString path) {
  const HttpAnswer answer = co_await Http::get(path, HeaderGroup::WithToken);
  if (answer.status != 200)
    co_return {RemoteServices::Reply{false, RemoteServices::messageText(RemoteServices::parseLenient(answer.body))},
               std::nullopt};
  const nlohmann::json body = RemoteServices::decode(answer.body);
  // The true here stands for the status 200 alone; whether there is a list is told by the optional
  // beside it.
  co_return {RemoteServices::Reply{true, RemoteServices::messageText(body)},
             RemoteServices::read([&] { return CountryList::fromJson(RemoteServices::dataOf(body)); })};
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
