#include "ProviderHttp.h"

#include "AppConfig.h"
#include "ConnectivityMonitor.h"
#include "LocalStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <zlib.h>

#include "utils/Async.h"
#include "utils/ValueKindsText.h"

#include <algorithm>
#include <cstring>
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
    case HeaderGroup::HandNoKey:
      for (const auto& [name, value] : header(LocalStore::instance().token()))
        if (name != QByteArrayLiteral("ApiKey")) request.setRawHeader(name, value);
      break;
    case HeaderGroup::Min:
      request.setRawHeader("Content-Type", "application/json");
      request.setRawHeader("Accept", "application/json");
      break;
    case HeaderGroup::None:
      break;
  }
}

QNetworkRequest makeRequest(const QString& url, HeaderGroup group, int timeoutMs = 0) {
  QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(timeoutMs);  // 0: no time-out of our own
  applyHeaders(request, group);
  return request;
}

// `server`: the request went to the LMS server, so its outcome tells whether the server can be reached (a
// payment provider's does not). `packed`: the request offered its own encodings, and the body is kept as it
// came (HttpAnswer::packing).
QCoro::Task<HttpAnswer> finish(QNetworkReply* raw, bool server = true, bool packed = false) {
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
  // The reply's finished signal; then back to the application's thread whatever thread signalled.
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  co_await resumeOnUiThread();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  HttpAnswer answer;
  answer.body = reply->readAll();
  ConnectivityMonitor* connectivity = ConnectivityMonitor::instance();
  if (!status.isValid()) {
    const QNetworkReply::NetworkError error = reply->error();
    const bool certificate = error == QNetworkReply::SslHandshakeFailedError;
    if (server) connectivity->noteFailure(certificate);
    throw NetworkError(reply->errorString().toStdString(),
                       certificate ? NetworkError::Certificate : NetworkError::Unreachable);
  }
  if (server) connectivity->noteAnswer();
  answer.status = status.toInt();
  if (packed) {
    answer.packing = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (answer.packing == "identity") answer.packing.clear();
  }
  // A 200 whose body did not arrive whole is a failure of the network, not an answer.
  if (answer.status == 200 && reply->error() != QNetworkReply::NoError)
    throw NetworkError(reply->errorString().toStdString(), NetworkError::CutShort);
  co_return answer;
}

// The body of a request to the server. Qt sends a request again by itself when the connection closes
// before the answer (a reset); a body that cannot be read a second time makes that a failure instead
// (ContentReSendError), so one press is never two requests on the wire. A request without a body (every
// GET) carries an empty one for the same reason.
class SingleSendBody final : public QIODevice {
 public:
  SingleSendBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) { open(ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return data_.size() - position_ + QIODevice::bytesAvailable(); }
  bool seek(qint64) override { return false; }
  bool reset() override { return false; }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min<qint64>(max, data_.size() - position_);
    std::memcpy(out, data_.constData() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray data_;
  qint64 position_ = 0;
};

// Sends a request at most once on the wire: nothing is retried behind the caller's back (some GETs change
// state too: adding to the cart, signing out).
QNetworkReply* sendOnce(QNetworkRequest request, const QByteArray& verb, QByteArray body) {
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
  auto* device = new SingleSendBody(std::move(body), nullptr);
  QNetworkReply* reply = MyHttpoverrides::client().sendCustomRequest(request, verb, device);
  device->setParent(reply);
  return reply;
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
    // The picture reader asks for HTTP pipelining. Pipelined over one kept-alive connection, a picture that
    // failed took the answer meant for the next one (a gateway without a logo showed another gateway's, and
    // that one fell back), and requests waited until the server closed the connection. One at a time.
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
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

QString MyHttpoverrides::pictureCacheFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("pictures"));
}

void MyHttpoverrides::dropOldPictureCache(const QString& oldFolder) {
  QDir old(oldFolder);
  if (old.exists() && QDir::cleanPath(old.absolutePath()) != QDir::cleanPath(pictureCacheFolder())) old.removeRecursively();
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
  co_return co_await finish(sendOnce(makeRequest(apiUrl(path), headers), "GET", QByteArray()));
}

QCoro::Task<HttpAnswer> getPacked(QString path, HeaderGroup headers) {
  QNetworkRequest request = makeRequest(apiUrl(path), headers);
  // Offered here, the network layer leaves the body as it comes (it would otherwise unpack it on this thread).
  request.setRawHeader("Accept-Encoding", "gzip, deflate");
  co_return co_await finish(sendOnce(request, "GET", QByteArray()), /*server=*/true, /*packed=*/true);
}

QByteArray plainBody(const HttpAnswer& answer) {
  const QByteArray& packing = answer.packing;
  if (packing.isEmpty()) return answer.body;
  const bool gzip = packing == "gzip" || packing == "x-gzip";
  if (!gzip && packing != "deflate")
    throw UnreadableAnswer("the answer is packed as \"" + packing.toStdString() + "\", which was not offered");
  // "deflate" is a zlib stream by the standard; some servers send the bare deflate data instead.
  const int firstWindow = gzip ? 16 + MAX_WBITS : MAX_WBITS;
  for (const int window : {firstWindow, -MAX_WBITS}) {
    z_stream stream{};
    if (inflateInit2(&stream, window) != Z_OK) throw std::bad_alloc();
    QByteArray out;
    out.resize(std::max<qsizetype>(4096, answer.body.size() * 8));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(answer.body.constData()));
    stream.avail_in = static_cast<uInt>(answer.body.size());
    qsizetype written = 0;
    int result = Z_OK;
    while (true) {
      if (written == out.size()) out.resize(out.size() * 2);
      stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
      stream.avail_out = static_cast<uInt>(std::min<qsizetype>(out.size() - written, 1 << 30));
      const uInt room = stream.avail_out;
      result = inflate(&stream, Z_NO_FLUSH);
      written += room - stream.avail_out;
      // The network layer's own guard against a small answer that unpacks to a huge one: past 10 MiB, at
      // most 40 times the packed size.
      if (written >= 10 * 1024 * 1024 && written > 40 * answer.body.size()) {
        inflateEnd(&stream);
        throw UnreadableAnswer("the answer unpacks to more than 40 times its size");
      }
      // A gzip body may hold several members one after another.
      if (result == Z_STREAM_END && gzip && stream.avail_in > 0 && inflateReset(&stream) == Z_OK) continue;
      if (result != Z_OK) break;
      if (stream.avail_in == 0 && stream.avail_out > 0) break;  // all read, and the stream did not end
    }
    const bool triedWrapped = window == MAX_WBITS && written == 0 && result == Z_DATA_ERROR;
    inflateEnd(&stream);
    if (triedWrapped) continue;
    if (result != Z_STREAM_END) throw NetworkError("the answer's packed body did not arrive whole", NetworkError::CutShort);
    const qsizetype room = static_cast<qsizetype>(vk::kReadAhead);
    if (out.size() - written < room) out.resize(written + room);
    out.truncate(written);  // keeps the room after the text
    return out;
  }
  throw NetworkError("the answer's packed body did not arrive whole", NetworkError::CutShort);
}

std::size_t roomAfter(const QByteArray& body) {
  QByteArray alias = body;  // the same data; its pointer is not offered on a const array
  return static_cast<std::size_t>(alias.data_ptr().freeSpaceAtEnd());
}

QCoro::Task<HttpAnswer> getUrl(QString url, HeaderGroup headers) {
  co_return co_await finish(sendOnce(makeRequest(url, headers), "GET", QByteArray()));
}

QCoro::Task<HttpAnswer> send(QString url, QByteArray verb, QList<QPair<QByteArray, QByteArray>> headers,
                             QByteArray body) {
  QNetworkRequest request = makeRequest(url, HeaderGroup::None);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  co_return co_await finish(sendOnce(request, verb, std::move(body)), /*server=*/false);
}

QCoro::Task<HttpAnswer> postJson(QString path, QByteArray json, HeaderGroup headers, int timeoutMs) {
  co_return co_await finish(sendOnce(makeRequest(apiUrl(path), headers, timeoutMs), "POST", std::move(json)));
}

QCoro::Task<HttpAnswer> postEmpty(QString path, HeaderGroup headers) {
  co_return co_await finish(sendOnce(makeRequest(apiUrl(path), headers), "POST", QByteArray()));
}

QByteArray multipartBody(const QByteArray& boundary, const QList<QPair<QString, QString>>& fields,
                         const std::optional<FilePart>& file) {
  // Field names and file names are written as quoted strings: a quote or a line break in them could
  // otherwise start a header or a part of its own.
  auto quoted = [](const QString& text) {
    QByteArray out = text.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return out;
  };
  QByteArray body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
  }
  if (file) {
    QFile device(file->path);
    if (!device.open(QIODevice::ReadOnly)) throw NetworkError("cannot read " + file->path.toStdString());
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(file->field) +
            "\"; filename=\"" + quoted(QFileInfo(file->path).fileName()) +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += device.readAll() + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

QCoro::Task<HttpAnswer> postForm(QString path, QList<QPair<QString, QString>> fields, HeaderGroup headers,
                                 std::optional<FilePart> file) {
  const QByteArray boundary = "vellora-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
  QByteArray body = multipartBody(boundary, fields, file);
  QNetworkRequest request = makeRequest(apiUrl(path), headers);
  // The form's own type (with its boundary) replaces the JSON one.
  request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  co_return co_await finish(sendOnce(request, "POST", std::move(body)));
}

}  // namespace Http
