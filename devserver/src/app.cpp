/*
 * Runs the local HTTP(S) server: prepares the SQLite database, registers the routes and answers
 * requests, with faults injected on demand. A client route goes through wrap, which records the
 * request, takes a matching fault, runs the handler under dbMutex_ and then lets the fault alter
 * the answer. The /__admin routes bypass wrap, so they are neither recorded nor faulted, and they
 * take the locks they need themselves. Workers share the database, the fault list and the request
 * log, guarded by dbMutex_, faultMutex_ and logMutex_. The calls go in order: init creates the
 * server, bindPort settles the port that origin() reports, then serve.
 */
#include "app.hpp"

#include "crypto.hpp"
#include "files.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace devserver {
namespace {

bool isLoopback(const std::string &addr)
{
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1" || addr.rfind("127.", 0) == 0;
}

// The Host header of a request made to this machine by a loopback name: 127.0.0.1, localhost or [::1],
// with or without a port.
bool isLoopbackHostHeader(const std::string &host)
{
    // Strips the port and compares what is left: "LocalHost:8080" becomes "localhost",
    // "[::1]:8080" becomes "::1". An empty header matches none of the names and is refused.
    std::string name = host;
    // Brackets come first because an IPv6 address has colons of its own. Without them, "::1" would
    // be cut at its last colon to ":" and refused.
    if (!name.empty() && name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string::npos) return false;
        name = name.substr(1, close - 1);
    } else if (const auto colon = name.rfind(':'); colon != std::string::npos) {
        name = name.substr(0, colon);
    }
    // tolower is undefined for a negative char, hence the cast to unsigned char before the call.
    for (auto &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "localhost" || name == "::1" || name == "127.0.0.1";
}

// Compares two secrets in a time that does not depend on where they differ.
bool sameSecret(const std::string &given, const std::string &secret)
{
    // An empty secret matches nothing, not even an empty header, so a secret that was not set up
    // cannot open the admin calls. The loop below relies on the equal sizes.
    if (secret.empty() || given.size() != secret.size()) return false;
    unsigned char diff = 0;
    // Differing bits pile up in diff and the loop has no early exit, so it takes as many steps for
    // a wrong first byte as for a wrong last one.
    for (std::size_t i = 0; i < secret.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return diff == 0;
}

// What the request log keeps of a value: passwords and tokens never, large bodies not at all.
constexpr std::size_t kMaxLoggedBody = 64 * 1024;
// Matches anywhere in the key and in any letter case, so "current_Password" and "accessToken" both
// count.
bool secretKey(const std::string &key)
{
    std::string k = key;
    for (auto &c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
           k.find("secret") != std::string::npos;
}
// Walks the value in place. A matching key loses its whole value, even an object or array; other
// values are searched further down. A bare string or number at the top has no key and stays as it
// is.
void redact(json &value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (secretKey(it.key()))
                it.value() = "(removed)";
            else
                redact(it.value());
        }
    } else if (value.is_array()) {
        for (auto &element : value) redact(element);
    }
}

// Announces the whole of `body` but sends only its first `keep` bytes: the client sees the answer cut short.
void cutBody(httplib::Response &res, std::string body, const std::string &type, std::size_t keep)
{
    // The provider below runs after the handler has returned, when the caller's body is gone. The
    // shared pointer keeps the bytes alive for as long as the library holds the callback.
    auto full = std::make_shared<std::string>(std::move(body));
    // A cut beyond the end would read past the body, so it is held to the body's size.
    keep = std::min(keep, full->size());
    res.body.clear();
    // Headers are a multimap: without the erase the type set below would be added beside the old
    // one, and the answer would carry two.
    res.headers.erase("Content-Type");
    res.set_content_provider(full->size(), type.empty() ? "application/octet-stream" : type.c_str(),
                             [full, keep](size_t offset, size_t, httplib::DataSink &sink) {
                                 // For a body of 100 bytes and keep 10, the header announces 100,
                                 // the first call writes 10 and returning false ends the transfer
                                 // there. With keep 0 nothing of the body is written.
                                 if (offset < keep) sink.write(full->data() + offset, keep - offset);
                                 return false; // stop: the rest of the announced length never comes
                             });
}

// Finds the accepted socket that carries this request and shuts it down, so the client sees the
// connection closed without any answer. The server's own write then fails and it closes the socket.
void shutdownConnection(const httplib::Request &req)
{
    // The request carries the ports but not its descriptor, so the process's open descriptors are
    // searched through /proc, which ties this to Linux.
    DIR *d = opendir("/proc/self/fd");
    if (!d) return;
    while (dirent *e = readdir(d)) {
        char *end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which strtol leaves unread: end then points at the dot and not at
        // the terminator.
        if (!end || *end != '\0' || fd < 0) continue;
        sockaddr_storage peer{}, self{};
        socklen_t pl = sizeof peer, sl = sizeof self;
        // Fails for plain files, for the database and for listening sockets, none of which has a
        // peer, so these drop out here.
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &pl) != 0) continue;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&self), &sl) != 0) continue;
        // Ports are stored in network byte order, so they are converted before comparing. The -1
        // for other families equals no real port.
        auto portOf = [](const sockaddr_storage &s) -> int {
            if (s.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in &>(s).sin_port);
            if (s.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6 &>(s).sin6_port);
            return -1;
        };
        if (portOf(peer) == req.remote_port && portOf(self) == req.local_port) {
            linger lg{1, 0}; // reset instead of an orderly close
            setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            // Shut down but not closed: the library still owns the descriptor. Closing it here
            // would free the number for a new connection, which the library would then close by
            // mistake.
            shutdown(static_cast<int>(fd), SHUT_RDWR);
            break;
        }
    }
    closedir(d);
}

// Goes by the extension with its dot, in the letter case it is written in: "a.png" is image/png,
// while "a.PNG" falls through to the general binary type.
std::string contentTypeFor(const std::filesystem::path &p)
{
    auto ext = p.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".zip") return "application/zip";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".docx") return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    if (ext == ".pptx") return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

} // namespace

// ---- Ctx -------------------------------------------------------------------------------------

Db &Ctx::db() { return app.db(); }

// Looks the bearer token up by its SHA-256, as the tokens table holds hashes and not the tokens
// themselves. Nothing is written to the response, so a handler can use this where signing in is
// optional.
std::optional<SignedInUser> Ctx::user()
{
    auto auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (auth.rfind(prefix, 0) != 0) return std::nullopt;
    auto token = auth.substr(prefix.size());
    // A client without a session may send the literal text "null" as its token; it counts as
    // signed out without a query.
    if (token.empty() || token == "null") return std::nullopt;
    Stmt st(db(), "SELECT u.id, u.name, u.email, u.language_code FROM tokens t JOIN users u ON u.id = t.user_id "
                  "WHERE t.token_hash = ?");
    st.args(sha256Hex(token));
    if (!st.step()) return std::nullopt;
    return SignedInUser{st.i64(0), st.text(1), st.text(2), st.text(3)};
}

// Writes the 401 itself, so a handler that gets an empty result has just to return; sending again
// would replace that answer.
std::optional<SignedInUser> Ctx::requireUser()
{
    auto u = user();
    if (!u) fail(401, "Unauthenticated.");
    return u;
}

// The parse is told not to throw: a broken body gives a discarded value, which is not an object.
// Broken, empty and array bodies thus all come back as {}, and callers can look up keys without
// checking first.
json Ctx::jsonBody()
{
    if (req.body.empty()) return json::object();
    auto j = json::parse(req.body, nullptr, false);
    return j.is_object() ? j : json::object();
}

// Finds an input wherever the client put it: the JSON body, then a multipart part, then a query or
// form parameter. The first hit wins, and a name found nowhere reads as "", the same as one sent
// empty.
std::string Ctx::field(const std::string &name)
{
    auto ct = req.get_header_value("Content-Type");
    if (ct.find("application/json") != std::string::npos) {
        auto j = jsonBody();
        if (j.contains(name)) {
            const auto &v = j[name];
            if (v.is_string()) return v.get<std::string>();
            if (v.is_null()) return "";
            // Numbers, booleans and nested values come back as their JSON text: 5 gives "5", true
            // gives "true".
            return v.dump();
        }
    }
    if (req.has_file(name)) return req.get_file_value(name).content;
    if (req.has_param(name)) return req.get_param_value(name);
    return "";
}

// dump() throws on text that is not valid UTF-8. Inside a handler that exception reaches wrap,
// which answers 500 instead.
void Ctx::send(int status, const json &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Ctx::envelope(int status, bool success, const std::string &message, const json &data)
{
    json j;
    j["success"] = success;
    j["message"] = message;
    j["data"] = data;
    send(status, j);
}

std::string Ctx::originUrl(const std::string &relative) const
{
    if (relative.empty()) return relative;
    if (relative.rfind("http://", 0) == 0 || relative.rfind("https://", 0) == 0) return relative;
    return app.origin() + (relative.front() == '/' ? "" : "/") + relative;
}

// ---- App -------------------------------------------------------------------------------------

App::App(Options opts) : opts_(std::move(opts)) {}
App::~App() = default;

// Uses the port actually bound, not the one in the options, since that may be 0 for "any free
// port". Addresses built before bindPort has run are therefore not usable.
std::string App::origin() const
{
    return std::string(opts_.https ? "https://" : "http://") + opts_.host + ":" + std::to_string(port_);
}

// Prepares everything short of listening. The database must be open and seeded before routes can
// use it, and server_ must exist before any route is registered. It throws when the admin secret
// cannot be written or the server is not valid.
void App::init()
{
    std::filesystem::create_directories(opts_.dataDir);
    auto dbPath = opts_.dataDir / "devserver.sqlite3";
    {
        // The database holds password hashes and session tokens: the owner alone reads it.
        const int fd = ::open(dbPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The mode given to open counts only when the file is created, so fchmod also narrows a
        // file left by an earlier run. A failed open is passed over here, and opening the database
        // below is the next step to meet the problem.
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    db_ = std::make_unique<Db>(dbPath.string());
    writeAdminSecret();
    bool seeded = false;
    {
        // Asks the catalogue first because preparing a SELECT on a table that does not exist is an
        // error in SQLite, and a new database has no seed_info.
        Stmt st(*db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'seed_info'");
        seeded = st.step() && st.i64(0) > 0;
    }
    if (seeded) {
        Stmt st(*db_, "SELECT value FROM seed_info WHERE key = 'schema'");
        // A database made by another schema does not match the fingerprint and is rebuilt, which
        // loses its data; a matching one is kept from run to run.
        seeded = st.step() && st.text(0) == schemaFingerprint();
    }
    if (opts_.reset || !seeded) reseed();
    // Needed when the old database is kept: its seeded meetings are placed around the previous
    // start. After a reseed this is a second pass, harmless because the seeded rows are deleted
    // before they are inserted again.
    anchorMeetings(*db_);

    if (opts_.https) {
        auto files = ensureSelfSignedCertificate(opts_.dataDir);
        server_ = std::make_unique<httplib::SSLServer>(files.cert.c_str(), files.key.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // With HTTPS this is where a certificate or key that failed to load shows up, before any route
    // is added.
    if (!server_->is_valid()) throw std::runtime_error("server could not be set up (certificate?)");
    server_->set_payload_max_length(64 * 1024 * 1024);
    server_->set_keep_alive_max_count(100);
    // A client keeps several idle keep-alive connections per connection pool (requests, pictures, the
    // reachability probe), and each holds a worker until it times out: with the library's default of eight
    // workers a ninth connection waited for seconds. Enough workers for a few clients at once.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // The library answers "br" at its highest quality, which takes seconds for a large catalogue (ten
    // seconds for ten thousand courses); gzip is as good for a local server and a hundred times faster. The
    // request is the library's own working copy, so the offer is narrowed in place before it picks.
    server_->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        auto &headers = const_cast<httplib::Headers &>(req.headers);
        const auto [first, last] = headers.equal_range("Accept-Encoding");
        for (auto it = first; it != last; ++it) {
            std::string offer;
            std::stringstream items(it->second);
            for (std::string item; std::getline(items, item, ',');) {
                const auto start = item.find_first_not_of(' ');
                // Drops blank items and those beginning with "br", with or without a quality:
                // "gzip, deflate, br;q=1.0" becomes "gzip, deflate". An offer of "br" alone
                // becomes empty, and the answer goes out uncompressed.
                if (start == std::string::npos || item.compare(start, 2, "br") == 0) continue;
                offer += (offer.empty() ? "" : ", ") + item.substr(start);
            }
            it->second = offer;
        }
        // Unhandled passes the request on to the routes; Handled would end it here with an empty
        // answer.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The library tries patterns in the order they were registered and takes the first match. The
    // specific routes therefore come first and the two catch-alls stay last; a GET or POST route
    // added after them would not be reached.
    registerAdmin();
    registerCoreApi(*this);
    registerSessionApi(*this);
    registerCatalogueApi(*this);
    registerCartApi(*this);
    registerLearningApi(*this);
    registerClassesApi(*this);
    registerPlacesApi(*this);
    registerPaymentsApi(*this);
    registerQuizApi(*this);
    registerAccountApi(*this);
    registerStatic();

    // Anything else: a JSON 404 (still recorded and open to faults).
    auto notFound = [](Ctx &c) { c.fail(404, "Not Found"); };
    get(R"(/.*)", notFound);
    post(R"(/.*)", notFound);
}

// Rebuilds the tables and the public folder together, because the seeding fills both. It takes no
// lock itself: init calls it before the server listens, and the admin reset holds dbMutex_ around
// it.
void App::reseed()
{
    dropSchema(*db_);
    createSchema(*db_);
    std::filesystem::remove_all(publicDir());
    std::filesystem::create_directories(publicDir());
    seedAll(*db_, opts_, publicDir());
    // A reset on a running server does not pass through init again, so the meetings are laid out
    // here around the moment of the reset.
    anchorMeetings(*db_);
}

// Returns the bound port, or -1 when binding fails. It needs the server made by init, and port 0
// lets the system choose. Binding is separate from serve so that the real port is known before
// requests are accepted.
int App::bindPort()
{
    if (opts_.port == 0) {
        port_ = server_->bind_to_any_port(opts_.host);
    } else {
        port_ = server_->bind_to_port(opts_.host, opts_.port) ? opts_.port : -1;
    }
    return port_;
}

// Blocks the calling thread until stop() is called or listening fails, so stop has to come from
// another thread.
bool App::serve() { return server_->listen_after_bind(); }
void App::stop()
{
    if (server_) server_->stop();
    if (providers_) providers_->stop();
    if (meetings_) meetings_->stop();
}

// Request handlers read meetings_ from worker threads without a lock, so this belongs before
// serve.
bool App::startMeetings()
{
    meetings_ = std::make_unique<FakeMeetings>(opts_.host);
    return meetings_->start();
}

bool App::startProviders()
{
    providers_ = std::make_unique<FakeProviders>(opts_.host);
    // The fault table reaches the stand-ins too, by "<provider>:<path>" (e.g. "instamojo:/api/1.1/payments/"):
    // a delay, a dropped connection, or an answer in place of the provider's (a forced status, a body of the
    // fault's own, a body cut short).
    providers_->eachServer([this](const std::string &provider, httplib::Server &server) {
        // Runs ahead of the provider's own routes. The key joins provider and path, so one fault
        // table serves these servers and the main one without their paths colliding.
        server.set_pre_routing_handler([this, provider](const httplib::Request &req, httplib::Response &res) {
            using Outcome = httplib::Server::HandlerResponse;
            const auto fault = takeFault(provider + ":" + req.path);
            if (!fault) return Outcome::Unhandled;
            if (fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            if (fault->drop) {
                shutdownConnection(req);
                res.status = 500;
                std::fprintf(stderr, "%s %s:%s dropped\n", req.method.c_str(), provider.c_str(), req.path.c_str());
                return Outcome::Handled;
            }
            // Nothing here replaces the answer, for instance when just a delay was asked: the
            // provider's own routes now answer.
            if (fault->status <= 0 && !fault->body && fault->truncate < 0) return Outcome::Unhandled;
            // A fault with a body or a cut but no status answers 200. A forced status without a
            // body gets the error object below, so the client still receives JSON.
            res.status = fault->status > 0 ? fault->status : 200;
            std::string body = fault->body.value_or(json{{"error", {{"description", "forced by the fault table"}}}}.dump());
            if (fault->truncate >= 0)
                cutBody(res, std::move(body), "application/json", static_cast<std::size_t>(fault->truncate));
            else
                res.set_content(body, "application/json");
            std::fprintf(stderr, "%s %s:%s %d (fault)\n", req.method.c_str(), provider.c_str(), req.path.c_str(), res.status);
            return Outcome::Handled;
        });
    });
    if (!providers_->start()) return false;
    const auto path = opts_.dataDir / "payment-settings.json";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const std::string text = clientPaymentSettings(*providers_, origin()).dump(2) + "\n";
    // A short write counts as a failure too: half a JSON file would be of no use to its reader.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// The handler is captured by value because the route outlives this call. Registering through here
// is what gives a route its logging, faults, API key check and database lock.
void App::get(const std::string &pattern, Handler h)
{
    server_->Get(pattern, [this, h](const httplib::Request &req, httplib::Response &res) { wrap(h, req, res); });
}

void App::post(const std::string &pattern, Handler h)
{
    server_->Post(pattern, [this, h](const httplib::Request &req, httplib::Response &res) { wrap(h, req, res); });
}

// Takes the oldest fault whose path is exactly this one, without patterns or query string. Several
// faults on one path thus queue up: the first is used up before the second begins.
std::optional<Fault> App::takeFault(const std::string &path)
{
    std::lock_guard lk(faultMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->path != path) continue;
        // Copied before the count goes down, since erase would leave the iterator dangling. With
        // times 2, the first call leaves 1 and the second removes the entry; a negative count is
        // not touched, so that fault lasts until the list is cleared.
        Fault f = *it;
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

// Builds the log entry from local data and takes logMutex_ just to append it, so parsing a large
// body does not hold up other requests.
void App::recordRequest(const httplib::Request &req)
{
    json r;
    r["method"] = req.method;
    r["path"] = req.path;
    auto q = req.target.find('?');
    r["query"] = q == std::string::npos ? "" : req.target.substr(q + 1);
    json params = json::object();
    // Parameters are a multimap, and a repeated name keeps its last value here. The query text
    // recorded above still shows the repeats.
    for (auto &[k, v] : req.params) params[k] = v;
    r["params"] = params;
    json headers = json::object();
    for (auto &[k, v] : req.headers) {
        // httplib adds the connection's addresses as pseudo headers; they never crossed the wire.
        if (k == "LOCAL_ADDR" || k == "LOCAL_PORT" || k == "REMOTE_ADDR" || k == "REMOTE_PORT") continue;
        // A session token is kept only as its fingerprint ("Bearer null" stays as it came); the admin
        // secret not at all.
        std::string value = v;
        if (k == "X-Admin-Secret") continue;
        // "Bearer " is 7 characters, so the size test leaves out an empty token. The first 16 hex
        // digits of the hash are enough to tell whether two requests used the same session.
        if (k == "Authorization" && v.rfind("Bearer ", 0) == 0 && v != "Bearer null" && v.size() > 7)
            value = "Bearer sha256:" + sha256Hex(v.substr(7)).substr(0, 16);
        if (headers.contains(k))
            headers[k] = headers[k].get<std::string>() + ", " + value;
        else
            headers[k] = value;
    }
    r["headers"] = headers;
    // A multipart body is left out here because its parts are recorded one by one under "form".
    std::string body = req.is_multipart_form_data() ? std::string() : req.body;
    if (body.size() > kMaxLoggedBody) {
        body = "(" + std::to_string(body.size()) + " bytes, not kept)";
    } else if (!body.empty()) {
        json parsed = json::parse(body, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_structured()) {
            json clean = parsed;
            redact(clean);
            // The text is rewritten only if something was removed. Otherwise it stays byte for
            // byte as received, with the client's own spacing and key order.
            if (clean != parsed) body = clean.dump();
        }
    }
    r["body"] = body;
    json form = json::object();
    for (auto &[k, f] : req.files) {
        if (secretKey(k))
            form[k] = "(removed)";
        else if (f.filename.empty())
            form[k] = f.content.size() > kMaxLoggedBody ? "(" + std::to_string(f.content.size()) + " bytes, not kept)" : f.content;
        else
            form[k] = json{{"filename", f.filename}, {"content_type", f.content_type}, {"size", f.content.size()}};
    }
    r["form"] = form;
    std::lock_guard lk(logMutex_);
    requests_.push_back(std::move(r));
}

// The path of a client request: record, take a fault, delay or drop, check the key, run the
// handler, then shape the answer. Of the body faults one applies, in the order truncate, pace,
// hold, as each branch returns.
void App::wrap(Handler h, const httplib::Request &req, httplib::Response &res)
{
    // Recorded before anything can end the request, so dropped, refused and failing requests are
    // in the log as well.
    recordRequest(req);
    auto logLine = [&](const std::string &status) {
        std::fprintf(stderr, "%s %s %s\n", req.method.c_str(), req.path.c_str(), status.c_str());
    };

    auto fault = takeFault(req.path);
    // The wait comes before dbMutex_ is taken, so a delayed request occupies its own worker but
    // does not block the other handlers.
    if (fault && fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault && fault->drop) {
        shutdownConnection(req);
        res.status = 500;
        logLine("dropped");
        return;
    }

    Ctx ctx{*this, req, res};
    auto key = req.get_header_value("ApiKey");
    // has_header tells an absent key from an empty one: a request without the header goes on to
    // the handler, while an empty or different value is refused.
    if (req.has_header("ApiKey") && key != opts_.apiKey) {
        ctx.fail(401, "Invalid API key");
    } else {
        try {
            // Handlers run one at a time and can use the database without locking, but a slow one
            // holds up the rest. Content providers they set up run later, outside this lock, so
            // those must not touch the database.
            std::lock_guard lk(dbMutex_);
            h(ctx);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "handler error on %s: %s\n", req.path.c_str(), e.what());
            // The client gets a general message; the exception's text goes to stderr alone.
            // Whatever answer the handler had begun is replaced.
            ctx.fail(500, "Server Error");
        }
    }
    // The library starts the status at -1, so a handler that set content without a status ends as
    // 200, and the log line shows a real number.
    if (res.status < 0) res.status = 200;

    // The handler has already run, so its changes to the database stand even if the client now
    // sees a forced 500. That is how a test gets an action that succeeded but looked failed.
    if (fault) {
        if (fault->status > 0) res.status = fault->status;
        if (fault->body) {
            // The fault's body keeps the content type of the answer it replaces, so a picture
            // request still looks like a picture with wrong bytes.
            auto ct = res.get_header_value("Content-Type");
            res.set_content(*fault->body, ct.empty() ? "application/json" : ct.c_str());
        }
        if (fault->truncate >= 0) {
            cutBody(res, res.body, res.get_header_value("Content-Type"), static_cast<std::size_t>(fault->truncate));
            logLine(std::to_string(res.status) + " truncated");
            return;
        }
        if (fault->paceBytes > 0 && !res.body.empty()) {
            // A slow transfer: the body comes in pieces, a pause before each.
            auto full = std::make_shared<std::string>(std::move(res.body));
            const auto piece = static_cast<std::size_t>(fault->paceBytes);
            const int pause = fault->paceMs;
            auto ct = res.get_header_value("Content-Type");
            res.body.clear();
            res.headers.erase("Content-Type");
            res.set_content_provider(full->size(), ct.empty() ? "application/octet-stream" : ct.c_str(),
                                     [full, piece, pause](size_t offset, size_t, httplib::DataSink &sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                                         // A body of 100 bytes with pieces of 40 goes out as 40,
                                         // 40 and 20, with the pause before each; the minimum
                                         // keeps the last piece inside the body.
                                         const auto n = std::min(piece, full->size() - offset);
                                         return sink.write(full->data() + offset, n);
                                     });
            logLine(std::to_string(res.status) + " paced");
            return;
        }
        if (fault->holdAfter >= 0 && !res.body.empty()) {
            // A transfer that stalls: the first part at once, then nothing for a while (or until the client
            // goes), then the rest.
            auto full = std::make_shared<std::string>(std::move(res.body));
            // A hold point beyond the end is brought back to the body's size. The whole body then
            // goes out at once and the stall is not reached.
            const auto cut = std::min(static_cast<std::size_t>(fault->holdAfter), full->size());
            const auto hold = std::chrono::milliseconds(fault->holdMs);
            auto ct = res.get_header_value("Content-Type");
            res.body.clear();
            res.headers.erase("Content-Type");
            res.set_content_provider(full->size(), ct.empty() ? "application/octet-stream" : ct.c_str(),
                                     [full, cut, hold](size_t offset, size_t length, httplib::DataSink &sink) {
                                         // With hold_after 10 and a body of 100, the first call
                                         // sends bytes 0 to 9. The next starts at offset 10, waits
                                         // out the hold and sends the other 90.
                                         if (offset < cut) return sink.write(full->data() + offset, std::min(length, cut - offset));
                                         const auto until = std::chrono::steady_clock::now() + hold;
                                         // Waits in steps of 50 ms and not in one long sleep, so a
                                         // client that hangs up frees the worker soon. The steady
                                         // clock keeps the wait right if the system time is
                                         // changed.
                                         while (std::chrono::steady_clock::now() < until) {
                                             if (!sink.is_writable()) return false;
                                             std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         }
                                         return sink.write(full->data() + offset, std::min(length, full->size() - offset));
                                     });
            logLine(std::to_string(res.status) + " held");
            return;
        }
    }
    logLine(std::to_string(res.status));
}

// Makes a new secret for each start, so one read during an earlier run no longer works. A failure
// throws and stops init, since nobody could learn the secret and use the admin calls.
void App::writeAdminSecret()
{
    adminSecret_ = randomHex(16);
    const auto path = opts_.dataDir / "admin-secret";
    // Removing the old file and then opening with O_EXCL makes sure the secret goes into a file
    // created here, with mode 0600 from the start, and not into one left with other permissions.
    std::filesystem::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    ::fchmod(fd, 0600);
    // The newline is in the file only; adminSecret_ lacks it, so a reader has to strip it before
    // sending the header.
    const std::string line = adminSecret_ + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path.string());
}

// These routes go directly on server_, so a handler here must call guard first and take dbMutex_,
// faultMutex_ or logMutex_ itself. The route lambdas copy guard and reply, since those locals are
// gone once this returns.
void App::registerAdmin()
{
    // The administration calls change what every client sees (faults, a reseeded database) and show what
    // was asked: only from this machine, under a loopback name (no page of another site can reach them by
    // rebinding a name to 127.0.0.1), with the per-run secret, and with JSON bodies only (a plain form
    // post from a browser cannot forge one).
    auto guard = [this](const httplib::Request &req, httplib::Response &res) {
        // Writes the refusal and returns false, so that guard can refuse and report it in one
        // statement.
        auto refuse = [&](int status, const char *message) {
            res.status = status;
            res.set_content(json{{"success", false}, {"message", message}}.dump(), "application/json");
            return false;
        };
        if (!isLoopback(req.remote_addr) || !isLoopbackHostHeader(req.get_header_value("Host")))
            return refuse(403, "Forbidden");
        if (!sameSecret(req.get_header_value("X-Admin-Secret"), adminSecret_)) return refuse(403, "Forbidden");
        // A prefix test, so "application/json; charset=utf-8" passes too. Requests without a body,
        // such as the GET and DELETE calls, need no content type.
        if (!req.body.empty() && req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
            return refuse(415, "A JSON body is required");
        return true;
    };
    auto reply = [](httplib::Response &res, const json &j, int status = 200) {
        res.status = status;
        res.set_content(j.dump(), "application/json");
    };

    server_->Post("/__admin/faults", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        auto j = json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("path") || !j["path"].is_string()) {
            reply(res, {{"success", false}, {"message", "a JSON object with a text \"path\" is required"}}, 400);
            return;
        }
        Fault f;
        try {
            f.path = j["path"].get<std::string>();
            f.status = j.value("status", 0);
            f.delayMs = j.value("delay_ms", 0);
            // Zero is a real value here, cutting the body to nothing, so "off" is -1 and applies
            // when the key is absent or null. hold_after below follows the same rule.
            f.truncate = j.contains("truncate") && !j["truncate"].is_null() ? j["truncate"].get<long>() : -1;
            f.drop = j.value("drop", false);
            f.times = j.value("times", 1);
            f.paceBytes = j.value("pace_bytes", 0L);
            f.paceMs = j.value("pace_ms", 0);
            f.holdAfter = j.contains("hold_after") && !j["hold_after"].is_null() ? j["hold_after"].get<long>() : -1;
            f.holdMs = j.value("hold_ms", 0);
            // A text is sent as it stands, which allows a body that is not JSON at all; any other
            // value is sent as its JSON text.
            if (j.contains("body") && !j["body"].is_null())
                f.body = j["body"].is_string() ? j["body"].get<std::string>() : j["body"].dump();
        } catch (const std::exception &e) {
            reply(res, {{"success", false}, {"message", e.what()}}, 400);
            return;
        }
        // takeFault counts down only from a positive number, so a 0 would make the fault
        // permanent. It becomes a single use; a negative number is the way to ask for a lasting
        // fault.
        if (f.times == 0) f.times = 1;
        {
            std::lock_guard lk(faultMutex_);
            faults_.push_back(f);
        }
        std::fprintf(stderr, "POST /__admin/faults %s\n", f.path.c_str());
        reply(res, {{"success", true}, {"message", "fault added"}});
    });
    // The faults not yet taken (their path and the times left), so a test can tell a fault was reached.
    server_->Get("/__admin/faults", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        std::lock_guard lk(faultMutex_);
        json pending = json::array();
        for (const Fault &f : faults_) pending.push_back({{"path", f.path}, {"times", f.times}});
        reply(res, pending);
    });
    server_->Delete("/__admin/faults", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        std::lock_guard lk(faultMutex_);
        faults_.clear();
        reply(res, {{"success", true}, {"message", "faults cleared"}});
    });
    server_->Get("/__admin/requests", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        // Held through the reply, because the shared log is turned into text there while other
        // requests may be appending to it.
        std::lock_guard lk(logMutex_);
        reply(res, requests_);
    });
    // What the payment providers' stand-ins were asked (card details and keys removed).
    server_->Get("/__admin/provider-requests", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        reply(res, providers_ ? providers_->requests() : json::array());
    });
    // The meeting stand-ins' addresses: the client's Zoom web host and Jitsi server, and the third party.
    server_->Get("/__admin/meeting-services", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        reply(res, {{"zoom_web_host", meetingsOrigin()},
                    {"jitsi_server", meetingsOrigin()},
                    {"third_party", meetings_ ? meetings_->thirdPartyOrigin() : std::string()}});
    });
    // What the meeting stand-ins' pages got: the camera and microphone, and the framed third party's answers.
    server_->Get("/__admin/meeting-outcomes", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        reply(res, meetings_ ? meetings_->outcomes() : json::array());
    });
    server_->Delete("/__admin/requests", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        std::lock_guard lk(logMutex_);
        requests_ = json::array();
        reply(res, {{"success", true}, {"message", "requests cleared"}});
    });
    // A student's completion of a course: {"email", "course_id", "percent"}.
    server_->Post("/__admin/completion", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        auto j = json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("email") || !j["email"].is_string() || !j.contains("course_id") ||
            !j["course_id"].is_number_integer() || !j.contains("percent") || !j["percent"].is_number_integer()) {
            reply(res, {{"success", false}, {"message", "email, course_id and percent are required"}}, 400);
            return;
        }
        int changed = 0;
        {
            std::lock_guard lk(dbMutex_);
            // An unknown email makes the subquery NULL, which equals no user_id, so no row changes
            // and the answer is the same 404 as for a student not enrolled.
            Stmt up(*db_, "UPDATE enrolls SET completion = ? WHERE course_id = ? AND user_id = "
                          "(SELECT id FROM users WHERE email = ?)");
            up.args(j["percent"].get<std::int64_t>(), j["course_id"].get<std::int64_t>(), j["email"].get<std::string>())
                .run();
            // Read under the same lock as the update, because the count belongs to the connection
            // and another thread's statement would overwrite it.
            changed = db_->changes();
        }
        reply(res, {{"success", changed > 0}, {"message", changed > 0 ? "Completion set" : "No such enrolment"}},
              changed > 0 ? 200 : 404);
    });

    // The instructor's marking of an attempt's text answers is done: {"quiz_test_id"}.
    server_->Post("/__admin/publish", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        auto j = json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("quiz_test_id") || !j["quiz_test_id"].is_number_integer()) {
            reply(res, {{"success", false}, {"message", "quiz_test_id is required"}}, 400);
            return;
        }
        bool done = false;
        {
            std::lock_guard lk(dbMutex_);
            done = publishAttempt(*db_, j["quiz_test_id"].get<std::int64_t>());
        }
        reply(res, {{"success", done}, {"message", done ? "Published" : "No such closed attempt"}}, done ? 200 : 404);
    });

    // A meeting added to a class (see addMeeting): {"class_id", "provider", "start_in_seconds", ...}.
    server_->Post("/__admin/meetings", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        auto j = json::parse(req.body, nullptr, false);
        // The message for a body that is not an object; addMeeting replaces it with its own when
        // it refuses the contents.
        std::string error = "a JSON object is required";
        std::int64_t id = 0;
        bool added = false;
        if (j.is_object()) {
            // Covers the insert and the reading of the new row's id inside addMeeting, so no other
            // insert can come between them.
            std::lock_guard lk(dbMutex_);
            added = addMeeting(*db_, j, error, id);
        }
        if (!added) {
            reply(res, {{"success", false}, {"message", error}}, 400);
            return;
        }
        reply(res, {{"success", true}, {"message", "Meeting added"}, {"id", id}});
    });

    // Brings the database, the faults and the request log back to a fresh state. The three locks
    // are taken one after another and not nested, so they cannot deadlock with a handler that
    // holds one of them.
    server_->Post("/__admin/reset", [=, this](const httplib::Request &req, httplib::Response &res) {
        if (!guard(req, res)) return;
        {
            std::lock_guard lk(dbMutex_);
            reseed();
        }
        {
            std::lock_guard lk(faultMutex_);
            faults_.clear();
        }
        {
            std::lock_guard lk(logMutex_);
            requests_ = json::array();
        }
        std::fprintf(stderr, "POST /__admin/reset 200\n");
        reply(res, {{"success", true}, {"message", "reseeded"}});
    });
}

namespace {
// A file time as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string httpDate(std::filesystem::file_time_type when)
{
    // The file clock may count from another epoch than the system clock, so the file's distance
    // from "now" on its own clock is applied to "now" on the system clock: a file written 60 s ago
    // gives the present time less 60 s.
    const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
        when - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}
} // namespace

// Returns the file for a format, making it on first use, or an empty path for an unknown format or
// a failed ffmpeg run. Format 137 as video is v137.mp4, and 140 as audio is a140.m4a.
std::filesystem::path App::videoHostFile(bool video, int itag)
{
    // The streams of the recorded manifests: video heights by format number, and the audio formats.
    static const std::map<int, int> heights = {{137, 1080}, {136, 720}, {135, 480}, {134, 360}, {133, 240}, {160, 144}};
    static const std::set<int> audio = {139, 140, 141};
    if (video ? !heights.count(itag) : !audio.count(itag)) return {};
    const auto folder = opts_.dataDir / "video-host";
    const auto file = folder / ((video ? "v" : "a") + std::to_string(itag) + (video ? ".mp4" : ".m4a"));
    // Held until the file is finished, so two requests for the same format do not run ffmpeg on
    // one partial file: the second finds it ready.
    std::lock_guard lock(mediaMutex_);
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(folder);
    // Written under another name and renamed at the end, so the exists() test above does not take
    // a half-made file for a finished one. The extension is repeated because ffmpeg picks the
    // container from it.
    const auto partial = file.string() + ".part" + (video ? ".mp4" : ".m4a");
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i"};
    if (video) {
        const int h = heights.at(itag);
        // A 16:9 width rounded down to an even number, which H.264 in yuv420p requires: 480 * 16 /
        // 9 is 853 in whole numbers, and / 2 * 2 makes it 852. A height of 1080 gives 1920
        // unchanged.
        const std::string size = std::to_string(h * 16 / 9 / 2 * 2) + "x" + std::to_string(h);
        args.insert(args.end(),
                    {"testsrc=size=" + size + ":rate=10:duration=6",
                     "-vf", "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:text=" + std::to_string(h) +
                         "p:fontsize=" + std::to_string(h / 6) + ":fontcolor=white:box=1:boxcolor=black:x=(w-tw)/2:y=(h-th)/2",
                     "-an", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p", "-movflags",
                     "+faststart", partial});
    } else {
        // The tone follows the format number, 420 Hz for 140 and 423 Hz for 141, so the audio
        // files differ in content.
        args.insert(args.end(), {"sine=frequency=" + std::to_string(itag * 3) + ":duration=6", "-vn", "-c:a", "aac", "-b:a",
                                 "48k", partial});
    }
    // The pointers lead into the strings of args, which must not change from here on. The list is
    // built before the fork because a child of a threaded process should not allocate memory:
    // another thread may have held the allocator's lock.
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Without this, ffmpeg would share the server's terminal and could read its input.
        // Standard error is left alone, so ffmpeg's own messages appear in the server's output.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        execvp("ffmpeg", argv.data());
        // Reached only if ffmpeg could not be started. _exit skips the exit handlers and buffer
        // flushes that belong to the parent, and the non-zero code makes the parent report a
        // failure.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "video host: ffmpeg could not make " << file << std::endl;
        std::filesystem::remove(partial);
        return {};
    }
    // Both names are in the same folder, so the rename is a single step and the finished file
    // appears whole.
    std::filesystem::rename(partial, file);
    return file;
}

// The generated files and the lecture recording are registered before the general uploads pattern,
// which would match their addresses as well and answer 404, there being no such file on disk.
void App::registerStatic()
{
    // Files of any size (at most 1 GiB) from the same pattern, for measuring downloads.
    get(R"(/uploads/generated/(\d{1,10})\.bin)", [](Ctx &c) {
        // The pattern allows ten digits at most, so the number fits in 64 bits and the conversion
        // cannot overflow.
        const auto size = std::stoull(c.pathParam(1));
        if (size > (std::size_t(1) << 30)) {
            c.fail(404, "Not Found");
            return;
        }
        c.res.status = 200;
        c.res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                                   [](size_t offset, size_t length, httplib::DataSink &sink) {
                                       // The library calls again with a higher offset until the
                                       // length is reached, so a download of 1 GiB needs just 256
                                       // KiB of memory at a time.
                                       std::string chunk(std::min<size_t>(length, 256 * 1024), '\0');
                                       for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = largeFileByte(offset + i);
                                       return sink.write(chunk.data(), chunk.size());
                                   });
    });
    // A large course file (a lecture recording of 50 MB), made on the fly from a fixed pattern so that no
    // seed writes it to disk. Ranges are answered 206 with the asked part.
    get(R"(/uploads/files/lecture-recording\.mp4)", [](Ctx &c) {
        // A Range asked is answered 206 with that part (the library cuts the body for a 206).
        c.res.status = c.req.ranges.empty() ? 200 : 206;
        c.res.set_header("Accept-Ranges", "bytes");
        c.res.set_content_provider(kLargeFileBytes, "video/mp4", [](size_t offset, size_t length, httplib::DataSink &sink) {
            std::string chunk(std::min<size_t>(length, 256 * 1024), '\0');
            // The byte depends on the position in the file and not in the chunk, so a range holds
            // the same bytes as that part of a full download.
            for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = largeFileByte(offset + i);
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // A stand-in for a video host (the streams a video resolver points at): short video-only mp4s with
    // their height written on the picture and audio-only m4a, made by ffmpeg on first request into the data
    // folder, answered with ranges like any stream server.
    get(R"(/video-host/(v|a)/(\d{2,3})\.(mp4|m4a))", [](Ctx &c) {
        const bool video = c.pathParam(1) == "v";
        const int itag = std::stoi(c.pathParam(2));
        const auto file = c.app.videoHostFile(video, itag);
        // The extension must fit the kind of stream: /video-host/v/137.m4a is a 404, although the
        // format itself exists.
        if (file.empty() || (video != (c.pathParam(3) == "mp4"))) {
            c.fail(404, "Not Found");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // The whole file is handed over even for a range; the 206 tells the library to cut the
        // asked part out of it.
        c.res.status = c.req.ranges.empty() ? 200 : 206;
        c.res.set_header("Accept-Ranges", "bytes");
        c.res.set_content(ss.str(), video ? "video/mp4" : "audio/mp4");
    });
    // Pictures, lesson documents and course files generated at seed time, under the server origin.
    get(R"(/(uploads/.+))", [](Ctx &c) {
        auto root = std::filesystem::weakly_canonical(c.app.publicDir());
        auto rel = std::filesystem::path(c.pathParam(1)).lexically_normal();
        // Normalising resolves the dots in the text first: "uploads/a/../b.png" becomes
        // "uploads/b.png", while "uploads/../../x" becomes "../x" and is refused here.
        if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
            c.fail(404, "Not Found");
            return;
        }
        // Resolves symbolic links as well, which the text check above cannot see, so the
        // comparison below works on the real location.
        auto p = std::filesystem::weakly_canonical(root / rel);
        // Compares whole path components, so a sibling folder "public2" does not pass for
        // "public". Unless root is used up to its end, the file lies outside it. Folders and
        // missing files fail the second test.
        auto [rootEnd, pIt] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        if (rootEnd != root.end() || !std::filesystem::is_regular_file(p)) {
            c.fail(404, "Not Found");
            return;
        }
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        c.res.status = c.req.ranges.empty() ? 200 : 206;
        c.res.set_header("Accept-Ranges", "bytes");
        // As a web server serves an LMS's uploads: cacheable for an hour, with the file's date.
        c.res.set_header("Cache-Control", "public, max-age=3600");
        c.res.set_header("Last-Modified", httpDate(std::filesystem::last_write_time(p)));
        c.res.set_content(ss.str(), contentTypeFor(p).c_str());
    });
}

} // namespace devserver
