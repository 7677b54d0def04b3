// Quiz attempts against lms-devserver: the quiz kinds of the seed, answers one by one (owner, slot, open
// attempt; a resend replaces), the final submission's marking, the preview and the list of attempts, the
// attempt limit and the publication of text answers.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Exercises the quiz endpoints over HTTP as the signed-in seeded student, with the server reset
// before each test so that attempts don't carry over. A test looks a quiz up by title with `quiz`,
// opens an attempt with `start`, and sends answers that name both that attempt's id and a
// question's slot id. The final submission closes the attempt, and only then are the preview and
// the result list read. In the helpers a token of "-" stands for the student's own, which leaves
// the empty string free to mean a request without a token.
class Quiz : public SignedInSuite<Quiz> {
protected:
    // The student's quiz course of the seed whose English title is `title`: {course id, quiz record}.
    std::pair<std::int64_t, json> quiz(const std::string &title)
    {
        // The order matters: a title's index gives its course id, counted from 20007, so "One
        // attempt only" at index 3 is course 20010. Inserting or moving a title shifts the ids
        // after it.
        const char *titles[] = {"One minute per question", "Ten minutes, results after each answer",
                                "Random order, two absences", "One attempt only", "Formatted questions",
                                "A hundred questions", "No questions yet", "No time limit"};
        for (std::size_t i = 0; i < std::size(titles); ++i)
            if (title == titles[i]) {
                const std::int64_t course = 20007 + static_cast<std::int64_t>(i);
                bool mine = false;
                // The list is asked for with the student's token, while the details below are
                // fetched without one.
                const json list = get("/api/my-quizzes", token)["data"];
                for (const auto &q : list) mine |= q["id"] == course;
                EXPECT_TRUE(mine) << title;
                return {course, get("/api/get-quiz-details/" + std::to_string(course))["data"]["quiz"]};
            }
        // An unknown title fails the test without stopping it, and the caller goes on with course
        // 0 and a null record.
        ADD_FAILURE() << "no quiz " << title;
        return {0, json()};
    }
    std::int64_t start(std::int64_t course, const json &q, int status = 200, const std::string &tok = "-")
    {
        auto r = http->Post("/api/quiz-start/" + std::to_string(course) + "/" + std::to_string(q["id"].get<int>()),
                            apiHeaders(tok == "-" ? token : tok), "", "application/json");
        EXPECT_EQ(r->status, status) << r->body;
        auto j = body(r);
        // Decided by the expected status, not the received one: a start that is meant to be
        // refused has no attempt id to read, so it gives 0.
        return status == 200 ? j["data"]["id"].get<std::int64_t>() : 0;
    }
    int answer(const json &b, const std::string &tok = "-")
    {
        return postJson(*http, "/api/quiz-single-submit", b, tok == "-" ? token : tok)->status;
    }
    // Gives the first slot whose question has this type, or null if there is none. The slot's own
    // `id` is what answers send as `assign_id`; the text and options are nested under
    // `question_bank`.
    static json question(const json &q, const std::string &type)
    {
        for (auto &a : q["assign"])
            if (a["question_bank"]["type"] == type) return a;
        return json();
    }
};

TEST_F(Quiz, SeededKindsOfQuiz)
{
    struct Case {
        const char *title;
        int timeType, minutes, review, eachSubmit, attend, questions;
        // Held as json so that a row can expect either a number or null.
        json losingFocus;
    };
    const Case cases[] = {
        {"One minute per question", 0, 1, 1, 0, 1, 3, nullptr},
        {"Ten minutes, results after each answer", 1, 10, 0, 1, 1, 3, nullptr},
        {"Random order, two absences", 1, 10, 1, 0, 1, 4, 2},
        {"One attempt only", 1, 10, 1, 0, 0, 3, nullptr},
        {"A hundred questions", 1, 75, 1, 0, 1, 100, nullptr},
        {"No questions yet", 1, 10, 1, 0, 1, 0, nullptr},
        {"No time limit", 1, 0, 1, 0, 1, 3, nullptr},
    };
    for (const auto &c : cases) {
        auto [course, q] = quiz(c.title);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(q["question_time_type"], c.timeType);
        EXPECT_EQ(q["question_time"], c.minutes);
        EXPECT_EQ(q["question_review"], c.review);
        EXPECT_EQ(q["show_result_each_submit"], c.eachSubmit);
        EXPECT_EQ(q["multiple_attend"], c.attend);
        EXPECT_EQ(q["assign"].size(), static_cast<std::size_t>(c.questions));
        // The default makes a missing key equal to an explicit null, so the rows with nullptr
        // accept both.
        EXPECT_EQ(q.value("losing_focus_acceptance_number", json()), c.losingFocus);
    }
    auto [course, html] = quiz("Formatted questions");
    auto m = question(html, "M")["question_bank"];
    EXPECT_NE(m["question"].get<std::string>().find("<table"), std::string::npos);
    EXPECT_TRUE(m["image"].is_string());
    EXPECT_NE(question(html, "S")["question_bank"]["question"].get<std::string>().find("src=\"/uploads/"),
              std::string::npos)
        << "a relative picture, read from the server's origin";
    EXPECT_EQ(quiz("Random order, two absences").second["random_question"], 1);
}

TEST_F(Quiz, AnswersAreCheckedAndAResendReplaces)
{
    auto [course, q] = quiz("One minute per question");
    const auto test = start(course, q);
    const json m = question(q, "M"), s = question(q, "S");
    // The right option is the one with status 1; 0 means the seed marks none.
    const auto right = [&] {
        for (auto &o : m["question_bank"]["question_mu"])
            if (o["status"] == 1) return o["id"].get<std::int64_t>();
        return std::int64_t{0};
    }();
    // Takes the first option unless that is the right one, then the second. This needs a question
    // with at least two options and a single right one.
    const auto wrong = m["question_bank"]["question_mu"][right == m["question_bank"]["question_mu"][0]["id"] ? 1 : 0]["id"];
    const json mBody = {{"type", "M"}, {"assign_id", m["id"]}, {"quiz_test_id", test}, {"ans", {wrong}}};

    struct Case {
        const char *what;
        json body;
        std::string tok;
        int status;
    };
    // A second valid account, so that the 404 below comes from ownership of the attempt and not
    // from a bad token.
    auto other = login(*http, "english@vellora.test");
    ASSERT_FALSE(other.empty());
    // The rows run in order against one open attempt. The wrong choice in `mBody` is accepted
    // first and the right one is sent after it for the same slot, which the preview and score
    // checks below depend on.
    const Case cases[] = {
        {"no token", mBody, "", 401},
        {"someone else's attempt", mBody, other, 404},
        {"unknown attempt", {{"type", "M"}, {"assign_id", m["id"]}, {"quiz_test_id", 999999}, {"ans", {wrong}}}, "-", 404},
        {"a slot of another quiz", {{"type", "M"}, {"assign_id", 1}, {"quiz_test_id", test}, {"ans", {wrong}}}, "-", 422},
        {"type not the question's", {{"type", "S"}, {"assign_id", m["id"]}, {"quiz_test_id", test}, {"ans", "x"}}, "-", 422},
        {"an option of another question", {{"type", "M"}, {"assign_id", m["id"]}, {"quiz_test_id", test}, {"ans", {1}}}, "-", 422},
        {"text answer", {{"type", "S"}, {"assign_id", s["id"]}, {"quiz_test_id", test}, {"ans", "blue "}}, "-", 200},
        {"multiple choice", mBody, "-", 200},
        {"the same question again", {{"type", "M"}, {"assign_id", m["id"]}, {"quiz_test_id", test}, {"ans", {right}}}, "-", 200},
    };
    for (const auto &c : cases) EXPECT_EQ(answer(c.body, c.tok), c.status) << c.what;

    // Closes the attempt; the checks after this line rely on it.
    ASSERT_EQ(postJson(*http, "/api/quiz-final-submit", {{"quiz_test_id", test}, {"type", {"M", "S", "L"}}}, token)->status, 200);
    EXPECT_EQ(answer(mBody), 422) << "the attempt is closed";
    EXPECT_EQ(postJson(*http, "/api/quiz-final-submit", {{"quiz_test_id", test}, {"type", json::array()}}, token)->status, 200)
        << "a repeated final submission is harmless";

    auto preview = body(http->Post("/api/quiz-result-preview/" + std::to_string(test), apiHeaders(token), "", "application/json"));
    ASSERT_TRUE(preview["success"].get<bool>());
    auto &d = preview["data"];
    EXPECT_TRUE(d["duration"].is_string());
    EXPECT_EQ(d["publish"], 0) << "text answers wait for the marking";
    ASSERT_EQ(d["questions"].size(), 3u);
    // The questions are checked by position: the multiple choice first, the text answer second,
    // and last the one that was never answered.
    EXPECT_EQ(d["questions"][0]["isSubmit"], true);
    EXPECT_EQ(d["questions"][0]["isWrong"], false) << "the resent answer replaced the wrong one";
    // The text comes back exactly as sent, trailing space included.
    EXPECT_EQ(d["questions"][1]["answer"], "blue ");
    EXPECT_EQ(d["questions"][2]["isSubmit"], false);
    EXPECT_EQ(http->Post("/api/quiz-result-preview/" + std::to_string(test), apiHeaders(), "", "application/json")->status, 401);

    // Asks the server again on each call, so the same lambda shows the list before and after
    // publication.
    auto results = [&] {
        return body(http->Post("/api/quiz-result/" + std::to_string(course) + "/" + std::to_string(q["id"].get<int>()),
                               apiHeaders(token), "", "application/json"))["data"];
    };
    auto list = results();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["result"][0]["quiz_test_id"], test);
    EXPECT_EQ(list[0]["result"][0]["publish"], 0);
    // Before publication only the multiple choice counts, giving 1 of 5. The total covers the
    // unanswered question as well.
    EXPECT_EQ(list[0]["result"][0]["score"], 1);
    EXPECT_EQ(list[0]["result"][0]["totalScore"], 5);

    EXPECT_EQ(postJson(*http, "/__admin/publish", {{"quiz_test_id", test}})->status, 200);
    list = results();
    EXPECT_EQ(list[0]["result"][0]["publish"], 1);
    // The text answer adds one point to the multiple choice, 1 + 1 = 2, so its trailing space does
    // not cost the mark. With 2 of 5 the attempt is still failed.
    EXPECT_EQ(list[0]["result"][0]["score"], 2) << "the short answer counts once marked";
    EXPECT_EQ(list[0]["result"][0]["status"], "Failed");
    EXPECT_EQ(postJson(*http, "/__admin/publish", {{"quiz_test_id", 999999}})->status, 404);
}

TEST_F(Quiz, TheAttemptLimitHolds)
{
    auto [course, q] = quiz("Random order, two absences");
    const auto first = start(course, q);
    // The first attempt is closed without any answers and still counts: one more start succeeds
    // and the third is refused.
    postJson(*http, "/api/quiz-final-submit", {{"quiz_test_id", first}, {"type", json::array()}}, token);
    start(course, q);
    start(course, q, 422);

    auto [one, once] = quiz("One attempt only");
    start(one, once);
    // The first attempt is still open here, so starting alone uses up the limit; no final
    // submission is needed.
    start(one, once, 422);
    // The limit is already reached, yet a request without a token gets 401 and not 422.
    start(one, once, 401, "");
}

TEST_F(Quiz, DetailsOfAQuizCourse)
{
    auto mine = get("/api/my-quizzes", token)["data"];
    // Fatal on failure, because the next line takes the first entry of the list.
    ASSERT_GE(mine.size(), 10u);
    auto d = get("/api/get-quiz-details/" + std::to_string(mine[0]["id"].get<int>()))["data"];
    // The id is given both inside the quiz record and beside it, and the two must agree.
    EXPECT_EQ(d["quiz"]["id"], d["quiz_id"]);
    EXPECT_TRUE(d["comments"].is_array());
    get("/api/get-quiz-details/4", "", 404);
    get("/api/get-quiz-details/999999", "", 404);
}

} // namespace
