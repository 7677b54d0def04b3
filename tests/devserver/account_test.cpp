// The account's endpoints against lms-devserver: the place lists and the seeded profiles that point into them,
// the profile update with its picture, the password change and the account's deletion.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Drives a student's account over HTTP and checks that the server's answers agree with what it
// then stores. Tests read with the suite's get and write with form, which posts multipart fields,
// then read the profile or sign in again to see whether a change took hold. The place helpers
// bridge ids that are numbers in one list and text in another. The password and deletion tests
// both start from the seeded password, so neither may inherit the account the other has altered.
class Account : public SignedInSuite<Account> {
protected:
    // The names of a place list, checking every id's kind on the way.
    std::vector<std::string> names(const json &list, bool idsAsText)
    {
        std::vector<std::string> out;
        for (const auto &p : list) {
            // The next check rules out null and fractions, which would pass here as "not text". An
            // empty list passes with either value of idsAsText.
            EXPECT_EQ(p["id"].is_string(), idsAsText) << p.dump();
            EXPECT_TRUE(p["id"].is_string() || p["id"].is_number_integer()) << p.dump();
            out.push_back(p["name"].get<std::string>());
        }
        return out;
    }
    // The id of the place called `name` in a list, as a number whatever its kind.
    httplib::Result form(const std::string &path, const httplib::MultipartFormDataItems &items,
                         const std::string &tok)
    {
        httplib::Headers h = {{"Accept", "application/json"}, {"ApiKey", "VELLORADEV"}};
        // An empty tok leaves the header out, which is how a test asks without being signed in.
        if (!tok.empty()) h.emplace("Authorization", "Bearer " + tok);
        return http->Post(path, h, items);
    }
    static httplib::MultipartFormDataItems profileForm(const std::string &name, const std::string &email,
                                                       const std::string &city = "1", const std::string &state = "1")
    {
        // An item is name, content, file name and content type; an empty file name makes it a
        // plain field. The country stays 1, and the default state and city lie inside it.
        return {{"name", name, "", ""},     {"email", email, "", ""}, {"phone", "+213 555", "", ""},
                {"address", "5 Rue Didouche", "", ""}, {"city", city, "", ""}, {"country", "1", "", ""},
                {"state", state, "", ""},   {"zip", "16001", "", ""}, {"about", "", "", ""}};
    }
    // The first match wins, and a text id such as "12" comes back as 12. -1 means the name is not
    // in the list.
    static std::int64_t idOf(const json &list, const std::string &name)
    {
        for (const auto &p : list)
            if (p["name"] == name) return p["id"].is_string() ? std::stoll(p["id"].get<std::string>()) : p["id"].get<std::int64_t>();
        return -1;
    }
};

TEST_F(Account, PlaceListsFollowCountryThenStateThenCity)
{
    const json countries = get("/api/countries", token)["data"];
    const auto all = names(countries, false);
    ASSERT_GE(all.size(), 5u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

    struct Case {
        const char *path;
        std::vector<std::string> names;
        bool idsAsText;
    };
    // Whole vectors are compared, so order counts: the states of country 1 are not expected by
    // alphabet, unlike the countries above. For the empty lists idsAsText has nothing to check.
    const std::vector<Case> cases = {
        {"/api/states/1", {"Algiers", "Oran", "Constantine", "Tizi Ouzou"}, false},
        {"/api/cities/1", {"Algiers", "Bab Ezzouar", "Cheraga"}, true},
        {"/api/states/6", {}, false},        // a country without states
        {"/api/cities/4", {}, false},        // a state without cities
        {"/api/states/999999", {}, false},   // an id that names no place has no children
        {"/api/cities/12", {"London", "Leeds", "Manchester"}, true},
    };
    for (const auto &c : cases) {
        const json answer = get(c.path, token);
        EXPECT_EQ(answer["success"], true) << c.path;
        EXPECT_EQ(names(answer["data"], c.idsAsText), c.names) << c.path;
    }
    // Shows that the empty list of /api/states/6 above belongs to a country that exists.
    EXPECT_EQ(idOf(countries, "Monaco"), 6);

    // A malformed id gets 404, unlike the well-formed 999999, which gets an empty list. 1x must
    // not be read as 1.
    for (const char *path : {"/api/states/x", "/api/cities/1x", "/api/states/-1"}) {
        const json refused = get(path, token, 404);
        EXPECT_EQ(refused["success"], false) << path;
        EXPECT_FALSE(refused["message"].get<std::string>().empty()) << path;
    }
    for (const char *path : {"/api/countries", "/api/states/1", "/api/cities/1"}) get(path, "", 401);
}

TEST_F(Account, SeededProfilesPointIntoThePlaceLists)
{
    struct Case {
        const char *email;
        std::int64_t country, state, city;
        // Held as json because one profile has the number 11511, which does not equal the text
        // "11511".
        json zip;
    };
    // 0 stands for no state or city. The others form a chain: for the second profile, state 12 has
    // to be in /api/states/5 and city 20 in /api/cities/12.
    const Case cases[] = {
        {"student@vellora.test", 1, 1, 1, "16000"},
        {"english@vellora.test", 5, 12, 20, "LS1 5HD"},
        {"nostate@vellora.test", 6, 0, 0, "98000"},
        {"zipnumber@vellora.test", 2, 5, 8, 11511},
    };
    for (const auto &c : cases) {
        const std::string tok = login(*http, c.email);
        ASSERT_FALSE(tok.empty()) << c.email;
        const json user = get("/api/user", tok)["data"];
        EXPECT_EQ(user["country"], c.country) << c.email;
        EXPECT_EQ(user["state"], c.state) << c.email;
        EXPECT_EQ(user["city"], c.city) << c.email;
        EXPECT_EQ(user["zip"], c.zip) << c.email << " keeps the kind it was stored with";
        EXPECT_NE(idOf(get("/api/countries", tok)["data"], "Monaco"), -1);
        if (c.state == 0) continue;
        const json states = get("/api/states/" + std::to_string(c.country), tok)["data"];
        bool stateFound = false;
        for (const auto &s : states) stateFound |= s["id"] == c.state;
        EXPECT_TRUE(stateFound) << c.email;
        const json cities = get("/api/cities/" + std::to_string(c.state), tok)["data"];
        bool cityFound = false;
        // City ids arrive as text while the profile holds a number, and in json "20" and 20 are
        // unequal. State ids are numbers and compare directly.
        for (const auto &s : cities) cityFound |= s["id"] == std::to_string(c.city);
        EXPECT_TRUE(cityFound) << c.email;
    }
}

TEST_F(Account, ProfileUpdateKeepsWhatWasSentAndStoresThePictureUnderItsOwnName)
{
    // A real picture (the server's own avatar) goes up under another name.
    const json before = get("/api/user", token)["data"];
    // The profile gives an absolute address; cutting off the origin leaves the path to request.
    auto png = http->Get(before["image"].get<std::string>().substr(server->origin().size()));
    ASSERT_TRUE(png && png->status == 200);
    // This form covers three conversions: the name loses its outer blanks, the city "null" becomes
    // a JSON null, and the state "0" becomes the number 0.
    auto items = profileForm("  Sara Ben Ali  ", "student@vellora.test", "null", "0");
    items.push_back({"image", png->body, "../../evil name.png", "application/octet-stream"});
    auto r = form("/api/update-profile", items, token);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json user = body(r)["data"];
    EXPECT_EQ(user["name"], "Sara Ben Ali");
    EXPECT_EQ(user["phone"], "+213 555");
    EXPECT_EQ(user["address"], "5 Rue Didouche");
    EXPECT_EQ(user["zip"], "16001");
    EXPECT_EQ(user["about"], "") << "an empty text stays empty";
    EXPECT_TRUE(user["city"].is_null()) << "the letters null are no place";
    EXPECT_EQ(user["state"], 0);
    EXPECT_EQ(user["country"], 1);
    const std::string image = user["image"].get<std::string>();
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(image.rfind(server->origin() + "/uploads/avatars/", 0), 0u) << image;
    EXPECT_EQ(image.find("evil"), std::string::npos) << image;
    auto stored = http->Get(image.substr(server->origin().size()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, png->body);
    // Read again, because the answer to the update could merely echo the form.
    EXPECT_EQ(get("/api/user", token)["data"]["name"], "Sara Ben Ali");

    // Without a picture the one stored stays.
    r = form("/api/update-profile", profileForm("Sara", "student@vellora.test"), token);
    ASSERT_TRUE(r);
    EXPECT_EQ(body(r)["data"]["image"], image);

    struct Refusal {
        const char *what;
        httplib::MultipartFormDataItems items;
        int status;
    };
    auto withFile = [](httplib::MultipartFormDataItems items, const std::string &bytes) {
        items.push_back({"image", bytes, "cv.png", "application/octet-stream"});
        return items;
    };
    // Each form departs from an accepted one in a single point, so its refusal has one cause. The
    // city x is refused although null passed above, and the last case shows that the ending .png
    // does not make a picture.
    const std::vector<Refusal> refusals = {
        {"a name of blanks", profileForm("   ", "student@vellora.test"), 422},
        {"no e-mail", profileForm("Sara", ""), 422},
        {"an e-mail that is not one", profileForm("Sara", "sara-at-home"), 422},
        {"another student's e-mail", profileForm("Sara", "english@vellora.test"), 422},
        {"a place that is no id", profileForm("Sara", "student@vellora.test", "x"), 422},
        {"a document named .png", withFile(profileForm("Sara", "student@vellora.test"), "%PDF-1.4\n%%EOF"), 422},
    };
    for (const auto &c : refusals) {
        r = form("/api/update-profile", c.items, token);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        EXPECT_EQ(body(r)["success"], false) << c.what;
        EXPECT_FALSE(body(r)["message"].get<std::string>().empty()) << c.what;
    }
    EXPECT_EQ(get("/api/user", token)["data"]["name"], "Sara") << "a refusal changes nothing";
    r = form("/api/update-profile", profileForm("Sara", "student@vellora.test"), "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
}

TEST_F(Account, PasswordChangeAsksForTheOldOneAndAMatchingNewOne)
{
    auto change = [&](const std::string &oldPw, const std::string &newPw, const std::string &confirm) {
        return form("/api/change-password",
                    {{"old_password", oldPw, "", ""}, {"new_password", newPw, "", ""}, {"confirm_password", confirm, "", ""}},
                    token);
    };
    struct Case {
        const char *what, *oldPw, *newPw, *confirm;
        int status;
        bool success;
    };
    // The refusals come first because the accepted change replaces student123; a case after it
    // would fail on the old password. Seven characters are too few, the eleven of brand-new-9 are
    // enough.
    const Case cases[] = {
        {"wrong old password", "nope", "brand-new-9", "brand-new-9", 422, false},
        {"seven characters", "student123", "1234567", "1234567", 422, false},
        {"not the same twice", "student123", "brand-new-9", "brand-new-8", 422, false},
        {"changed", "student123", "brand-new-9", "brand-new-9", 200, true},
    };
    for (const auto &c : cases) {
        auto r = change(c.oldPw, c.newPw, c.confirm);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        const json j = body(r);
        EXPECT_TRUE(j["success"].is_boolean()) << c.what;
        EXPECT_EQ(j["success"], c.success) << c.what;
        EXPECT_FALSE(j["message"].get<std::string>().empty()) << c.what;
    }
    // login gives an empty token when the sign-in is refused; without a password argument it tries
    // the old one.
    EXPECT_TRUE(login(*http, "student@vellora.test").empty()) << "the old password no longer signs in";
    EXPECT_FALSE(login(*http, "student@vellora.test", "brand-new-9").empty());
}

TEST_F(Account, DeletionNeedsTheRightPasswordAndTakesTheSessionsWithIt)
{
    auto remove = [&](const std::string &pw, const std::string &tok) {
        return form("/api/account-delete", {{"old_password", pw, "", ""}}, tok);
    };
    // A second session of the same student, opened beforehand to show that the deletion ends it
    // too.
    const std::string second = login(*http, "student@vellora.test");
    auto r = remove("wrong", token);
    ASSERT_TRUE(r);
    // A wrong password answers 200 with success false here, while the password change answers 422,
    // so the status alone does not say whether the account was deleted.
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["success"], false);
    EXPECT_EQ(get("/api/user", token)["data"]["email"], "student@vellora.test") << "still there";

    r = remove("student123", token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["success"], true);
    for (const std::string &tok : {token, second}) get("/api/user", tok, 401);
    EXPECT_TRUE(login(*http, "student@vellora.test").empty());
    r = remove("student123", token);
    ASSERT_TRUE(r);
    // The token went with the account, so even the right password now meets 401.
    EXPECT_EQ(r->status, 401);
    EXPECT_FALSE(login(*http, "english@vellora.test").empty()) << "other accounts stay";
}

} // namespace
