// The student's own area: course, class and quiz lists, questions on a course, lesson quizzes.
#include "records.hpp"

namespace devserver {

namespace {

// The student's enrolments of one course type (1 course, 2 class, 3 quiz), newest first.
json ownList(Ctx &c, std::int64_t user, int type)
{
    json list = json::array();
    // Two prices are read: column 4 is the course's current price, column 6 the one stored with
    // the enrolment, so purchase_price does not follow later price changes. The joins are inner,
    // so an enrolment whose course or instructor row is gone is left out.
    Stmt st(c.db(), "SELECT c.id, c.title, c.image, c.thumbnail, c.price, c.discount_price, e.price, us.name, "
                    "e.completion, (SELECT q.id FROM quizzes q WHERE q.course_id = c.id LIMIT 1) "
                    "FROM enrolls e JOIN courses c ON c.id = e.course_id JOIN users us ON us.id = c.instructor_id "
                    "WHERE e.user_id = ? AND c.type = ? ORDER BY e.id DESC");
    st.args(user, type);
    while (st.step()) {
        json j;
        j["id"] = st.i64(0);
        // In a quiz list the key is present even without a quiz, as null; the other two types do
        // not get it.
        if (type == 3) j["quiz_id"] = st.isNull(9) ? json(nullptr) : json(st.i64(9));
        j["title"] = st.text(1);
        j["image"] = c.originUrl(st.text(2));
        j["thumbnail"] = c.originUrl(st.text(3));
        j["price"] = amountJson(st.real(4));
        j["discount_price"] = st.isNull(5) ? json(0) : amountJson(st.real(5));
        j["purchase_price"] = amountJson(st.real(6));
        j["assigned_instructor"] = st.text(7);
        if (type == 1) j["totalCompletePercentage"] = st.i64(8);
        list.push_back(j);
    }
    return list;
}

// find_first_not_of returns npos for an empty string as well, so "" and " \n" are both blank while
// " a" is not.
bool blank(const std::string &s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

void registerLearningApi(App &app)
{
    app.get("/api/my-courses", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        c.ok(ownList(c, u->id, 1), "My courses");
    });
    app.get("/api/my-classes", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        c.ok(ownList(c, u->id, 2), "My classes");
    });
    app.get("/api/my-quizzes", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        c.ok(ownList(c, u->id, 3), "My quizzes");
    });

    // A question on a course. Without a token the answer is the framework's bare 401 (no `success`).
    app.post("/api/comment", [](Ctx &c) {
        auto u = c.user();
        if (!u) {
            c.send(401, json{{"message", "Unauthenticated."}});
            return;
        }
        std::int64_t id = 0;
        const std::string text = c.field("comment");
        // The course is looked up only when its id could be read. This test comes before the one
        // on the text, so a request with both an unknown course and a blank comment gets the 404.
        if (!parseId(c.field("course_id"), id) || courseJson(c, id).is_null()) {
            c.fail(404, "Course not found");
            return;
        }
        if (blank(text)) {
            c.fail(422, "The comment field is required.");
            return;
        }
        Stmt ins(c.db(), "INSERT INTO comments(course_id, user_id, comment, created_at) VALUES(?, ?, ?, ?)");
        ins.args(id, u->id, text, nowText()).run();
        c.ok(nullptr, "Comment submitted successfully");
    });

    // A lesson's quiz as a course record: its course, with the quiz under `quiz`.
    app.get(R"(/api/get-lesson-quiz-details/(\d+))", [](Ctx &c) {
        std::int64_t id = 0;
        parseId(c.pathParam(1), id);
        json quiz = quizJson(c, id);
        if (quiz.is_null()) {
            c.fail(404, "Quiz not found");
            return;
        }
        // course_id may be null for a quiz without a course, hence the type test before get, which
        // would throw on null.
        json course = quiz["course_id"].is_number_integer() ? courseJson(c, quiz["course_id"].get<std::int64_t>())
                                                            : json(nullptr);
        // Stand-alone record for a quiz whose course is absent: here id is the quiz's id, not a
        // course's, and the title is the quiz's too.
        if (course.is_null()) course = json{{"id", id}, {"title", quiz["title"]}};
        course["quiz"] = quiz;
        c.ok(course, "");
    });

    // Opens an attempt of a lesson's quiz (course id, quiz id).
    app.post(R"(/api/quiz-start/(\d+)/(\d+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t course = 0, quiz = 0;
        parseId(c.pathParam(1), course);
        parseId(c.pathParam(2), quiz);
        Stmt q(c.db(), "SELECT attempt_limit FROM quizzes WHERE id = ?");
        q.args(quiz);
        if (!q.step()) {
            c.fail(404, "Quiz not found");
            return;
        }
        // A NULL attempt_limit means no limit. With a limit of 3, a student with two stored
        // attempts may start another, and one with three gets the 422.
        if (!q.isNull(0)) {
            // The count covers started attempts, since a row is inserted at the start and end_at
            // is not part of the condition.
            Stmt taken(c.db(), "SELECT count(*) FROM quiz_tests WHERE user_id = ? AND quiz_id = ?");
            taken.args(u->id, quiz);
            // A count without GROUP BY yields exactly one row, so the result of step needs no
            // test.
            taken.step();
            if (taken.i64(0) >= q.i64(0)) {
                c.fail(422, "You have no attempts left for this quiz");
                return;
            }
        }
        // Taken once, so that the stored start_at and the one in the reply are the same text.
        const std::string now = nowText();
        Stmt ins(c.db(), "INSERT INTO quiz_tests(user_id, course_id, quiz_id, start_at) VALUES(?, ?, ?, ?)");
        ins.args(u->id, course, quiz, now).run();
        // The course and quiz ids go out as strings, the user id and the attempt id as numbers.
        // lastId has to be read before another insert on this connection.
        json data = {{"user_id", u->id},     {"course_id", std::to_string(course)}, {"quiz_id", std::to_string(quiz)},
                     {"quiz_type", 1},       {"start_at", now},                     {"end_at", nullptr},
                     {"duration", nullptr},  {"id", c.db().lastId()}};
        c.send(200, json{{"success", true}, {"data", data}});
    });
}

} // namespace devserver
