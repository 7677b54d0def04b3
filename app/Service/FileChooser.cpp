/*
 * Turns a file dialog into an awaitable call: a request stores its settings, signals that a dialog
 * is wanted and suspends until an answer comes. The dialog, a cancel and the automation file all
 * end in finish, which emits the signal that resumes the waiting callers. One set of request
 * fields is shared, so one request is open at a time.
 */
#include "FileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {

// The automation's answer file, when one is named.
std::optional<QString> automationAnswerFile() {
  const QString file = qEnvironmentVariable("VELLORA_AUTOMATION_FILE_CHOICE");
  if (file.isEmpty()) return std::nullopt;
  return file;
}

}  // namespace

FileChooser::FileChooser(QObject* parent) : QObject(parent) {}

FileChooser* FileChooser::instance() {
  static QPointer<FileChooser> chooser;
  // The application owns the chooser; the QPointer turns null when it is deleted, so no dangling
  // pointer is returned.
  if (!chooser) chooser = new FileChooser(QCoreApplication::instance());
  return chooser;
}

FileChooser* FileChooser::create(QQmlEngine*, QJSEngine*) {
  FileChooser* chooser = instance();
  QJSEngine::setObjectOwnership(chooser, QJSEngine::CppOwnership);
  return chooser;
}

QCoro::Task<std::optional<QString>> FileChooser::choose(QStringList nameFilters) {
  return ask(std::move(nameFilters), false, QUrl());
}

QCoro::Task<std::optional<QString>> FileChooser::chooseSaveFile(QStringList nameFilters, QString suggestedName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return ask(std::move(nameFilters), true, QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)));
}

QCoro::Task<std::optional<QString>> FileChooser::ask(QStringList nameFilters, bool saving, QUrl suggestedFile) {
  QPointer<FileChooser> self(this);
  // A request made while another is open skips this block, so its filters and suggested name are
  // not used.
  if (!waiting_) {
    nameFilters_ = std::move(nameFilters);
    saving_ = saving;
    suggestedFile_ = std::move(suggestedFile);
    waiting_ = true;
    emit waitingChanged();
    if (const auto file = automationAnswerFile()) {
      // Answered after the caller waits, as a dialog would.
      QString line;
      QFile answers(*file);
      if (answers.open(QIODevice::ReadOnly)) line = QString::fromUtf8(answers.readLine()).trimmed();
      // Emitting the answer right here would come before the co_await below, and the caller would
      // miss it and keep waiting.
      QTimer::singleShot(0, this, [this, line] { finish(line); });
    } else {
      emit requested();
    }
  }
  const QString path = co_await qCoro(this, &FileChooser::answered);
  if (path.isEmpty()) co_return std::nullopt;
  co_return path;
}

// A URL that is not a local file counts as a cancel.
void FileChooser::answer(const QUrl& file) { finish(file.isLocalFile() ? file.toLocalFile() : QString()); }

void FileChooser::cancel() { finish(QString()); }

void FileChooser::finish(const QString& path) {
  // Answers with no request open, such as a cancel after a choice, are dropped.
  if (!waiting_) return;
  // Cleared before the answer goes out, so a resumed caller can open a new request.
  waiting_ = false;
  emit waitingChanged();
  emit answered(path);
}
