// The preferences file of the local store: one JSON object of small values.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Preferences {

// The preferences are a few small values: a file larger than this is not read (the defaults apply).
inline constexpr qint64 maxFileSize = 1024 * 1024;

// The values a file's content holds; content that is not one JSON object gives none (the defaults).
QJsonObject parse(const QByteArray& content);
// The values of the file at `path`; a missing, unreadable or oversized file gives none.
QJsonObject read(const QString& path);

}  // namespace Preferences
