// The PDF viewer's document: fetched from the lesson's address (a plain GET) into a temporary file, which
// is what the renderer reads; the file is removed when the viewer closes or the fetch fails.
#pragma once

#include "Service/LoadState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkReply;

class PdfViewController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
  Q_PROPERTY(LoadState* load READ load CONSTANT)
  // The local file the renderer shows; empty until the whole document has arrived.
  Q_PROPERTY(QUrl document READ document NOTIFY documentChanged)
  // The loading circle: received ÷ total, or -1 while the total is unknown.
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
  // A copy is being saved (the save button waits).
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
 public:
  explicit PdfViewController(QObject* parent = nullptr);
  ~PdfViewController() override;

  QString address() const { return address_; }
  void setAddress(const QString& address);
  LoadState* load() const { return load_; }
  QUrl document() const { return document_; }
  double progress() const { return progress_; }
  double zoom() const { return zoom_; }
  bool saving() const { return saving_; }
  // The temporary file's path while there is one (tests).
  QString temporaryPath() const;

  // Fetches the document again from its address (what "Retry" does).
  Q_INVOKABLE void start();
  // The renderer could not read the file: the viewer says so and the file goes.
  Q_INVOKABLE void documentFailed();
  Q_INVOKABLE void zoomBy(int direction);
  Q_INVOKABLE void resetZoom();
  // Stops the fetch and removes the file (closing the viewer).
  Q_INVOKABLE void close();
  // Takes the renderer's document over from a closing viewer and deletes it a few seconds later: page
  // images are drawn on the image reader's thread straight from the document, and one may still be
  // drawing when the viewer goes.
  Q_INVOKABLE static void retireDocument(QObject* document);
  // Saves a copy of the document under its title in the downloads folder, then opens it (one at a time).
  Q_INVOKABLE void save(const QString& title);
  // The save itself: the storage permission, the downloads folder, the download to a partial file that
  // takes the title's safe name (numbered beside a file of that name) when it came whole as a PDF, the
  // message, the opening. The saved path, or nothing when nothing was saved.
  static QCoro::Task<std::optional<QString>> saveCopy(QString address, QString title);

 signals:
  void addressChanged();
  void documentChanged();
  void progressChanged();
  void zoomChanged();
  void savingChanged();

 private:
  void finish(QNetworkReply* reply, int ticket);
  void setDocument(const QUrl& url);
  void setProgress(double value);
  void dropFile();
  void setSaving(bool saving);

  QString address_;
  LoadState* load_;
  QUrl document_;
  double progress_ = -1.0;
  double zoom_ = 1.0;
  bool saving_ = false;
  QPointer<QNetworkReply> reply_;
  std::unique_ptr<QTemporaryFile> file_;
  QByteArray head_;
};
