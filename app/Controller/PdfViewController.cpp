/*
 * Fetches a PDF into a temporary file for display and, separately, saves a copy into the downloads
 * folder. For display, start() drops the former load, streams the body into file_, and finish()
 * judges the answer, then either publishes the file's URL or removes the file. The member reply_
 * marks the current fetch, so signals from an earlier reply are ignored, while the ticket ties the
 * outcome to its load. Saving uses none of that state: it fetches the address again in a coroutine
 * and renames a partial file once it is whole. Both paths judge the body with the same
 * pdfOutcome() rules.
 */
#include "PdfViewController.h"

#include "Controller/LessonPlayerRules.h"
#include "Service/ConnectivityMonitor.h"
#include "Service/Http.h"
#include "Controller/DownloadRules.h"
#include "utils/CustomSnackBar.h"
#include "Service/LocalFiles.h"
#include "Service/PermissionsService.h"
#include "Service/PlatformFiles.h"
#include "utils/Async.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QQmlEngine>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <stdexcept>

PdfViewController::PdfViewController(QObject* parent)
    : QObject(parent), load_(new LoadState([this] { start(); }, this)) {}

// Aborting a reply can call finish() straight away, so this happens while the members it reads
// still exist.
PdfViewController::~PdfViewController() { close(); }

// Only stores the address; a running load keeps the one it began with until start() is called
// again.
void PdfViewController::setAddress(const QString& address) {
  if (address_ == address) return;
  address_ = address;
  emit addressChanged();
}

QString PdfViewController::temporaryPath() const { return file_ ? file_->fileName() : QString(); }

void PdfViewController::start() {
  close();
  const int ticket = load_->begin();
  setProgress(-1.0);
  // Strict parsing rejects a malformed address instead of repairing it. An empty address is
  // invalid as well and ends in the same failure.
  const QUrl url(address_, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    load_->fail(ticket, FailureReason::Unreadable);
    return;
  }
  file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vellora-lesson-XXXXXX.pdf"));
  if (!file_->open()) {
    std::fprintf(stderr, "PDF: cannot create a temporary file: %s\n", qPrintable(file_->errorString()));
    file_.reset();
    load_->fail(ticket, FailureReason::Unreadable);
    return;
  }
  head_.clear();
  QNetworkRequest request(url);
  // Redirects are followed, except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = MyHttpoverrides::client().get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply != reply_ || !file_) return;
    const QByteArray chunk = reply->readAll();
    // Keeps no more than the first 1024 bytes for pdfOutcome(). Chunks of 700 and 600 bytes add
    // 700 and then 324, while the file receives all 1300.
    if (head_.size() < 1024) head_ += chunk.left(1024 - head_.size());
    file_->write(chunk);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
    if (reply == reply_) setProgress(LessonPlayerRules::loadFraction(received, total));
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, ticket] { finish(reply, ticket); });
}

void PdfViewController::finish(QNetworkReply* reply, int ticket) {
  // Comes before the check so that an abandoned reply is freed too, and is deferred because the
  // reply is still emitting its signal.
  reply->deleteLater();
  if (reply != reply_) return;  // an abandoned fetch
  reply_ = nullptr;
  LessonPlayerRules::PdfAnswer answer;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Zero means that no HTTP status arrived at all, which is reported to the connectivity monitor
  // below as a failure rather than an answer.
  answer.status = status.isValid() ? status.toInt() : 0;
  answer.certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
  // Qt also reports HTTP codes such as 404 as errors, so this flag is set for them as well as for
  // a broken transfer.
  answer.cutShort = answer.status != 0 && reply->error() != QNetworkReply::NoError;
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // An unannounced length is -1, which keeps it apart from an announced length of 0.
  answer.announced = length.isValid() ? length.toLongLong() : -1;
  if (file_) {
    const QByteArray rest = reply->readAll();
    if (head_.size() < 1024) head_ += rest.left(1024 - head_.size());
    file_->write(rest);
    file_->flush();
    answer.received = file_->size();
  }
  answer.head = head_;
  if (answer.status == 0)
    ConnectivityMonitor::instance()->noteFailure(answer.certificate);
  else
    ConnectivityMonitor::instance()->noteAnswer();

  const FailureReason reason = file_ ? LessonPlayerRules::pdfOutcome(answer) : FailureReason::Unreadable;
  if (reason != FailureReason::None) {
    std::fprintf(stderr, "PDF: the document did not load (status %d, %lld bytes): %s\n", answer.status,
                 static_cast<long long>(answer.received), qPrintable(reply->errorString()));
    dropFile();
    load_->fail(ticket, reason);
    return;
  }
  file_->close();  // the renderer opens it by name; the file stays until the viewer closes
  setProgress(1.0);
  // The document is set before the load is marked as succeeded, so whoever reacts to the success
  // already finds it.
  setDocument(QUrl::fromLocalFile(file_->fileName()));
  load_->succeed(ticket);
}

void PdfViewController::documentFailed() {
  if (document_.isEmpty()) return;  // nothing shown yet: nothing the renderer refused
  dropFile();
  // The load had already ended under its own ticket, so the refusal is recorded as a new load that
  // fails at once. A repeated report stops at the check above, because dropFile() has emptied
  // document_.
  const int ticket = load_->begin();
  load_->fail(ticket, FailureReason::Unreadable);
}

void PdfViewController::zoomBy(int direction) {
  const double next = LessonPlayerRules::stepZoom(zoom_, direction);
  if (qFuzzyCompare(next, zoom_)) return;
  zoom_ = next;
  emit zoomChanged();
}

void PdfViewController::resetZoom() {
  if (qFuzzyCompare(zoom_, 1.0)) return;
  zoom_ = 1.0;
  emit zoomChanged();
}

void PdfViewController::close() {
  if (QNetworkReply* reply = reply_) {
    // Cleared before the abort, because aborting emits finished: finish() then sees a foreign
    // reply, frees it and returns, and the cancelled fetch is not shown as a failure.
    reply_ = nullptr;
    reply->abort();
  }
  dropFile();
}

// Keeps a document alive for ten more seconds after its view lets go. C++ ownership stops the QML
// engine from collecting it, and the application as parent lets it outlive the view. With the
// document as the timer's context, nothing fires if it is destroyed sooner.
void PdfViewController::retireDocument(QObject* document) {
  if (!document) return;
  QQmlEngine::setObjectOwnership(document, QQmlEngine::CppOwnership);
  document->setParent(QCoreApplication::instance());
  QTimer::singleShot(10000, document, &QObject::deleteLater);
}

void PdfViewController::dropFile() {
  // The URL is emptied first, so listeners are told to let go before the file disappears.
  setDocument({});
  file_.reset();  // a temporary file is removed with its object
}

void PdfViewController::setDocument(const QUrl& url) {
  if (document_ == url) return;
  document_ = url;
  emit documentChanged();
}

void PdfViewController::setProgress(double value) {
  // qFuzzyCompare does not work when one value is 0. Adding 2 moves the values -1, 0 and 1 to 1, 2
  // and 3, where it does.
  if (qFuzzyCompare(progress_ + 2.0, value + 2.0)) return;
  progress_ = value;
  emit progressChanged();
}

namespace {

void saveMessage(const QString& text) {
  CustomSnackBar::instance()->show(QString(), text, QColor(0xFF323232), CustomSnackBar::Bottom);
}

// Its text reaches the user, since saveCopy() appends what() to the failure message.
struct SaveFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fetches the address into `partial`; throws SaveFailure with the error text when it does not come whole
// as a PDF.
QCoro::Task<void> fetchTo(QUrl url, QFile& out) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = MyHttpoverrides::client().get(request);
  // At most 1 MiB waits in memory; reading pauses until drain() has emptied the buffer.
  reply->setReadBufferSize(1 << 20);
  QByteArray head;
  bool writeFailed = false;
  const auto drain = [&] {
    if (writeFailed || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    if (head.size() < 1024) head += chunk.left(1024 - head.size());
    // A short write, as on a full disk, counts as a failure and stops the transfer instead of
    // fetching the rest.
    if (out.write(chunk) != chunk.size()) {
      writeFailed = true;
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  int logged = -1;
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&logged](qint64 received, qint64 total) {
    const int p = DownloadRules::percent(received, total);
    // Skips an unknown percentage and repeats, so each step is logged once however many signals
    // arrive.
    if (p < 0 || p == logged) return;
    logged = p;
    std::fprintf(stderr, "Download progress: %d%%\n", p);
  });
  co_await qCoro(reply).waitForFinished();
  // Takes whatever arrived after the last readyRead, before the size is counted.
  drain();
  LessonPlayerRules::PdfAnswer answer;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  answer.status = status.isValid() ? status.toInt() : 0;
  answer.certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
  answer.cutShort = answer.status != 0 && reply->error() != QNetworkReply::NoError;
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  answer.announced = length.isValid() ? length.toLongLong() : -1;
  out.flush();
  answer.received = out.size();
  answer.head = head;
  const QString errorText = reply->error() != QNetworkReply::NoError ? reply->errorString() : QString();
  // The handlers refer to local variables of this coroutine, but the reply lives on until its
  // deferred deletion, so they are cut off before the function can end.
  QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
  QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
  reply->deleteLater();
  if (answer.status == 0)
    ConnectivityMonitor::instance()->noteFailure(answer.certificate);
  else
    ConnectivityMonitor::instance()->noteAnswer();
  // Checked first, because the abort after a failed write also leaves a network error that would
  // hide the real cause.
  if (writeFailed) throw SaveFailure(("cannot write " + out.fileName() + ": " + out.errorString()).toStdString());
  switch (LessonPlayerRules::pdfOutcome(answer)) {
    case FailureReason::None:
      co_return;
    case FailureReason::ServerError:
      throw SaveFailure(QStringLiteral("the server answered %1").arg(answer.status).toStdString());
    case FailureReason::Unreadable:
      throw SaveFailure("the address did not give a PDF document");
    default:
      throw SaveFailure(errorText.isEmpty() ? std::string("the document did not arrive whole") : errorText.toStdString());
  }
}

// Also reached when the address was refused or the file could not be opened, so it assumes neither
// an open nor an existing file.
void discardPartial(QFile& partial) {
  if (partial.isOpen()) partial.close();
  if (partial.exists()) partial.remove();
}

}  // namespace

QCoro::Task<std::optional<QString>> PdfViewController::saveCopy(QString address, QString title) {
  if (!co_await PermissionsService::storageGranted()) {
    saveMessage(QStringLiteral("Permission denied"));
    co_return std::nullopt;
  }
  const QString folder = LocalFiles::systemDownloadsFolder();
  if (folder.isEmpty()) {
    saveMessage(QStringLiteral("Unable to access download directory"));
    co_return std::nullopt;
  }
  // The body goes to a hidden partial file beside the copy; it takes the copy's name only when it came
  // whole, and never the name of a file already there.
  QFile out(QDir(folder).filePath(QStringLiteral(".vellora-%1.pdf.part").arg(QUuid::createUuid().toString(QUuid::Id128))));
  QString saved;
  try {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
      throw SaveFailure("the address is not a web address");
    // NewOnly makes the open fail rather than overwrite an existing file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      throw SaveFailure(("cannot write " + out.fileName() + ": " + out.errorString()).toStdString());
    co_await fetchTo(url, out);
    out.close();
    for (int n = 0; n < 1000 && saved.isEmpty(); ++n) {
      // Tries the names for n from 0 to 999. If those for 0 and 1 are taken, the copy gets the one
      // for 2.
      const QString target = QDir(folder).filePath(LessonPlayerRules::pdfFileName(title, n));
      if (QFileInfo::exists(target)) continue;
      // QFile::rename does not overwrite. If it fails because the name was taken since the check
      // above, the loop goes on to the next number; if the name is still free, the failure is a
      // real one and ends the save.
      if (out.rename(target)) saved = target;
      else if (!QFileInfo::exists(target)) throw SaveFailure(("cannot write " + target + ": " + out.errorString()).toStdString());
    }
    if (saved.isEmpty()) throw SaveFailure("no free name for the copy");
  } catch (const std::exception& e) {
    // Nothing was renamed: the partial file is all there is to remove.
    discardPartial(out);
    saveMessage(QStringLiteral("Failed to download: ") + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  saveMessage(QStringLiteral("Download complete: ") + saved);
  co_await FileOpener::openAppFile(saved);
  co_return saved;
}

void PdfViewController::save(const QString& title) {
  // A second request during a running save is ignored, so only one copy is made at a time by this
  // controller.
  if (saving_) return;
  setSaving(true);
  QPointer<PdfViewController> self(this);
  // The lambda captures nothing and takes its values as parameters, because those are kept with
  // the suspended coroutine while captures would vanish with the temporary lambda.
  runLogged([](QPointer<PdfViewController> self, QString address, QString title) -> QCoro::Task<void> {
    co_await saveCopy(address, title);
    // The copy may finish after the controller is gone; the pointer is then null and only the flag
    // is skipped.
    if (self) self->setSaving(false);
  }(self, address_, title));
}

void PdfViewController::setSaving(bool saving) {
  if (saving_ == saving) return;
  saving_ = saving;
  emit savingChanged();
}
