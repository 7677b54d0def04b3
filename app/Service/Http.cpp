#include "Http.h"

#include "AppConfig.h"
#include "LocalStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include "utils/Async.h"

#include <memory>

namespace {

QNetworkAccessManager* g_client = nullptr;

void applyHeaders(QNetworkRequest& request, HeaderGroup group) {
  using app_config::header;
  switch (group) {
    case HeaderGroup::WithToken:
      for (const auto& [name, value] : header(LocalStore::instance().token())) request.setRawHeader(name, value);
      break;
    case HeaderGroup::WithoutToken:
      for (const auto& [name, value] : header()) request.setRawHeader(name, value);
      break;
    case HeaderGroup::Hand:
      // Set one by one as for JSON; the multipart encoder then puts its own Content-Type in place.
      for (const auto& [name, value] : header(LocalStore::instance().token())) request.setRawHeader(name, value);
      break;
    case HeaderGroup::Min:
      request.setRawHeader("Content-Type", "application/json");
      request.setRawHeader("Accept", "application/json");
      break;
    case HeaderGroup::None:
      break;
  }
}

QNetworkRequest makeRequest(const QString& url, HeaderGroup group) {
  QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(0);  // no time-out of our own
  applyHeaders(request, group);
  return request;
}

QCoro::Task<HttpAnswer> finish(QNetworkReply* raw) {
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
  // The reply's finished signal; then back to the application's thread whatever thread signalled.
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  co_await resumeOnUiThread();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  HttpAnswer answer;
  answer.body = reply->readAll();
  if (!status.isValid()) throw NetworkError(reply->errorString().toStdString());
  answer.status = status.toInt();
  // A 200 whose body did not arrive whole is a failure of the network, not an answer.
  if (answer.status == 200 && reply->error() != QNetworkReply::NoError)
    throw NetworkError(reply->errorString().toStdString());
  co_return answer;
}

QString apiUrl(const QString& path) { return app_config::baseUrl() + path; }

}  // namespace

namespace {

class CachingClient : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
    QNetworkRequest request(original);
    if (op == GetOperation)
      request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    return QNetworkAccessManager::createRequest(op, request, data);
  }
};

class CachingFactory : public QQmlNetworkAccessManagerFactory {
 public:
  explicit CachingFactory(QString folder) : folder_(std::move(folder)) {}
  // Called once on each of the engine's threads that load (the picture reader, the UI thread). Each client
  // keeps its own folder, named after its thread, so two caches never write and trim the same files.
  QNetworkAccessManager* create(QObject* parent) override {
    auto* client = new CachingClient(parent);
    auto* cache = new QNetworkDiskCache(client);
    QString thread = QThread::currentThread()->objectName();
    thread.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    cache->setCacheDirectory(QDir(folder_).filePath(thread.isEmpty() ? QStringLiteral("main") : thread));
    cache->setMaximumCacheSize(100 * 1024 * 1024);
    client->setCache(cache);
    return client;
  }

 private:
  const QString folder_;
};

}  // namespace

void MyHttpoverrides::installForScreens(QQmlEngine* engine, const QString& folder) {
  if (!engine || engine->networkAccessManagerFactory()) return;
  engine->setNetworkAccessManagerFactory(new CachingFactory(folder));
}

void MyHttpoverrides::install() {
  if (!g_client) g_client = new QNetworkAccessManager;
}

QNetworkAccessManager& MyHttpoverrides::client() {
  install();
  return *g_client;
}

namespace Http {

QString encode(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QCoro::Task<HttpAnswer> get(QString path, HeaderGroup headers) {
  co_return co_await finish(MyHttpoverrides::client().get(makeRequest(apiUrl(path), headers)));
}

QCoro::Task<HttpAnswer> getUrl(QString url, HeaderGroup headers) {
  co_return co_await finish(MyHttpoverrides::client().get(makeRequest(url, headers)));
}

QCoro::Task<HttpAnswer> postJson(QString path, QByteArray json, HeaderGroup headers) {
  co_return co_await finish(MyHttpoverrides::client().post(makeRequest(apiUrl(path), headers), json));
}

QCoro::Task<HttpAnswer> postEmpty(QString path, HeaderGroup headers) {
  co_return co_await finish(MyHttpoverrides::client().post(makeRequest(apiUrl(path), headers), QByteArray()));
}

QCoro::Task<HttpAnswer> postForm(QString path, QList<QPair<QString, QString>> fields, HeaderGroup headers,
                                 std::optional<FilePart> file) {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const auto& [name, value] : fields) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    multipart->append(part);
  }
  if (file) {
    auto* device = new QFile(file->path, multipart);
    if (!device->open(QIODevice::ReadOnly)) {
      delete multipart;
      throw NetworkError("cannot read " + file->path.toStdString());
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                       .arg(file->field, QFileInfo(file->path).fileName()));
    part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    part.setBodyDevice(device);
    multipart->append(part);
  }
  QNetworkRequest request = makeRequest(apiUrl(path), headers);
  // The form's own type (with its boundary) replaces the JSON one.
  request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + multipart->boundary());
  QNetworkReply* reply = MyHttpoverrides::client().post(request, multipart);
  multipart->setParent(reply);
  co_return co_await finish(reply);
}

}  // namespace Http
