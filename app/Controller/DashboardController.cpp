#include "DashboardController.h"

#include <QPointer>
#include "utils/Async.h"

#include "CustomSnackBar.h"
#include "Http.h"
#include "LoadState.h"
#include "LocalStore.h"
#include "Navigation.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"
#include "utils/Assets.h"

#include <QJsonDocument>

#include <iostream>

namespace {

// A JSON value as a text: a string as it is, null or absent as "", anything else written out.
QString textOf(const nlohmann::json* value) {
  if (!value || value->is_null()) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}


// Runs a task for a screen: errors are logged, and the busy flag never stays set behind one.
template <class Task>
void startLogged(DashboardController* self, Task task) {
  [](DashboardController* s, Task t) -> QCoro::Task<void> {
    try {
      co_await t;
    } catch (const std::exception& e) {
      // The press gets an answer: the reason, in the error snackbar.
      logError(e);
      s->setBusy(false);
      Failure::showPressFailure(Failure::of(e));
    }
  }(self, std::move(task));
}

}  // namespace

DashboardController::DashboardController(QObject* parent) : QObject(parent) {
  // Start: the signed-in flag from the stored token, decided before anything can ask. Signed out, the
  // stale copies go; the translation table is already being loaded by the site controller's own start.
  const auto token = LocalStore::instance().token();
  if (token && !token->isEmpty()) {
    signedIn_ = true;
    setupNotification();
    QMetaObject::invokeMethod(this, [this] { startGetProfileData(); }, Qt::QueuedConnection);
  } else if (LocalStore::isOpen()) {
    LocalStore::instance().removePreferenceToken();
    if (token) LocalStore::instance().removeToken();
  }
  // A token removed elsewhere (the settings screen erasing the store) signs out at once.
  connect(&LocalStore::instance(), &LocalStore::changed, this, [this](const QString& key) {
    if (key != QLatin1String("token") || !signedIn_) return;
    const auto t = LocalStore::instance().token();
    if (!t || t->isEmpty()) setSignedIn(false);
  });
}

// ---- fields ----

void DashboardController::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
  emit avatarChanged();
}

void DashboardController::setSignedIn(bool signedIn) {
  if (signedIn_ == signedIn) return;
  signedIn_ = signedIn;
  emit signedInChanged();
}

void DashboardController::setStatusText(const QString& text) {
  if (statusText_ == text) return;
  statusText_ = text;
  emit statusTextChanged();
}

void DashboardController::setRegisterMode(bool on) {
  if (registerMode_ == on) return;
  registerMode_ = on;
  emit registerModeChanged();
}

void DashboardController::setFlag(bool& flag, bool value) {
  if (flag == value) return;
  flag = value;
  emit hidingChanged();
}

void DashboardController::setHideSignInPassword(bool hide) { setFlag(hideSignInPassword_, hide); }
void DashboardController::setHideRegisterPassword(bool hide) { setFlag(hideRegisterPassword_, hide); }
void DashboardController::setHideRegisterConfirm(bool hide) { setFlag(hideRegisterConfirm_, hide); }

void DashboardController::setText(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  emit formChanged();
}

void DashboardController::setCurrentUser(User user) {
  currentUser_ = std::move(user);
  emit currentUserChanged();
  emit avatarChanged();
}

void DashboardController::setTabIndex(int index) {
  if (tabIndex_ == index) return;
  tabIndex_ = index;
  emit tabIndexChanged();
}

QVariantMap DashboardController::currentUserForQml() const {
  return QJsonDocument::fromJson(QByteArray::fromStdString(currentUser_.toJson().dump())).object().toVariantMap();
}

QUrl DashboardController::avatarFor(bool busy, const std::string& image) {
  if (busy) return Assets::url("images/fcimg.png");
  if (!image.empty()) return QUrl(QString::fromStdString(image));
  return Assets::url("images/profile.jpg");
}

QString DashboardController::tr_(const char* key) {
  const QString k = QString::fromUtf8(key);
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(k) : k;
}

// ---- the cart's part ----

void DashboardController::emptyCart() {
  if (!Registry::isRegistered("CartController")) return;
  QObject* cart = Registry::find("CartController");
  if (cart && cart->metaObject()->indexOfMethod("clearCartItems()") >= 0)
    QMetaObject::invokeMethod(cart, "clearCartItems");
}

void DashboardController::reloadCart() {
  if (!Registry::isRegistered("CartController")) return;
  QObject* cart = Registry::find("CartController");
  if (cart && cart->metaObject()->indexOfMethod("startGetCartList()") >= 0)
    QMetaObject::invokeMethod(cart, "startGetCartList");
}

QCoro::Task<void> DashboardController::reloadTranslations() {
  if (auto* site = Registry::find<SiteController>()) co_await site->getLanguage();
}

// ---- operations ----

QCoro::Task<bool> DashboardController::checkToken() {
  const auto token = LocalStore::instance().token();
  if (token && !token->isEmpty()) {
    setSignedIn(true);
    startGetProfileData();
    co_return true;
  }
  setSignedIn(false);
  LocalStore::instance().removePreferenceToken();
  LocalStore::instance().removeToken();
  emptyCart();
  co_await reloadTranslations();
  co_return false;
}

QCoro::Task<std::optional<User>> DashboardController::getProfileData() {
  // The controller can go (a sign-out's reset, the end of the run) while the profile is on its way.
  QPointer<DashboardController> self(this);
  std::optional<User> user;
  try {
    user = co_await RemoteServices::getProfile();
  } catch (const UnreadableAnswer&) {
    if (self) setCurrentUser({});
    throw;
  }
  if (self) setCurrentUser(user.value_or(User{}));
  co_return user;
}

void DashboardController::saveToken(const QString& token) {
  if (keepsToken(token)) LocalStore::instance().setToken(token);
}

std::optional<QString> DashboardController::loadData() const { return LocalStore::instance().preferenceToken(); }

QCoro::Task<std::optional<QString>> DashboardController::loadUserToken() {
  const auto token = loadData();
  if (!token) {
    LocalStore::instance().removeToken();
    co_return std::nullopt;
  }
  co_await checkToken();
  reloadCart();
  setBusy(false);
  co_return token;
}

QCoro::Task<void> DashboardController::fetchUserLogin() {
  setBusy(true);
  std::optional<nlohmann::json> body;
  try {
    body = co_await RemoteServices::login(signInEmail_, signInPassword_);
  } catch (...) {
    setBusy(false);
    throw;
  }
  if (body) {
    const nlohmann::json& data = RemoteServices::dataOf(*body);
    const nlohmann::json* verify = member(data, "is_verify");
    if (!verify || verify->is_null()) {
      setStatusText(tr_("Not verified"));
      CustomSnackBar::instance()->bottom(
          tr_("Verify Your Email Address"),
          tr_("Before proceeding, please check your email for a verification link Login in Using that Link."),
          /*success=*/false, CustomSnackBar::longDuration);
    } else {
      const nlohmann::json* token = member(data, "access_token");
      accessToken_ = token && token->is_string() ? QString::fromStdString(token->get<std::string>()) : QString();
      setStatusText(textOf(member(*body, "message")));
      if (keepsToken(accessToken_)) {
        // The password is not kept once it has done its work (the e-mail stays for the next time).
        setSignInPassword(QString());
        try {
          saveToken(accessToken_);
          co_await loadUserToken();
          setupNotification();
          co_await reloadTranslations();
        } catch (...) {
          setBusy(false);
          throw;
        }
      }
    }
  }
  setBusy(false);
}

QCoro::Task<void> DashboardController::fetchUserRegister() {
  setBusy(true);
  try {
    const auto body = co_await RemoteServices::registerUser(registerName_, registerEmail_, registerPhone_,
                                                            registerPassword_, registerConfirmPassword_);
    const nlohmann::json* success = body ? member(*body, "success") : nullptr;
    if (success && success->is_boolean() && success->get<bool>()) {
      setRegisterMode(false);
      // The new account's e-mail waits in the sign-in form.
      setSignInEmail(registerEmail_);
      setSignInPassword(QString());
      for (QString* field :
           {&registerName_, &registerEmail_, &registerPhone_, &registerPassword_, &registerConfirmPassword_})
        setText(*field, QString());
      CustomSnackBar::instance()->bottom(textOf(member(*body, "message")), QString(), /*success=*/true);
    } else if (body) {
      // Refused with a 200: the server's reason (the press never passes in silence).
      CustomSnackBar::instance()->bottom(Failure::pressMessage(FailureReason::ServerError, textOf(member(*body, "message"))),
                                         QString(), /*success=*/false);
    }
  } catch (const std::exception& e) {
    logError(e);
    Failure::showPressFailure(Failure::of(e));
  }
  setBusy(false);
}

QCoro::Task<void> DashboardController::signOutLocally() {
  LocalStore::instance().removePreferenceToken();
  LocalStore::instance().removeToken();
  accessToken_.clear();
  setSignInPassword(QString());
  emptyCart();
  setSignedIn(false);
  co_await reloadTranslations();
}

QCoro::Task<void> DashboardController::removeToken() {
  // Signing out always signs out here: whatever /logout answers (an error page, a reset, no server), both
  // token copies go and the session ends. The server is told when it can be, and the message says which.
  QString message;
  int status = 0;
  try {
    const HttpAnswer answer = co_await Http::get("/logout", HeaderGroup::WithToken);
    status = answer.status;
    message = textOf(member(RemoteServices::parseLenient(answer.body), "message"));
  } catch (const std::exception& e) {
    logError(e);
  }
  if (status == 0) {
    co_await signOutLocally();
    setStatusText(tr_("Logged out"));
    CustomSnackBar::instance()->bottomPrimary(tr_("Done"),
                                              tr_("You have been signed out on this computer; the server could not be told."));
    co_return;
  }
  if (status != 200) {
    co_await forceLogout();
    CustomSnackBar::instance()->bottomColored(tr_("Error in Sign out"), message, CustomSnackBar::red);
    co_return;
  }
  co_await signOutLocally();
  setStatusText(tr_("Logged out"));
  CustomSnackBar::instance()->bottomPrimary(tr_("Done"), message);
}

QCoro::Task<void> DashboardController::forceLogout() {
  co_await signOutLocally();
  setStatusText(tr_("Logged out"));
  CustomSnackBar::instance()->bottomPrimary(tr_("Done"), QStringLiteral("You have been logged out."));
}

void DashboardController::showRegisterScreen() { setRegisterMode(!registerMode_); }

QCoro::Task<void> DashboardController::changeTabIndexTask(int index) {
  setTabIndex(index);
  // A translation table that failed to load is tried again on every tab change (signed out, the session
  // check below reloads it anyway).
  if (auto* site = Registry::find<SiteController>(); site && signedIn_) site->retryIfFailed();
  if (index == 3 && signedIn_) {
    startGetProfileData();
    Navigation::instance()->openDrawer();
  }
  if (index == 1 && signedIn_) {
    emptyCart();
    reloadCart();
  }
  co_await checkToken();
}

// ---- starters ----

void DashboardController::startCheckToken() { startLogged(this, checkToken()); }
void DashboardController::startFetchUserLogin() { startLogged(this, fetchUserLogin()); }
void DashboardController::startFetchUserRegister() { startLogged(this, fetchUserRegister()); }
void DashboardController::startRemoveToken() { startLogged(this, removeToken()); }
void DashboardController::startGetProfileData() {
  [](DashboardController* self) -> QCoro::Task<void> {
    try {
      co_await self->getProfileData();
    } catch (const std::exception& e) {
      logError(e);
    }
  }(this);
}
void DashboardController::changeTabIndex(int index) { startLogged(this, changeTabIndexTask(index)); }
