// The full course record and the quiz definition as the server writes them.
#include "records.hpp"

#include <cmath>

namespace devserver {

namespace {

// Signs, decimal points, spaces and empty text give false, so a text that passes can go to
// std::stoll without a parse error.
bool allDigits(const std::string &s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// Returns null when no quiz has this id. Otherwise it reads the quiz row, then its questions, and
// for each question its options, each list in order of position. The numbers given to st, qs and
// os are column places in their SELECT lists, so a column added in the middle shifts the ones
// after it.
json quizJson(Ctx &c, std::int64_t quizId)
{
    Stmt st(c.db(), "SELECT id, title, percentage, instruction, category_id, course_id, instructor_id, duration, "
                    "random_question, question_time_type, created_at, question_review, show_result_each_submit, "
                    "losing_focus, multiple_attend FROM quizzes WHERE id = ?");
    st.args(quizId);
    if (!st.step()) return nullptr;
    // The questions and options are read without dates or authors of their own, so the quiz's
    // creation time and instructor are repeated on each of them.
    const auto created = st.text(10);
    const auto instructor = st.isNull(6) ? json(nullptr) : json(st.i64(6));
    json q;
    q["id"] = st.i64(0);
    q["title"] = st.text(1);
    q["percentage"] = st.i64(2);
    q["instruction"] = st.text(3);
    q["status"] = 1;
    q["is_taken"] = 0;
    q["is_closed"] = 0;
    q["is_waiting"] = 0;
    q["is_running"] = 0;
    q["active_status"] = 1;
    q["category_id"] = st.isNull(4) ? json(nullptr) : json(st.i64(4));
    q["sub_category_id"] = nullptr;
    q["course_id"] = st.isNull(5) ? json(nullptr) : json(st.i64(5));
    q["created_by"] = instructor;
    q["updated_by"] = instructor;
    q["random_question"] = st.i64(8);
    // The key is left out entirely when the column is NULL, unlike category_id and course_id,
    // which are then sent as null.
    if (!st.isNull(13)) q["losing_focus_acceptance_number"] = st.i64(13);
    q["question_time_type"] = st.i64(9);
    // A quiz without a duration is sent with 0, not null.
    q["question_time"] = st.isNull(7) ? 0 : st.i64(7);
    q["question_review"] = st.i64(11);
    q["show_result_each_submit"] = st.i64(12);
    q["multiple_attend"] = st.i64(14);

    json assign = json::array();
    Stmt qs(c.db(), "SELECT id, type, question, marks, image FROM quiz_questions WHERE quiz_id = ? ORDER BY position");
    qs.args(quizId);
    while (qs.step()) {
        auto qid = qs.i64(0);
        json bank;
        bank["id"] = qid;
        bank["type"] = qs.text(1);
        bank["question"] = qs.text(2);
        bank["marks"] = amountJson(qs.real(3));
        bank["trueFalse"] = nullptr;
        bank["suitable_words"] = nullptr;
        json options = json::array();
        // Runs once per question, while the question query is still being stepped.
        Stmt os(c.db(), "SELECT id, title, correct FROM quiz_options WHERE question_id = ? ORDER BY position");
        os.args(qid);
        // The stored correct flag goes out as status; active_status is a fixed 1 and says nothing
        // about the answer.
        while (os.step())
            options.push_back({{"id", os.i64(0)},
                               {"title", os.text(1)},
                               {"status", os.i64(2)},
                               {"active_status", 1},
                               {"created_at", created},
                               {"updated_at", created},
                               {"question_bank_id", qid},
                               {"created_by", instructor},
                               {"updated_by", instructor}});
        bank["number_of_option"] = options.size();
        bank["q_group_id"] = 1;
        // Copied from the quiz, so q must have its category_id before this loop runs.
        bank["category_id"] = q["category_id"];
        bank["sub_category_id"] = nullptr;
        bank["active_status"] = 1;
        bank["created_at"] = created;
        bank["updated_at"] = created;
        bank["user_id"] = instructor;
        bank["image"] = qs.isNull(4) ? json(nullptr) : json(c.originUrl(qs.text(4)));
        bank["question_mu"] = options;
        // One question id fills three roles here: the assignment's own id, its question_bank_id,
        // and the id inside the nested bank. The stored data has one row per question and no
        // separate link row.
        assign.push_back({{"id", qid},
                          {"created_at", created},
                          {"updated_at", created},
                          {"online_exam_id", quizId},
                          {"question_bank_id", qid},
                          {"created_by", instructor},
                          {"updated_by", instructor},
                          {"question_bank", bank}});
    }
    q["assign"] = assign;
    return q;
}

// Returns null when no course has this id. The course row supplies the plain fields, then one
// query per list fills chapters, lessons, files, comments, enrolments and reviews. st has to stay
// on its row to the end, because the quiz is read from it after all the lists.
json courseJson(Ctx &c, std::int64_t id)
{
    // The count, average and sum are subqueries, so that enrolments and reviews do not multiply
    // each other's rows as they would in a join. The LEFT JOIN keeps a course that has no level.
    // Column 23 holds a quiz id only for courses of type 3.
    Stmt st(c.db(), "SELECT c.id, c.category_id, c.instructor_id, c.language_id, c.title, c.slug, c.duration, c.image, "
                    "c.thumbnail, c.price, c.discount_price, c.level_id, l.title, c.trailer_link, c.host, c.about, "
                    "c.requirements, c.outcomes, c.type, c.created_at, "
                    "(SELECT count(*) FROM enrolls e WHERE e.course_id = c.id), "
                    "(SELECT avg(star) FROM reviews r WHERE r.course_id = c.id), "
                    "(SELECT sum(star) FROM reviews r WHERE r.course_id = c.id), "
                    "(SELECT q.id FROM quizzes q WHERE q.course_id = c.id AND c.type = 3 LIMIT 1) "
                    "FROM courses c LEFT JOIN levels l ON l.id = c.level_id WHERE c.id = ?");
    st.args(id);
    if (!st.step()) return nullptr;
    // Applies to the lessons' chapter_id, is_lock and duration. In course 7 a lesson of chapter 12
    // carries "12" as text, in course 8 the number 12.
    const bool textIds = id % 2 == 1; // some rows come back with numeric columns as text, as MySQL drivers do
    const auto created = st.text(19);
    const auto type = st.i64(18);
    const auto instructorId = st.i64(2);

    json j;
    j["id"] = id;
    j["category_id"] = st.i64(1);
    j["subcategory_id"] = nullptr;
    j["quiz_id"] = st.isNull(23) ? json(nullptr) : json(st.i64(23));
    j["class_id"] = nullptr;
    j["user_id"] = instructorId;
    j["lang_id"] = st.isNull(3) ? json(nullptr) : json(st.i64(3));
    j["title"] = st.text(4);
    j["slug"] = st.text(5);
    j["duration"] = st.text(6);
    j["image"] = c.originUrl(st.text(7));
    j["thumbnail"] = c.originUrl(st.text(8));
    j["price"] = amountJson(st.real(9));
    j["discount_price"] = st.isNull(10) ? json(nullptr) : amountJson(st.real(10));
    j["publish"] = 1;
    j["status"] = 1;
    // The level goes out as an object with id and title, or as null when the course has none.
    j["course_level"] = st.isNull(11) ? json(nullptr) : json{{"id", st.i64(11)}, {"title", st.text(12)}};
    j["trailer_link"] = st.isNull(13) ? json(nullptr) : json(st.text(13));
    j["host"] = st.text(14);
    j["meta_keywords"] = nullptr;
    j["meta_description"] = nullptr;
    j["about"] = st.text(15);
    j["requirements"] = st.text(16);
    j["outcomes"] = st.text(17);
    j["special_commission"] = nullptr;
    j["total_enrolled"] = st.i64(20);
    j["type"] = type;
    // Rounded to one decimal: an average of 4.26 becomes 42.6, then 43, then 4.3. The average is
    // NULL without reviews, and 0 is sent then.
    j["reveiw"] = st.isNull(21) ? json(0) : json(std::round(st.real(21) * 10) / 10);
    j["sumRev"] = st.isNull(22) ? 0.0 : st.real(22);
    // The discount price wins whenever it is set: price 50 with discount 40 gives 40. A stored
    // discount of 0 counts as set and gives 0; only NULL falls back to the full price.
    j["purchasePrice"] = st.isNull(10) ? amountJson(st.real(9)) : amountJson(st.real(10));
    j["enrollCount"] = st.i64(20);
    j["instructors"] = userJson(c, instructorId);

    json chapters = json::array();
    {
        Stmt s(c.db(), "SELECT id, name, position FROM chapters WHERE course_id = ? ORDER BY position");
        s.args(id);
        // Chapters are read without a date, so they carry the course's creation time.
        while (s.step())
            chapters.push_back({{"id", s.i64(0)},
                                {"course_id", id},
                                {"name", s.text(1)},
                                {"chapter_no", s.i64(2)},
                                {"is_lock", 0},
                                {"unlock_date", nullptr},
                                {"unlock_days", nullptr},
                                {"created_at", created},
                                {"updated_at", created}});
    }
    j["chapters"] = chapters;

    json lessons = json::array();
    {
        // Sorted by chapter id first, not by the chapter's position, so clients have to match
        // lessons to chapters through chapter_id.
        Stmt s(c.db(), "SELECT id, chapter_id, quiz_id, name, description, host, video_url, duration, is_lock, "
                       "is_quiz FROM lessons WHERE course_id = ? ORDER BY chapter_id, position");
        s.args(id);
        while (s.step()) {
            json l;
            l["id"] = s.i64(0);
            l["course_id"] = id;
            l["chapter_id"] = textIds ? json(std::to_string(s.i64(1))) : json(s.i64(1));
            l["quiz_id"] = s.isNull(2) ? json(nullptr) : json(s.i64(2));
            l["name"] = s.text(3);
            l["description"] = s.text(4);
            auto host = s.text(5);
            auto url = s.text(6);
            // The older address field carries the embed form; clients read new_video_url.
            auto embed = url;
            // The 8 is the length of "watch?v=", so an address ending in watch?v=abc becomes
            // .../embed/abc. An address without that marker goes out the same in both fields.
            if (auto p = url.find("watch?v="); p != std::string::npos)
                embed = "https://www.youtube.com/embed/" + url.substr(p + 8);
            l["video_url"] = embed;
            l["new_video_url"] = url;
            l["host"] = host;
            auto duration = s.text(7);
            // Only courses with an even id send a number, and only when the text is all digits:
            // "15" becomes 15, while "10:30" and empty text stay as they are. The digit check has
            // to come before std::stoll, which throws on text it cannot read.
            l["duration"] = (!textIds && allDigits(duration)) ? json(std::stoll(duration)) : json(duration);
            l["is_lock"] = textIds ? json(std::to_string(s.i64(8))) : json(s.i64(8));
            l["is_quiz"] = s.i64(9);
            json quizzes = json::array();
            // The whole quiz is embedded, and only when the lesson is marked as a quiz and also
            // names one. Otherwise the list stays empty, so clients get an array in either case.
            if (s.i64(9) == 1 && !s.isNull(2)) quizzes.push_back(quizJson(c, s.i64(2)));
            l["quiz"] = quizzes;
            lessons.push_back(l);
        }
    }
    j["lessons"] = lessons;

    json files = json::array();
    {
        Stmt s(c.db(), "SELECT id, file_name, file, lock_status, status FROM course_files WHERE course_id = ? "
                       "ORDER BY id");
        s.args(id);
        // The file path is sent as stored, whereas the course's image and thumbnail pass through
        // originUrl.
        while (s.step())
            files.push_back({{"id", s.i64(0)},
                             {"course_id", id},
                             {"fileName", s.isNull(1) ? json(nullptr) : json(s.text(1))},
                             {"file", s.text(2)},
                             {"lock", s.i64(3)},
                             {"status", s.i64(4)}});
    }
    j["files"] = files;

    json comments = json::array();
    {
        Stmt s(c.db(), "SELECT user_id, comment, created_at FROM comments WHERE course_id = ? ORDER BY id");
        s.args(id);
        while (s.step()) {
            // The first ten characters are the date part of a time such as "2024-05-01 10:00:00",
            // which gives "2024-05-01". Shorter text is kept whole.
            auto when = s.text(2);
            json row = {{"user_id", s.isNull(0) ? json(nullptr) : json(s.i64(0))},
                        {"course_id", id},
                        {"instructor_id", instructorId},
                        {"status", 1},
                        {"comment", s.text(1)},
                        {"submittedDate", when.substr(0, 10)},
                        {"commentDate", when.substr(0, 10)}};
            // A question whose author is gone comes without `user`.
            if (!s.isNull(0)) row["user"] = userJson(c, s.i64(0));
            comments.push_back(row);
        }
    }
    j["comments"] = comments;

    json enrolls = json::array();
    {
        Stmt s(c.db(), "SELECT id, tracking, user_id, price, created_at FROM enrolls WHERE course_id = ? ORDER BY id");
        s.args(id);
        while (s.step()) {
            auto when = s.text(4);
            // The price comes from the enrolment row, so it can differ from the course's present
            // price.
            enrolls.push_back({{"id", s.i64(0)},
                               {"tracking", s.isNull(1) ? json(nullptr) : json(s.text(1))},
                               {"user_id", s.i64(2)},
                               {"course_id", id},
                               {"purchase_price", amountJson(s.real(3))},
                               {"coupon", nullptr},
                               {"discount_amount", 0},
                               {"status", 1},
                               {"reason", nullptr},
                               {"created_at", when},
                               {"updated_at", when},
                               {"enrolledDate", when.substr(0, 10)}});
        }
    }
    j["enrolls"] = enrolls;

    json reviews = json::array();
    {
        // The inner join leaves out reviews whose user row is gone. The average and sum above are
        // taken without that join, so they still count such stars and may not match this list. The
        // newest review, by id, comes first.
        Stmt s(c.db(), "SELECT r.id, r.star, r.comment, r.created_at, u.id, u.name, u.image FROM reviews r "
                       "JOIN users u ON u.id = r.user_id WHERE r.course_id = ? ORDER BY r.id DESC");
        s.args(id);
        while (s.step())
            reviews.push_back({{"id", s.i64(0)},
                               {"star", s.real(1)},
                               {"comment", s.isNull(2) ? json(nullptr) : json(s.text(2))},
                               {"created_at", s.text(3)},
                               {"userId", s.i64(4)},
                               {"userName", s.text(5)},
                               {"userImage", s.isNull(6) ? json(nullptr) : json(c.originUrl(s.text(6)))}});
    }
    j["reviews"] = reviews;
    j["class"] = json::array(); // no class attached
    // The top-level quiz_id carries only the id; this field holds the full definition, with
    // questions and options. Courses of another type get null, even when some of their lessons
    // embed quizzes.
    j["quiz"] = (type == 3 && !st.isNull(23)) ? quizJson(c, st.i64(23)) : json(nullptr);
    // A fixed 0: the record is built without regard to who asks for it, so it holds no progress.
    j["totalCompletePercentage"] = 0;
    return j;
}

} // namespace devserver
