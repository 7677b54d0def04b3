// The course files of the Files tab: open the local copy or offer the download, download with progress
// and cancel, and hand the result to its program (or, for an archive, to the downloads browser). Made when
// the Files tab is first drawn, then kept.
#pragma once

#include "ProgressDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkReply;

class DownloadController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
  Q_PROPERTY(ProgressDialog* dialog READ dialog CONSTANT)
  // The download question: shown for a file that is not here yet.
  Q_PROPERTY(bool questionOpen READ questionOpen NOTIFY questionChanged)
  Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY questionChanged)
  // The download folder (made when asked for).
  Q_PROPERTY(QString folder READ folder CONSTANT)

 public:
  explicit DownloadController(QObject* parent = nullptr);
  static DownloadController* obtain();
  static const char* browserUrl();

  bool downloading() const { return running_ > 0; }
  ProgressDialog* dialog() { return &dialog_; }
  bool questionOpen() const { return questionOpen_; }
  QString questionTitle() const { return questionTitle_; }
  QString folder() const;

  // A tap on a file row ({"fileName", "file"}).
  Q_INVOKABLE void openOrDownload(const QVariantMap& file);
  // The question's "Download" (true) or "No" (false).
  Q_INVOKABLE void answerQuestion(bool download);
  // Cancels the running download.
  Q_INVOKABLE void cancel();

  QCoro::Task<void> openOrDownloadFile(QString serverPath, QString fileName);
  QCoro::Task<void> downloadFile(QString serverPath, QString name);
  // Downloads the server path to the local path; the local path when it came whole with 200, else nothing
  // (and nothing is left at the local path).
  QCoro::Task<std::optional<QString>> download(QString localPath, QString serverPath);

 signals:
  void downloadingChanged();
  void questionChanged();

 private:
  QCoro::Task<std::optional<QString>> transfer(QString localPath, QString serverPath);
  void setQuestion(bool open, const QString& title);
  void downloadError();

  int running_ = 0;
  ProgressDialog dialog_;
  QPointer<QNetworkReply> current_;
  bool questionOpen_ = false;
  QString questionTitle_;
  QString pendingPath_;
  QString pendingName_;
};
