// Deployment settings and the conventions of every request to the LMS server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The deployment's settings: data/deployment.json next to the program, then the environment, then the
// command line (highest). No secret is built into the program.
struct Deployment {
  QString serverOrigin;  // scheme and host, e.g. "https://lms.example.com"
  QString apiKey;        // value of the ApiKey header
  QString appDataDir;    // where the local store lives (default: the platform's app data folder)

  static Deployment load(const QString& dataDir, const QStringList& arguments);
  static const Deployment& current();
  static void setCurrent(Deployment deployment);
};

namespace app_config {

// The authorization prefix (with its trailing blank).
inline constexpr const char* isBearer = "Bearer ";

// Base address of the API: the server origin followed by "/api".
QString baseUrl();
// The server origin alone: prefixes stored files and non-API pages.
QString serverOrigin();

using HeaderList = QList<QPair<QByteArray, QByteArray>>;
// The standard four headers, in order; a missing token is written as the letters null.
HeaderList header(const std::optional<QString>& token = std::nullopt);

}  // namespace app_config
