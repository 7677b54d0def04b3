#include "AppConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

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
}  // namespace

Deployment Deployment::load(const QString& dataDir, const QStringList& arguments) {
  Deployment d;
  QFile file(dataDir + "/deployment.json");
  if (file.open(QIODevice::ReadOnly)) {
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    d.serverOrigin = o.value("server_origin").toString();
    d.apiKey = o.value("api_key").toString();
    d.appDataDir = o.value("app_data_dir").toString();
  }
  take(d.serverOrigin, qEnvironmentVariable("VELLORA_SERVER_ORIGIN"));
  take(d.apiKey, qEnvironmentVariable("VELLORA_API_KEY"));
  take(d.appDataDir, qEnvironmentVariable("VELLORA_APP_DATA_DIR"));
  take(d.serverOrigin, optionValue(arguments, "server-origin"));
  take(d.apiKey, optionValue(arguments, "api-key"));
  take(d.appDataDir, optionValue(arguments, "app-data-dir"));
  while (d.serverOrigin.endsWith('/')) d.serverOrigin.chop(1);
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
