// Settings, translations, API key, fault injection, HTTPS and the command line of lms-devserver.
#include "devserver_process.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <algorithm>

using namespace devtest;

namespace {

// One server process serves the whole suite, while every test gets its own client. Accounts and
// their settings therefore carry over from test to test, and a test that changes them has to put
// them back.
class Foundation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new DevServerProcess(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        http = server->client();
        // Faults and the request log live in the server, so leftovers would reach the next test:
        // an unused fault would spoil its answers, and old entries would break the tests that
        // expect exactly two.
        http->Delete("/__admin/faults");
        http->Delete("/__admin/requests");
    }

    std::string login(const std::string &email, const std::string &password = "student123")
    {
        auto r = http->Post("/api/login", apiHeaders(), json{{"email", email}, {"password", password}}.dump(),
                            "application/json");
        auto j = body(r);
        // The status is checked before j is indexed, so a refused login or a lost connection gives
        // an empty string, which callers test with ASSERT_FALSE(token.empty()).
        return r && r->status == 200 ? j["data"]["access_token"].get<std::string>() : std::string();
    }
    // A failed ASSERT in here returns from this helper only; the calling test is marked as failed
    // but keeps running.
    void addFault(const json &f)
    {
        auto r = http->Post("/__admin/faults", f.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    static DevServerProcess *server;
    std::unique_ptr<httplib::Client> http;
};
DevServerProcess *Foundation::server = nullptr;

TEST_F(Foundation, SettingsAnswerCarriesCurrencySymbolAndTheme)
{
    auto r = http->Get("/api/settings", {{"Content-Type", "application/json"}, {"Accept", "application/json"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto j = body(r);
    EXPECT_EQ(j["success"], true);
    EXPECT_TRUE(j["message"].is_string());
    EXPECT_EQ(j["data"]["currency_symbol"], "دج");
    EXPECT_EQ(j["data"]["currency_code"], "DZD");
    EXPECT_TRUE(j["data"]["student_reg"].is_number_integer());
    for (auto key : {"primary_color", "secondary_color", "footer_background_color", "footer_headline_color",
                     "footer_text_color", "footer_text_hover_color"})
        EXPECT_TRUE(j["data"]["theme_color"][key].is_string()) << key;
}

TEST_F(Foundation, ApiKeyHeaderIsCheckedOnlyWhenPresent)
{
    struct Case {
        const char *name;
        httplib::Headers headers;
        int status;
    };
    // A request without the header passes and a wrong value gets 401, so the key is optional but
    // never ignored.
    const Case cases[] = {
        {"absent", {}, 200},
        {"right", {{"ApiKey", "VELLORADEV"}}, 200},
        {"wrong", {{"ApiKey", "OTHERVALUE"}}, 401},
    };
    for (const auto &c : cases) {
        auto r = http->Get("/api/languages", c.headers);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        if (c.status == 401) EXPECT_EQ(body(r)["success"], false) << c.name;
    }
}

TEST_F(Foundation, LanguageListHasArabicAndEnglish)
{
    auto j = body(http->Get("/api/languages", apiHeaders()));
    ASSERT_TRUE(j["data"].is_array());
    std::map<std::string, json> byCode;
    // The map is keyed by code, so the counts below prove presence, not that the list is free of
    // duplicates.
    for (auto &l : j["data"]) byCode[l["code"]] = l;
    ASSERT_EQ(byCode.count("ar"), 1u);
    ASSERT_EQ(byCode.count("en"), 1u);
    EXPECT_EQ(byCode["ar"]["native"], "العربية");
    // rtl has to be the number 1 or 0: nlohmann does not treat a JSON true as equal to 1.
    EXPECT_EQ(byCode["ar"]["rtl"], 1);
    EXPECT_EQ(byCode["en"]["rtl"], 0);
    for (auto &[code, l] : byCode) {
        EXPECT_TRUE(l["id"].is_number_integer()) << code;
        EXPECT_TRUE(l["name"].is_string()) << code;
    }
}

TEST_F(Foundation, TranslationTableFollowsTheSignedInStudent)
{
    // The query asks for "ar" every time, so an "en" table can only come from the language stored
    // for the token's student.
    auto table = [&](const std::string &token) {
        return body(http->Get("/api/get-lang?code=ar", apiHeaders(token)))["data"];
    };
    auto anon = table("");
    EXPECT_EQ(anon["code"], "ar");
    EXPECT_EQ(anon["rtl"], 1);
    EXPECT_EQ(anon["lang"]["Cart"], "السلة");

    auto token = login("english@vellora.test");
    ASSERT_FALSE(token.empty());
    auto en = table(token);
    EXPECT_EQ(en["code"], "en");
    EXPECT_EQ(en["rtl"], 0);
    EXPECT_EQ(en["lang"]["Cart"], "Cart");

    auto set = [&](const std::string &tok, const std::string &code) {
        return http->Post("/api/set-lang", apiHeaders(tok), json{{"lang", code}}.dump(), "application/json");
    };
    auto r = set(token, "ar");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(table(token)["code"], "ar");
    // An unknown language code is refused with 422, and a call without a token, sent as "Bearer
    // null", with 401. Neither may change the stored language.
    EXPECT_EQ(set(token, "xx")->status, 422);
    EXPECT_EQ(set("", "en")->status, 401);
    // Puts the account back to English. The server is shared, and the key comparison test signs in
    // with this same account to get the English table.
    EXPECT_EQ(set(token, "en")->status, 200);
    EXPECT_EQ(table(token)["code"], "en");
    // An unknown token reads as signed out.
    EXPECT_EQ(table("not-a-token")["code"], "ar");
}

TEST_F(Foundation, TranslationTablesCoverTheSameKeysInBothLanguages)
{
    auto ar = body(http->Get("/api/get-lang?code=ar", apiHeaders()))["data"]["lang"];
    auto token = login("english@vellora.test");
    auto en = body(http->Get("/api/get-lang?code=ar", apiHeaders(token)))["data"]["lang"];
    ASSERT_GT(ar.size(), 200u);
    // Equal sizes, together with every Arabic key being found in the English table below, prove
    // that both key sets are identical.
    ASSERT_EQ(ar.size(), en.size());
    int latinOnly = 0;
    for (auto &[key, value] : ar.items()) {
        ASSERT_TRUE(en.contains(key)) << key;
        ASSERT_TRUE(value.is_string() && !value.get<std::string>().empty()) << key;
        EXPECT_FALSE(en[key].get<std::string>().empty()) << key;
        // UTF-8 Arabic letters start with 0xD8..0xDB.
        auto s = value.get<std::string>();
        // The cast matters where char is signed: byte 0xD8 would then be -40 and could never
        // compare as >= 0xD8.
        bool arabic = std::any_of(s.begin(), s.end(), [](char ch) {
            auto u = static_cast<unsigned char>(ch);
            return u >= 0xD8 && u <= 0xDB;
        });
        if (!arabic) ++latinOnly; // brand names of payment providers stay in Latin letters
    }
    // Leaves room for a few names in Latin letters, yet fails if a larger part of the table was
    // left untranslated.
    EXPECT_LT(latinOnly, 12);
    for (auto key : {"Home", "Enroll the Course", "View On Cart", "Please check your Internet Connection",
                     "Are you sure you want to delete your account", "Hour(s)", "based on", "review",
                     "Not verified", "Logged out", "Error in Sign out", "courses", "classes", "quiz"})
        EXPECT_TRUE(ar.contains(key)) << key;
}

TEST_F(Foundation, ForcedStatusKeepsTheNormalBodyAndIsUsedUp)
{
    // With times 2 the first two answers carry status 500 over the usual body, and the third
    // request is back to 200.
    addFault({{"path", "/api/settings"}, {"status", 500}, {"times", 2}});
    for (int i = 0; i < 2; ++i) {
        auto r = http->Get("/api/settings");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 500);
        EXPECT_EQ(body(r)["data"]["currency_symbol"], "دج");
    }
    EXPECT_EQ(http->Get("/api/settings")->status, 200);
}

TEST_F(Foundation, ReplacementBodyCanRemoveTheCurrencySymbol)
{
    // The fault names no status, so the answer stays 200 while its body is replaced as a whole,
    // not merged: site_title is there and currency_symbol is gone.
    addFault({{"path", "/api/settings"}, {"body", R"({"success":true,"message":"","data":{"site_title":"x"}})"}});
    auto r = http->Get("/api/settings");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto j = body(r);
    EXPECT_EQ(j["data"]["site_title"], "x");
    EXPECT_FALSE(j["data"].contains("currency_symbol"));
    // The query part does not matter; other paths are untouched.
    addFault({{"path", "/api/get-lang"}, {"status", 503}});
    EXPECT_EQ(http->Get("/api/languages")->status, 200);
    EXPECT_EQ(http->Get("/api/get-lang?code=ar")->status, 503);
}

TEST_F(Foundation, TruncatedBodyAnnouncesTheFullLength)
{
    // Without "times" a fault serves one request, which is why the last request of this test gets
    // a normal 200.
    addFault({{"path", "/api/settings"}, {"truncate", 10}});
    // A raw socket shows what arrives: the full Content-Length, then only 10 bytes and the close.
    httplib::Client raw(server->origin());
    std::string received;
    std::string announced;
    // This overload hands over the headers before the body, so the announced length and the bytes
    // received are kept even though the call itself ends in an error.
    auto r = raw.Get(
        "/api/settings",
        [&](const httplib::Response &res) {
            announced = res.get_header_value("Content-Length");
            return true;
        },
        [&](const char *data, size_t n) {
            received.append(data, n);
            return true;
        });
    EXPECT_FALSE(r); // the client sees a cut-off body
    // These are exactly 10 characters: the brace plus the nine of the quoted word.
    EXPECT_EQ(received, R"({"success")");
    ASSERT_FALSE(announced.empty());
    // A length above 100 shows that the header still describes the whole body and not the 10 bytes
    // sent.
    EXPECT_GT(std::stoul(announced), 100u);
    EXPECT_EQ(http->Get("/api/settings")->status, 200);
}

TEST_F(Foundation, DroppedConnectionGivesNoAnswerUntilCleared)
{
    // times -1 keeps the fault in force until it is deleted, so two requests in a row must both go
    // unanswered.
    addFault({{"path", "/api/languages"}, {"drop", true}, {"times", -1}});
    for (int i = 0; i < 2; ++i) {
        auto r = http->Get("/api/languages");
        EXPECT_FALSE(r) << "answered with " << (r ? r->status : 0);
    }
    ASSERT_EQ(http->Delete("/__admin/faults")->status, 200);
    EXPECT_EQ(http->Get("/api/languages")->status, 200);
}

TEST_F(Foundation, DelayHoldsTheAnswerBack)
{
    addFault({{"path", "/api/settings"}, {"delay_ms", 300}});
    // steady_clock cannot jump when the system time is adjusted, so the measured wait is reliable.
    auto t0 = std::chrono::steady_clock::now();
    auto r = http->Get("/api/settings");
    auto waited = std::chrono::steady_clock::now() - t0;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_GE(waited, std::chrono::milliseconds(300)); // a lower bound only: the server must wait
}

TEST_F(Foundation, RequestsAreRecordedWithHeadersAndBody)
{
    // The result is ignored on purpose: "abc" is no valid token, and the call has to be recorded
    // whatever the answer was.
    http->Post("/api/set-lang", apiHeaders("abc"), R"({"lang":"en"})", "application/json");
    http->Get("/api/get-lang?code=ar", apiHeaders());
    auto seen = body(http->Get("/__admin/requests"));
    // Exactly two entries means that neither the deletes in SetUp nor this reading call shows up
    // in the log.
    ASSERT_EQ(seen.size(), 2u) << seen.dump();
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["path"], "/api/set-lang");
    EXPECT_EQ(seen[0]["body"], R"({"lang":"en"})");
    // The token only as its fingerprint (sha256 of "abc").
    EXPECT_EQ(seen[0]["headers"]["Authorization"], "Bearer sha256:ba7816bf8f01cfea");
    EXPECT_EQ(seen[0]["headers"]["ApiKey"], "VELLORADEV");
    EXPECT_EQ(seen[1]["query"], "code=ar");
    // The signed-out marker "null" is recorded as it is, while a real token value is hashed.
    EXPECT_EQ(seen[1]["headers"]["Authorization"], "Bearer null");
    // The log holds what the client sent, and the client sent no such header.
    EXPECT_FALSE(seen[1]["headers"].contains("REMOTE_ADDR"));
}

TEST_F(Foundation, AdministrationNeedsTheSecretALoopbackNameAndJson)
{
    const std::string secret = server->adminSecret();
    ASSERT_EQ(secret.size(), 32u);
    struct stat info {};
    ASSERT_EQ(::stat((server->dataDir() / "admin-secret").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode; 0600 leaves read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the secret is the owner's alone";
    ASSERT_EQ(::stat((server->dataDir() / "devserver.sqlite3").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "so is the database";

    // server->client() adds the secret to every request, so a plain client is needed to let each
    // case choose its own headers.
    httplib::Client bare(server->origin());
    struct Case {
        httplib::Headers headers;
        std::string body, type;
        int status;
    };
    const json fault = {{"path", "/api/settings"}, {"status", 503}};
    // The cases go from no secret to a wrong one, then the right secret under a foreign Host name,
    // then a form body, which gets 415 instead of 403. The last one is accepted with
    // "localhost:1", so the port in the Host header does not count.
    const Case cases[] = {
        {{}, fault.dump(), "application/json", 403},
        {{{"X-Admin-Secret", std::string(32, '0')}}, fault.dump(), "application/json", 403},
        {{{"X-Admin-Secret", secret}, {"Host", "attacker.example"}}, fault.dump(), "application/json", 403},
        {{{"X-Admin-Secret", secret}}, "path=/api/settings&status=503", "application/x-www-form-urlencoded", 415},
        {{{"X-Admin-Secret", secret}, {"Host", "localhost:1"}}, fault.dump(), "application/json", 200},
    };
    for (const Case &c : cases) {
        auto r = bare.Post("/__admin/faults", c.headers, c.body, c.type.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.body << " " << c.type;
    }
    // Reading the log needs the secret as much as adding a fault does.
    EXPECT_EQ(bare.Get("/__admin/requests")->status, 403);
}

TEST_F(Foundation, TheRequestLogKeepsNoPasswordTokenOrLargeBody)
{
    http->Post("/api/login", apiHeaders(), json{{"email", "student@vellora.test"}, {"password", "student123"}}.dump(),
               "application/json");
    // 70 * 1024 is 71,680 bytes, above the limit of 64 KB, or 65,536.
    http->Post("/api/set-lang", apiHeaders("abc"), json{{"lang", std::string(70 * 1024, 'x')}}.dump(),
               "application/json");
    auto seen = body(http->Get("/__admin/requests"));
    ASSERT_EQ(seen.size(), 2u) << seen.dump().substr(0, 500);
    const std::string all = seen.dump();
    // Searching the dump of the whole log covers headers and queries as well as bodies.
    EXPECT_EQ(all.find("student123"), std::string::npos) << "no password";
    // The address is still there, so the password alone was taken out and the login body was not
    // simply dropped.
    EXPECT_NE(seen[0]["body"].get<std::string>().find("student@vellora.test"), std::string::npos);
    // Looking for a run of 1,024 letters also catches a body that was shortened but still kept in
    // large part.
    EXPECT_EQ(all.find(std::string(1024, 'x')), std::string::npos) << "no body over 64 KB";
    // The client sends the secret as a default header with both posts, so the log has to leave it
    // out.
    EXPECT_EQ(all.find(server->adminSecret()), std::string::npos) << "no admin secret";
}

TEST_F(Foundation, UnknownApiPathIsAJson404)
{
    auto r = http->Get("/api/no-such-thing", apiHeaders());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // An HTML error page would fail here too, since body() would then return no object to index.
    EXPECT_EQ(body(r)["success"], false);
}

TEST(DevServerHttps, ServesWithItsGeneratedCertificateOnly)
{
    // Needs a server of its own, as the one shared by Foundation speaks plain HTTP.
    DevServerProcess server({"--https"});
    ASSERT_TRUE(server.https());
    EXPECT_EQ(server.host(), "127.0.0.1");
    ASSERT_TRUE(std::filesystem::exists(server.dataDir() / "devserver-cert.pem"));

    // client() loads the generated certificate from the data folder as its CA, so this request
    // passes with verification on.
    auto trusted = server.client();
    auto r = trusted->Get("/api/settings");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["data"]["currency_symbol"], "دج");

    // The name "localhost" is in the certificate too.
    httplib::Client byName("https://localhost:" + std::to_string(server.port()));
    byName.set_ca_cert_path((server.dataDir() / "devserver-cert.pem").c_str());
    byName.enable_server_certificate_verification(true);
    auto r2 = byName.Get("/api/languages");
    ASSERT_TRUE(r2) << httplib::to_string(r2.error());
    EXPECT_EQ(r2->status, 200);

    // Without trusting the certificate, verification fails.
    httplib::Client untrusted(server.origin());
    untrusted.enable_server_certificate_verification(true);
    // An empty CA file leaves nothing to trust, so the failure comes from the certificate and not
    // from the host name or the port.
    untrusted.set_ca_cert_path("/dev/null");
    EXPECT_FALSE(untrusted.Get("/api/settings"));
    EXPECT_EQ(server.terminate(), 0);
}

// Four servers run one after another on a single folder. Each block ends with its server stopped,
// so two processes never use the same database at once, and each run depends on what the one
// before it left behind.
TEST(DevServerCli, DataPersistsAcrossRestartsAndResetReseeds)
{
    // Because the folder is passed in, no DevServerProcess deletes it between runs; the test
    // removes it at the end.
    auto dir = makeTempDir();
    auto signup = json{{"name", "Nora"}, {"email", "nora@example.test"}, {"phone", ""},
                       {"password", "secret123"}, {"password_confirmation", "secret123"}};
    auto loginOk = [&](DevServerProcess &s) {
        auto r = s.client()->Post("/api/login", apiHeaders(),
                                  json{{"email", "nora@example.test"}, {"password", "secret123"}}.dump(),
                                  "application/json");
        return r && r->status == 200;
    };
    {
        DevServerProcess s({}, dir);
        auto r = s.client()->Post("/api/signup", apiHeaders(), signup.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        // Stopped by hand to check the exit status; the destructor then finds no child left.
        EXPECT_EQ(s.terminate(), 0); // SIGTERM ends it cleanly
    }
    {
        DevServerProcess s({}, dir);
        // The account from the first run is still known, so it was stored in the folder and not
        // just in memory.
        EXPECT_TRUE(loginOk(s));
        // The reset endpoint reseeds without a restart.
        ASSERT_EQ(s.client()->Post("/__admin/reset")->status, 200);
        EXPECT_FALSE(loginOk(s));
        // Signs up again so that the next run has an account to lose; otherwise the check after
        // --reset would pass without proving anything. The 200 also shows that the address became
        // free again.
        ASSERT_EQ(s.client()->Post("/api/signup", apiHeaders(), signup.dump(), "application/json")->status, 200);
    }
    {
        DevServerProcess s({"--reset"}, dir);
        EXPECT_FALSE(loginOk(s));
    }
    {
        // The option replaces the built-in key instead of adding a second one, so the usual value
        // now gets 401.
        DevServerProcess s({"--api-key", "OTHERKEYAB"}, dir);
        EXPECT_EQ(s.client()->Get("/api/settings", {{"ApiKey", "OTHERKEYAB"}})->status, 200);
        EXPECT_EQ(s.client()->Get("/api/settings", {{"ApiKey", "VELLORADEV"}})->status, 401);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
