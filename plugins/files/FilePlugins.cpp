// The platform's file services for the app (one library each, chosen when built): the storage permission ("vellora/permissions"), opening a file
// or folder with its program ("vellora/open_file") and the address launcher ("vellora/url_launcher").
//
// Under test automation the environment changes two things: VELLORA_AUTOMATION_OPENED_FILES names a file
// to which every open and launch is appended (one line each, "open <path>" / "launch <url>") instead of
// starting a program, and VELLORA_AUTOMATION_STORAGE=denied refuses the storage permission.
#include "vellora/engine.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#  include <windows.h>
#  include <shlwapi.h>
#endif

#if defined(_WIN32)
#  define VELLORA_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define VELLORA_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

QJsonObject arguments(const char* json) { return QJsonDocument::fromJson(QByteArray(json ? json : "{}")).object(); }

// The automation's record of what would have been opened, when one is named.
bool record(const QString& line) {
  const QString file = qEnvironmentVariable("VELLORA_AUTOMATION_OPENED_FILES");
  if (file.isEmpty()) return false;
  QFile out(file);
  if (out.open(QIODevice::WriteOnly | QIODevice::Append)) out.write((line + QLatin1Char('\n')).toUtf8());
  return true;
}

// Whether the system names a program for a MIME type or an address scheme ("x-scheme-handler/https").
bool hasHandler(const QString& type) {
#ifdef _WIN32
  // The association of a file kind (".pdf") or a scheme ("https").
  QString key = type;
  if (key.startsWith(QLatin1String("x-scheme-handler/"))) key = key.mid(17);
  DWORD size = 0;
  const HRESULT r = AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_COMMAND,
                                      reinterpret_cast<const wchar_t*>(key.utf16()), nullptr, nullptr, &size);
  return r == S_FALSE || (r == S_OK && size > 0);
#else
  // xdg-mime answers with the desktop file of the default program, or nothing.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return false;
  QProcess query;
  query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!query.waitForFinished(3000)) {
    query.kill();
    return false;
  }
  return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

QString handlerTypeOf(const QString& path) {
#ifdef _WIN32
  const QFileInfo info(path);
  return info.isDir() ? QStringLiteral("Folder") : QLatin1Char('.') + info.suffix();
#else
  return QMimeDatabase().mimeTypeForFile(path).name();
#endif
}

void reply(VelloraReplyRef r, const QJsonValue& value) {
  const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("v"), value}}).toJson(QJsonDocument::Compact);
  // The value alone: strip {"v": ... }.
  VelloraReplySuccess(r, json.mid(5, json.size() - 6).constData());
}

void handlePermissions(const char* method, const char* args, VelloraReplyRef r, void*) {
  if (qstrcmp(method, "request") != 0 || arguments(args).value(QStringLiteral("permission")).toString() != "storage") {
    VelloraReplyNotImplemented(r);
    return;
  }
  // The desktop grants access to the student's own folders.
  const bool denied = qEnvironmentVariable("VELLORA_AUTOMATION_STORAGE") == QLatin1String("denied");
  reply(r, denied ? QStringLiteral("denied") : QStringLiteral("granted"));
}

void handleOpenFile(const char* method, const char* args, VelloraReplyRef r, void*) {
  if (qstrcmp(method, "open") != 0) {
    VelloraReplyNotImplemented(r);
    return;
  }
  const QString path = arguments(args).value(QStringLiteral("path")).toString();
  const QFileInfo info(path);
  if (!info.exists()) {
    reply(r, QJsonObject{{"type", "fileNotFound"}, {"message", "the file does not exist"}});
    return;
  }
  if (record(QStringLiteral("open ") + info.absoluteFilePath())) {
    reply(r, QJsonObject{{"type", "done"}, {"message", "done"}});
    return;
  }
  if (!hasHandler(handlerTypeOf(path))) {
    reply(r, QJsonObject{{"type", "noAppToOpen"}, {"message", "no program for this kind of file"}});
    return;
  }
  const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  reply(r, opened ? QJsonObject{{"type", "done"}, {"message", "done"}}
                  : QJsonObject{{"type", "error"}, {"message", "the system did not open the file"}});
}

bool canLaunch(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  if (url.isLocalFile()) return QFileInfo::exists(url.toLocalFile()) && hasHandler(handlerTypeOf(url.toLocalFile()));
  return hasHandler(QStringLiteral("x-scheme-handler/") + url.scheme());
}

void handleUrlLauncher(const char* method, const char* args, VelloraReplyRef r, void*) {
  const QUrl url(arguments(args).value(QStringLiteral("url")).toString());
  if (qstrcmp(method, "canLaunch") == 0) {
    reply(r, canLaunch(url));
  } else if (qstrcmp(method, "launch") == 0) {
    if (record(QStringLiteral("launch ") + url.toString())) {
      reply(r, true);
      return;
    }
    reply(r, canLaunch(url) && QDesktopServices::openUrl(url));
  } else {
    VelloraReplyNotImplemented(r);
  }
}

}  // namespace

#if defined(VELLORA_FILE_PLUGIN_PERMISSIONS)
extern "C" VELLORA_PLUGIN_EXPORT void PermissionsPluginRegisterWithRegistrar(VelloraRegistrarRef registrar) {
  VelloraMessengerSetMethodHandler(VelloraRegistrarGetMessenger(registrar), "vellora/permissions", &handlePermissions,
                                   nullptr);
}

#elif defined(VELLORA_FILE_PLUGIN_OPEN_FILE)
extern "C" VELLORA_PLUGIN_EXPORT void OpenFilePluginRegisterWithRegistrar(VelloraRegistrarRef registrar) {
  VelloraMessengerSetMethodHandler(VelloraRegistrarGetMessenger(registrar), "vellora/open_file", &handleOpenFile,
                                   nullptr);
}

#elif defined(VELLORA_FILE_PLUGIN_URL_LAUNCHER)
extern "C" VELLORA_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(VelloraRegistrarRef registrar) {
  VelloraMessengerSetMethodHandler(VelloraRegistrarGetMessenger(registrar), "vellora/url_launcher",
                                   &handleUrlLauncher, nullptr);
}
#endif
