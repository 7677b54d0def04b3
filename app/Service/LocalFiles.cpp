/*
 * Finds the app's folders, lists a folder's entries and deletes trees without following links.
 * removeEntry() and removeContent() call each other to go down a tree, and carry on after a
 * failure while still reporting it.
 */
#include "LocalFiles.h"

#include "AppConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace LocalFiles {

namespace {

QString dataFolder() {
  QString base = Deployment::current().appDataDir;
  // A folder set in the deployment wins over the platform's default.
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return base;
}

}  // namespace

QString downloadsFolder() {
  const QString path = QDir(dataFolder()).filePath(QStringLiteral("Downloads"));
  QDir().mkpath(path);
  return path;
}

QString systemDownloadsFolder() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (path.isEmpty() || !QDir().mkpath(path)) return {};
  const QFileInfo info(path);
  return info.isDir() && info.isWritable() ? info.absoluteFilePath() : QString();
}

QString partialFolder() {
  const QString path = QDir(dataFolder()).filePath(QStringLiteral("partial-downloads"));
  QDir().mkpath(path);
  return path;
}

std::vector<DownloadRules::ListedEntry> list(const QString& folder) {
  const QFileInfo info(folder);
  // QDirIterator reports no error, so without this test an unreadable folder would pass for an
  // empty one.
  if (!info.isDir() || !info.isReadable())
    throw ListingError(QStringLiteral("Cannot read the folder %1").arg(folder).toStdString());
  std::vector<DownloadRules::ListedEntry> entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    it.next();
    const QFileInfo entry = it.fileInfo();
    // isDir() follows links, so a link to a folder is listed as not being a folder.
    entries.push_back({entry.absoluteFilePath(), entry.lastModified(), entry.isDir() && !entry.isSymLink()});
  }
  return DownloadRules::orderListing(std::move(entries));
}

bool removeEntry(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() || !info.isDir()) {
    // exists() looks at a link's target and is false for a dangling link, which must still be
    // deleted. Only a path with nothing at it counts as already removed.
    if (!info.exists() && !info.isSymLink()) return true;
    return QFile::remove(path);
  }
  bool ok = removeContent(path);
  // rmdir() takes only an empty folder, hence the content goes first.
  return QDir().rmdir(path) && ok;
}

bool removeContent(const QString& folder) {
  bool ok = true;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  // The call stands left of &&, so it runs even after an earlier entry failed.
  for (const QFileInfo& entry : entries) ok = removeEntry(entry.absoluteFilePath()) && ok;
  return ok;
}

bool isExecutable(const QString& path) {
  const QFileInfo info(path);
  // The execute bit counts for files only, since folders commonly carry it too.
  return DownloadRules::isExecutableName(info.fileName()) || (info.isFile() && info.isExecutable());
}

}  // namespace LocalFiles
