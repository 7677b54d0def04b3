// Every request to the LMS server goes through here: addressing, the header groups, bodies and the
// answer rules. The token is attached here and nowhere else, and never logged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <optional>
#include <stdexcept>

// Network failure (no answer, refused, certificate not valid, cut-off body).
struct NetworkError : std::runtime_error {
  enum Kind {
    Unreachable,  // refused, unreachable, reset or timed out: no answer at all
    Certificate,  // the server's certificate did not validate
    CutShort,     // an answer began but did not arrive whole
  };
  explicit NetworkError(const std::string& what, Kind k = Unreachable) : std::runtime_error(what), kind(k) {}
  Kind kind;
};
// An answer that does not decode as the expected JSON.
struct UnreadableAnswer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The process-wide factory of HTTP clients; standard certificate validation.
class QQmlEngine;

class MyHttpoverrides {
 public:
  static void install();
  static QNetworkAccessManager& client();
  // The screens' own client (pictures): answers kept on disk under `folder`, and a picture already there is
  // not asked again while it is fresh, so a list that rebuilds its cards does not download them again.
  static void installForScreens(QQmlEngine* engine, const QString& folder);
  // Where the screens' pictures are kept: the user's cache folder for this program (pictures can be fetched
  // again; they do not belong with the student's data). `oldFolder`, where an earlier version kept them, is
  // emptied once.
  static QString pictureCacheFolder();
  static void dropOldPictureCache(const QString& oldFolder);
};

// Which headers a request carries.
enum class HeaderGroup {
  WithToken,     // the standard four, with the stored token
  WithoutToken,  // the standard four, Authorization "Bearer null"
  Hand,          // multipart: Accept, Authorization with the token, ApiKey (the form sets its own type)
  HandNoKey,     // multipart: Accept, Authorization with the token, no ApiKey
  Min,           // Content-Type and Accept only
  None,          // a bare request
};

struct FilePart {
  QString field;
  QString path;  // a local file
};

struct HttpAnswer {
  int status = 0;
  QByteArray body;
  // How `body` is packed when it was kept as it came (Http::getPacked): the answer's Content-Encoding,
  // "gzip" or "deflate"; empty for a plain body.
  QByteArray packing;
};

namespace Http {

// Percent-encodes a value for a path segment or a query value (a blank stays a blank: %20).
QString encode(const QString& value);

// path: relative to the base address, beginning with "/" (values already encoded with encode()).
// Every request is sent at most once: the network layer never repeats one by itself (a reset connection
// is a failure for the caller, not a second request on the wire).
QCoro::Task<HttpAnswer> get(QString path, HeaderGroup headers);
// timeoutMs: a request with no data moving for that long fails as Unreachable (0: no time-out of our own).
QCoro::Task<HttpAnswer> postJson(QString path, QByteArray json, HeaderGroup headers, int timeoutMs = 0);
QCoro::Task<HttpAnswer> postForm(QString path, QList<QPair<QString, QString>> fields, HeaderGroup headers,
                                 std::optional<FilePart> file = std::nullopt);
QCoro::Task<HttpAnswer> postEmpty(QString path, HeaderGroup headers);

// A GET whose body is kept as it came, compressed or not (HttpAnswer::packing), so that a large answer is
// unpacked where it is read, on the decoding thread, instead of on the app's thread as it arrives.
QCoro::Task<HttpAnswer> getPacked(QString path, HeaderGroup headers);
// The plain text of an answer's body, unpacked when it came compressed; any thread. A compressed body that
// does not unpack whole is an answer cut short (NetworkError::CutShort); one packed in a way this client did
// not offer, or that unpacks past the safe ratio, does not read (UnreadableAnswer). A body that came packed is
// unpacked into a buffer with room after it for the text readers (vk::kReadAhead), which then read it in place.
QByteArray plainBody(const HttpAnswer& answer);
// The bytes allocated after the end of `body` (what they hold does not matter).
std::size_t roomAfter(const QByteArray& body);

// Absolute address (outside the API base), e.g. the site settings use the base too; kept for the few
// callers that address the server origin.
QCoro::Task<HttpAnswer> getUrl(QString url, HeaderGroup headers);

}  // namespace Http
