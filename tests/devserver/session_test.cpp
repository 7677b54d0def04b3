// Sign-in, registration, profile and sign-out against lms-devserver.
#include "devserver_process.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace devtest;

namespace {

// Checks the account endpoints over HTTP: sign-in, profile, sign-out and registration. The fixture
// holds its server as a member, and GoogleTest builds a new fixture for each test, so accounts and
// tokens made in one test are not seen by another and a test may stop its server. Most tests get a
// token from a sign-in and then use `/api/user` to see whether that token is accepted and whose
// account it belongs to.
class Session : public ::testing::Test {
protected:
    void SetUp() override { http = server.client(); }
    // Declared before `http` so that the client is destroyed first, while the server object still
    // exists.
    DevServerProcess server;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(Session, SeededAccountsSignInWithTheirVerificationState)
{
    struct Case {
        const char *email;
        // Tells a missing `is_verify` from one that is 0: the pending account has the key with 0,
        // the unverified one has no key at all.
        bool hasVerify;
        int verify;
    };
    const Case cases[] = {
        {"student@vellora.test", true, 1},
        {"english@vellora.test", true, 1},
        {"pending@vellora.test", true, 0},
        {"unverified@vellora.test", false, 0},
    };
    for (const auto &c : cases) {
        auto r = postJson(*http, "/api/login", {{"email", c.email}, {"password", "student123"}});
        ASSERT_TRUE(r) << c.email;
        EXPECT_EQ(r->status, 200) << c.email;
        auto j = body(r);
        EXPECT_EQ(j["success"], true) << c.email;
        EXPECT_FALSE(j["message"].get<std::string>().empty()) << c.email;
        auto token = j["data"]["access_token"].get<std::string>();
        EXPECT_GT(token.size(), 5u) << c.email;
        EXPECT_EQ(j["data"].contains("is_verify"), c.hasVerify) << c.email;
        if (c.hasVerify) EXPECT_EQ(j["data"]["is_verify"], c.verify) << c.email;
    }
}

TEST_F(Session, WrongCredentialsAreRefusedWithTheServersMessage)
{
    // A wrong password, an unknown address and an instructor's account must all get the same
    // message, so the reply does not tell which of them applied.
    const std::pair<const char *, const char *> cases[] = {
        {"student@vellora.test", "wrong-password"},
        {"nobody@vellora.test", "student123"},
        {"youssef.omari@vellora.test", "student123"}, // instructors do not sign in here
    };
    for (auto [email, pw] : cases) {
        auto r = postJson(*http, "/api/login", {{"email", email}, {"password", pw}});
        ASSERT_TRUE(r);
        EXPECT_NE(r->status, 200) << email;
        auto j = body(r);
        EXPECT_EQ(j["success"], false) << email;
        EXPECT_EQ(j["message"], "These credentials do not match our records.") << email;
    }
}

TEST_F(Session, ProfileOfTheSignedInStudent)
{
    auto token = login(*http, "student@vellora.test");
    ASSERT_FALSE(token.empty());
    auto r = http->Get("/api/user", apiHeaders(token));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    auto u = body(r)["data"];
    EXPECT_EQ(u["email"], "student@vellora.test");
    EXPECT_EQ(u["name"], "سارة بن علي");
    EXPECT_TRUE(u["id"].is_number_integer());
    EXPECT_TRUE(u["total_rating"].is_number());
    EXPECT_EQ(u["language_code"], "ar");
    // The avatar is a full address on this server, and the picture is really there.
    auto image = u["image"].get<std::string>();
    // A search limited to position 0 tests for a prefix. The added slash makes sure the origin
    // ends there and is not just the start of a longer host or port.
    ASSERT_EQ(image.rfind(server.origin() + "/", 0), 0u) << image;
    // The client takes a path, so only the origin is cut off and the leading slash stays.
    auto pic = http->Get(image.substr(server.origin().size()));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    // Compares the eight-byte PNG signature, so another body sent with the image content type
    // would fail.
    EXPECT_EQ(pic->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    EXPECT_EQ(http->Get("/api/user", apiHeaders())->status, 401);
    EXPECT_EQ(http->Get("/api/user", apiHeaders("forged-token"))->status, 401);
}

TEST_F(Session, LogoutRevokesOnlyThatToken)
{
    auto first = login(*http, "student@vellora.test");
    auto second = login(*http, "student@vellora.test");
    ASSERT_FALSE(first.empty());
    // Two sign-ins of one account must give different tokens, or the checks below could not tell
    // the sessions apart.
    ASSERT_NE(first, second);
    auto r = http->Get("/api/logout", apiHeaders(first));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["success"], true);
    EXPECT_EQ(http->Get("/api/user", apiHeaders(first))->status, 401);
    // A revoked token cannot sign out a second time, while the other session below keeps working.
    EXPECT_EQ(http->Get("/api/logout", apiHeaders(first))->status, 401);
    EXPECT_EQ(http->Get("/api/user", apiHeaders(second))->status, 200);
}

TEST_F(Session, RegistrationValidatesAndCreatesAnAccountThatCanSignIn)
{
    // The phone is left empty in each form, including the one that is accepted, so an empty phone
    // must not be an error.
    auto form = [](std::string name, std::string email, std::string pw, std::string confirm) {
        return json{{"name", name}, {"email", email}, {"phone", ""}, {"password", pw},
                    {"password_confirmation", confirm}};
    };
    struct Bad {
        json body;
        const char *message;
    };
    // Each row breaks one rule and keeps the other fields valid, so the message can only come from
    // that rule. "short" has 5 characters of the required 8 but is confirmed correctly, and the
    // upper-case address shows that the check for a taken email ignores case.
    const Bad bad[] = {
        {form("Sara", "student@vellora.test", "secret123", "secret123"), "The email has already been taken."},
        {form("Sara", "STUDENT@vellora.test", "secret123", "secret123"), "The email has already been taken."},
        {form("", "new1@example.test", "secret123", "secret123"), "The name field is required."},
        {form("Sara", "not-an-address", "secret123", "secret123"), "The email must be a valid email address."},
        {form("Sara", "new2@example.test", "short", "short"), "The password must be at least 8 characters."},
        {form("Sara", "new3@example.test", "secret123", "secret124"), "The password confirmation does not match."},
    };
    for (const auto &b : bad) {
        auto r = postJson(*http, "/api/signup", b.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << b.message;
        auto j = body(r);
        EXPECT_EQ(j["success"], false);
        EXPECT_EQ(j["message"], b.message);
    }
    auto r = postJson(*http, "/api/signup", form("نور الهدى", "nour@example.test", "secret123", "secret123"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["success"], true);
    auto token = login(*http, "nour@example.test", "secret123");
    ASSERT_FALSE(token.empty());
    // The Arabic name must come back unchanged from the stored account.
    EXPECT_EQ(body(http->Get("/api/user", apiHeaders(token)))["data"]["name"], "نور الهدى");
    EXPECT_TRUE(login(*http, "nour@example.test", "wrong-pass").empty());
}

TEST_F(Session, PasswordsAreStoredHashed)
{
    postJson(*http, "/api/signup",
             {{"name", "Hash"}, {"email", "hash@example.test"}, {"phone", ""}, {"password", "PlainTextPw1"},
              {"password_confirmation", "PlainTextPw1"}});
    // The files are read only after the server has been stopped, so the scan covers what it leaves
    // on disk.
    server.terminate();
    std::string all;
    // Looks at the regular files directly in the data directory and does not enter subdirectories.
    for (auto &e : std::filesystem::directory_iterator(server.dataDir())) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(f), {});
    }
    // Without this check, an empty directory or a failed registration would let the password check
    // pass for nothing.
    EXPECT_NE(all.find("hash@example.test"), std::string::npos); // the account is in the files
    EXPECT_EQ(all.find("PlainTextPw1"), std::string::npos);
}

} // namespace
