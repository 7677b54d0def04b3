/*
 * Builds one Deployment from several sources and hands its values to the rest of the program.
 * load() lets readFile() merge each candidate JSON file into the same object, then lays
 * environment variables and command-line options over it, fills defaults and checks the result.
 * Failures are collected as sentences in problems or warnings rather than thrown, and one problem
 * from any source makes usable() false. setCurrent() then stores the result in a file-wide global
 * that the app_config functions read on each call, so it has to run before the first request is
 * built.
 */
#include "AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>
#include <QUrl>

#include <iostream>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Empty until setCurrent() runs: baseUrl() would give just "/api" before that, and usable() would
// still say true because no problem has been recorded.
Deployment g_deployment;

// Accepts both spellings, so "--api-key=abc" and "--api-key" followed by "abc" give "abc". The
// first match wins when an option is repeated, and a bare option at the very end of the list
// counts as not given.
QString optionValue(const QStringList& arguments, const QString& name) {
  const QString prefix = "--" + name + "=";
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i].startsWith(prefix)) return arguments[i].mid(prefix.size());
    if (arguments[i] == "--" + name && i + 1 < arguments.size()) return arguments[i + 1];
  }
  return {};
}

// Every override passes through here, so an empty value means "not set": a later source can
// replace an earlier value but cannot blank it.
void take(QString& target, const QString& value) {
  if (!value.isEmpty()) target = value;
}

// A deployment file is a few lines; anything much larger is not one.
constexpr qint64 kMaxDeploymentFile = 1024 * 1024;

constexpr const char* kFileName = "vellora/deployment.json";

#ifdef Q_OS_UNIX
// Whether someone other than the owner can write to what stat describes, and the owner is us or root.
QString writableByOthers(const char* what, const QString& path, bool isFolder) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  // Root is accepted as owner because system-wide files, such as those under /etc, normally belong
  // to it and not to the user running the program.
  if (st.st_uid != 0 && st.st_uid != ::geteuid())
    return QStringLiteral("%1 %2 belongs to another user").arg(QLatin1String(what), path);
  // A shared folder with the sticky bit (like /tmp) lets no one else replace a file they do not own.
  const bool sticky = isFolder && (st.st_mode & S_ISVTX);
  // The group bit counts as well as the one for others: a file with mode 0664 is refused and one
  // with 0644 passes. A folder with mode 1777 passes through its sticky bit, while the same bit on
  // a file changes nothing.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
    return QStringLiteral("%1 %2 is writable by other users").arg(QLatin1String(what), path);
  return {};
}
#endif
}  // namespace

QStringList Deployment::candidateFiles(const QString& dataDir) {
  QStringList files{QDir(dataDir).filePath("deployment.json")};
  // The user's configuration folder comes first, then the system's ones from the most to the least important.
  const QStringList config = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  // Qt lists the user's folder first, so walking backwards puts it last, where its values override
  // those of the system folders. With the list {user, /etc/xdg} the files are read as /etc/xdg,
  // then user.
  for (auto it = config.crbegin(); it != config.crend(); ++it) files << QDir(*it).filePath(kFileName);
  files.removeDuplicates();
  return files;
}

QString Deployment::untrustedBecause(const QString& path) {
#ifdef Q_OS_UNIX
  const QString reason = writableByOthers("the file", path, false);
  if (!reason.isEmpty()) return reason;
  // The folder matters even when the file's own mode is strict, since whoever can write to the
  // folder can put another file there under the same name.
  return writableByOthers("its folder", QFileInfo(path).absolutePath(), true);
#else
  Q_UNUSED(path);
  return {};
#endif
}

void Deployment::readFile(const QString& path, Deployment& into, bool& found) {
  QFile file(path);
  // True as soon as the file exists, even if it is refused or malformed below, so load() does not
  // also report it as missing.
  found = file.exists();
  if (!found) return;
  if (const QString why = untrustedBecause(path); !why.isEmpty()) {
    into.problems << QStringLiteral("Refused the deployment file %1: %2. It names the server that receives the "
                                    "student's password, so only its owner may be able to change it (chmod go-w).")
                         .arg(path, why);
    return;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    into.warnings << QStringLiteral("Could not read the deployment file %1 (%2); the next source is used.")
                         .arg(path, file.errorString());
    return;
  }
  // Checked before readAll(), so an oversized file is never pulled into memory. A file of exactly
  // 1048576 bytes is still accepted.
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
  // Pairs each JSON key with the member it fills. A new text setting in the file needs only a row
  // here; its environment variable and option are handled separately in load().
  const std::pair<const char*, QString Deployment::*> keys[] = {
      {"server_origin", &Deployment::serverOrigin},
      {"api_key", &Deployment::apiKey},
      {"app_data_dir", &Deployment::appDataDir},
      {"video_resolver", &Deployment::videoResolver},
      {"zoom_app_host", &Deployment::zoomAppHost},
      {"zoom_web_host", &Deployment::zoomWebHost},
      {"jitsi_server", &Deployment::jitsiServer},
  };
  for (const auto& [key, member] : keys) {
    const QJsonValue value = o.value(QLatin1String(key));
    // An absent key and an explicit null both leave the value from the earlier files in place. A
    // wrong type is recorded as a problem, yet the loop goes on, so one start reports all the bad
    // keys of the file.
    if (value.isUndefined() || value.isNull()) continue;
    if (!value.isString()) {
      into.problems << QStringLiteral("\"%1\" in the deployment file %2 must be a text").arg(QLatin1String(key), path);
      continue;
    }
    take(into.*member, value.toString());
  }
  const QJsonValue payments = o.value(QLatin1String("payments"));
  if (payments.isObject()) {
    const QJsonObject p = payments.toObject();
    // Merged by top-level key instead of replaced whole: {"a": "1", "b": "2"} followed by {"b":
    // "3"} leaves a as "1" and b as "3". A nested object is replaced entirely by the later one.
    for (auto it = p.constBegin(); it != p.constEnd(); ++it) into.payments.insert(it.key(), it.value());
  } else if (!payments.isUndefined() && !payments.isNull()) {
    into.problems << QStringLiteral("\"payments\" in the deployment file %1 must be an object").arg(path);
  }
  into.files << path;
}

bool Deployment::providerAddressUsable(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  return scheme == "https" || (scheme == "http" && isLoopbackHost(url.host()));
}

bool Deployment::isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

QStringList Deployment::originProblems(const QString& origin) {
  if (origin.isEmpty())
    return {QStringLiteral("No server origin is set (\"server_origin\" in /etc/xdg/vellora/deployment.json or "
                           "another deployment file, VELLORA_SERVER_ORIGIN or --server-origin)")};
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
  // Must be built the same way as in candidateFiles(), because the loop below compares the two
  // paths as text to tell the optional file from the expected ones.
  const QString userFile = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(kFileName);
  const QString programFile = QDir(dataDir).filePath("deployment.json");
  bool found = false;  // any deployment file
  for (const QString& path : candidateFiles(dataDir)) {
    bool exists = false;
    readFile(path, d, exists);
    found = found || exists;
    // The user's file is optional; the package's and the system's are expected.
    if (!exists && path != userFile)
      d.warnings << QStringLiteral("No deployment file at %1; the next source is used.").arg(path);
  }
  // Warnings are printed here, whereas problems stay in the result for AppRuntime::start() to
  // print and show.
  for (const QString& line : d.warnings) std::cerr << line.toStdString() << std::endl;
  take(d.serverOrigin, qEnvironmentVariable("VELLORA_SERVER_ORIGIN"));
  take(d.apiKey, qEnvironmentVariable("VELLORA_API_KEY"));
  take(d.appDataDir, qEnvironmentVariable("VELLORA_APP_DATA_DIR"));
  take(d.videoResolver, qEnvironmentVariable("VELLORA_VIDEO_RESOLVER"));
  // The payment settings of this run (the demo deployment writes them): a JSON object of its own.
  QString paymentFile = qEnvironmentVariable("VELLORA_PAYMENT_SETTINGS");
  take(paymentFile, optionValue(arguments, "payment-settings"));
  if (!paymentFile.isEmpty()) {
    QFile file(paymentFile);
    const QString why = untrustedBecause(paymentFile);
    QJsonParseError error{};
    // The refusal reason is tested first, so a refused file is never opened. A refused, unopened
    // or oversized file leaves an empty document, and the branches below sort out which message
    // applies.
    const QJsonDocument doc =
        why.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= kMaxDeploymentFile
            ? QJsonDocument::fromJson(file.readAll(), &error)
            : QJsonDocument();
    // Tested ahead of the other cases so that a missing file is only a notice on standard error;
    // it does not make the deployment unusable, unlike a refused or unreadable one.
    if (!file.exists())
      std::cerr << "No payment settings at " << paymentFile.toStdString() << "; the provider gateways are off."
                << std::endl;
    else if (!why.isEmpty())
      d.problems << QStringLiteral("Refused the payment settings %1: %2").arg(paymentFile, why);
    else if (!doc.isObject())
      d.problems << QStringLiteral("The payment settings %1 are not a readable JSON object").arg(paymentFile);
    else {
      const QJsonObject settings = doc.object();
      for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) d.payments.insert(it.key(), it.value());
    }
  }
  take(d.serverOrigin, optionValue(arguments, "server-origin"));
  take(d.apiKey, optionValue(arguments, "api-key"));
  take(d.appDataDir, optionValue(arguments, "app-data-dir"));
  take(d.videoResolver, optionValue(arguments, "video-resolver"));
  const std::pair<const char*, QString Deployment::*> meetingHosts[] = {
      {"ZOOM_APP_HOST", &Deployment::zoomAppHost},
      {"ZOOM_WEB_HOST", &Deployment::zoomWebHost},
      {"JITSI_SERVER", &Deployment::jitsiServer},
  };
  for (const auto& [name, member] : meetingHosts) {
    // One table name yields both spellings: ZOOM_APP_HOST is read from VELLORA_ZOOM_APP_HOST and
    // then from --zoom-app-host, the option winning because it is taken last.
    take(d.*member, qEnvironmentVariable((QByteArray("VELLORA_") + name).constData()));
    take(d.*member, optionValue(arguments, QString::fromLatin1(name).toLower().replace(QLatin1Char('_'), QLatin1Char('-'))));
  }
  // Defaults come after every source has been taken, so they fill only what is still empty.
  if (d.zoomAppHost.isEmpty()) d.zoomAppHost = QStringLiteral("zoom.us");
  if (d.zoomWebHost.isEmpty()) d.zoomWebHost = QStringLiteral("https://zoom.us");
  if (d.jitsiServer.isEmpty()) d.jitsiServer = QStringLiteral("https://meet.jit.si");
  while (d.serverOrigin.endsWith('/')) d.serverOrigin.chop(1);
  // A missing file matters when nothing else supplied what it holds.
  if (!found && (d.serverOrigin.isEmpty() || d.apiKey.isEmpty()))
    d.problems << QStringLiteral("The deployment file %1 is missing, and no system or user deployment file was found")
                      .arg(programFile);
  // With no file and no origin, the message above already covers it, and a second one about the
  // origin would be noise. An origin from the environment or command line is checked even when no
  // file exists.
  if (found || !d.serverOrigin.isEmpty()) d.problems << originProblems(d.serverOrigin);
  if (found && d.apiKey.isEmpty())
    d.problems << QStringLiteral("No API key is set (\"api_key\" in /etc/xdg/vellora/deployment.json or another "
                                 "deployment file, VELLORA_API_KEY or --api-key)");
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
  // A token that is present but empty gives "Bearer " with nothing after it, unlike a missing one.
  return {
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
      {"Authorization", QByteArray(isBearer) + (token ? token->toUtf8() : QByteArray("null"))},
      {"ApiKey", g_deployment.apiKey.toUtf8()},
  };
}

QString paymentSetting(const char* key) {
  const QJsonValue value = g_deployment.payments.value(QLatin1String(key));
  // Booleans need their own case because QJsonValue::toString() returns an empty string for
  // anything that is not a string. Numbers therefore also read as "" and have to be written as
  // text in the settings.
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return value.toString();
}

}  // namespace app_config
