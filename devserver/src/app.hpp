// The server application: options, database, routing with request recording and fault injection.
#pragma once

#include "db.hpp"
#include "fake_meetings.hpp"
#include "fakes.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

using json = nlohmann::ordered_json;

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::filesystem::path dataDir = "devserver-data";
    bool reset = false;
    bool https = false;
    std::string apiKey = "VELLORADEV";
    int seedCourses = 0; // 0 = default catalogue
};

struct Fault {
    std::string path;
    int status = 0;          // 0 = keep the handler's status
    int delayMs = 0;
    long truncate = -1;      // -1 = whole body
    bool drop = false;
    int times = 1;           // -1 = until cleared
    std::optional<std::string> body;
    long paceBytes = 0;      // > 0: the body is sent in pieces of this size...
    int paceMs = 0;          // ... with this pause before each
    long holdAfter = -1;     // >= 0: this many bytes of the body at once, then...
    int holdMs = 0;          // ... nothing for this long before the rest (a stream that stalls)
};

struct SignedInUser {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string languageCode;
};

class App;

// What a handler sees: the request, the response and the shared state.
struct Ctx {
    App &app;
    const httplib::Request &req;
    httplib::Response &res;

    Db &db();
    // The student behind the bearer token, when the token is valid.
    std::optional<SignedInUser> user();
    // Like user(), but answers 401 itself and returns nullopt when nobody is signed in.
    std::optional<SignedInUser> requireUser();

    // Body as JSON (empty object when absent or unreadable); form fields for multipart/urlencoded.
    json jsonBody();
    std::string field(const std::string &name); // JSON body key, multipart field or query parameter
    std::string pathParam(std::size_t i) const { return req.matches.size() > i ? std::string(req.matches[i]) : ""; }

    void send(int status, const json &body);
    void envelope(int status, bool success, const std::string &message, const json &data);
    void ok(const json &data, const std::string &message = "") { envelope(200, true, message, data); }
    void fail(int status, const std::string &message) { envelope(status, false, message, nullptr); }

    // Absolute address of a stored file on the server origin.
    std::string originUrl(const std::string &relative) const;
};

using Handler = std::function<void(Ctx &)>;

class App {
public:
    explicit App(Options opts);
    ~App();

    // Opens (and when needed creates and seeds) the database, registers every route.
    void init();
    // Binds, prints the address line, serves until stop().
    int bindPort();
    bool serve();
    void stop();
    std::string origin() const;

    const Options &options() const { return opts_; }
    Db &db() { return *db_; }
    std::filesystem::path publicDir() const { return opts_.dataDir / "public"; }

    void get(const std::string &pattern, Handler h);
    void post(const std::string &pattern, Handler h);

    // Drops every table and seeds anew (with the db lock held by the caller).
    void reseed();

    // Starts the stand-ins for the payment providers and writes the client's side of their settings to
    // <data dir>/payment-settings.json (owner only). After bindPort(): the end addresses are on this origin.
    bool startProviders();
    FakeProviders &providers() { return *providers_; }
    // Starts the stand-ins for the meeting services (Zoom's web client, BigBlueButton, Jitsi) and a third party.
    bool startMeetings();
    // Where meeting join addresses point: the meeting stand-ins, or this server before they are started.
    std::string meetingsOrigin() const { return meetings_ ? meetings_->origin() : origin(); }
    FakeMeetings *meetings() { return meetings_.get(); }

    // The stand-in video host's media file of a stream (made by ffmpeg on first use), or an empty path
    // for a stream it does not have.
    std::filesystem::path videoHostFile(bool video, int itag);

private:
    void writeAdminSecret();
    void registerAdmin();
    void registerStatic();
    void wrap(Handler h, const httplib::Request &req, httplib::Response &res);
    std::optional<Fault> takeFault(const std::string &path);
    void recordRequest(const httplib::Request &req);

    Options opts_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<FakeProviders> providers_;
    std::unique_ptr<FakeMeetings> meetings_;
    int port_ = 0;

    std::mutex dbMutex_;
    std::mutex faultMutex_;
    std::vector<Fault> faults_;
    std::mutex logMutex_;
    std::mutex mediaMutex_;
    json requests_ = json::array();
    // The per-run secret of the /__admin/* calls (also in <data dir>/admin-secret, readable by the owner only).
    std::string adminSecret_;
};

// Route groups, one file each.
void registerCoreApi(App &app);
void registerSessionApi(App &app);
void registerCatalogueApi(App &app);
void registerCartApi(App &app);
void registerLearningApi(App &app);
void registerClassesApi(App &app);
// Lays the seeded class meetings out around the present moment (done at every start and reseed).
void anchorMeetings(Db &db);
// An administration call's meeting (see api_classes.cpp); false with the reason when the body is unusable.
bool addMeeting(Db &db, const json &body, std::string &error, std::int64_t &id);
void registerPlacesApi(App &app);
void registerPaymentsApi(App &app);
void registerQuizApi(App &app);
// Publishes the marking of a closed attempt's text answers; false when there is no such attempt.
bool publishAttempt(Db &db, std::int64_t testId);
void registerAccountApi(App &app);

// Schema and seed data.
void createSchema(Db &db);
void dropSchema(Db &db);
// Changes whenever the schema does: a data folder seeded under another schema is seeded anew.
std::string schemaFingerprint();
void seedAll(Db &db, const Options &opts, const std::filesystem::path &publicDir);

} // namespace devserver
