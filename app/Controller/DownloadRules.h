// The rules of the downloaded course files and of the downloads browser: local names, the download
// address, progress, the listing's order and hidden entries, the names of a deletion, the entry time,
// which entries of an archive may be written and which files are programs that are never opened.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace DownloadRules {

// The product name that starts every local file name.
inline constexpr char16_t kProductPrefix[] = u"فيلورا";

// The extension of a server path: in its last "/"-separated segment, the last dot and what follows it
// ("uploads/files/a.pdf" -> ".pdf"); "" when that segment has no dot.
QString extensionOf(const QString& serverPath);
// Whether an extension stands for an archive the browser unpacks (case-sensitive: ".ZIP" is not one).
bool isArchiveExtension(const QString& extension);
bool isArchiveName(const QString& name);

// A server-supplied text reduced to one safe file name: separators, control characters and <>:"|?* become
// "_", trailing dots and blanks go, a bare "." or ".." and the reserved device names (CON, NUL, COM1...)
// are prefixed with "_", and the name is cut to at most 240 bytes of UTF-8 (its extension kept). A safe
// name comes back unchanged; an empty one becomes "_".
QString safeFileName(const QString& name);
// "فيلورا" + "_" + fileName + the server path's extension, as one safe name.
QString localFileName(const QString& fileName, const QString& serverPath);
// The download address: the server origin, "/", and the server path.
QString downloadAddress(const QString& origin, const QString& serverPath);

// Received of total as a whole percentage, truncated (333 of 1 000 -> 33), at most 100; -1 when the total
// is not known (an indeterminate progress).
int percent(qint64 received, qint64 total);

// The name shown for a listed path: the text after its last "/", or the whole path.
QString entryName(const QString& path);
// Entries the browser never shows (a path containing ".lock" or "PersistedInstallation").
bool isHiddenEntry(const QString& path);

struct ListedEntry {
  QString path;
  QDateTime modified;
  bool isFolder = false;
};
// Hidden entries dropped, newest first (then by name, so equal times keep one order).
std::vector<ListedEntry> orderListing(std::vector<ListedEntry> entries);

// The names of a deletion question: a single name as it is; several numbered "1. ", "2. "... one a line.
QString numberedNames(const QStringList& paths);

// An entry's modification time: the locale's numeric date (year in full), a blank, and its time with
// seconds ("12/13/2026 4:35:12 AM" in US English).
QString convertDaTeyMdAddJMS(const QDateTime& time, const QLocale& locale);

// The path an archive entry may be written at, relative to the archive's folder ("a//./b" -> "a/b"), or
// nothing for a name that would leave the folder or that other systems read differently: empty, absolute,
// a drive letter, a backslash, a ".." segment, a control character. A folder entry ends with "/".
std::optional<QString> safeEntryPath(const QString& entryName);

// Files that are programs or run something when opened: never opened by the app, their folder is shown.
bool isExecutableName(const QString& name);

}  // namespace DownloadRules
