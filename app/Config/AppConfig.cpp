#include "AppConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>
#include <QUrl>

namespace {
Deployment g_deployment;

QString optionValue(const QStringList& arguments, const QString& name) {
  const QString prefix = "--" + name + "=";
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i].startsWith(prefix)) return arguments[i].mid(prefix.size());
    if (arguments[i] == "--" + name && i + 1 < arguments.size()) return arguments[i + 1];
  }
  return {};
}

void take(QString& target, const QString& value) {
  if (!value.isEmpty()) target = value;
}

// A deployment file is a few lines; anything much larger is not one.
constexpr qint64 kMaxDeploymentFile = 1024 * 1024;
}  // namespace

void Deployment::readFile(const QString& path, Deployment& into, bool& found) {
  QFile file(path);
  found = file.exists();
  if (!found) return;
  if (!file.open(QIODevice::ReadOnly)) {
    into.problems << QStringLiteral("The deployment file %1 cannot be read: %2").arg(path, file.errorString());
    return;
  }
  if (file.size() > kMaxDeploymentFile) {
    into.problems << QStringLiteral("The deployment file %1 is larger than 1 MB").arg(path);
    return;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    into.problems << QStringLiteral("The deployment file %1 is not valid JSON (%2 at character %3)")
                         .arg(path, error.errorString())
                         .arg(error.offset);
    return;
  }
  if (!document.isObject()) {
    into.problems << QStringLiteral("The deployment file %1 must hold one JSON object").arg(path);
    return;
  }
  const QJsonObject o = document.object();
  const std::pair<const char*, QString Deployment::*> keys[] = {
      {"server_origin", &Deployment::serverOrigin},
      {"api_key", &Deployment::apiKey},
      {"app_data_dir", &Deployment::appDataDir},
  };
  for (const auto& [key, member] : keys) {
    const QJsonValue value = o.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) continue;
    if (!value.isString()) {
      into.problems << QStringLiteral("\"%1\" in the deployment file %2 must be a text").arg(QLatin1String(key), path);
      continue;
    }
    into.*member = value.toString();
  }
}

bool Deployment::isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

QStringList Deployment::originProblems(const QString& origin) {
  if (origin.isEmpty())
    return {QStringLiteral("No server origin is set (\"server_origin\" in data/deployment.json, "
                           "VELLORA_SERVER_ORIGIN or --server-origin)")};
  const QUrl url(origin, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() || url.hasQuery() ||
      url.hasFragment() || !url.userInfo().isEmpty())
    return {QStringLiteral("The server origin \"%1\" is not an http(s) address such as https://lms.example.com")
                .arg(origin)};
  if (scheme == "http" && !isLoopbackHost(url.host()))
    return {QStringLiteral("The server origin \"%1\" uses plain http: only https is accepted for a server "
                           "other than this computer (127.0.0.1, ::1 or localhost)")
                .arg(origin)};
  return {};
}

Deployment Deployment::load(const QString& dataDir, const QStringList& arguments) {
  Deployment d;
  const QString path = dataDir + "/deployment.json";
  bool found = false;
  readFile(path, d, found);
  take(d.serverOrigin, qEnvironmentVariable("VELLORA_SERVER_ORIGIN"));
  take(d.apiKey, qEnvironmentVariable("VELLORA_API_KEY"));
  take(d.appDataDir, qEnvironmentVariable("VELLORA_APP_DATA_DIR"));
  take(d.serverOrigin, optionValue(arguments, "server-origin"));
  take(d.apiKey, optionValue(arguments, "api-key"));
  take(d.appDataDir, optionValue(arguments, "app-data-dir"));
  while (d.serverOrigin.endsWith('/')) d.serverOrigin.chop(1);
  // A missing file matters when nothing else supplied what it holds.
  if (!found && (d.serverOrigin.isEmpty() || d.apiKey.isEmpty()))
    d.problems << QStringLiteral("The deployment file %1 is missing").arg(path);
  if (found || !d.serverOrigin.isEmpty()) d.problems << originProblems(d.serverOrigin);
  if (found && d.apiKey.isEmpty())
    d.problems << QStringLiteral("No API key is set (\"api_key\" in data/deployment.json, VELLORA_API_KEY or --api-key)");
  if (d.appDataDir.isEmpty())
    d.appDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/vellora";
  return d;
}

const Deployment& Deployment::current() { return g_deployment; }
void Deployment::setCurrent(Deployment deployment) { g_deployment = std::move(deployment); }

namespace app_config {

QString serverOrigin() { return g_deployment.serverOrigin; }
QString baseUrl() { return g_deployment.serverOrigin + "/api"; }

HeaderList header(const std::optional<QString>& token) {
  return {
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
      {"Authorization", QByteArray(isBearer) + (token ? token->toUtf8() : QByteArray("null"))},
      {"ApiKey", g_deployment.apiKey.toUtf8()},
  };
}

}  // namespace app_config
