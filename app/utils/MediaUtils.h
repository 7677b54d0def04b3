#pragma once

#include <QString>
#include <QStringList>

namespace MediaUtils {
// True when a lesson's host type names a file kind (case matters): "PDF", "PDF document", "Zip".
inline bool isFile(const QString& hostType) {
  static const QStringList kinds = {"PowerPoint", "Zip", "PDF", "Word", "Excel", "Text"};
  for (const QString& kind : kinds)
    if (hostType.contains(kind, Qt::CaseSensitive)) return true;
  return false;
}
}  // namespace MediaUtils
