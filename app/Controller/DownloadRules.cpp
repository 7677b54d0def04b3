/*
 * Turns server text into local file names, orders and labels folder listings, and judges archive
 * entries and file kinds. No state is kept between calls apart from constant patterns and a table
 * built on first use, and nothing here touches the disk. A download's name goes from extensionOf
 * through localFileName to safeFileName. A listing goes through orderListing, and its rows are
 * then labelled by entryName and convertDaTeyMdAddJMS.
 */
#include "DownloadRules.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace DownloadRules {

// The last segment is cut off first so that a dot in a folder name does not count: "v1.2/readme"
// gives "". Without a slash lastIndexOf is -1, and -1 + 1 keeps the whole text.
QString extensionOf(const QString& serverPath) {
  const QString segment = serverPath.mid(serverPath.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : segment.mid(dot);
}

// Looks for ".zip" anywhere, so an extension with a tail such as ".zip?v=2" still counts, while
// isArchiveName wants it at the very end.
bool isArchiveExtension(const QString& extension) { return extension.contains(QLatin1String(".zip")); }

bool isArchiveName(const QString& name) { return name.endsWith(QLatin1String(".zip")); }

namespace {

bool isReservedDeviceName(const QString& name) {
  // Windows refuses these as file names, with or without an extension.
  static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(name).hasMatch();
}

constexpr int kMaxNameBytes = 240;

}  // namespace

// The order matters: characters are replaced, the end is trimmed, then the device check sees the
// trimmed name ("CON. " becomes "CON", then "_CON"). The length is measured last because the
// prefix adds a byte.
QString safeFileName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const QChar ch : name) {
    const char16_t c = ch.unicode();
    const bool bad = c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u'<' || c == u'>' || c == u':' ||
                     c == u'"' || c == u'|' || c == u'?' || c == u'*' || (c >= 0x80 && c < 0xA0);
    out.append(bad ? QChar(u'_') : ch);
  }
  while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back().isSpace())) out.chop(1);
  if (out.isEmpty()) return QStringLiteral("_");
  if (isReservedDeviceName(out)) out.prepend(QLatin1Char('_'));
  // The limit counts UTF-8 bytes, not characters. 130 two-byte letters plus ".pdf" are 264 bytes,
  // so the stem loses 12 letters: 118 * 2 + 4 = 240.
  if (out.toUtf8().size() > kMaxNameBytes) {
    // Cut the stem, keep a short extension.
    QString ext = extensionOf(out);
    // Past 16 bytes the tail is cut like the rest of the name; kept whole, a very long one could
    // exceed the limit by itself.
    if (ext.toUtf8().size() > 16) ext.clear();
    QString stem = out.left(out.size() - ext.size());
    while (!stem.isEmpty() && (stem + ext).toUtf8().size() > kMaxNameBytes) {
      stem.chop(1);
      // Never leave half of a surrogate pair.
      if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    while (!stem.isEmpty() && (stem.back() == QLatin1Char('.') || stem.back().isSpace())) stem.chop(1);
    out = (stem.isEmpty() ? QStringLiteral("_") : stem) + ext;
  }
  return out;
}

QString localFileName(const QString& fileName, const QString& serverPath) {
  return safeFileName(QString::fromUtf16(kProductPrefix) + QLatin1Char('_') + fileName + extensionOf(serverPath));
}

QString downloadAddress(const QString& origin, const QString& serverPath) {
  return origin + QLatin1Char('/') + serverPath;
}

// An unknown total is ruled out first, which also keeps zero out of the division. Multiplying
// before dividing keeps the fraction: 333 * 100 / 1000 is 33, where 333 / 1000 would already be 0.
int percent(qint64 received, qint64 total) {
  if (total <= 0) return -1;
  if (received <= 0) return 0;
  if (received >= total) return 100;
  return static_cast<int>(received * 100 / total);
}

QString entryName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool isHiddenEntry(const QString& path) {
  return path.contains(QLatin1String(".lock")) || path.contains(QLatin1String("PersistedInstallation"));
}

std::vector<ListedEntry> orderListing(std::vector<ListedEntry> entries) {
  std::erase_if(entries, [](const ListedEntry& e) { return isHiddenEntry(e.path); });
  std::stable_sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.path < b.path;
  });
  return entries;
}

QString numberedNames(const QStringList& paths) {
  if (paths.size() == 1) return entryName(paths.front());
  QStringList lines;
  for (qsizetype i = 0; i < paths.size(); ++i)
    lines << QStringLiteral("%1. %2").arg(i + 1).arg(entryName(paths[i]));
  return lines.join(QLatin1Char('\n'));
}

QString convertDaTeyMdAddJMS(const QDateTime& time, const QLocale& locale) {
  // The numeric date with the year in full.
  QString date = locale.dateFormat(QLocale::ShortFormat);
  // A run of y matches as one piece, so "yy" and "yyyy" both end as "yyyy" and the year is not
  // doubled.
  static const QRegularExpression years(QStringLiteral("y+"));
  date.replace(years, QStringLiteral("yyyy"));
  // The short time with its seconds after the minutes.
  QString clock = locale.timeFormat(QLocale::ShortFormat);
  if (!clock.contains(QLatin1Char('s'))) {
    static const QRegularExpression minutes(QStringLiteral("mm"));
    clock.replace(minutes, QStringLiteral("mm:ss"));
  }
  return locale.toString(time, date) + QLatin1Char(' ') + locale.toString(time, clock);
}

std::optional<QString> safeEntryPath(const QString& entryName) {
  if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/')) || entryName.contains(QLatin1Char('\\')))
    return std::nullopt;
  if (entryName.size() >= 2 && entryName[1] == QLatin1Char(':') && entryName[0].isLetter()) return std::nullopt;
  for (const QChar ch : entryName)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return std::nullopt;
  // Empty segments are dropped below, the one after a final slash included, so the folder mark is
  // remembered here and put back at the end: "a//b/" gives "a/b/".
  const bool folder = entryName.endsWith(QLatin1Char('/'));
  QStringList kept;
  for (const QString& segment : entryName.split(QLatin1Char('/'))) {
    if (segment.isEmpty() || segment == QLatin1String(".")) continue;
    // A ".." is refused, not resolved, so "a/../b" gives nothing even though it would stay inside
    // the folder.
    if (segment == QLatin1String("..")) return std::nullopt;
    // A colon anywhere names a stream or a drive on Windows.
    if (segment.contains(QLatin1Char(':'))) return std::nullopt;
    kept << segment;
  }
  if (kept.isEmpty()) return std::nullopt;
  return kept.join(QLatin1Char('/')) + (folder ? QStringLiteral("/") : QString());
}

bool isExecutableName(const QString& name) {
  static const QSet<QString> kinds = {
      QStringLiteral("exe"),     QStringLiteral("msi"),  QStringLiteral("msix"), QStringLiteral("appx"),
      QStringLiteral("bat"),     QStringLiteral("cmd"),  QStringLiteral("com"),  QStringLiteral("scr"),
      QStringLiteral("pif"),     QStringLiteral("cpl"),  QStringLiteral("ps1"),  QStringLiteral("psm1"),
      QStringLiteral("vbs"),     QStringLiteral("vbe"),  QStringLiteral("js"),   QStringLiteral("jse"),
      QStringLiteral("wsf"),     QStringLiteral("wsh"),  QStringLiteral("hta"),  QStringLiteral("lnk"),
      QStringLiteral("url"),     QStringLiteral("reg"),  QStringLiteral("jar"),  QStringLiteral("sh"),
      QStringLiteral("bash"),    QStringLiteral("run"),  QStringLiteral("bin"),  QStringLiteral("appimage"),
      QStringLiteral("desktop"), QStringLiteral("deb"),  QStringLiteral("rpm"),  QStringLiteral("py"),
      QStringLiteral("pl"),      QStringLiteral("command"), QStringLiteral("app"), QStringLiteral("dmg"),
      QStringLiteral("pkg"),     QStringLiteral("elf"),
  };
  // Windows ignores trailing dots and blanks ("setup.exe. " runs as setup.exe).
  QString base = entryName(name);
  while (!base.isEmpty() && (base.back() == QLatin1Char('.') || base.back().isSpace())) base.chop(1);
  // Only the last extension decides: "notes.pdf.exe" is a program, "setup.exe.pdf" is not.
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && kinds.contains(base.mid(dot + 1).toLower());
}

}  // namespace DownloadRules
