// The profile screen's controller: the profile as read from the server (with the places it names), the
// form's texts, the picked picture, the update, and the account's deletion (asked for by the settings
// screen's dialog). A fresh one per opening of the profile screen; released when no screen uses it.
#pragma once

#include "LoadState.h"
#include "Model/Cart/Country.h"
#include "Model/User/User.h"
#include "RemoteServices.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The profile form's texts as they go back to the server.
struct ProfileTexts {
  QString name, email, phone, address, zip, about;
};

class EditProfileController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  // The profile read's outcome: the form shows only once it is loaded; a failure shows its reason with Retry.
  Q_PROPERTY(LoadState* loadState READ loadState CONSTANT)
  Q_PROPERTY(QString pickedImagePath READ pickedImagePath NOTIFY pickedImagePathChanged)
  Q_PROPERTY(QString imageAddress READ imageAddress NOTIFY imageAddressChanged)
  Q_PROPERTY(QVariantList countries READ countriesForQml NOTIFY placesChanged)
  Q_PROPERTY(QVariantList states READ statesForQml NOTIFY placesChanged)
  Q_PROPERTY(QVariantList cities READ citiesForQml NOTIFY placesChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY textsChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY textsChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY textsChanged)
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY textsChanged)
  Q_PROPERTY(QString zip READ zip WRITE setZip NOTIFY textsChanged)
  Q_PROPERTY(QString about READ about WRITE setAbout NOTIFY textsChanged)
  Q_PROPERTY(QString countryName READ countryName NOTIFY textsChanged)
  Q_PROPERTY(QString stateName READ stateName NOTIFY textsChanged)
  Q_PROPERTY(QString cityName READ cityName NOTIFY textsChanged)
  // The password typed into the deletion dialog.
  Q_PROPERTY(QString deletePassword READ deletePassword WRITE setDeletePassword NOTIFY textsChanged)
  // The e-mail of the account as read (the deletion dialog names it).
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY userChanged)
  Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged)
  Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
  Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY avatarChanged)
  Q_PROPERTY(bool hasPickedImage READ hasPickedImage NOTIFY avatarChanged)

 public:
  explicit EditProfileController(QObject* parent = nullptr);
  ~EditProfileController() override;

  // ---- rules ----
  // The place whose id, as text, equals the user's value as text (a number or a text of digits); none
  // for a null or absent value.
  static std::optional<AllCountry> matchPlace(const std::vector<AllCountry>& places, const nlohmann::json& userValue);
  // Whether the user's state names a state: neither 0 nor absent (nor null).
  static bool namesState(const nlohmann::json& state);
  // A value of the user read as the form's text: its text form, empty for null or absent.
  static QString formText(const nlohmann::json& value);
  // A place as it goes back: the matched place's id; unmatched, the user's own value; "null" when the
  // user has none.
  static QString placeField(const std::optional<AllCountry>& matched, const nlohmann::json& userValue);
  // The update's form fields, in the order the server reads them.
  static QList<QPair<QString, QString>> updateFields(const ProfileTexts& texts, const User& user,
                                                     const std::optional<AllCountry>& country,
                                                     const std::optional<AllCountry>& state,
                                                     const std::optional<AllCountry>& city);
  // Name and e-mail are both needed (blanks alone do not count).
  static bool nameAndEmailFilled(const QString& name, const QString& email);
  // The deletion's outcome from its answer: only a 200 whose `success` is not false confirms it.
  static bool deletionConfirmed(int status, const nlohmann::json& body);
  // The picture types the chooser offers.
  static QStringList pictureNameFilters();
  // Whether a file decodes as a picture (a document renamed .png does not).
  static bool isPicture(const QString& path);
  // What the avatar shows: the picked file, else the user's picture, else the default picture.
  static QUrl avatarFor(const QString& pickedPath, const QString& imageAddress);

  // ---- state ----
  bool loading() const { return loading_; }
  LoadState* loadState() { return &loadState_; }
  QString pickedImagePath() const { return pickedImagePath_; }
  QString imageAddress() const { return imageAddress_; }
  const User& user() const { return user_; }
  const std::vector<AllCountry>& countries() const { return countries_; }
  const std::vector<AllCountry>& states() const { return states_; }
  const std::vector<AllCountry>& cities() const { return cities_; }
  const std::optional<AllCountry>& selectedCountry() const { return selectedCountry_; }
  const std::optional<AllCountry>& selectedState() const { return selectedState_; }
  const std::optional<AllCountry>& selectedCity() const { return selectedCity_; }
  QVariantList countriesForQml() const { return placesForQml(countries_); }
  QVariantList statesForQml() const { return placesForQml(states_); }
  QVariantList citiesForQml() const { return placesForQml(cities_); }
  QString name() const { return texts_.name; }
  QString email() const { return texts_.email; }
  QString phone() const { return texts_.phone; }
  QString address() const { return texts_.address; }
  QString zip() const { return texts_.zip; }
  QString about() const { return texts_.about; }
  QString countryName() const { return countryName_; }
  QString stateName() const { return stateName_; }
  QString cityName() const { return cityName_; }
  QString deletePassword() const { return deletePassword_; }
  QString accountEmail() const { return QString::fromStdString(user_.email.value_or("")); }
  void setName(const QString& v) { setText(texts_.name, v); }
  void setEmail(const QString& v) { setText(texts_.email, v); }
  void setPhone(const QString& v) { setText(texts_.phone, v); }
  void setAddress(const QString& v) { setText(texts_.address, v); }
  void setZip(const QString& v) { setText(texts_.zip, v); }
  void setAbout(const QString& v) { setText(texts_.about, v); }
  void setDeletePassword(const QString& v) { setText(deletePassword_, v); }
  bool updating() const { return updating_; }
  bool deleting() const { return deleting_; }
  QUrl avatarSource() const { return avatarFor(pickedImagePath_, imageAddress_); }
  bool hasPickedImage() const { return !pickedImagePath_.isEmpty(); }

  // ---- operations ----
  // Reads /user and the places it names, then fills the form. Yields the user read (the previous one when
  // the server refused).
  QCoro::Task<std::optional<User>> getProfileData();
  // The place lists, also kept here. A refusal shows the server's message; the countries' read also
  // catches request errors (logged, nothing).
  QCoro::Task<std::optional<CountryList>> getCountries();
  QCoro::Task<std::optional<CountryList>> getStates(qint64 countryId);
  QCoro::Task<std::optional<CountryList>> getCities(qint64 stateId);
  // Asks the file chooser for a picture; none chosen keeps an earlier pick and says so.
  QCoro::Task<void> getImage();
  // Sends the form (and the picked picture); on acceptance reads the profile again and hands the user to
  // the session.
  QCoro::Task<void> updateProfile();
  // Deletes the account with the password typed into the dialog; true when the server confirmed it.
  QCoro::Task<bool> deleteAccount();

  Q_INVOKABLE void startGetProfileData();
  Q_INVOKABLE void startGetImage();
  Q_INVOKABLE void startUpdateProfile();
  // A picture dropped on the avatar: chosen as with the chooser.
  Q_INVOKABLE void pickDroppedFile(const QUrl& file);

 signals:
  void loadingChanged();
  void pickedImagePathChanged();
  void imageAddressChanged();
  void placesChanged();
  void textsChanged();
  void userChanged();
  void updatingChanged();
  void deletingChanged();
  void avatarChanged();

 private:
  friend class SettingsController;
  static QVariantList placesForQml(const std::vector<AllCountry>& places);
  using PlaceRequest = QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>>;
  // A place list's answer: a refusal shows the server's message and is nothing.
  QCoro::Task<std::optional<CountryList>> readPlaces(PlaceRequest request);
  void setLoading(bool on);
  void setUpdating(bool on);
  void setDeleting(bool on);
  void setPickedImagePath(const QString& path);
  void setImageAddress(const QString& address);
  void setText(QString& field, const QString& value);
  // Chooses a file when it is a picture; otherwise as if none was chosen.
  void choose(const std::optional<QString>& path);
  void fillTexts();

  bool loading_ = false;
  LoadState loadState_;
  User user_;
  QString pickedImagePath_, imageAddress_;
  std::vector<AllCountry> countries_, states_, cities_;
  std::optional<AllCountry> selectedCountry_, selectedState_, selectedCity_;
  ProfileTexts texts_;
  QString countryName_, stateName_, cityName_, deletePassword_;
  bool updating_ = false;
  bool deleting_ = false;
  // Why the last place list read failed (None when it did not).
  FailureReason placeFailure_ = FailureReason::None;
};
