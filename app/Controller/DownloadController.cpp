/*
 * Opens a server file from the local downloads folder, or fetches it first once the user agrees. A
 * request with no local copy parks its path and name and raises a question; a yes leads through
 * downloadFile to download, which runs the progress dialog, and on to transfer, which moves the
 * bytes. The reply in progress is shared through current_, so that cancel can abort it. The
 * controller may be destroyed while a coroutine waits, so a QPointer is tested before members are
 * used again.
 */
#include "DownloadController.h"

#include "AppConfig.h"
#include "CustomSnackBar.h"
#include "DownloadRules.h"
#include "Http.h"
#include "LocalFiles.h"
#include "LocalStore.h"
#include "Navigation.h"
#include "PermissionsService.h"
#include "Registry.h"
#include "SiteController.h"
#include "ThemeService.h"
#include "utils/Async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>

#include <filesystem>
#include <vector>
#include <iostream>

namespace {

// Falls back to the key itself when no site controller is registered.
QString tr(const char* key) {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(QString::fromUtf8(key)) : QString::fromUtf8(key);
}

void openBrowser(const QString& folder, const QString& title) {
  Navigation::instance()->push(QUrl(QString::fromLatin1(DownloadController::browserUrl())),
                               {{QStringLiteral("folderPath"), folder}, {QStringLiteral("title"), title}});
}

// Marks failures on the disk side; as a std::runtime_error it is caught by the std::exception
// handler in download.
struct DownloadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

DownloadController::DownloadController(QObject* parent) : QObject(parent) {}

// The factory is registered before the lookup, so the first caller needs no earlier setup.
DownloadController* DownloadController::obtain() {
  Registry::lazyPut<DownloadController>([] { return new DownloadController; }, true);
  return Registry::find<DownloadController>();
}

QString DownloadController::folder() const { return LocalFiles::downloadsFolder(); }

const char* DownloadController::browserUrl() { return "qrc:/Vellora/Views/Downloads/DownloadsFolder.qml"; }

void DownloadController::openOrDownload(const QVariantMap& file) {
  runLogged(openOrDownloadFile(file.value(QStringLiteral("file")).toString(),
                               file.value(QStringLiteral("fileName")).toString()));
}

// The strings are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
QCoro::Task<void> DownloadController::openOrDownloadFile(QString serverPath, QString fileName) {
  QPointer<DownloadController> self(this);
  if (!co_await PermissionsService::storageGranted()) {
    CustomSnackBar::instance()->show(QString(), QStringLiteral("Storage permission is required to access files."),
                                     QColor(0xFF323232), CustomSnackBar::Bottom);
    co_return;
  }
  if (!self) co_return;
  Navigation::instance()->setLoading(true);
  const QString folder = LocalFiles::downloadsFolder();
  const QString local = QDir(folder).filePath(DownloadRules::localFileName(fileName, serverPath));
  // A file under the final name is the whole test for a local copy; transfer gives that name only
  // to a complete body.
  if (QFileInfo(local).isFile()) {
    Navigation::instance()->setLoading(false);
    if (DownloadRules::isArchiveExtension(DownloadRules::extensionOf(serverPath)))
      openBrowser(folder, tr("My Downloads"));
    else
      co_await FileOpener::openAppFile(local);
    co_return;
  }
  // Kept for answerQuestion, which also ends the loading state; until then it stays on behind the
  // question.
  pendingPath_ = serverPath;
  pendingName_ = fileName;
  setQuestion(true, fileName);
}

void DownloadController::answerQuestion(bool download) {
  // A second answer to the same question is ignored, so one question cannot start two downloads.
  if (!questionOpen_) return;
  Navigation::instance()->setLoading(false);
  setQuestion(false, questionTitle_);
  if (download) runLogged(downloadFile(pendingPath_, pendingName_));
}

void DownloadController::setQuestion(bool open, const QString& title) {
  if (questionOpen_ == open && questionTitle_ == title) return;
  questionOpen_ = open;
  questionTitle_ = title;
  emit questionChanged();
}

void DownloadController::downloadError() { CustomSnackBar::instance()->snackBarError(tr("Error downloading file")); }

// Checks permission and the local copy again, since time may have passed while the question was
// open.
QCoro::Task<void> DownloadController::downloadFile(QString serverPath, QString name) {
  QPointer<DownloadController> self(this);
  try {
    if (!co_await PermissionsService::storageGranted()) {
      CustomSnackBar::instance()->snackBarError(QStringLiteral("Storage permission is required to download files."));
      co_return;
    }
    const QString extension = DownloadRules::extensionOf(serverPath);
    const QString folder = LocalFiles::downloadsFolder();
    const QString local = QDir(folder).filePath(DownloadRules::localFileName(name, serverPath));
    if (QFileInfo(local).isFile()) {
      co_await FileOpener::openAppFile(local);
      co_return;
    }
    if (!self) co_return;
    const auto path = co_await download(local, serverPath);
    // An empty result has already been reported by download, so nothing more is shown here.
    if (!path) co_return;
    if (DownloadRules::isArchiveExtension(extension))
      openBrowser(folder, QString());
    else
      co_await FileOpener::openAppFile(*path);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    downloadError();
  }
}

// Aborting finishes the reply, which wakes transfer; its error check then throws and the partial
// file is removed.
void DownloadController::cancel() {
  if (current_) current_->abort();
  dialog_.close();
}

// Returns the local path, or nullopt after a refused answer or an exception, both already shown to
// the user. The running count goes up here and down at the end, unless the controller is gone by
// then.
QCoro::Task<std::optional<QString>> DownloadController::download(QString localPath, QString serverPath) {
  QPointer<DownloadController> self(this);
  ++running_;
  emit downloadingChanged();
  const bool dark = LocalStore::instance().value(QStringLiteral("isDarkMode")).toBool();
  // The message is white: the card takes the theme's primary colour so that it reads in both themes.
  dialog_.show(AppStyles::primary(dark), QColor::fromRgbF(0, 0, 0, 0.7), tr("Downloading"), [this] { cancel(); });
  std::optional<QString> result;
  try {
    result = co_await transfer(localPath, serverPath);
    if (!result) downloadError();
  } catch (const std::exception& e) {
    if (self) {
      if (current_) current_->abort();
      dialog_.close();
    }
    downloadError();
    std::cerr << "Error: " << e.what() << std::endl;
  }
  if (!self) co_return result;
  dialog_.close();
  --running_;
  emit downloadingChanged();
  co_return result;
}

// Returns nullopt when the server answers with a status other than 200, and throws for disk
// errors, network errors, a cancellation or a short body.
QCoro::Task<std::optional<QString>> DownloadController::transfer(QString localPath, QString serverPath) {
  // The body goes to a partial file outside the listed folder; it takes the file's name only when it came
  // whole with 200.
  const QString partial =
      QDir(LocalFiles::partialFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".part");
  QFile out(partial);
  // NewOnly makes the open fail if the name already exists, so no other partial file is
  // overwritten.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw DownloadFailure("cannot write " + partial.toStdString());
  // Runs on every exit, exceptions included. After a successful rename nothing is left under the
  // partial name, so the finished file is not touched.
  struct Cleanup {
    QFile& file;
    ~Cleanup() {
      if (file.isOpen()) file.close();
      if (file.exists()) file.remove();
    }
  } cleanup{out};

  QNetworkRequest request(QUrl(DownloadRules::downloadAddress(Deployment::current().serverOrigin, serverPath)));
  // A plain GET: none of the API's headers.
  QNetworkReply* reply = MyHttpoverrides::client().get(request);
  // The body goes to disk as it comes: at most this much waits in memory (the transfer pauses meanwhile).
  reply->setReadBufferSize(1 << 20);
  current_ = reply;
  bool writeFailed = false;
  qint64 written = 0;
  // Read through one buffer of our own: no allocation per piece.
  std::vector<char> buffer(256 * 1024);
  // Empties what the reply has buffered, up to 256 KiB at a time: 600 KiB waiting would take reads
  // of 256, 256 and 88 KiB. It stops when a read gives nothing or fails.
  const auto drain = [&] {
    if (!reply->isOpen() || writeFailed) return;
    for (;;) {
      const qint64 n = reply->read(buffer.data(), static_cast<qint64>(buffer.size()));
      if (n <= 0) return;
      if (out.write(buffer.data(), n) != n) {
        // The abort ends the wait below, and the flag lets the failure be reported as a disk
        // error, not as a cancellation.
        writeFailed = true;
        reply->abort();
        return;
      }
      written += n;
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  // With this as context, the connection ends if the controller is destroyed during the transfer.
  QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    const int p = DownloadRules::percent(received, total);
    if (p >= 0 && dialog_.shown()) dialog_.update(p);
  });
  co_await qCoro(reply).waitForFinished();
  // Picks up bytes still in the reply's buffer when it finished.
  drain();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const auto error = reply->error();
  const QString errorText = reply->errorString();
  const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  reply->deleteLater();
  if (writeFailed) throw DownloadFailure("cannot write " + partial.toStdString());
  // Status 0 means that no HTTP status arrived, so that case falls through to the network error
  // check, as does a cancellation.
  if (status != 200 && status != 0 && error != QNetworkReply::OperationCanceledError) {
    std::cerr << "Download answered " << status << ": " << serverPath.toStdString() << std::endl;
    co_return std::nullopt;
  }
  if (error != QNetworkReply::NoError) throw NetworkError(errorText.toStdString(), NetworkError::Unreachable);
  // A missing length header reads as 0 and skips this check. With 1000 bytes announced and 900
  // written, the transfer fails.
  if (announced > 0 && written != announced) throw NetworkError("the file did not arrive whole", NetworkError::CutShort);
  // Closing flushes QFile's buffer, so the renamed file holds every byte written.
  out.close();
  std::error_code ec;
  std::filesystem::rename(partial.toStdString(), localPath.toStdString(), ec);
  if (ec) throw DownloadFailure("cannot move the download to " + localPath.toStdString() + ": " + ec.message());
  co_return localPath;
}
