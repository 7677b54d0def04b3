// Catalogue: categories, course lists, filter, course details.
#include "records.hpp"

#include <cmath>

namespace devserver {

namespace {

// shortCourse reads these columns by index, so their order is fixed: 0 id, 1 title, 2 image, 3
// thumbnail, 4 price, 5 discount_price, 6 instructor name, 7 quiz id. The text stops after the
// join, with a trailing space, so that a WHERE clause can be appended. The inner join leaves out a
// course whose instructor_id matches no user, and the subquery is NULL for a type other than 3.
constexpr const char *kShortSelect =
    "SELECT c.id, c.title, c.image, c.thumbnail, c.price, c.discount_price, u.name, "
    "(SELECT q.id FROM quizzes q WHERE q.course_id = c.id AND c.type = 3 LIMIT 1) "
    "FROM courses c JOIN users u ON u.id = c.instructor_id ";

// Reads the row the statement stands on, so step() must have returned true before the call.
json shortCourse(Ctx &c, Stmt &st)
{
    json j;
    j["id"] = st.i64(0);
    j["title"] = st.text(1);
    j["image"] = c.originUrl(st.text(2));
    j["thumbnail"] = c.originUrl(st.text(3));
    j["price"] = amountJson(st.real(4));
    // A NULL discount is sent as the integer 0, so the key is present in the record either way.
    j["discount_price"] = st.isNull(5) ? json(0) : amountJson(st.real(5));
    j["assigned_instructor"] = st.text(6);
    // The key is left out, not set to null, when the subquery found no quiz; courses of type 1 and
    // 2 therefore lack it.
    if (!st.isNull(7)) j["quiz_id"] = st.i64(7);
    return j;
}

// The where text goes into the SQL as it stands, so callers pass fixed text with placeholders and
// hand over values through bind, which runs once before the first step. The ORDER BY is the
// caller's too.
json shortList(Ctx &c, const std::string &where, const std::function<void(Stmt &)> &bind = {})
{
    Stmt st(c.db(), std::string(kShortSelect) + where);
    if (bind) bind(st);
    // Starting from an array makes an empty result serialise as [] instead of null.
    json list = json::array();
    while (st.step()) list.push_back(shortCourse(c, st));
    return list;
}

} // namespace

void registerCatalogueApi(App &app)
{
    app.get("/api/top-categories", [](Ctx &c) {
        json list = json::array();
        // The count is a subquery rather than a join, so a category without courses of type 1
        // still gives a row, with count 0.
        Stmt st(c.db(), "SELECT k.id, k.name, k.count_style, "
                        "(SELECT count(*) FROM courses c WHERE c.category_id = k.id AND c.type = 1) "
                        "FROM categories k ORDER BY k.position");
        while (st.step()) {
            json j;
            j["id"] = st.i64(0);
            j["name"] = st.text(1);
            auto style = st.text(2);
            auto count = st.i64(3);
            // count_style matters just for a zero: zero_real sends 0.0, zero_text sends "0", and
            // another style sends the integer 0. A count of 3 is sent as 3 whatever the style.
            if (count == 0 && style == "zero_real")
                j["course_count"] = 0.0;
            else if (count == 0 && style == "zero_text")
                j["course_count"] = "0";
            else
                j["course_count"] = count;
            list.push_back(j);
        }
        c.ok(list, "Top categories");
    });

    app.get("/api/get-popular-courses", [](Ctx &c) {
        c.ok(shortList(c, "WHERE c.type = 1 AND c.popular = 1 ORDER BY c.id"), "Popular courses");
    });
    app.get("/api/get-popular-classes", [](Ctx &c) {
        c.ok(shortList(c, "WHERE c.type = 2 AND c.popular = 1 ORDER BY c.id"), "Popular classes");
    });
    app.get("/api/get-all-classes", [](Ctx &c) {
        c.ok(shortList(c, "WHERE c.type = 2 ORDER BY c.id"), "All classes");
    });
    app.get("/api/get-all-quizzes", [](Ctx &c) {
        c.ok(shortList(c, "WHERE c.type = 3 ORDER BY c.id"), "All quizzes");
    });

    // All courses, or one category's courses with ?category=.
    app.get("/api/get-all-courses", [](Ctx &c) {
        // The presence of the parameter decides, not its content: an empty ?category= goes on to
        // parseId and does not list all courses.
        if (!c.req.has_param("category")) {
            c.ok(shortList(c, "WHERE c.type = 1 ORDER BY c.id"), "All courses");
            return;
        }
        std::int64_t cat = 0;
        if (!parseId(c.req.get_param_value("category"), cat)) {
            c.envelope(422, false, "The selected category is invalid.", nullptr);
            return;
        }
        // Tells an unknown category (404) from a known one without courses, which is answered with
        // success and an empty list.
        Stmt exists(c.db(), "SELECT 1 FROM categories WHERE id = ?");
        exists.args(cat);
        if (!exists.step()) {
            c.envelope(404, false, "Category not found", nullptr);
            return;
        }
        c.ok(shortList(c, "WHERE c.type = 1 AND c.category_id = ? ORDER BY c.id", [&](Stmt &st) { st.args(cat); }),
             "Courses of the category");
    });

    // category/level/language: 0 = any; price: "Paid", "Free" or empty. A category that is not a
    // number (the client sends "null" when a name matched nothing) finds nothing.
    app.get("/api/filter-course", [](Ctx &c) {
        // A missing parameter and an empty one look the same from here on: the text is empty,
        // parseId is skipped and the id stays 0.
        auto param = [&](const char *k) { return c.req.has_param(k) ? c.req.get_param_value(k) : std::string(); };
        std::int64_t cat = 0, level = 0, language = 0;
        auto catText = param("category"), levelText = param("level"), langText = param("language");
        bool none = (!catText.empty() && !parseId(catText, cat)) || (!levelText.empty() && !parseId(levelText, level)) ||
                    (!langText.empty() && !parseId(langText, language));
        auto price = param("price");
        if (none) {
            c.ok(json::array(), "0 courses found");
            return;
        }
        // Text other than "Free" or "Paid" gives 0, which leaves the price unrestricted.
        int priceMode = price == "Free" ? 1 : price == "Paid" ? 2 : 0;
        // Numbered placeholders let a value be bound once and used twice, so args must keep the
        // order category, level, language, price mode. With 5, 0, 0, 1 the level and language
        // conditions hold for any row, and the result is the free courses of category 5.
        auto list = shortList(c,
                              "WHERE c.type = 1 AND (?1 = 0 OR c.category_id = ?1) AND (?2 = 0 OR c.level_id = ?2) "
                              "AND (?3 = 0 OR c.language_id = ?3) AND (?4 = 0 OR (?4 = 1 AND c.price = 0) OR "
                              "(?4 = 2 AND c.price > 0)) ORDER BY c.id",
                              [&](Stmt &st) { st.args(cat, level, language, priceMode); });
        c.ok(list, std::to_string(list.size()) + " courses found");
    });

    app.get("/api/categories", [](Ctx &c) {
        json list = json::array();
        // The count goes out as a plain integer under courseCount, unlike course_count in the top
        // categories with its styled zero.
        Stmt st(c.db(), "SELECT k.id, k.name, (SELECT count(*) FROM courses c WHERE c.category_id = k.id AND "
                        "c.type = 1) FROM categories k ORDER BY k.position");
        while (st.step()) list.push_back({{"id", st.i64(0)}, {"name", st.text(1)}, {"courseCount", st.i64(2)}});
        c.ok(list, "Categories");
    });

    app.get("/api/levels", [](Ctx &c) {
        json list = json::array();
        Stmt st(c.db(), "SELECT l.id, l.title, (SELECT count(*) FROM courses c WHERE c.level_id = l.id AND "
                        "c.type = 1) FROM levels l ORDER BY l.id");
        while (st.step()) list.push_back({{"id", st.i64(0)}, {"title", st.text(1)}, {"courseCount", st.i64(2)}});
        c.ok(list, "Levels");
    });

    app.get(R"(/api/get-course-details/(\d+))", [](Ctx &c) {
        std::int64_t id = 0;
        if (!parseId(c.pathParam(1), id)) {
            c.fail(404, "Course not found");
            return;
        }
        // No type condition is set here, in contrast to the lists above. A null record is what
        // turns into the 404.
        auto course = courseJson(c, id);
        if (course.is_null()) {
            c.fail(404, "Course not found");
            return;
        }
        c.ok(course, "Course details");
    });
}

} // namespace devserver
