// The student's own area against lms-devserver: the three lists, completion set by the admin switch,
// questions on a course, lesson quizzes and the curriculum's lesson kinds.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace devtest;

namespace {

// Exercises the student-facing endpoints over HTTP, with course 29 as the common subject. The
// tests read lists and details as JSON and compare them with exact counts and values, so a change
// to the server's data shows up here. Writes are confirmed by a second read and not by the answer
// alone: a completion set through the admin path is looked up in the course list, and a posted
// comment in the course details.
class Learning : public SignedInSuite<Learning> {
protected:
    // Posts the course id and the text as multipart fields. An empty tok leaves the Authorization
    // header out, which produces the 401 case, while ApiKey is sent either way. The Result holds
    // no response when the connection fails.
    httplib::Result comment(const std::string &course, const std::string &text, const std::string &tok)
    {
        httplib::MultipartFormDataItems form = {{"course_id", course, "", ""}, {"comment", text, "", ""}};
        httplib::Headers h = {{"Accept", "application/json"}, {"ApiKey", "VELLORADEV"}};
        if (!tok.empty()) h.emplace("Authorization", "Bearer " + tok);
        return http->Post("/api/comment", h, form);
    }
};

TEST_F(Learning, OwnListsAndCompletion)
{
    auto courses = get("/api/my-courses", token)["data"];
    ASSERT_EQ(courses.size(), 8u);
    int math = 0;
    for (auto &c : courses) {
        auto title = c["title"].get<std::string>();
        // The Latin word or the Arabic one is enough, so the two expected matches may be in either
        // language.
        if (title.find("Math") != std::string::npos || title.find("رياضيات") != std::string::npos) ++math;
        EXPECT_TRUE(c["totalCompletePercentage"].is_number_integer());
    }
    EXPECT_EQ(math, 2);
    bool mathilde = false;
    for (auto &c : courses) mathilde |= c["assigned_instructor"] == "Mathilde Roy";
    EXPECT_TRUE(mathilde) << "a course whose instructor, not title, holds Math";

    auto set = postJson(*http, "/__admin/completion", {{"email", "student@vellora.test"}, {"course_id", 29}, {"percent", 88}});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    // Kept in a variable so that the document outlives the loop: before C++23, a range-for over a
    // subscripted temporary would hold a reference into a value already destroyed.
    const json after = get("/api/my-courses", token);
    for (auto &c : after["data"])
        if (c["id"] == 29) EXPECT_EQ(c["totalCompletePercentage"], 88);

    auto classes = get("/api/my-classes", token)["data"];
    EXPECT_EQ(classes.size(), 5u);
    auto quizzes = get("/api/my-quizzes", token)["data"];
    ASSERT_EQ(quizzes.size(), 11u);
    for (auto &q : quizzes) EXPECT_TRUE(q["quiz_id"].is_number_integer());
    for (const char *path : {"/api/my-courses", "/api/my-classes", "/api/my-quizzes"}) get(path, "", 401);
}

TEST_F(Learning, CurriculumHasEveryLessonKindAndCommentsWithAndWithoutUser)
{
    auto course = get("/api/get-course-details/29")["data"];
    // Being a set, it folds repeated hosts together; the comparison below therefore demands
    // exactly these nine kinds, however many lessons use each.
    std::set<std::string> hosts;
    bool emptyDuration = false, hourDuration = false, textChapter = false, perQuestion = false;
    for (auto &l : course["lessons"]) {
        hosts.insert(l["host"].get<std::string>());
        if (l["duration"] == "") emptyDuration = true;
        if (l["duration"] == "1H") hourDuration = true;
        if (l["chapter_id"].is_string()) textChapter = true;
        // The is_quiz test comes first so that quiz[0] is looked into on quiz lessons only.
        if (l["is_quiz"] == 1 && l["quiz"][0]["question_time_type"] == 0) perQuestion = true;
    }
    EXPECT_EQ(hosts, (std::set<std::string>{"Youtube", "VdoCipher", "PDF", "Zip", "Word", "Excel", "PowerPoint",
                                            "Text", "Vimeo"}));
    EXPECT_TRUE(emptyDuration && hourDuration && textChapter && perQuestion);
    int withUser = 0, withoutUser = 0;
    // The conditional yields one of the two counters itself, not a copy, so the increment lands on
    // the one chosen.
    for (auto &c : course["comments"]) (c.contains("user") ? withUser : withoutUser)++;
    EXPECT_GT(withUser, 0);
    EXPECT_GT(withoutUser, 0);
}

TEST_F(Learning, CommentAnswers)
{
    auto none = comment("29", "Hello", "");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 401);
    EXPECT_FALSE(body(none).contains("success")) << "an unauthenticated answer carries no success";

    // Three spaces are refused as if nothing had been typed, although the field is not empty.
    auto blank = comment("29", "   ", token);
    EXPECT_EQ(blank->status, 422);
    EXPECT_EQ(body(blank)["success"], false);
    EXPECT_EQ(comment("99999", "Hello", token)->status, 404);

    auto ok = comment("29", "Is there a break week? ", token);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(body(ok)["success"], true);
    bool listed = false;
    const json course = get("/api/get-course-details/29");
    for (auto &c : course["data"]["comments"])
        listed |= c["comment"] == "Is there a break week? ";
    EXPECT_TRUE(listed) << "the question is kept as typed, trailing blank included";
}

TEST_F(Learning, LessonQuizDetailsAndStart)
{
    // Zero means no quiz lesson was found, and the assertion below then ends the test. With
    // several quiz lessons the last one's id is kept.
    int quizId = 0;
    const json course = get("/api/get-course-details/29");
    for (auto &l : course["data"]["lessons"])
        if (l["is_quiz"] == 1) quizId = l["quiz_id"].get<int>();
    ASSERT_GT(quizId, 0);
    auto details = get("/api/get-lesson-quiz-details/" + std::to_string(quizId))["data"];
    EXPECT_EQ(details["quiz"]["id"], quizId);
    get("/api/get-lesson-quiz-details/999999", "", 404);

    auto start = http->Post("/api/quiz-start/29/" + std::to_string(quizId), apiHeaders(token), "", "application/json");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(body(start)["success"], true);
    EXPECT_TRUE(body(start)["data"]["id"].is_number_integer());
    // A valid token with an unknown quiz gives 404; the next line turns it round, a known quiz
    // without a token, for 401.
    EXPECT_EQ(http->Post("/api/quiz-start/29/999999", apiHeaders(token), "", "application/json")->status, 404);
    EXPECT_EQ(http->Post("/api/quiz-start/29/" + std::to_string(quizId), apiHeaders(), "", "application/json")->status, 401);
}

} // namespace
