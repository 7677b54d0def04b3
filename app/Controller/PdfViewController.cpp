#include "PdfViewController.h"

#include "Controller/LessonPlayerRules.h"
#include "Service/ConnectivityMonitor.h"
#include "Service/Http.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

PdfViewController::PdfViewController(QObject* parent)
    : QObject(parent), load_(new LoadState([this] { start(); }, this)) {}

PdfViewController::~PdfViewController() { close(); }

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
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = MyHttpoverrides::client().get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply != reply_ || !file_) return;
    const QByteArray chunk = reply->readAll();
    if (head_.size() < 1024) head_ += chunk.left(1024 - head_.size());
    file_->write(chunk);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
    if (reply == reply_) setProgress(LessonPlayerRules::loadFraction(received, total));
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, ticket] { finish(reply, ticket); });
}

void PdfViewController::finish(QNetworkReply* reply, int ticket) {
  reply->deleteLater();
  if (reply != reply_) return;  // an abandoned fetch
  reply_ = nullptr;
  LessonPlayerRules::PdfAnswer answer;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  answer.status = status.isValid() ? status.toInt() : 0;
  answer.certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
  answer.cutShort = answer.status != 0 && reply->error() != QNetworkReply::NoError;
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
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
  setDocument(QUrl::fromLocalFile(file_->fileName()));
  load_->succeed(ticket);
}

void PdfViewController::documentFailed() {
  if (document_.isEmpty()) return;  // nothing shown yet: nothing the renderer refused
  dropFile();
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
    reply_ = nullptr;
    reply->abort();
  }
  dropFile();
}

void PdfViewController::retireDocument(QObject* document) {
  if (!document) return;
  QQmlEngine::setObjectOwnership(document, QQmlEngine::CppOwnership);
  document->setParent(QCoreApplication::instance());
  QTimer::singleShot(10000, document, &QObject::deleteLater);
}

void PdfViewController::dropFile() {
  setDocument({});
  file_.reset();  // a temporary file is removed with its object
}

void PdfViewController::setDocument(const QUrl& url) {
  if (document_ == url) return;
  document_ = url;
  emit documentChanged();
}

void PdfViewController::setProgress(double value) {
  if (qFuzzyCompare(progress_ + 2.0, value + 2.0)) return;
  progress_ = value;
  emit progressChanged();
}
