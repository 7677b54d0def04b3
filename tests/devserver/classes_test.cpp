// Live classes against lms-devserver: each provider's schedule laid out around the present, the time texts,
// and the BigBlueButton start address (token, "running" only while the meeting is on, encoded segments).
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

using namespace devtest;

namespace {

class Classes : public SignedInSuite<Classes> {};

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(Classes, EachProviderHasMeetingsOverLiveAndUpcoming)
{
    const std::int64_t now = nowSeconds();
    // Zoom: the three ways of writing a time, one meeting without a password.
    json zoom = get("/api/get-class-details/10001")["data"];
    ASSERT_TRUE(zoom["class"].is_object());
    EXPECT_EQ(zoom["class"]["host"], "Zoom");
    const json &zm = zoom["class"]["zoom_meetings"];
    ASSERT_EQ(zm.size(), 4u);
    int zulu = 0, offset = 0, bare = 0, noPassword = 0;
    for (const auto &m : zm) {
        const auto start = m["start_time"].get<std::string>();
        if (start.back() == 'Z') ++zulu;
        else if (std::regex_search(start, std::regex("\\+03:00$"))) ++offset;
        else if (std::regex_match(start, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) ++bare;
        if (m["password"].is_null()) ++noPassword;
        EXPECT_TRUE(m["meeting_duration"].is_string());
        EXPECT_TRUE(m["created_at"].is_string());
    }
    EXPECT_EQ(zulu, 2);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(bare, 1);
    EXPECT_EQ(noPassword, 1);

    // BigBlueButton: one live now, one start that is not a number.
    const json bbb = get("/api/get-class-details/10002")["data"]["class"];
    EXPECT_EQ(bbb["host"], "BBB");
    int live = 0, unreadable = 0;
    for (const auto &m : bbb["bbb_meetings"]) {
        const auto text = m["datetime"].get<std::string>();
        if (!std::regex_match(text, std::regex("\\d+"))) {
            ++unreadable;
            continue;
        }
        const std::int64_t start = std::stoll(text);
        if (start < now && now < start + m["duration"].get<std::int64_t>() * 60) ++live;
    }
    EXPECT_EQ(live, 1);
    EXPECT_EQ(unreadable, 1);

    // Jitsi: integer ids, one meeting without `duration` at all.
    const json jitsi = get("/api/get-class-details/10003")["data"]["class"];
    EXPECT_EQ(jitsi["host"], "Jitsi");
    int noLength = 0;
    for (const auto &m : jitsi["jitsi_meetings"]) {
        EXPECT_TRUE(m["id"].is_number_integer());
        if (!m.contains("duration")) ++noLength;
    }
    EXPECT_EQ(noLength, 1);

    EXPECT_EQ(get("/api/get-class-details/10004")["data"]["class"]["host"], "zoom");
    get("/api/get-class-details/29", "", 404);  // a course, not a class
    get("/api/get-class-details/99999", "", 404);
}

TEST_F(Classes, BigBlueButtonStartsOnlyWhileLiveWithTheToken)
{
    get("/api/get-bbb-start-url/bbb-ui-live/Sara", "", 401);
    const json running = get("/api/get-bbb-start-url/bbb-ui-live/Sara%20Ali%2F..", token);
    EXPECT_EQ(running["status"], "running");
    const auto url = running["url"].get<std::string>();
    EXPECT_NE(url.find("fullName=Sara%20Ali%2F.."), std::string::npos) << url;

    // The join address is on the meeting service, another origin than the LMS's, and its page names the student.
    const json services = get("/__admin/meeting-services");
    const auto meetings = services["zoom_web_host"].get<std::string>();
    ASSERT_EQ(url.rfind(meetings + "/bigbluebutton/api/join?", 0), 0u) << url;
    EXPECT_NE(meetings, "http://127.0.0.1:" + std::to_string(server->port()));
    EXPECT_NE(services["third_party"], meetings);
    httplib::Client service(meetings);
    auto page = service.Get(url.substr(meetings.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<dd id=\"fullName\">Sara Ali/..</dd>"), std::string::npos) << page->body;
    EXPECT_NE(page->body.find("getUserMedia"), std::string::npos);
    EXPECT_EQ(get("/api/get-bbb-start-url/bbb-ui-next/Sara", token)["status"], "waiting");
    get("/api/get-bbb-start-url/no-such-meeting/Sara", token, 404);

    // A meeting added a moment ahead turns running when its time comes.
    auto added = postJson(*http, "/__admin/meetings",
                          {{"class_id", 10002}, {"provider", "BBB"}, {"meeting_id", "bbb-soon"}, {"start_in_seconds", 1},
                           {"minutes", 5}});
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 200) << added->body;
    EXPECT_EQ(get("/api/get-bbb-start-url/bbb-soon/Sara", token)["status"], "waiting");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(get("/api/get-bbb-start-url/bbb-soon/Sara", token)["status"], "running");
    EXPECT_EQ(get("/api/get-class-details/10002")["data"]["class"]["bbb_meetings"].size(), 5u);
}

} // namespace
