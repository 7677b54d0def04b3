/*
 * Loads the user's profile into an edit form, sends the form back and deletes the account.
 * getProfileData reads the user, then countries, states and cities in turn, since states and
 * cities are asked for by the match found one step before, and it fills the form at the end.
 * updateProfile sends the texts with the matched places and then reads the profile again; a picked
 * picture waits in pickedImagePath_ until the server accepts it. The coroutines hold a QPointer to
 * the controller, because the screen may close while a request is running.
 */
#include "EditProfileController.h"
#include "utils/Async.h"

#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "FileChooser.h"
#include "Http.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "utils/Assets.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <iostream>

EditProfileController::EditProfileController(QObject* parent)
    : QObject(parent), loadState_([this] { startGetProfileData(); }, this) {}

EditProfileController::~EditProfileController() {
  // The dialog's password does not outlive the screen.
  deletePassword_.fill(QChar(0));
}

// ---- rules ----

std::optional<AllCountry> EditProfileController::matchPlace(const std::vector<AllCountry>& places,
                                                            const nlohmann::json& userValue) {
  if (userValue.is_null()) return std::nullopt;
  // Ids are compared as text, so the user's value need not have the type of the id: a place with
  // id 64 matches the text form "64". The first match wins.
  const std::string wanted = vk::textForm(userValue);
  for (const AllCountry& place : places)
    if (std::to_string(place.id) == wanted) return place;
  return std::nullopt;
}

// A state that is null or whose text form is "0" counts as none, and getProfileData then reads
// neither states nor cities.
bool EditProfileController::namesState(const nlohmann::json& state) {
  return !state.is_null() && vk::textForm(state) != "0";
}

QString EditProfileController::formText(const nlohmann::json& value) {
  return value.is_null() ? QString() : QString::fromStdString(vk::textForm(value));
}

// Falls back to the user's own value when no place matched, so saving does not lose it: a city 12
// missing from the list is sent as "12". A null is sent as the word "null".
QString EditProfileController::placeField(const std::optional<AllCountry>& matched, const nlohmann::json& userValue) {
  if (matched) return QString::number(matched->id);
  if (userValue.is_null()) return QStringLiteral("null");
  return QString::fromStdString(vk::textForm(userValue));
}

// The texts come from the form, while city, country and state come from the selections or else
// from the loaded user. All nine fields are sent on each update, changed or not.
QList<QPair<QString, QString>> EditProfileController::updateFields(const ProfileTexts& texts, const User& user,
                                                                   const std::optional<AllCountry>& country,
                                                                   const std::optional<AllCountry>& state,
                                                                   const std::optional<AllCountry>& city) {
  return {
      {"name", texts.name},
      {"email", texts.email},
      {"phone", texts.phone},
      {"address", texts.address},
      {"city", placeField(city, user.city)},
      {"country", placeField(country, user.country)},
      {"state", placeField(state, user.state)},
      {"zip", texts.zip},
      {"about", texts.about},
  };
}

// Trimming serves only the check; updateProfile sends the texts as typed.
bool EditProfileController::nameAndEmailFilled(const QString& name, const QString& email) {
  return !name.trimmed().isEmpty() && !email.trimmed().isEmpty();
}

// A missing "success" counts as agreement, and only the JSON value false refuses: with status 200,
// {} confirms and {"success": false} does not. A body that is not an object never confirms.
bool EditProfileController::deletionConfirmed(int status, const nlohmann::json& body) {
  if (status != 200 || !body.is_object()) return false;
  const auto success = body.find("success");
  return success == body.end() || *success != false;
}

QStringList EditProfileController::pictureNameFilters() {
  return {QStringLiteral("Pictures (*.jpg *.jpeg *.png)")};
}

// Three checks, cheapest first: the suffix, the format found in the content, and a full decode
// that turns away files whose data cannot be read. A PNG named .jpg passes, since suffix and
// format need not agree.
bool EditProfileController::isPicture(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("png"))
    return false;
  QImageReader reader(path);
  // The format is told by the content, not by the name.
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "png") return false;
  return !reader.read().isNull();
}

// A freshly picked file goes before the server's picture, and the bundled image stands in when
// there is neither.
QUrl EditProfileController::avatarFor(const QString& pickedPath, const QString& imageAddress) {
  if (!pickedPath.isEmpty()) return QUrl::fromLocalFile(pickedPath);
  if (!imageAddress.isEmpty()) return QUrl(imageAddress);
  return Assets::url(QStringLiteral("images/profile.jpg"));
}

QVariantList EditProfileController::placesForQml(const std::vector<AllCountry>& places) {
  QVariantList out;
  for (const AllCountry& p : places)
    out.append(QVariantMap{{"id", QVariant::fromValue(qint64(p.id))},
                           {"name", QString::fromStdString(p.name.value_or(""))}});
  return out;
}

// ---- state ----

void EditProfileController::setLoading(bool on) {
  if (loading_ == on) return;
  loading_ = on;
  emit loadingChanged();
}

void EditProfileController::setUpdating(bool on) {
  if (updating_ == on) return;
  updating_ = on;
  emit updatingChanged();
}

void EditProfileController::setDeleting(bool on) {
  if (deleting_ == on) return;
  deleting_ = on;
  emit deletingChanged();
}

// The avatar depends on the picked path and on the server address, so both setters announce it.
void EditProfileController::setPickedImagePath(const QString& path) {
  if (pickedImagePath_ == path) return;
  pickedImagePath_ = path;
  emit pickedImagePathChanged();
  emit avatarChanged();
}

void EditProfileController::setImageAddress(const QString& address) {
  if (imageAddress_ == address) return;
  imageAddress_ = address;
  emit imageAddressChanged();
  emit avatarChanged();
}

void EditProfileController::setText(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  emit textsChanged();
}

// Reads user_ and the three selections, so it must run after they are settled. It writes the
// members directly and signals once, where setText would signal for each change. A place that was
// not matched leaves its name blank.
void EditProfileController::fillTexts() {
  texts_.name = QString::fromStdString(user_.name.value_or(""));
  texts_.email = QString::fromStdString(user_.email.value_or(""));
  texts_.phone = QString::fromStdString(user_.phone.value_or(""));
  texts_.about = QString::fromStdString(user_.about.value_or(""));
  // The server keeps some of these as numbers (a postal code 11511): their text form.
  texts_.address = formText(user_.address);
  texts_.zip = formText(user_.zip);
  countryName_ = QString::fromStdString(selectedCountry_ ? selectedCountry_->name.value_or("") : "");
  stateName_ = QString::fromStdString(selectedState_ ? selectedState_->name.value_or("") : "");
  cityName_ = QString::fromStdString(selectedCity_ ? selectedCity_->name.value_or("") : "");
  emit textsChanged();
  setImageAddress(QString::fromStdString(user_.image));
}

// ---- operations ----

QCoro::Task<std::optional<CountryList>> EditProfileController::readPlaces(PlaceRequest request) {
  // The step shared by the three place reads. An empty result means either a closed screen or a
  // missing list; placeFailure_ keeps the reason, since the return value cannot. Exceptions pass
  // through to the caller.
  QPointer<EditProfileController> self(this);
  const auto [reply, list] = co_await std::move(request);
  if (!self) co_return std::nullopt;
  if (!list) {
    placeFailure_ = FailureReason::ServerError;
    CustomSnackBar::instance()->snackBarError(Failure::pressMessage(FailureReason::ServerError, reply.message));
    co_return std::nullopt;
  }
  placeFailure_ = FailureReason::None;
  co_return list;
}

// Unlike getStates and getCities it catches its own exceptions and leaves the reason in
// placeFailure_, which getProfileData picks up.
QCoro::Task<std::optional<CountryList>> EditProfileController::getCountries() {
  QPointer<EditProfileController> self(this);
  std::optional<CountryList> list;
  try {
    list = co_await readPlaces(RemoteServices::getCountries());
  } catch (const std::exception& e) {
    logError(e);
    if (self) placeFailure_ = Failure::of(e);
    co_return std::nullopt;
  }
  if (!self || !list) co_return list;
  countries_ = list->places;
  emit placesChanged();
  co_return list;
}

QCoro::Task<std::optional<CountryList>> EditProfileController::getStates(qint64 countryId) {
  QPointer<EditProfileController> self(this);
  auto list = co_await readPlaces(RemoteServices::getStates(countryId));
  if (!self || !list) co_return list;
  states_ = list->places;
  emit placesChanged();
  co_return list;
}

QCoro::Task<std::optional<CountryList>> EditProfileController::getCities(qint64 stateId) {
  QPointer<EditProfileController> self(this);
  auto list = co_await readPlaces(RemoteServices::getCities(stateId));
  if (!self || !list) co_return list;
  cities_ = list->places;
  emit placesChanged();
  co_return list;
}

QCoro::Task<std::optional<User>> EditProfileController::getProfileData() {
  QPointer<EditProfileController> self(this);
  setLoading(true);
  const int ticket = loadState_.begin();
  // The form is filled only from a whole read: the user and every place it names. A read that stops
  // part-way shows its reason with Retry, so an update never sends half-read fields.
  FailureReason failure = FailureReason::None;
  std::optional<User> read;
  try {
    read = co_await RemoteServices::getProfile();
    if (!self) co_return std::nullopt;
    if (!read) {
      failure = FailureReason::ServerError;
    } else {
      user_ = *read;
      emit userChanged();
      // Matches of an earlier load are dropped first, since the steps below set a state or a city
      // only when they reach it.
      selectedCountry_.reset();
      selectedState_.reset();
      selectedCity_.reset();
      const auto countries = co_await getCountries();
      if (!self) co_return std::nullopt;
      if (!countries) {
        // A failed list must not leave the reason at None, because None means success further
        // down.
        failure = placeFailure_ == FailureReason::None ? FailureReason::ServerError : placeFailure_;
      } else {
        selectedCountry_ = matchPlace(countries->places, user_.country);
        // A user without a state, or whose country matched nothing, still loads whole: with state
        // 0 the states and cities are not read, failure stays None, and the form is filled with
        // those two names blank.
        if (namesState(user_.state) && selectedCountry_) {
          const auto states = co_await getStates(selectedCountry_->id);
          if (!self) co_return std::nullopt;
          if (!states) failure = FailureReason::ServerError;
          if (states) selectedState_ = matchPlace(states->places, user_.state);
          if (selectedState_) {
            const auto cities = co_await getCities(selectedState_->id);
            if (!self) co_return std::nullopt;
            if (!cities) failure = FailureReason::ServerError;
            if (cities) selectedCity_ = matchPlace(cities->places, user_.city);
          }
        }
      }
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return std::nullopt;
    failure = Failure::of(e);
  }
  if (failure == FailureReason::None) {
    fillTexts();
    loadState_.succeed(ticket);
  } else {
    loadState_.fail(ticket, failure);
  }
  setLoading(false);
  // Without a fresh user the one already held is returned, so an empty result means only that the
  // screen is gone.
  co_return read ? read : std::optional<User>(user_);
}

// A cancelled choice and a file that is not a picture get the same message, and an earlier pick
// stays.
void EditProfileController::choose(const std::optional<QString>& path) {
  if (!path || !isPicture(*path)) {
    CustomSnackBar::instance()->snackBarError(tr("No Image selected"));
    return;
  }
  setPickedImagePath(*path);
}

QCoro::Task<void> EditProfileController::getImage() {
  QPointer<EditProfileController> self(this);
  const auto path = co_await FileChooser::instance()->choose(pictureNameFilters());
  if (!self) co_return;
  choose(path);
}

void EditProfileController::pickDroppedFile(const QUrl& file) {
  choose(file.isLocalFile() ? std::optional<QString>(file.toLocalFile()) : std::nullopt);
}

QCoro::Task<void> EditProfileController::updateProfile() {
  if (!nameAndEmailFilled(texts_.name, texts_.email)) {
    CustomSnackBar::instance()->snackBarError(QStringLiteral("Name and Email must be filled"));
    co_return;
  }
  // One update at a time: a second press while one is on its way sends nothing.
  if (updating_) co_return;
  QPointer<EditProfileController> self(this);
  setUpdating(true);
  // The fields are collected before the wait, so typing during the request does not change what is
  // sent.
  const auto fields = updateFields(texts_, user_, selectedCountry_, selectedState_, selectedCity_);
  std::optional<FilePart> picture;
  if (!pickedImagePath_.isEmpty()) picture = FilePart{QStringLiteral("image"), pickedImagePath_};
  try {
    const HttpAnswer answer =
        co_await Http::postForm(QStringLiteral("/update-profile"), fields, HeaderGroup::Hand, picture);
    if (!self) co_return;
    const nlohmann::json body = RemoteServices::parseLenient(answer.body);
    const QString message = RemoteServices::messageText(body);
    if (answer.status == 200) {
      // The picture is the server's now: the avatar shows its copy from here on.
      setPickedImagePath(QString());
      // updating_ stays on during this second read, so a further press sends nothing until it has
      // ended.
      const auto user = co_await getProfileData();
      if (!self) co_return;
      if (auto* session = Registry::find<DashboardController>(); session && user)
        session->setCurrentUser(*user);
      CustomSnackBar::instance()->snackBarSuccess(message);
    } else {
      CustomSnackBar::instance()->snackBarError(Failure::pressMessage(FailureReason::ServerError, message));
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return;
    Failure::showPressFailure(Failure::of(e));
  }
  // Reached after success, refusal and exception alike; the early returns either come before the
  // flag is set or find the controller gone.
  setUpdating(false);
}

// True only for a confirmed deletion; a press while one is running, a refusal and an exception
// give false.
QCoro::Task<bool> EditProfileController::deleteAccount() {
  if (deleting_) co_return false;
  QPointer<EditProfileController> self(this);
  setDeleting(true);
  bool confirmed = false;
  try {
    // (Built before the wait: GCC 12 cannot keep a braced list alive across co_await.)
    QList<QPair<QString, QString>> fields;
    fields.append({QStringLiteral("old_password"), deletePassword_});
    const HttpAnswer answer = co_await Http::postForm(QStringLiteral("/account-delete"), fields, HeaderGroup::Hand);
    if (!self) co_return false;
    const nlohmann::json body = RemoteServices::parseLenient(answer.body);
    const QString message = RemoteServices::messageText(body);
    confirmed = deletionConfirmed(answer.status, body);
    if (confirmed) {
      CustomSnackBar::instance()->snackBarSuccess(message);
    } else {
      // A 200 that did not confirm, such as {"success": false}, is reported as Unreadable, other
      // statuses as ServerError.
      const FailureReason why = answer.status == 200 ? FailureReason::Unreadable : FailureReason::ServerError;
      CustomSnackBar::instance()->snackBarError(Failure::pressMessage(why, message));
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return false;
    Failure::showPressFailure(Failure::of(e));
  }
  setDeleting(false);
  co_return confirmed;
}

// Plain entry points for callers that cannot await: each hands its coroutine to runLogged and
// drops the result.
void EditProfileController::startGetProfileData() { runLogged(getProfileData()); }
void EditProfileController::startGetImage() { runLogged(getImage()); }
void EditProfileController::startUpdateProfile() { runLogged(updateProfile()); }
