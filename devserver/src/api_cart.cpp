// Cart, coupons, free enrolment, my courses, reviews.
#include "crypto.hpp"
#include "records.hpp"

#include <cmath>
#include <cstdio>

namespace devserver {

namespace {

// 1250 -> "1,250.00"
std::string moneyText(double v)
{
    char buf[64];
    // Rounds to whole cents first, halves away from zero; the format then prints exactly two
    // decimals.
    std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
    std::string s = buf;
    auto dot = s.find('.');
    std::string whole = s.substr(0, dot), frac = s.substr(dot);
    bool neg = !whole.empty() && whole[0] == '-';
    // The sign must not count as a digit: left in, -123456 would come out as "-,123,456.00".
    if (neg) whole.erase(0, 1);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. In "1250"
        // that is at i = 1, with three left; i > 0 keeps "125" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(whole[i]);
    }
    return (neg ? "-" : "") + grouped + frac;
}

// A default-made value stands for a course that was not found. Its effective price is 0, just like
// a free course, so callers must test found before they look at the price.
struct CourseFacts {
    bool found = false;
    int type = 0;
    double price = 0;     // list price
    double effective = 0; // what the student pays
};

CourseFacts courseFacts(Db &db, std::int64_t id)
{
    CourseFacts f;
    Stmt st(db, "SELECT type, price, discount_price FROM courses WHERE id = ?");
    st.args(id);
    if (!st.step()) return f;
    f.found = true;
    f.type = st.i32(0);
    f.price = st.real(1);
    // A discount price counts only when it is set and above zero. A price of 100 with a discount
    // price of 80 costs 80; with 0 or NULL it costs 100.
    f.effective = (!st.isNull(2) && st.real(2) > 0) ? st.real(2) : f.price;
    return f;
}

bool enrolled(Db &db, std::int64_t user, std::int64_t course)
{
    Stmt st(db, "SELECT 1 FROM enrolls WHERE user_id = ? AND course_id = ?");
    st.args(user, course);
    return st.step();
}

// Adds up the prices saved in the cart lines, not the courses' current ones. The sum over no rows
// is NULL, which coalesce turns into 0, and such a query yields one row even for an empty cart, so
// step() needs no test.
double cartSum(Db &db, std::int64_t user)
{
    Stmt st(db, "SELECT coalesce(sum(price), 0) FROM carts WHERE user_id = ?");
    st.args(user);
    st.step();
    return st.real(0);
}

// A coupon is priced against one cart: adding or removing a course drops it.
void forgetCoupon(Db &db, std::int64_t user)
{
    Stmt st(db, "DELETE FROM cart_coupons WHERE user_id = ?");
    st.args(user).run();
}

} // namespace

void registerCartApi(App &app)
{
    app.get(R"(/api/add-to-cart/(\d+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t id = 0;
        // An id that parseId refuses becomes a default CourseFacts and so ends in the same 404 as
        // an unknown course.
        auto f = parseId(c.pathParam(1), id) ? courseFacts(c.db(), id) : CourseFacts{};
        if (!f.found) {
            c.fail(404, "Course not found");
            return;
        }
        if (enrolled(c.db(), u->id, id)) {
            c.fail(422, "You have already purchased this course");
            return;
        }
        // The counterpart of the test in buy-now, which refuses any price above zero: at a given
        // price a course can be taken by one of the two routes, not both.
        if (f.effective <= 0) {
            c.fail(422, "This course is free, enrol in it directly");
            return;
        }
        Stmt dup(c.db(), "SELECT 1 FROM carts WHERE user_id = ? AND course_id = ?");
        dup.args(u->id, id);
        if (dup.step()) {
            c.envelope(200, false, "Course already added to cart", nullptr);
            return;
        }
        // Every line of one cart shares the cart's tracking identifier.
        std::string tracking;
        // One line is enough to learn the identifier; a new one is made only when the cart is
        // empty or the stored text is.
        Stmt tr(c.db(), "SELECT tracking FROM carts WHERE user_id = ? LIMIT 1");
        tr.args(u->id);
        if (tr.step()) tracking = tr.text(0);
        if (tracking.empty()) {
            tracking = randomHex(5);
            // toupper is undefined for negative values other than EOF, hence the cast to unsigned
            // char.
            for (auto &ch : tracking) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            tracking = "VLR" + tracking;
        }
        Stmt ins(c.db(), "INSERT INTO carts(user_id, course_id, tracking, price, created_at) VALUES(?, ?, ?, ?, ?)");
        // The price is copied into the line, so a later change to the course does not alter what
        // is already in the cart.
        ins.args(u->id, id, tracking, f.effective, nowText()).run();
        const auto added = c.db().lastId();
        forgetCoupon(c.db(), u->id);
        c.ok(json{{"id", added}, {"tracking", tracking}}, "Course added to cart");
    });

    app.get("/api/cart-list", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        // Made an array from the start, so that an empty cart is sent as [] and not as null.
        json list = json::array();
        Stmt st(c.db(), "SELECT k.id, k.course_id, k.tracking, k.price, k.created_at, c.instructor_id FROM carts k "
                        "JOIN courses c ON c.id = k.course_id WHERE k.user_id = ? ORDER BY k.id");
        st.args(u->id);
        // Columns are read by their place in the SELECT: instructor_id is number 5, and
        // created_at, number 4, also serves as updated_at.
        while (st.step())
            list.push_back({{"id", st.i64(0)},
                            {"user_id", u->id},
                            {"instructor_id", st.i64(5)},
                            {"course_id", st.i64(1)},
                            {"tracking", st.text(2)},
                            {"price", amountJson(st.real(3))},
                            {"created_at", st.text(4)},
                            {"updated_at", st.text(4)}});
        c.ok(list, list.empty() ? "Cart is empty" : "Cart list");
    });

    app.get(R"(/api/remove-to-cart/(\d+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t id = 0;
        parseId(c.pathParam(1), id);
        // The id is that of the cart line, as add-to-cart returned it, not of the course. Matching
        // user_id as well keeps one student from removing another's line.
        Stmt del(c.db(), "DELETE FROM carts WHERE id = ? AND user_id = ?");
        del.args(id, u->id).run();
        // Must be read before forgetCoupon, whose own DELETE would replace the count. Zero covers
        // both an unknown line and one that belongs to somebody else.
        if (c.db().changes() == 0) {
            c.fail(404, "Cart item not found");
            return;
        }
        forgetCoupon(c.db(), u->id);
        c.ok(nullptr, "Course removed from cart");
    });

    // Prices the coupon against the student's cart as the server holds it.
    app.post("/api/apply-coupon", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        auto code = c.field("code");
        double total = cartSum(c.db(), u->id);
        // Any refusal also drops a coupon accepted earlier, so the full total sent back agrees
        // with what is stored. It goes out as 200 with success false.
        auto refuse = [&](const std::string &msg) {
            forgetCoupon(c.db(), u->id);
            c.send(200, json{{"success", false}, {"message", msg}, {"total", moneyText(total)}, {"data", nullptr}});
        };
        if (code.empty()) {
            refuse("The coupon code is required.");
            return;
        }
        Stmt st(c.db(), "SELECT kind, value, min_total, active FROM coupons WHERE code = ?");
        st.args(code);
        if (!st.step()) {
            refuse("Invalid coupon code");
            return;
        }
        if (st.i64(3) == 0) {
            refuse("This coupon has expired");
            return;
        }
        if (total <= 0) {
            refuse("Your cart is empty");
            return;
        }
        if (total < st.real(2)) {
            refuse("Minimum order amount for this coupon is " + moneyText(st.real(2)));
            return;
        }
        // With a total of 200, a percent coupon of 10 takes off 20. Any other kind is a fixed
        // amount capped at the total: 50 off a cart of 30 takes 30 and leaves 0, never less.
        double discount = st.text(0) == "percent" ? total * st.real(1) / 100.0 : std::min(st.real(1), total);
        double newTotal = total - discount;
        json body;
        body["success"] = true;
        body["message"] = "Coupon applied successfully";
        body["total"] = moneyText(newTotal);
        body["discount"] = moneyText(discount);
        body["data"] = {{"code", code}, {"total", moneyText(newTotal)}, {"discount", moneyText(discount)}};
        // The order of this cart is priced with it (until the cart changes).
        Stmt keep(c.db(), "INSERT OR REPLACE INTO cart_coupons(user_id, code) VALUES(?, ?)");
        // Only the code is saved, not the discount worked out above.
        keep.args(u->id, code).run();
        c.send(200, body);
    });

    // Free enrolment.
    app.post("/api/buy-now", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t id = 0;
        auto j = c.jsonBody();
        // The id may come as a JSON integer or as a field; a JSON id of another type, such as "12"
        // in quotes, falls through to the field.
        if (j.contains("id") && j["id"].is_number_integer())
            id = j["id"].get<std::int64_t>();
        else
            parseId(c.field("id"), id);
        auto f = courseFacts(c.db(), id);
        if (!f.found) {
            c.fail(404, "Course not found");
            return;
        }
        if (enrolled(c.db(), u->id, id)) {
            c.fail(422, "You are already enrolled in this course");
            return;
        }
        if (f.effective > 0) {
            c.fail(422, "This course is not free");
            return;
        }
        Stmt ins(c.db(), "INSERT INTO enrolls(course_id, user_id, tracking, price, created_at) VALUES(?, ?, ?, 0, ?)");
        // The tracking text depends on the course alone: every free enrolment in course 12 carries
        // "FREE12", so it does not identify one enrolment.
        ins.args(id, u->id, "FREE" + std::to_string(id), nowText()).run();
        // The course may have been put in the cart while it still had a price; that line must not
        // stay once the student is enrolled.
        Stmt del(c.db(), "DELETE FROM carts WHERE user_id = ? AND course_id = ?");
        del.args(u->id, id).run();
        c.ok(nullptr, "Successfully enrolled in the course");
    });

    app.post("/api/submit-review", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        std::int64_t id = 0;
        auto text = c.field("review");
        double rating = 0;
        try {
            // stod throws on empty or non-numeric text. The zero set in the catch then fails the
            // range test below, so a bad rating gets the ordinary 422, after the course and the
            // text have been checked.
            rating = std::stod(c.field("rating"));
        } catch (...) {
            rating = 0;
        }
        if (!parseId(c.field("course_id"), id) || !courseFacts(c.db(), id).found) {
            c.fail(404, "Course not found");
            return;
        }
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            c.fail(422, "The review field is required.");
            return;
        }
        // Written as a negated range so that NaN, which stod accepts as "nan", is refused too:
        // both comparisons are false for it.
        if (!(rating >= 1 && rating <= 5)) {
            c.fail(422, "The rating must be between 1 and 5.");
            return;
        }
        // One review per student and course; a second one is refused and the first stays
        // unchanged.
        Stmt dup(c.db(), "SELECT 1 FROM reviews WHERE course_id = ? AND user_id = ?");
        dup.args(id, u->id);
        if (dup.step()) {
            c.fail(422, "You have already reviewed this course");
            return;
        }
        Stmt ins(c.db(), "INSERT INTO reviews(course_id, user_id, star, comment, created_at) VALUES(?, ?, ?, ?, ?)");
        // The text is stored as sent, with its outer blanks, and a rating such as 4.5 is passed on
        // without rounding.
        ins.args(id, u->id, rating, text, nowText()).run();
        c.ok(nullptr, "Review submitted successfully");
    });
}

} // namespace devserver
