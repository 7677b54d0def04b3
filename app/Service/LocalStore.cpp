/*
 * Keeps preferences in a JSON file and two token copies in a secret store, while reads are
 * answered from memory. open() loads both and falls back to a memory store when the secret store
 * proves unavailable, so the tokens are ready only once its task ends. Later changes reach memory
 * first; the file is then written at once, while secret writes run as tasks no caller awaits.
 * Those tasks are counted, and quitting waits a limited time for the count to reach zero.
 */
#include "LocalStore.h"
#include <QEventLoop>
#include <QElapsedTimer>
#include <QCoreApplication>
#include "Preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "utils/Async.h"

#include <chrono>
#include <iostream>

namespace {

constexpr const char* kStoreFile = "store.json";
constexpr const char* kTokenKey = "token";
constexpr const char* kPreferenceTokenKey = "preferences.token";
constexpr std::chrono::milliseconds kSecretStoreTimeout{5000};

LocalStore* g_store = nullptr;

class MemorySecretStore final : public SecretStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    auto it = values_.find(key);
    co_return it == values_.end() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<bool> write(QString key, QString value) override {
    values_.insert(key, value);
    co_return true;
  }
  QCoro::Task<bool> remove(QString key) override {
    values_.remove(key);
    co_return true;
  }
  // False although reads and writes work: it tells secretsPersist() that these values end with the
  // process.
  bool available() const override { return false; }

 private:
  QHash<QString, QString> values_;
};

class KeychainSecretStore final : public SecretStore {
 public:
  explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}

  QCoro::Task<std::optional<QString>> read(QString key) override {
    if (!available_) co_return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    if (!co_await run(job)) co_return std::nullopt;
    if (job->error() == QKeychain::NoError) co_return job->textData();
    // A missing entry also comes here. It gives no value but leaves the store available.
    note(job->error());
    co_return std::nullopt;
  }
  QCoro::Task<bool> write(QString key, QString value) override {
    if (!available_) co_return false;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await run(job)) co_return false;
    note(job->error());
    co_return job->error() == QKeychain::NoError;
  }
  QCoro::Task<bool> remove(QString key) override {
    if (!available_) co_return false;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(key);
    if (!co_await run(job)) co_return false;
    note(job->error());
    // An entry that was not there is as good as removed.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
  }
  bool available() const override { return available_; }

 private:
  // Starts a job and waits for it. A store that does not answer within the time limit counts as no store:
  // the token stays in memory for this run (the job, if it ever ends, deletes itself).
  QCoro::Task<bool> run(QKeychain::Job* job) {
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, kSecretStoreTimeout);
    co_await resumeOnUiThread();
    if (!finished) {
      std::cerr << "error : the credential store did not answer within 5 s; the sign-in is kept in memory only"
                << std::endl;
      // Later calls now return at once. In open(), a first read that times out costs 5 seconds and
      // the second read costs nothing more.
      available_ = false;
      co_return false;
    }
    co_return true;
  }
  // Switches the store off only for errors taken to concern the store as a whole. Others, such as
  // EntryNotFound, leave it in use for the next call.
  void note(QKeychain::Error error) {
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::AccessDeniedByUser ||
        error == QKeychain::OtherError)
      available_ = false;
  }
  QString service_;
  bool available_ = true;
};

}  // namespace

std::unique_ptr<SecretStore> makeKeychainSecretStore(const QString& service) {
  return std::make_unique<KeychainSecretStore>(service);
}
std::unique_ptr<SecretStore> makeMemorySecretStore() { return std::make_unique<MemorySecretStore>(); }

QCoro::Task<void> LocalStore::open(QString folder, std::unique_ptr<SecretStore> secrets) {
  // Opening again reuses the same object, so references from instance() stay valid.
  if (!g_store) g_store = new LocalStore;
  LocalStore& store = *g_store;
  store.folder_ = folder;
  QDir().mkpath(folder);
  // A file beyond the size cap, or one that does not read, gives the defaults (it is replaced at the next
  // change).
  store.values_ = Preferences::read(QDir(folder).filePath(kStoreFile));
  if (!secrets) {
    // One entry per store folder, so separate installations (and tests) never share a session.
    const QByteArray id = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    // The name comes from the absolute path, using the first 12 hex digits of its hash. A store
    // folder that is moved therefore gets a new name and does not find its earlier tokens.
    secrets = makeKeychainSecretStore("vellora-" + QString::fromLatin1(id.toHex().left(12)));
  }
  store.secrets_ = std::move(secrets);
  store.toldNotPersisted_ = false;
  static bool waitsAtQuit = false;
  // Connects once however often open() runs. Without an application object the flag stays false,
  // so a later open() can still connect.
  if (!waitsAtQuit && QCoreApplication::instance()) {
    waitsAtQuit = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { finishPendingSecrets(5000); });
  }
  store.token_ = co_await store.secrets_->read(kTokenKey);
  store.preferenceToken_ = co_await store.secrets_->read(kPreferenceTokenKey);
  // Asked after the reads, because a keychain store starts out as available and learns otherwise
  // only from a job. Both copies are then dropped, so a token from one successful read is not kept
  // without the other.
  if (!store.secrets_->available()) {
    store.secrets_ = makeMemorySecretStore();
    store.token_.reset();
    store.preferenceToken_.reset();
  }
}

LocalStore& LocalStore::instance() {
  if (!g_store) g_store = new LocalStore;
  return *g_store;
}

// instance() can create the object before open(), so existence is not enough and the folder
// decides. This turns true before open() has finished reading the tokens.
bool LocalStore::isOpen() { return g_store && !g_store->folder_.isEmpty(); }

QVariant LocalStore::value(const QString& key) const { return values_.value(key).toVariant(); }
bool LocalStore::contains(const QString& key) const { return values_.contains(key); }

void LocalStore::setValue(const QString& key, const QVariant& value) {
  const QJsonValue v = QJsonValue::fromVariant(value);
  // Compared in JSON form, which is the form that gets saved.
  if (values_.contains(key) && values_.value(key) == v) return;
  values_.insert(key, v);
  write();
  emit changed(key);
}

void LocalStore::remove(const QString& key) {
  if (!values_.contains(key)) return;
  values_.remove(key);
  write();
  emit changed(key);
}

void LocalStore::erase() {
  // Taken before the values are cleared, since the signals below need the names and go out only
  // once the store is empty.
  const QStringList keys = values_.keys();
  values_ = {};
  write();
  removeToken();
  removePreferenceToken();
  // Whoever shows a value (the theme) follows at once.
  for (const QString& key : keys) emit changed(key);
}

bool LocalStore::write() {
  // Before open() there is no folder, and changes stay in memory.
  if (folder_.isEmpty()) return false;
  // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed write
  // leaves the previous content in place.
  QSaveFile file(QDir(folder_).filePath(kStoreFile));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
  return file.commit();
}

namespace {
int g_pendingSecrets = 0;

// A secret-store task nobody waits for: its result is already reflected in memory. Counted until it ends.
void detach(QCoro::Task<bool>&& task) {
  ++g_pendingSecrets;
  // The task is passed as a parameter, not captured: parameters live in the coroutine's frame,
  // while captures would die with this temporary lambda at the first suspension.
  [](QCoro::Task<bool> t) -> QCoro::Task<void> {
    try {
      // An exception is swallowed here so that the count still goes down; otherwise the wait at
      // quit would run to its time limit.
      co_await t;
    } catch (...) {
    }
    --g_pendingSecrets;
  }(std::move(task));
}
}  // namespace

int LocalStore::pendingSecrets() { return g_pendingSecrets; }

void LocalStore::finishPendingSecrets(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // Secret jobs finish through the event loop, so it is kept running here. A plain sleep would
  // block the very answers being waited for.
  while (g_pendingSecrets > 0 && clock.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void LocalStore::setToken(const QString& token) {
  // Memory is set before the writes start, so token() gives the new value at once, whatever the
  // secret store answers.
  token_ = token;
  preferenceToken_ = token;
  if (secrets_) {
    detach(secrets_->write(kTokenKey, token));
    detach(secrets_->write(kPreferenceTokenKey, token));
  }
  // The flag limits this to one notice until open() clears it again.
  if (!secretsPersist() && !toldNotPersisted_) {
    toldNotPersisted_ = true;
    emit secretsNotPersisted();
  }
  emit changed(kTokenKey);
}

void LocalStore::removeToken() {
  token_.reset();
  if (secrets_) detach(secrets_->remove(kTokenKey));
  emit changed(kTokenKey);
}

void LocalStore::removePreferenceToken() {
  // This copy is cleared without a changed() signal, unlike the one in removeToken().
  preferenceToken_.reset();
  if (secrets_) detach(secrets_->remove(kPreferenceTokenKey));
}
