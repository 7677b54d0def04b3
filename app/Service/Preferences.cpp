/*
 * Loads a JSON object from disk and answers an empty one when the file cannot be opened, is too
 * large or holds something else, so callers need no error path.
 */
#include "Preferences.h"

#include <QFile>
#include <QJsonDocument>

#include <iostream>

namespace Preferences {

QJsonObject parse(const QByteArray& content) {
  if (content.size() > maxFileSize) return {};
  const QJsonDocument document = QJsonDocument::fromJson(content);
  return document.isObject() ? document.object() : QJsonObject();
}

QJsonObject read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > maxFileSize) {
    std::cerr << "error : the preferences file is larger than 1 MB; the defaults apply" << std::endl;
    return {};
  }
  // Asking for one byte past the limit lets parse reject a file that grew after the size check.
  return parse(file.read(maxFileSize + 1));
}

}  // namespace Preferences
