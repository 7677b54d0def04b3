/*
 * Walks the archive's entries once and decides for each whether to skip it, make a folder or write
 * a file, gathering the outcome in one Report. The entry's name and attributes are checked first,
 * then what already lies on disk, and only then is its data read. An entry that fails is noted and
 * the walk goes on, while passing a cap ends it. Files finished before such a stop stay in the
 * folder, so the caller has to look at the report and not only at the files.
 */
#include "SafeUnzip.h"

#include "DownloadRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>

namespace SafeUnzip {

namespace {

constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kSymlink = 0120000;

// The upper 16 bits of the external attributes hold the Unix mode. A link's mode 0120777 masked
// with 0170000 leaves 0120000 and matches; a plain file's 0100644 leaves 0100000 and does not.
bool isLinkEntry(const QuaZipFileInfo64& info) { return ((info.externalAttr >> 16) & kTypeMask) == kSymlink; }

// Every folder from `root` down to `relativeFolder` exists as a real folder (made when missing); false when
// one of them is a link or a file.
bool makeRealFolders(const QString& root, const QString& relativeFolder) {
  // For "a/b" this checks root/a, then root/a/b. The root itself is not checked, and it must
  // exist, since mkdir makes one level only.
  QString path = root;
  for (const QString& segment : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + segment;
    const QFileInfo info(path);
    // Asked before exists(), which follows links and would report a dangling link as missing.
    if (info.isSymLink()) return false;
    if (info.exists()) {
      if (!info.isDir()) return false;
      continue;
    }
    if (!QDir().mkdir(path)) return false;
  }
  return true;
}

}  // namespace

Report extract(const QString& archivePath, const QString& targetFolder, const Limits& limits) {
  Report report;
  QuaZip zip(archivePath);
  if (!zip.open(QuaZip::mdUnzip)) {
    report.stop = Stop::Unreadable;
    return report;
  }
  const QString root = QFileInfo(targetFolder).absoluteFilePath();
  const std::int64_t archiveBytes = QFileInfo(archivePath).size();
  // The smaller cap wins: with the default limits an archive of 1,000,000 bytes may unpack to
  // 200,000,000, and from about 21.5 MB on the 4 GiB cap applies. An empty file counts as one
  // byte.
  const std::int64_t totalCap = std::min(limits.maxTotalBytes, std::max<std::int64_t>(archiveBytes, 1) * limits.maxRatio);
  std::int64_t total = 0;
  int seen = 0;

  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    // Folders and skipped entries count too; with a cap of 10000 the 10001st entry stops the walk.
    if (++seen > limits.maxEntries) {
      report.stop = Stop::TooManyEntries;
      break;
    }
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) {
      report.stop = Stop::Unreadable;
      break;
    }
    const auto relative = DownloadRules::safeEntryPath(info.name);
    // Bit 0 of a ZIP entry's flags marks it as encrypted.
    const bool encrypted = (info.flags & 1) != 0;
    if (!relative || isLinkEntry(info) || encrypted) {
      report.skipped << info.name;
      continue;
    }
    if (relative->endsWith(QLatin1Char('/'))) {
      if (!makeRealFolders(root, *relative)) report.skipped << info.name;
      continue;
    }
    // For "a/b.txt" this is 1 and the folder is "a"; for "b.txt" it is -1 and no folder needs
    // making.
    const qsizetype slash = relative->lastIndexOf(QLatin1Char('/'));
    const QString destination = root + QLatin1Char('/') + *relative;
    // A link already in the folder would take the write elsewhere.
    if ((slash > 0 && !makeRealFolders(root, relative->left(slash))) || QFileInfo(destination).isSymLink() ||
        QFileInfo(destination).isDir()) {
      report.skipped << info.name;
      continue;
    }

    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
      report.skipped << info.name;
      continue;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
      entry.close();
      report.skipped << info.name;
      continue;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    std::int64_t entryBytes = 0;
    bool failed = false;
    char buffer[64 * 1024];
    for (;;) {
      const qint64 n = entry.read(buffer, sizeof buffer);
      if (n < 0) {
        failed = true;
        break;
      }
      if (n == 0) break;
      entryBytes += n;
      total += n;
      // Tested before the write, on bytes really unpacked, so the block that passes a cap is not
      // written. The total also keeps the bytes of entries that fail later.
      if (entryBytes > limits.maxEntryBytes || total > totalCap) {
        report.stop = Stop::TooLarge;
        break;
      }
      if (out.write(buffer, n) != n) {
        failed = true;
        break;
      }
    }
    // The break above left only the reading loop; this one ends the walk over the entries.
    if (report.stop == Stop::TooLarge) {
      out.cancelWriting();
      entry.close();
      report.skipped << info.name;
      break;
    }
    entry.close();  // checks the entry's CRC once it was read whole
    if (failed || entry.getZipError() != UNZ_OK) {
      // After cancelWriting, commit drops the temporary file and leaves an existing file at the
      // destination as it was.
      out.cancelWriting();
      out.commit();
      report.skipped << info.name;
      continue;
    }
    if (!out.commit()) {
      report.skipped << info.name;
      continue;
    }
    report.written << *relative;
  }
  zip.close();
  return report;
}

}  // namespace SafeUnzip
