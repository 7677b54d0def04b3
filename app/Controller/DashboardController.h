// The session controller: who is signed in (derived from the stored token only), the user's profile,
// sign-in, registration, sign-out, the sign-in and registration forms' state, and the shell's selected tab.
// One instance for the whole process, reached through the registry.
#pragma once

#include "Model/User/User.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class DashboardController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
  Q_PROPERTY(bool registerMode READ registerMode NOTIFY registerModeChanged)
  Q_PROPERTY(bool hideSignInPassword READ hideSignInPassword WRITE setHideSignInPassword NOTIFY hidingChanged)
  Q_PROPERTY(bool hideRegisterPassword READ hideRegisterPassword WRITE setHideRegisterPassword NOTIFY hidingChanged)
  Q_PROPERTY(bool hideRegisterConfirm READ hideRegisterConfirm WRITE setHideRegisterConfirm NOTIFY hidingChanged)
  // The forms' texts, kept for the life of the process.
  Q_PROPERTY(QString signInEmail READ signInEmail WRITE setSignInEmail NOTIFY formChanged)
  Q_PROPERTY(QString signInPassword READ signInPassword WRITE setSignInPassword NOTIFY formChanged)
  Q_PROPERTY(QString registerName READ registerName WRITE setRegisterName NOTIFY formChanged)
  Q_PROPERTY(QString registerEmail READ registerEmail WRITE setRegisterEmail NOTIFY formChanged)
  Q_PROPERTY(QString registerPhone READ registerPhone WRITE setRegisterPhone NOTIFY formChanged)
  Q_PROPERTY(QString registerPassword READ registerPassword WRITE setRegisterPassword NOTIFY formChanged)
  Q_PROPERTY(QString registerConfirmPassword READ registerConfirmPassword WRITE setRegisterConfirmPassword
                 NOTIFY formChanged)
  // The signed-in user, as the drawer and the profile screens show it.
  Q_PROPERTY(QVariantMap currentUser READ currentUserForQml NOTIFY currentUserChanged)
  Q_PROPERTY(QString userName READ userName NOTIFY currentUserChanged)
  Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY avatarChanged)
  Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)

 public:
  explicit DashboardController(QObject* parent = nullptr);

  bool busy() const { return busy_; }
  void setBusy(bool busy);
  bool signedIn() const { return signedIn_; }
  QString statusText() const { return statusText_; }
  bool registerMode() const { return registerMode_; }
  bool hideSignInPassword() const { return hideSignInPassword_; }
  bool hideRegisterPassword() const { return hideRegisterPassword_; }
  bool hideRegisterConfirm() const { return hideRegisterConfirm_; }
  void setHideSignInPassword(bool hide);
  void setHideRegisterPassword(bool hide);
  void setHideRegisterConfirm(bool hide);

  QString signInEmail() const { return signInEmail_; }
  QString signInPassword() const { return signInPassword_; }
  QString registerName() const { return registerName_; }
  QString registerEmail() const { return registerEmail_; }
  QString registerPhone() const { return registerPhone_; }
  QString registerPassword() const { return registerPassword_; }
  QString registerConfirmPassword() const { return registerConfirmPassword_; }
  void setSignInEmail(const QString& v) { setText(signInEmail_, v); }
  void setSignInPassword(const QString& v) { setText(signInPassword_, v); }
  void setRegisterName(const QString& v) { setText(registerName_, v); }
  void setRegisterEmail(const QString& v) { setText(registerEmail_, v); }
  void setRegisterPhone(const QString& v) { setText(registerPhone_, v); }
  void setRegisterPassword(const QString& v) { setText(registerPassword_, v); }
  void setRegisterConfirmPassword(const QString& v) { setText(registerConfirmPassword_, v); }

  const User& currentUser() const { return currentUser_; }
  // A profile read elsewhere (the profile screen after an update) replaces the session's.
  void setCurrentUser(User user);
  QVariantMap currentUserForQml() const;
  QString userName() const { return QString::fromStdString(currentUser_.name.value_or("")); }
  QString accessToken() const { return accessToken_; }
  int tabIndex() const { return tabIndex_; }
  void setTabIndex(int index);

  // The drawer's avatar: the placeholder while busy, else the user's picture address, else the default.
  static QUrl avatarFor(bool busy, const std::string& image);
  QUrl avatarSource() const { return avatarFor(busy_, currentUser_.image); }
  // What a tab shows: the home screen, the cart, the learning dashboard or the sign-in form.
  enum Page { HomePage, CartPage, LearningPage, SignInPage };
  Q_ENUM(Page)
  Q_INVOKABLE static int pageForTab(int index, bool signedIn) {
    if (index == 0) return HomePage;
    if (!signedIn) return SignInPage;
    return index == 1 ? CartPage : index == 2 ? LearningPage : HomePage;
  }
  // The tab the shell shows once its drawer closes.
  static int tabAfterDrawerClosed(bool signedIn) { return signedIn ? 0 : 2; }
  // The only token sign-in keeps: one longer than 5 characters.
  static bool keepsToken(const QString& token) { return token.size() > 5; }

  // Operations (the task forms are what tests and other controllers wait for).
  QCoro::Task<bool> checkToken();
  QCoro::Task<std::optional<User>> getProfileData();
  QCoro::Task<void> fetchUserLogin();
  QCoro::Task<void> fetchUserRegister();
  void saveToken(const QString& token);
  std::optional<QString> loadData() const;
  QCoro::Task<std::optional<QString>> loadUserToken();
  QCoro::Task<void> removeToken();
  QCoro::Task<void> forceLogout();
  QCoro::Task<void> changeTabIndexTask(int index);

  // Starters for the screens.
  Q_INVOKABLE void startCheckToken();
  Q_INVOKABLE void startFetchUserLogin();
  Q_INVOKABLE void startFetchUserRegister();
  Q_INVOKABLE void startRemoveToken();
  Q_INVOKABLE void startGetProfileData();
  Q_INVOKABLE void changeTabIndex(int index);
  Q_INVOKABLE void showRegisterScreen();
  Q_INVOKABLE void setupNotification() {}  // the desktop has no push messages
  Q_INVOKABLE void drawerClosed() { setTabIndex(tabAfterDrawerClosed(signedIn_)); }
  Q_INVOKABLE void toggleHideSignInPassword() { setHideSignInPassword(!hideSignInPassword_); }
  Q_INVOKABLE void toggleHideRegisterPassword() { setHideRegisterPassword(!hideRegisterPassword_); }
  Q_INVOKABLE void toggleHideRegisterConfirm() { setHideRegisterConfirm(!hideRegisterConfirm_); }

 signals:
  void busyChanged();
  void signedInChanged();
  void statusTextChanged();
  void registerModeChanged();
  void hidingChanged();
  void formChanged();
  void currentUserChanged();
  void avatarChanged();
  void tabIndexChanged();

 private:
  void setSignedIn(bool signedIn);
  void setStatusText(const QString& text);
  void setRegisterMode(bool on);
  void setText(QString& field, const QString& value);
  void setFlag(bool& flag, bool value);
  // The translation of a key phrase.
  static QString tr_(const char* key);
  // The cart controller's part in the session (it may not be registered).
  void emptyCart();
  void reloadCart();
  QCoro::Task<void> reloadTranslations();
  QCoro::Task<void> signOutLocally();

  bool busy_ = false;
  bool signedIn_ = false;
  QString statusText_;
  bool registerMode_ = false;
  bool hideSignInPassword_ = true;
  bool hideRegisterPassword_ = true;
  bool hideRegisterConfirm_ = true;
  QString signInEmail_, signInPassword_;
  QString registerName_, registerEmail_, registerPhone_, registerPassword_, registerConfirmPassword_;
  User currentUser_;
  QString accessToken_;
  int tabIndex_ = 0;
};
