// The one way the app asks the student for a file, to open or to save: the window's file dialog
// (FileChooserHost.qml) answers a request with a chosen file or nothing. Under automation a fake answers instead: when the environment
// names an answer file (VELLORA_AUTOMATION_FILE_CHOICE), each request is answered by that file's first
// line, read at the moment of the request: a path, or an empty line for a cancelled dialog.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

class FileChooser : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY requested)
  Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
  // Whether the request is for a file to write, and the file the dialog offers then.
  Q_PROPERTY(bool saving READ saving NOTIFY requested)
  Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY requested)
 public:
  static FileChooser* instance();
  static FileChooser* create(QQmlEngine*, QJSEngine*);

  // One file among those the filters offer ("Pictures (*.jpg *.jpeg *.png)"), or nothing when cancelled.
  // A second request while one is open waits for the same answer.
  QCoro::Task<std::optional<QString>> choose(QStringList nameFilters);
  // Where to write a new file, offered as `suggestedName` in the student's documents folder.
  QCoro::Task<std::optional<QString>> chooseSaveFile(QStringList nameFilters, QString suggestedName);

  QStringList nameFilters() const { return nameFilters_; }
  bool waiting() const { return waiting_; }
  bool saving() const { return saving_; }
  QUrl suggestedFile() const { return suggestedFile_; }
  // The dialog's answers.
  Q_INVOKABLE void answer(const QUrl& file);
  Q_INVOKABLE void cancel();

 signals:
  // The dialog opens.
  void requested();
  void waitingChanged();
  // The answer: a local path, or empty for none.
  void answered(const QString& path);

 private:
  explicit FileChooser(QObject* parent = nullptr);
  void finish(const QString& path);
  QCoro::Task<std::optional<QString>> ask(QStringList nameFilters, bool saving, QUrl suggestedFile);
  QStringList nameFilters_;
  bool waiting_ = false;
  bool saving_ = false;
  QUrl suggestedFile_;
};
