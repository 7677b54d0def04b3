// The checkout's place pickers: countries, then the picked country's states, then the picked state's cities.
// Each pick asks for the next list; a list that answers an earlier pick arrives too late and is dropped.
#include "PaymentController.h"

#include "CustomSnackBar.h"
#include "LoadState.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"
#include "utils/Async.h"

namespace {

// The pick shown when a list is empty.
AllCountry placeholder() {
  AllCountry p;
  p.id = 0;
  p.name = "Null";
  return p;
}

QString errorTitle() {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(QStringLiteral("Error")) : QStringLiteral("Error");
}

// A list that did not arrive (the network, an unreadable answer): the "Error" snackbar says why, rather than
// an empty drop-down saying nothing.
void sayWhyNoList() {
  CustomSnackBar::instance()->bottom(errorTitle(), Failure::pressMessage(Failure::of(std::current_exception())),
                                     /*success=*/false);
}

// A refused list: the "Error" snackbar with the server's message, and an empty list.
std::vector<AllCountry> placesOrRefusal(const std::pair<RemoteServices::Reply, std::optional<CountryList>>& answer) {
  if (answer.second) return answer.second->places;
  // (An error page without a message: the failure's own text.)
  CustomSnackBar::instance()->bottom(
      errorTitle(), answer.first.message.isEmpty() ? Failure::pressMessage(FailureReason::ServerError) : answer.first.message,
      /*success=*/false);
  return {};
}

}  // namespace

namespace PaymentRules {

QString placeKey(const QString& name) {
  // Decomposed first: accents and the hamza of أ إ آ ؤ ئ become marks of their own, presentation forms and
  // ligatures their letters.
  const QString decomposed = name.normalized(QString::NormalizationForm_KD).toCaseFolded();
  QString key;
  key.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    switch (c.category()) {
      case QChar::Mark_NonSpacing:
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
        continue;
      default:
        break;
    }
    switch (c.unicode()) {
      case 0x0640: continue;                            // tatweel
      case 0x0671: key += QChar(0x0627); continue;      // alef wasla -> alef
      case 0x0649: case 0x06CC: key += QChar(0x064A); continue;  // alef maqsura, Farsi yeh -> yeh
      case 0x0629: key += QChar(0x0647); continue;      // teh marbuta -> heh
      case 0x0142: key += QLatin1Char('l'); continue;   // ł
      case 0x00F8: key += QLatin1Char('o'); continue;   // ø
      case 0x0111: key += QLatin1Char('d'); continue;   // đ
      case 0x0131: key += QLatin1Char('i'); continue;   // dotless i
      case 0x00DF: key += QLatin1String("ss"); continue;  // ß (Qt folds one letter to one)
      default: key += c;
    }
  }
  return key.simplified();
}

QList<int> matchingPlaces(const QStringList& names, const QString& typed) {
  const QString needle = placeKey(typed);
  QList<int> starts, words, inside;
  for (int i = 0; i < names.size(); ++i) {
    if (needle.isEmpty()) {
      starts << i;
      continue;
    }
    const QString key = placeKey(names[i]);
    qsizetype at = key.indexOf(needle);
    if (at == 0) {
      starts << i;
      continue;
    }
    bool wordStart = false;
    for (; at > 0 && !wordStart; at = key.indexOf(needle, at + 1))
      wordStart = !key[at - 1].isLetterOrNumber();
    if (wordStart)
      words << i;
    else if (key.contains(needle))
      inside << i;
  }
  return starts + words + inside;
}

}  // namespace PaymentRules

QVariantList PaymentController::placeMatches(const QVariantList& places, const QString& typed) {
  QStringList names;
  names.reserve(places.size());
  for (const QVariant& place : places) names << place.toMap().value(QStringLiteral("name")).toString();
  QVariantList out;
  for (const int i : PaymentRules::matchingPlaces(names, typed)) {
    QVariantMap place = places[i].toMap();
    place.insert(QStringLiteral("index"), i);
    out << place;
  }
  return out;
}

QCoro::Task<void> PaymentController::loadCountries() {
  countries_.clear();
  states_.clear();
  cities_.clear();
  countryIndex_ = stateIndex_ = cityIndex_ = -1;
  countriesLoading_ = true;
  ++statesTicket_;
  ++citiesTicket_;
  emit placesChanged();
  std::vector<AllCountry> list;
  try {
    list = placesOrRefusal(co_await RemoteServices::getCountries());
  } catch (...) {
    countriesLoading_ = false;
    emit placesChanged();
    sayWhyNoList();
    throw;
  }
  countries_ = std::move(list);
  countriesLoading_ = false;
  emit placesChanged();
  if (!countries_.empty()) co_await pickCountry(0);
}

QCoro::Task<void> PaymentController::pickCountry(int index) {
  if (index < 0 || index >= static_cast<int>(countries_.size())) co_return;
  countryIndex_ = index;
  emit placesChanged();
  co_await loadStates(countries_[static_cast<std::size_t>(index)].id);
}

QCoro::Task<void> PaymentController::loadStates(qint64 countryId) {
  const int ticket = ++statesTicket_;
  ++citiesTicket_;
  states_.clear();
  cities_.clear();
  stateIndex_ = cityIndex_ = -1;
  statesLoading_ = true;
  emit placesChanged();
  std::vector<AllCountry> list;
  try {
    list = placesOrRefusal(co_await RemoteServices::getStates(countryId));
  } catch (...) {
    if (ticket == statesTicket_) {
      statesLoading_ = false;
      emit placesChanged();
      sayWhyNoList();
    }
    throw;
  }
  if (ticket != statesTicket_) co_return;
  states_ = list.empty() ? std::vector<AllCountry>{placeholder()} : std::move(list);
  statesLoading_ = false;
  emit placesChanged();
  co_await pickState(0);
}

QCoro::Task<void> PaymentController::pickState(int index) {
  if (index < 0 || index >= static_cast<int>(states_.size())) co_return;
  stateIndex_ = index;
  emit placesChanged();
  co_await loadCities(states_[static_cast<std::size_t>(index)].id);
}

QCoro::Task<void> PaymentController::loadCities(qint64 stateId) {
  const int ticket = ++citiesTicket_;
  cities_.clear();
  cityIndex_ = -1;
  citiesLoading_ = true;
  emit placesChanged();
  std::vector<AllCountry> list;
  // The placeholder state has no cities to ask for.
  if (stateId != 0) {
    try {
      list = placesOrRefusal(co_await RemoteServices::getCities(stateId));
    } catch (...) {
      if (ticket == citiesTicket_) {
        citiesLoading_ = false;
        emit placesChanged();
        sayWhyNoList();
      }
      throw;
    }
  }
  if (ticket != citiesTicket_) co_return;
  cities_ = list.empty() ? std::vector<AllCountry>{placeholder()} : std::move(list);
  cityIndex_ = 0;
  citiesLoading_ = false;
  emit placesChanged();
}

void PaymentController::pickCity(int index) {
  if (index < 0 || index >= static_cast<int>(cities_.size())) return;
  cityIndex_ = index;
  emit placesChanged();
}

// These starters return nothing to await; the caller sees the progress through placesChanged.
void PaymentController::startLoadPlaces() { runLogged(loadCountries()); }
void PaymentController::startPickCountry(int index) { runLogged(pickCountry(index)); }
void PaymentController::startPickState(int index) { runLogged(pickState(index)); }
