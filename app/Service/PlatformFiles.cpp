/*
 * Turns callback-style calls on the engine's message channels into awaitable coroutines and builds
 * the app's file services on them. Each service method packs its arguments as JSON, awaits the
 * file-local call() and maps the reply to its own result. The services in use sit in one shared
 * slot, filled with the plug-in version on first use and exchangeable through replace().
 * openAppFile() takes them from there and steps from the system's program to the address launcher,
 * then to an error snackbar.
 */
#include "PlatformFiles.h"

#include "AppRuntime.h"
#include "CustomSnackBar.h"
#include "LocalFiles.h"
#include "Registry.h"
#include "SiteController.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>

#include <iostream>

namespace {

// One call on a message channel, awaited.
class ChannelCall : public QObject {
  Q_OBJECT
 public:
  struct Answer {
    VelloraReplyKind kind = VELLORA_REPLY_NOT_IMPLEMENTED;
    std::string result;   // the result JSON, or the error code
    std::string message;  // errors only
  };
  Answer answer;
 signals:
  void done();
};

// (Called with locals only: GCC 12 destroys a temporary of a co_await expression twice.)
QCoro::Task<ChannelCall::Answer> call(const char* channel, const char* method, nlohmann::json arguments) {
  AppRuntime* runtime = AppRuntime::instance();
  // Without an engine the default answer goes back, whose kind is "not implemented". Callers
  // therefore act as on a platform without the plug-in: storageGranted() gives true, openFile()
  // gives Failed.
  if (!runtime || !runtime->messenger()) co_return ChannelCall::Answer{};
  auto* pending = new ChannelCall;
  const std::string text = arguments.dump();
  VelloraMessengerInvokeMethod(
      runtime->messenger(), channel, method, text.c_str(),
      [](VelloraReplyKind kind, const char* result, const char* message, const char*, void* user) {
        // The lambda captures nothing, so that it converts to a plain function pointer; the
        // waiting object travels through `user` instead.
        auto* c = static_cast<ChannelCall*>(user);
        // Null texts become empty ones, since a std::string must not be built from a null pointer.
        // The answer is stored before done() is emitted, because the awaiting coroutine reads it
        // on waking.
        c->answer = {kind, result ? result : "", message ? message : ""};
        emit c->done();
      },
      pending);
  co_await qCoro(pending, &ChannelCall::done);
  ChannelCall::Answer answer = pending->answer;
  // The coroutine may be resumed from inside this object's own signal, so deletion waits for the
  // event loop. The answer was copied out beforehand.
  pending->deleteLater();
  co_return answer;
}

class PluginFiles final : public PlatformFiles {
 public:
  QCoro::Task<bool> storageGranted() override {
    nlohmann::json args = nlohmann::json::object();
    args["permission"] = "storage";
    const auto a = co_await call("vellora/permissions", "request", std::move(args));
    // The desktop has no storage permission to ask for: a platform without the plug-in grants it.
    if (a.kind != VELLORA_REPLY_SUCCESS) co_return a.kind == VELLORA_REPLY_NOT_IMPLEMENTED;
    // The result is JSON text, so a grant arrives with its quotes, as "granted" and not as a bare
    // word. Exceptions are off: text that does not parse is no string and counts as refused.
    const auto j = nlohmann::json::parse(a.result, nullptr, false);
    co_return j.is_string() && j.get<std::string>() == "granted";
  }
  QCoro::Task<OpenResult> openFile(QString path) override {
    nlohmann::json args = nlohmann::json::object();
    args["path"] = path.toStdString();
    const auto a = co_await call("vellora/open_file", "open", std::move(args));
    if (a.kind == VELLORA_REPLY_NOT_IMPLEMENTED) co_return OpenResult{Opened::Failed, "open_file: not implemented"};
    if (a.kind == VELLORA_REPLY_ERROR) co_return OpenResult{Opened::Failed, QString::fromStdString(a.result + ": " + a.message)};
    const auto j = nlohmann::json::parse(a.result, nullptr, false);
    // A reply that is not an object leaves the type empty and ends below as Failed, with the raw
    // reply text as its message.
    const std::string type = j.is_object() ? j.value("type", "") : "";
    if (type == "done") co_return OpenResult{Opened::Done, {}};
    if (type == "noAppToOpen") co_return OpenResult{Opened::NoApp, {}};
    co_return OpenResult{Opened::Failed, QString::fromStdString(j.is_object() ? j.value("message", "") : a.result)};
  }
  QCoro::Task<bool> canLaunch(QString url) override { return urlLauncher("canLaunch", std::move(url)); }
  QCoro::Task<bool> launch(QString url) override { return urlLauncher("launch", std::move(url)); }

 private:
  // One call on the address launcher's channel; its answer is "true" or "false".
  QCoro::Task<bool> urlLauncher(const char* method, QString url) {
    nlohmann::json args = nlohmann::json::object();
    args["url"] = url.toStdString();
    const auto a = co_await call("vellora/url_launcher", method, std::move(args));
    // Unlike openFile(), a failure here is thrown, so that `false` keeps one meaning: the launcher
    // itself answered no.
    if (a.kind != VELLORA_REPLY_SUCCESS)
      throw PlatformError(a.kind == VELLORA_REPLY_ERROR ? a.result + ": " + a.message : "url_launcher: not implemented");
    co_return a.result == "true";
  }
};

}  // namespace

QCoro::Task<PlatformChannel::Answer> PlatformChannel::call(const char* channel, const char* method, nlohmann::json arguments) {
  // The leading :: reaches the file-local call(); the bare name would mean this function itself.
  const ChannelCall::Answer a = co_await ::call(channel, method, std::move(arguments));
  // An error reply is the mix of ok false and implemented true; a channel without a plug-in has
  // both false.
  co_return Answer{a.kind == VELLORA_REPLY_SUCCESS, a.kind != VELLORA_REPLY_NOT_IMPLEMENTED, a.result, a.message};
}

namespace {

std::unique_ptr<PlatformFiles>& slot() {
  static std::unique_ptr<PlatformFiles> services;
  return services;
}

QString tr(const char* key) {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(QString::fromUtf8(key)) : QString::fromUtf8(key);
}

void openError(const QString& message) {
  CustomSnackBar::instance()->show(QStringLiteral("Error"), message, CustomSnackBar::red, CustomSnackBar::Bottom);
}

}  // namespace

PlatformFiles& PlatformFiles::current() {
  // An empty slot means the plug-ins, which is how replace(nullptr) brings them back at the next
  // call.
  if (!slot()) slot() = std::make_unique<PluginFiles>();
  return *slot();
}

// Destroys the services held until now, and references obtained from current() end with them.
// openAppFile() keeps such a reference across its awaits.
void PlatformFiles::replace(std::unique_ptr<PlatformFiles> services) { slot() = std::move(services); }

namespace FileOpener {

QCoro::Task<void> openAppFile(QString path) {
  PlatformFiles& platform = PlatformFiles::current();
  if (LocalFiles::isExecutable(path)) {
    // A downloaded program is never started from here: its folder is shown instead.
    CustomSnackBar::instance()->show(tr("Warning"), tr("This file is a program and is not opened. Its folder is shown."),
                                     CustomSnackBar::orange, CustomSnackBar::Bottom);
    const QString folder = QFileInfo(path).absolutePath();
    co_await platform.openFile(folder);
    co_return;
  }
  const auto opened = co_await platform.openFile(path);
  if (opened.kind == PlatformFiles::Opened::Done) co_return;
  // A missing program is an ordinary outcome and is not logged; both outcomes go on to the
  // launcher.
  if (opened.kind == PlatformFiles::Opened::Failed) std::cerr << "Error: " << opened.message.toStdString() << std::endl;
  const QString url = QUrl::fromLocalFile(path).toString();
  try {
    if (co_await platform.canLaunch(url)) {
      co_await platform.launch(url);
    } else {
      openError(QStringLiteral("No application available to open this file."));
    }
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << std::endl;
    openError(QStringLiteral("Failed to open file in the browser."));
  }
}

}  // namespace FileOpener

#include "PlatformFiles.moc"
