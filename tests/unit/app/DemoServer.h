// The demo server as a child process on a free port with a fresh data folder, and the administration
// calls the controller tests make on it (faults, the request log, a sign-in).
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

struct DemoServer {
  using json = nlohmann::json;

  // Declared before process and so destroyed after it: the folder is removed once the server has
  // been stopped.
  QTemporaryDir data;
  QProcess process;
  std::string origin;

  DemoServer() {
    process.start(QStringLiteral(VELLORA_DEVSERVER), {"--port", "0", "--data-dir", data.path()});
    if (!process.waitForReadyRead(30000)) throw std::runtime_error("the demo server did not start");
    // Port 0 leaves the choice to the server, so the address is known from the last word of this
    // line alone.
    origin = QString::fromUtf8(process.readLine()).trimmed().section(' ', -1).toStdString();
  }
  ~DemoServer() {
    process.terminate();
    process.waitForFinished(5000);
  }
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // The administration calls carry the per-run secret when the server keeps one.
  httplib::Headers adminHeaders() const {
    QFile secret(data.filePath("admin-secret"));
    if (!secret.open(QIODevice::ReadOnly)) return {};
    return {{"X-Admin-Secret", secret.readAll().trimmed().toStdString()}};
  }
  httplib::Client client() const {
    httplib::Client c(origin);
    c.set_read_timeout(20, 0);
    return c;
  }
  void fault(const json& fault) const {
    auto r = client().Post("/__admin/faults", adminHeaders(), fault.dump(), "application/json");
    if (!r || r->status != 200) throw std::runtime_error("the fault was not taken: " + fault.dump());
  }
  void clearFaults() const { client().Delete("/__admin/faults", adminHeaders()); }
  // How many faults wait to be taken (-1: the server did not say).
  int pendingFaults() const {
    auto r = client().Get("/__admin/faults", adminHeaders());
    return r && r->status == 200 ? static_cast<int>(json::parse(r->body).size()) : -1;
  }
  void clearRequests() const { client().Delete("/__admin/requests", adminHeaders()); }
  int requestsTo(const std::string& path) const {
    auto r = client().Get("/__admin/requests", adminHeaders());
    if (!r) return -1;
    int n = 0;
    for (const json& request : json::parse(r->body))
      if (request.value("path", "") == path) ++n;
    return n;
  }
  std::string body(const std::string& path) const {
    auto r = client().Get(path);
    return r ? r->body : std::string();
  }
  std::string login(const std::string& email = "student@vellora.test") const {
    auto r = client().Post("/api/login", {{"ApiKey", "VELLORADEV"}},
                           json{{"email", email}, {"password", "student123"}}.dump(), "application/json");
    return r && r->status == 200 ? json::parse(r->body)["data"].value("access_token", "") : "";
  }
};
