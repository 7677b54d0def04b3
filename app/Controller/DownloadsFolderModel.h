// One downloads browser screen: the folder's listing (in the background), selection mode over the
// process-wide selection registry, opening, unpacking and deleting entries.
#pragma once

#include "DownloadRules.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// Which listed entries are selected, shared by every browser screen open at once.
class FileSelection : public QObject {
  Q_OBJECT
 public:
  static FileSelection& instance();
  // Every listed entry starts unselected.
  void markListed(const QStringList& paths);
  void toggle(const QString& path);
  bool isSelected(const QString& path) const { return flags_.value(path, false); }
  bool anySelected() const;
  // The selected paths, in the order they were listed.
  QStringList selected() const;
  void resetAll();
 signals:
  void changed();

 private:
  QHash<QString, bool> flags_;
  QStringList order_;
};

class DownloadsFolderModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString folderPath READ folderPath WRITE setFolderPath NOTIFY folderPathChanged)
  Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
  Q_PROPERTY(bool listing READ listing NOTIFY listingChanged)
  Q_PROPERTY(QString error READ error NOTIFY entriesChanged)
  Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionModeChanged)
  Q_PROPERTY(bool anySelected READ anySelected NOTIFY selectionChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // The names of the selected entries as the deletion question lists them.
  Q_PROPERTY(QString selectedNames READ selectedNames NOTIFY selectionChanged)

 public:
  explicit DownloadsFolderModel(QObject* parent = nullptr);
  ~DownloadsFolderModel() override;

  QString folderPath() const { return folder_; }
  void setFolderPath(const QString& path);
  QVariantList entries() const;
  bool listing() const { return listing_; }
  QString error() const { return error_; }
  bool selectionMode() const { return selectionMode_; }
  bool anySelected() const { return FileSelection::instance().anySelected(); }
  bool busy() const { return busy_; }
  QString selectedNames() const { return DownloadRules::numberedNames(FileSelection::instance().selected()); }

  Q_INVOKABLE void relist();
  // The app-bar button: toggles selection mode, every flag reset.
  Q_INVOKABLE void toggleSelectionMode();
  Q_INVOKABLE void leaveSelectionMode();
  // A tap on a row.
  Q_INVOKABLE void activate(const QString& path);
  // The row's own delete ("Deleted successfully" / "Error Deleting file").
  Q_INVOKABLE void deleteEntry(const QString& path);
  Q_INVOKABLE void deleteSelected();
  Q_INVOKABLE void deleteAll();

  QCoro::Task<void> list();
  QCoro::Task<void> unpack(QString archive);
  QCoro::Task<void> removeOne(QString path);
  QCoro::Task<void> removeSelected();
  QCoro::Task<void> removeAll();

 signals:
  void folderPathChanged();
  void entriesChanged();
  void listingChanged();
  void selectionModeChanged();
  void selectionChanged();
  void busyChanged();

 private:
  void setListing(bool listing);
  void setBusy(bool busy);
  void setSelectionMode(bool on);

  QString folder_;
  std::vector<DownloadRules::ListedEntry> entries_;
  QString error_;
  bool listing_ = false;
  bool busy_ = false;
  bool selectionMode_ = false;
  int listGeneration_ = 0;
};
