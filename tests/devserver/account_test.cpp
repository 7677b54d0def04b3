// The account's endpoints against lms-devserver: the place lists and the seeded profiles that point into them.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

class Account : public SignedInSuite<Account> {
protected:
    // The names of a place list, checking every id's kind on the way.
    std::vector<std::string> names(const json &list, bool idsAsText)
    {
        std::vector<std::string> out;
        for (const auto &p : list) {
            EXPECT_EQ(p["id"].is_string(), idsAsText) << p.dump();
            EXPECT_TRUE(p["id"].is_string() || p["id"].is_number_integer()) << p.dump();
            out.push_back(p["name"].get<std::string>());
        }
        return out;
    }
    // The id of the place called `name` in a list, as a number whatever its kind.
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
    EXPECT_EQ(idOf(countries, "Monaco"), 6);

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
        json zip;
    };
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
        for (const auto &s : cities) cityFound |= s["id"] == std::to_string(c.city);
        EXPECT_TRUE(cityFound) << c.email;
    }
}

} // namespace
