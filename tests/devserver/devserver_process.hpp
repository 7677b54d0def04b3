// Starts lms-devserver as a child process on a free port with a fresh data folder.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace devtest {

using json = nlohmann::json;

class DevServerProcess {
public:
    // Extra command-line arguments after --port 0 --data-dir DIR.
    explicit DevServerProcess(std::vector<std::string> args = {}, std::filesystem::path dataDir = {});
    ~DevServerProcess();

    const std::string &origin() const { return origin_; } // e.g. http://127.0.0.1:41234
    const std::string &host() const { return host_; }
    int port() const { return port_; }
    const std::filesystem::path &dataDir() const { return dataDir_; }
    bool https() const { return https_; }

    // A client of the server; its requests carry the administration secret.
    std::unique_ptr<httplib::Client> client() const;
    std::string adminSecret() const;
    // SIGTERM and wait; returns the exit status (-1 when it did not exit normally).
    int terminate();

private:
    std::filesystem::path dataDir_;
    bool ownDir_ = false;
    int pid_ = -1;
    std::string origin_, host_;
    int port_ = 0;
    bool https_ = false;
};

std::filesystem::path makeTempDir();

// Convenience for JSON answers.
json body(const httplib::Result &r);
httplib::Headers apiHeaders(const std::string &token = "");
httplib::Result postJson(httplib::Client &c, const std::string &path, const json &body, const std::string &token = "");
// Signs in; returns the token, or "" when the server refused.
std::string login(httplib::Client &c, const std::string &email, const std::string &password = "student123");

} // namespace devtest
