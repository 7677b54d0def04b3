// Quiz attempts: answers one by one, the final submission with its marking, the result preview, the list
// of a student's attempts and a quiz's details.
#include "records.hpp"

#include <set>

namespace devserver {

namespace {

// The two flags work apart: closed stops further answers, while published lets text answers count
// in mark. endAt is empty while end_at is null. attemptOf fills the fields by position, so their
// order here must stay that of its SELECT.
struct Attempt {
    std::int64_t id = 0, user = 0, course = 0, quiz = 0;
    std::string startAt;
    std::optional<std::string> endAt;
    bool closed = false, published = false;
};

// Looks the attempt up by id alone and does not check whose it is. Handlers that take the id from
// a request go through ownAttempt, which adds that check.
std::optional<Attempt> attemptOf(Ctx &c, std::int64_t id)
{
    Stmt st(c.db(), "SELECT id, user_id, course_id, quiz_id, start_at, end_at, closed, publish FROM quiz_tests "
                    "WHERE id = ?");
    st.args(id);
    if (!st.step()) return std::nullopt;
    return Attempt{st.i64(0), st.i64(1),          st.i64(2),      st.i64(3),
                   st.text(4), st.optText(5), st.i64(6) != 0, st.i64(7) != 0};
}

// The attempt named by the request, when it is the signed-in student's; answers the refusal itself otherwise.
std::optional<Attempt> ownAttempt(Ctx &c, const SignedInUser &u, const json &id)
{
    // The id may be a positive JSON integer or a text of digits. The text form is needed because
    // the result preview passes its path parameter as a JSON string.
    std::int64_t testId = 0;
    if (!(id.is_number_integer() && (testId = id.get<std::int64_t>()) > 0) &&
        !(id.is_string() && parseId(id.get<std::string>(), testId))) {
        c.fail(422, "The quiz test id is required.");
        return std::nullopt;
    }
    auto a = attemptOf(c, testId);
    // Another student's attempt gets the same 404 as one that does not exist, so the answer does
    // not tell that the id is in use.
    if (!a || a->user != u.id) {
        c.fail(404, "Quiz test not found");
        return std::nullopt;
    }
    return a;
}

// Minutes between two stored times, as a decimal text ("2.5").
std::string minutesBetween(const std::string &from, const std::string &to)
{
    // The first 19 characters hold the date and time to the second; the fraction and the Z of
    // nowText are cut off. timegm reads the fields as UTC, so the machine's time zone does not
    // shift the result.
    auto seconds = [](const std::string &t) {
        std::tm tm{};
        strptime(t.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
        return static_cast<long>(timegm(&tm));
    };
    // An end before the start counts as zero. Worked through: 150 seconds give "2.50" and then
    // "2.5"; 600 seconds give "10.00", the zeros go up to the point, the point goes last, and "10"
    // is left. The point keeps the loop away from the zeros of the whole part.
    const long s = std::max(0L, seconds(to) - seconds(from));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s / 60.0);
    std::string out = buf;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// wrong counts each question that is not right, unanswered ones included, so right plus wrong is
// the number of questions, while answered may be smaller than either sum suggests.
struct Marked {
    json questions = json::array();
    double score = 0, total = 0;
    int answered = 0, right = 0, wrong = 0;
};

// Every question of the attempt's quiz with the student's answer: a multiple-choice answer is right when it
// ticks exactly the right options; a text answer is right once the attempt is published and it is not blank.
Marked mark(Ctx &c, const Attempt &a)
{
    Marked m;
    // The test id stands in the join's ON and not in the WHERE: a question without an answer then
    // still yields a row, with a null ans. In the WHERE it would drop out and lower the total.
    Stmt qs(c.db(), "SELECT q.id, q.type, q.question, q.marks, a.ans FROM quiz_questions q LEFT JOIN quiz_answers a "
                    "ON a.question_id = q.id AND a.test_id = ? WHERE q.quiz_id = ? ORDER BY q.position");
    qs.args(a.id, a.quiz);
    while (qs.step()) {
        const auto qid = qs.i64(0);
        const std::string type = qs.text(1);
        const bool submitted = !qs.isNull(4);
        // Parsing without exceptions gives a discarded value for text that is not JSON. That is
        // neither an array nor a string, so it is marked like an answer with no ticks or a blank
        // text.
        const json ans = submitted ? json::parse(qs.text(4), nullptr, false) : json(nullptr);
        json q = {{"qus", qs.text(2)}, {"type", type}, {"isSubmit", submitted}};
        bool right = false;
        if (type == "M") {
            // Sets make order and repeats irrelevant: with right options 1 and 3, the answer [3,
            // 1, 3] is right, while [1] and [1, 2, 3] are wrong.
            std::set<std::int64_t> ticked, rights;
            if (ans.is_array())
                for (auto &v : ans)
                    if (v.is_number_integer()) ticked.insert(v.get<std::int64_t>());
            json options = json::array();
            Stmt os(c.db(), "SELECT id, title, correct FROM quiz_options WHERE question_id = ? ORDER BY position");
            os.args(qid);
            while (os.step()) {
                if (os.i64(2)) rights.insert(os.i64(0));
                options.push_back({{"title", os.text(1)}, {"right", os.i64(2) != 0}});
            }
            // The test for a submitted answer matters when a question has no right option: both
            // sets would be empty and equal, and an unanswered question would score.
            right = submitted && ticked == rights;
            q["isWrong"] = !right;
            q["answer"] = nullptr;
            q["option"] = options;
        } else {
            const bool blank = !ans.is_string() || ans.get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos;
            // Until publication a text answer is reported as wrong and adds no marks, so the score
            // of an attempt can rise when publishAttempt runs.
            right = submitted && a.published && !blank;
            q["isWrong"] = !right;
            q["answer"] = ans.is_string() ? ans : json(nullptr);
            q["option"] = nullptr;
        }
        // The total takes the marks of each question, the score just those of right ones. There
        // are no part marks and no deductions.
        m.total += qs.real(3);
        if (right) m.score += qs.real(3);
        m.answered += submitted;
        m.right += right;
        m.wrong += !right;
        m.questions.push_back(q);
    }
    return m;
}

// The end and the duration are null together while the attempt has no end time. Both the preview
// and the result list take their times from here.
json attemptTimes(const Attempt &a)
{
    return json{{"start_at", a.startAt}, {"end_at", a.endAt ? json(*a.endAt) : json(nullptr)},
                {"duration", a.endAt ? json(minutesBetween(a.startAt, *a.endAt)) : json(nullptr)}};
}

} // namespace

// No score is stored. Single submits write quiz_answers, the final submit closes the attempt, and
// the result routes run mark afresh on each call, so a publication shows in the next result
// without any other write.
void registerQuizApi(App &app)
{
    // One answer: {type, assign_id, quiz_test_id, ans}. A resend for the same question replaces the answer.
    app.post("/api/quiz-single-submit", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        json body = c.jsonBody();
        auto a = ownAttempt(c, *u, body.value("quiz_test_id", json()));
        if (!a) return;
        if (a->closed) {
            c.fail(422, "This attempt is closed");
            return;
        }
        std::int64_t slot = 0;
        // The const reference keeps the temporary from value() alive until the handler ends.
        // Unlike the attempt's id, the assign id must be a JSON integer; a text of digits is
        // refused.
        const json &assign = body.value("assign_id", json());
        if (!(assign.is_number_integer() && (slot = assign.get<std::int64_t>()) > 0)) {
            c.fail(422, "The assign id is required.");
            return;
        }
        // Looking the question up together with the attempt's quiz keeps answers to other quizzes
        // out. The stored type then decides how ans is checked.
        Stmt q(c.db(), "SELECT type FROM quiz_questions WHERE id = ? AND quiz_id = ?");
        q.args(slot, a->quiz);
        if (!q.step()) {
            c.fail(422, "This question is not part of the quiz");
            return;
        }
        const std::string type = q.text(0);
        const json ans = body.value("ans", json());
        // A missing type becomes a JSON null, which does not equal the stored text and is refused
        // here as well.
        if (body.value("type", json()) != type) {
            c.fail(422, "The answer's type does not match the question");
            return;
        }
        if (type == "M") {
            if (!ans.is_array() || ans.empty()) {
                c.fail(422, "Select an option");
                return;
            }
            for (auto &v : ans) {
                Stmt o(c.db(), "SELECT 1 FROM quiz_options WHERE id = ? AND question_id = ?");
                // A value that is not an integer is looked up as -1, since get would throw on a
                // text. The whole list is checked before the insert, so one unknown option leaves
                // an earlier answer as it was.
                o.args(v.is_number_integer() ? v.get<std::int64_t>() : -1, slot);
                if (!o.step()) {
                    c.fail(422, "Unknown option");
                    return;
                }
            }
        } else if (!ans.is_string()) {
            c.fail(422, "The answer is required.");
            return;
        }
        // The conflict clause needs a unique key over test_id and question_id. The answer is
        // stored as JSON text, quotes included, because mark parses it back.
        Stmt ins(c.db(), "INSERT INTO quiz_answers(test_id, question_id, type, ans) VALUES(?, ?, ?, ?) "
                         "ON CONFLICT(test_id, question_id) DO UPDATE SET type = excluded.type, ans = excluded.ans");
        ins.args(a->id, slot, type, ans.dump()).run();
        c.ok(nullptr, "Answer submitted");
    });

    // Closes the attempt and marks it: multiple choice at once, text answers when the admin publishes.
    app.post("/api/quiz-final-submit", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        json body = c.jsonBody();
        auto a = ownAttempt(c, *u, body.value("quiz_test_id", json()));
        if (!a) return;
        // A repeated final submit succeeds but changes nothing. Without this test it would move
        // the end time and could set an already published attempt back to unpublished.
        if (!a->closed) {
            Stmt texts(c.db(), "SELECT count(*) FROM quiz_questions WHERE quiz_id = ? AND type <> 'M'");
            texts.args(a->quiz);
            // count(*) without grouping yields one row even for no matches, so the result of step
            // needs no test.
            texts.step();
            Stmt up(c.db(), "UPDATE quiz_tests SET closed = 1, end_at = ?, publish = ? WHERE id = ?");
            // With no text questions in the quiz the attempt is published at once; otherwise
            // publish stays 0 until publishAttempt.
            up.args(nowText(), texts.i64(0) == 0 ? 1 : 0, a->id).run();
        }
        c.ok(nullptr, "Quiz submitted");
    });

    app.post(R"(/api/quiz-result-preview/(\d+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        auto a = ownAttempt(c, *u, json(c.pathParam(1)));
        if (!a) return;
        const Marked m = mark(c, *a);
        json data = {{"id", a->id},           {"user_id", a->user},  {"course_id", a->course},
                     {"quiz_id", a->quiz},    {"created_at", a->startAt}};
        data["pass"] = 0;
        const json times = attemptTimes(*a);
        data["start_at"] = times["start_at"];
        data["end_at"] = times["end_at"];
        data["duration"] = times["duration"];
        data["publish"] = a->published ? 1 : 0;
        data["quiz_type"] = 1;
        data["questions"] = m.questions;
        c.send(200, json{{"success", true}, {"data", data}, {"message", "Result preview"}});
    });

    // Every attempt of the student at one quiz, with its score line.
    app.post(R"(/api/quiz-result/(\d+)/(\d+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t course = 0, quiz = 0;
        parseId(c.pathParam(1), course);
        parseId(c.pathParam(2), quiz);
        Stmt pass(c.db(), "SELECT percentage FROM quizzes WHERE id = ?");
        pass.args(quiz);
        // A quiz id without a row falls back to a pass mark of 50 percent.
        const double passMark = pass.step() ? pass.real(0) : 50;
        json list = json::array();
        Stmt st(c.db(), "SELECT id FROM quiz_tests WHERE user_id = ? AND quiz_id = ? AND closed = 1 ORDER BY id");
        st.args(u->id, quiz);
        std::vector<std::int64_t> ids;
        while (st.step()) ids.push_back(st.i64(0));
        for (auto id : ids) {
            // The dereference relies on the ids having just been read from the same table, with
            // the database lock held around the whole handler.
            const Attempt a = *attemptOf(c, id);
            const Marked m = mark(c, a);
            const json times = attemptTimes(a);
            // Multiplying instead of dividing avoids a division by zero, and an attempt worth no
            // marks does not pass. With a pass mark of 60, 3 of 5 gives 300 >= 300 and passes; 2
            // of 5 gives 200 and fails.
            const bool passed = m.total > 0 && m.score * 100 >= passMark * m.total;
            // The score fields are cut to whole numbers, 7.5 to 7, but the verdict above used the
            // exact values. The status reads Pending until publication, whatever the verdict.
            json line = {{"quiz_test_id", a.id},
                         {"totalQus", m.questions.size()},
                         {"date", a.startAt.substr(0, 10)},
                         {"totalAns", m.answered},
                         {"totalCorrect", m.right},
                         {"totalWrong", m.wrong},
                         {"score", static_cast<std::int64_t>(m.score)},
                         {"totalScore", static_cast<std::int64_t>(m.total)},
                         {"passMark", passMark},
                         {"mark", static_cast<std::int64_t>(m.score)},
                         {"publish", a.published ? 1 : 0},
                         {"status", a.published ? (passed ? "Passed" : "Failed") : "Pending"},
                         {"text_color", passed ? "success" : "danger"}};
            list.push_back({{"id", a.id},
                            {"user_id", a.user},
                            {"course_id", a.course},
                            {"quiz_id", a.quiz},
                            {"pass", passed ? 1 : 0},
                            {"start_at", times["start_at"]},
                            {"end_at", times["end_at"]},
                            {"duration", times["duration"]},
                            {"publish", a.published ? 1 : 0},
                            {"quiz_type", 1},
                            {"result", json::array({line})}});
        }
        c.send(200, json{{"success", true}, {"data", list}, {"message", "Quiz results"}});
    });

    // A quiz course with its quiz under `quiz` (the id is the course's, as in the student's quiz list).
    app.get(R"(/api/get-quiz-details/(\d+))", [](Ctx &c) {
        std::int64_t id = 0;
        parseId(c.pathParam(1), id);
        json course = courseJson(c, id);
        // A course without a quiz has no integer quiz_id and is answered like an unknown course.
        if (course.is_null() || !course["quiz_id"].is_number_integer()) {
            c.fail(404, "Quiz not found");
            return;
        }
        course["quiz"] = quizJson(c, course["quiz_id"].get<std::int64_t>());
        c.ok(course, "");
    });
}

// Publishes the marking of an attempt's text answers: {"quiz_test_id"}.
bool publishAttempt(Db &db, std::int64_t testId)
{
    // An open attempt is not touched and gives false. Publishing twice gives true again, as SQLite
    // counts matched rows even when the value stays the same. changes() speaks of the connection's
    // latest write, so the caller must hold the database lock across both calls.
    Stmt up(db, "UPDATE quiz_tests SET publish = 1 WHERE id = ? AND closed = 1");
    up.args(testId).run();
    return db.changes() > 0;
}

} // namespace devserver
