// Unpacks a ZIP archive into a folder one entry at a time, and only inside that folder: links, absolute
// paths, drive letters, backslashes and ".." are skipped; sizes are counted while writing and capped; each
// file is written under a temporary name and takes its own name only after its check sum matched; nothing
// is made executable. Runs on any thread (it touches no QObject).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace SafeUnzip {

struct Limits {
  int maxEntries = 10000;
  std::int64_t maxEntryBytes = std::int64_t(2) << 30;  // 2 GiB
  std::int64_t maxTotalBytes = std::int64_t(4) << 30;  // 4 GiB
  std::int64_t maxRatio = 200;                          // in all, at most 200 times the archive's size
};

enum class Stop {
  None,           // every entry was looked at
  Unreadable,     // not an archive, or its directory could not be read
  TooManyEntries, // the entry cap was reached; the rest was not looked at
  TooLarge,       // an entry or the whole would pass a size cap; the rest was not looked at
};

struct Report {
  QStringList written;  // relative paths of the files written
  QStringList skipped;  // entry names skipped (unsafe, a link, encrypted, damaged)
  Stop stop = Stop::None;
  bool complete() const { return stop == Stop::None && skipped.isEmpty(); }
};

Report extract(const QString& archivePath, const QString& targetFolder, const Limits& limits = {});

}  // namespace SafeUnzip
