// What the app keeps on the device: one key-value store (a JSON file written atomically whenever a value
// changes) for the preferences, and the session token as a secret in the system credential store — two
// copies of it, the store's "token" and the preference store's "token". When no credential store is
// available the token lives in memory only, and the student is told once.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // nullopt: no value. Throws nothing; a store that cannot be reached answers as unavailable().
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<bool> write(QString key, QString value) = 0;
  virtual QCoro::Task<bool> remove(QString key) = 0;
  virtual bool available() const = 0;
};

// The system credential store (Secret Service on Linux, Credential Manager on Windows) through QtKeychain.
std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service);
std::unique_ptr<SecretStore> makeMemorySecretStore();

class LocalStore : public QObject {
  Q_OBJECT
 public:
  // Opens the store in the folder (creating it) and loads the secrets; ready when the task ends.
  static QCoro::Task<void> open(QString folder, std::unique_ptr<SecretStore> secrets = nullptr);
  static LocalStore& instance();
  static bool isOpen();

  // Preferences (the JSON file). Writing the same value again writes nothing.
  QVariant value(const QString& key) const;
  bool contains(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);
  void erase();  // everything, the token copies included

  // The token copies.
  std::optional<QString> token() const { return token_; }
  std::optional<QString> preferenceToken() const { return preferenceToken_; }
  void setToken(const QString& token);           // both copies
  void removeToken();                            // the store's copy
  void removePreferenceToken();                  // the preference store's copy
  bool secretsPersist() const { return secrets_ && secrets_->available(); }
  // Writes and removals of the token copies still on their way to the credential store. The app waits for
  // them (a few seconds at most) before it quits, so a sign-out just before closing is not undone.
  static int pendingSecrets();
  static void finishPendingSecrets(int timeoutMs);
  QString folder() const { return folder_; }

 signals:
  void changed(const QString& key);
  // Once per process, when a token is kept in memory only.
  void secretsNotPersisted();

 private:
  LocalStore() = default;
  bool write();

  QString folder_;
  QJsonObject values_;
  std::unique_ptr<SecretStore> secrets_;
  std::optional<QString> token_;
  std::optional<QString> preferenceToken_;
  bool toldNotPersisted_ = false;
};
