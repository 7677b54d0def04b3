/*
 * Runs lms-devserver as a child process and gives tests the means to talk to it. The constructor
 * starts the binary on port 0, reads the address it prints on stdout and splits that into host and
 * port. client() then builds clients on that address, using the certificate and the secret found
 * in the data folder, and the free functions send and parse JSON through them. A positive pid_
 * means there is still a child to stop and reap.
 */
#include "devserver_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace devtest {

std::filesystem::path makeTempDir()
{
    // mkdtemp overwrites the six X's in place, so it needs this writable string, which afterwards
    // holds the real path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "devserver-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

DevServerProcess::DevServerProcess(std::vector<std::string> args, std::filesystem::path dataDir)
{
    // Only a folder made here is deleted by the destructor; a folder passed in survives, so a test
    // can restart the server on the same data.
    if (dataDir.empty()) {
        dataDir_ = makeTempDir();
        ownDir_ = true;
    } else {
        dataDir_ = dataDir;
    }
    std::vector<std::string> argv = {DEVSERVER_BINARY, "--port", "0", "--data-dir", dataDir_.string()};
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2];
    // O_CLOEXEC closes both pipe ends at exec, while the dup2 copy on stdout stays open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0 && !std::getenv("DEVSERVER_TEST_VERBOSE")) dup2(devnull, STDERR_FILENO);
        std::vector<char *> cargv;
        for (auto &a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        // Reached only when execv fails; the parent then reads end of file and throws.
        _exit(127);
    }
    // With the parent's write end open, read would never report end of file after the child died.
    close(out[1]);

    // Wait for the one address line (a generous guard against a server that never starts).
    std::string line;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
        if (poll(&pfd, 1, 60000) <= 0) break;
        char buf[256];
        auto n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const std::string prefix = "lms-devserver listening on ";
    // An empty line fails the prefix test first, so back() is not called on it. The destructor
    // does not run after a throwing constructor, hence the explicit terminate().
    if (line.rfind(prefix, 0) != 0 || line.back() != '\n') {
        terminate();
        throw std::runtime_error("server did not announce its address: '" + line + "'");
    }
    origin_ = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    https_ = origin_.rfind("https://", 0) == 0;
    auto hostStart = origin_.find("://") + 3;
    auto colon = origin_.rfind(':');
    host_ = origin_.substr(hostStart, colon - hostStart);
    port_ = std::stoi(origin_.substr(colon + 1));
}

DevServerProcess::~DevServerProcess()
{
    terminate();
    if (ownDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

int DevServerProcess::terminate()
{
    // Lets the destructor follow an explicit terminate() without signalling twice.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DevServerProcess::adminSecret() const
{
    std::ifstream file(dataDir_ / "admin-secret");
    std::string secret;
    std::getline(file, secret);
    return secret;
}

std::unique_ptr<httplib::Client> DevServerProcess::client() const
{
    auto c = std::make_unique<httplib::Client>(origin_);
    if (https_) {
        c->set_ca_cert_path((dataDir_ / "devserver-cert.pem").c_str());
        c->enable_server_certificate_verification(true);
    }
    c->set_read_timeout(30, 0);
    // The per-run secret of the administration calls, as the server wrote it.
    if (const std::string secret = adminSecret(); !secret.empty()) c->set_default_headers({{"X-Admin-Secret", secret}});
    return c;
}

json body(const httplib::Result &r)
{
    if (!r) return json();
    // Text that is not JSON gives a discarded value instead of an exception.
    return json::parse(r->body, nullptr, false);
}

httplib::Headers apiHeaders(const std::string &token)
{
    return {{"Accept", "application/json"},
            {"Authorization", "Bearer " + (token.empty() ? std::string("null") : token)},
            {"ApiKey", "VELLORADEV"}};
}

httplib::Result postJson(httplib::Client &c, const std::string &path, const json &body, const std::string &token)
{
    return c.Post(path, apiHeaders(token), body.dump(), "application/json");
}

std::string login(httplib::Client &c, const std::string &email, const std::string &password)
{
    auto r = postJson(c, "/api/login", {{"email", email}, {"password", password}});
    if (!r || r->status != 200) return "";
    auto j = body(r);
    return j["data"]["access_token"].get<std::string>();
}

} // namespace devtest
