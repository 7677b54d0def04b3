// Catalogue lists, course details, cart, coupons, free enrolment and reviews against lms-devserver.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace devtest;

namespace {

// Checks the shop from public lists to one student's cart, enrolment and review. Catalogue reads
// go without a token, while the student's own calls carry one. Tests that write then read another
// endpoint for the effect, such as buying a course and looking for it among the student's courses
// and in the course's enrolments. The fixed course ids have roles in the seed: 1 is paid, 2 free,
// 3 discounted and 4 owned from the start. The last test starts its own server with a larger seed.
class Catalogue : public SignedInSuite<Catalogue> {
protected:
    std::set<std::int64_t> myCourseIds()
    {
        std::set<std::int64_t> ids;
        // auto copies the list, so the loop does not depend on how long the answer itself lives.
        auto list = get("/api/my-courses", token)["data"];
        for (auto &c : list) ids.insert(c["id"].get<std::int64_t>());
        return ids;
    }
};

void expectShortCourse(const json &c)
{
    // A failed ASSERT leaves only this helper, and the caller goes on to its next course. The
    // prices below must be numbers even for a free course or one without a discount, where they
    // are 0.
    ASSERT_TRUE(c["id"].is_number_integer()) << c.dump();
    EXPECT_TRUE(c["title"].is_string());
    EXPECT_TRUE(c["image"].is_string());
    EXPECT_TRUE(c["price"].is_number()) << c.dump();
    EXPECT_TRUE(c["discount_price"].is_number()) << c.dump();
    EXPECT_TRUE(c["assigned_instructor"].is_string());
}

TEST_F(Catalogue, ListEndpointsAnswerShortCourses)
{
    // The sizes are lower bounds, so the seed may grow without breaking the test.
    const std::pair<const char *, std::size_t> lists[] = {
        {"/api/get-all-courses", 40}, {"/api/get-popular-courses", 5}, {"/api/get-popular-classes", 1},
        {"/api/get-all-classes", 3},  {"/api/get-all-quizzes", 3},
    };
    for (auto [path, atLeast] : lists) {
        auto j = get(path);
        EXPECT_EQ(j["success"], true) << path;
        ASSERT_TRUE(j["data"].is_array()) << path;
        EXPECT_GE(j["data"].size(), atLeast) << path;
        for (auto &c : j["data"]) expectShortCourse(c);
    }
    auto all = get("/api/get-all-courses")["data"];
    bool free = false, discounted = false, arabic = false, english = false;
    for (auto &c : all) {
        free |= c["price"] == 0;
        discounted |= c["discount_price"] != 0;
        // The first byte tells the script: an Arabic letter starts at 0xD8 or above in UTF-8 (د is
        // D8 AF), a Latin one lies below 0x80. The cast matters because a signed char would make
        // 0xD8 negative.
        auto t = c["title"].get<std::string>();
        (static_cast<unsigned char>(t[0]) >= 0xD8 ? arabic : english) = true;
    }
    EXPECT_TRUE(free && discounted && arabic && english);
    auto quizzes = get("/api/get-all-quizzes")["data"];
    for (auto &q : quizzes) EXPECT_TRUE(q["quiz_id"].is_number_integer());
}

TEST_F(Catalogue, TopCategoriesCarryEveryKindOfZeroCount)
{
    auto cats = get("/api/top-categories")["data"];
    int withCourses = 0;
    bool zeroInt = false, zeroReal = false, zeroText = false;
    for (auto &c : cats) {
        auto &n = c["course_count"];
        if (n.is_number_integer() && n.get<int>() > 0) ++withCourses;
        // The kind is checked along with the value, because json compares 0.0 and 0 as equal and
        // the real zero would otherwise pass for the integer one.
        zeroInt |= n.is_number_integer() && n == 0;
        zeroReal |= n.is_number_float() && n.get<double>() == 0.0;
        zeroText |= n.is_string() && n == "0";
    }
    EXPECT_GE(withCourses, 6);
    EXPECT_TRUE(zeroInt && zeroReal && zeroText) << cats.dump();
    // The written form of the real zero keeps its fraction.
    EXPECT_NE(http->Get("/api/top-categories")->body.find("\"course_count\":0.0"), std::string::npos);
}

TEST_F(Catalogue, FilterAndCategoryLists)
{
    auto byCategory = get("/api/get-all-courses?category=2");
    EXPECT_EQ(byCategory["success"], true);
    ASSERT_FALSE(byCategory["data"].empty());
    // Zeros and an empty price set no limit, so only category=2 filters and the count must match
    // the list above.
    auto filtered = get("/api/filter-course?category=2&level=0&language=0&price=")["data"];
    EXPECT_EQ(filtered.size(), byCategory["data"].size());

    auto freeOnes = get("/api/filter-course?category=0&level=0&language=0&price=Free")["data"];
    auto paidOnes = get("/api/filter-course?category=0&level=0&language=0&price=Paid")["data"];
    ASSERT_FALSE(freeOnes.empty());
    ASSERT_FALSE(paidOnes.empty());
    for (auto &c : freeOnes) EXPECT_EQ(c["price"], 0);
    for (auto &c : paidOnes) EXPECT_GT(c["price"].get<double>(), 0);
    // The two lists must add up to the whole catalogue, so no course may be lost between Free and
    // Paid.
    EXPECT_EQ(freeOnes.size() + paidOnes.size(), get("/api/get-all-courses")["data"].size());
    // The word null does not act like 0, which sets no limit: it gives an empty list. The unknown
    // number 999 below gets 404 instead.
    EXPECT_TRUE(get("/api/filter-course?category=null&level=0&language=0&price=")["data"].empty());

    auto bad = get("/api/get-all-courses?category=999", "", 404);
    EXPECT_EQ(bad["success"], false);
    EXPECT_TRUE(bad["message"].is_string());

    // The filter panel reads its lists without any header.
    for (auto path : {"/api/categories", "/api/levels", "/api/languages"}) {
        auto r = http->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << path;
        auto data = body(r)["data"];
        ASSERT_FALSE(data.empty()) << path;
        for (auto &e : data) EXPECT_TRUE(e["id"].is_number_integer()) << path;
    }
}

TEST_F(Catalogue, CourseDetailsShape)
{
    auto c = get("/api/get-course-details/3")["data"];
    EXPECT_EQ(c["id"], 3);
    EXPECT_TRUE(c["title"].is_string());
    EXPECT_TRUE(c["about"].is_string());
    EXPECT_TRUE(c["instructors"].is_object());
    EXPECT_TRUE(c["instructors"]["name"].is_string());
    // The answer spells the key this way, and contains lets its value be null.
    EXPECT_TRUE(c.contains("reveiw"));
    EXPECT_TRUE(c["sumRev"].is_number());
    ASSERT_TRUE(c["chapters"].is_array());
    ASSERT_TRUE(c["lessons"].is_array());
    EXPECT_EQ(c["chapters"].size(), 3u);

    std::set<std::string> hosts;
    bool locked = false, open = false, quizWithQuestions = false, hoursText = false;
    std::set<std::string> chapterIds;
    // Ids are kept as text to match a chapter_id of either kind: the number 7 dumps as 7.
    for (auto &ch : c["chapters"]) chapterIds.insert(ch["id"].dump());
    for (auto &l : c["lessons"]) {
        hosts.insert(l["host"].get<std::string>());
        // A text value is taken with get, because dump would keep its quotation marks. The text
        // "1" and the number 1 then both come out as 1.
        auto lock = l["is_lock"].is_string() ? l["is_lock"].get<std::string>() : l["is_lock"].dump();
        locked |= lock == "1";
        open |= lock == "0";
        ASSERT_TRUE(l["new_video_url"].is_string());
        ASSERT_TRUE(l["quiz"].is_array());
        if (l["is_quiz"] == 1) {
            ASSERT_EQ(l["quiz"].size(), 1u);
            auto &assign = l["quiz"][0]["assign"];
            std::set<std::string> types;
            for (auto &a : assign) types.insert(a["question_bank"]["type"].get<std::string>());
            // The types have to be exactly these three; one missing or one more makes the flag
            // false.
            quizWithQuestions = types == std::set<std::string>{"M", "S", "L"};
        }
        // At least one lesson must give its duration as text with an H in it, not as a bare
        // number.
        hoursText |= l["duration"].is_string() && l["duration"].get<std::string>().find('H') != std::string::npos;
        // Every lesson belongs to one of the course's chapters (the id may come as text).
        auto chapter = l["chapter_id"].is_string() ? l["chapter_id"].get<std::string>() : l["chapter_id"].dump();
        EXPECT_EQ(chapterIds.count(chapter), 1u) << chapter;
    }
    EXPECT_TRUE(hosts.count("Youtube") && hosts.count("PDF") && hosts.count("Zip"));
    EXPECT_TRUE(locked && open && quizWithQuestions && hoursText);

    ASSERT_FALSE(c["files"].empty());
    for (auto &f : c["files"]) {
        auto r = http->Get("/" + f["file"].get<std::string>());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << f["file"];
    }
    for (auto &r : c["reviews"]) {
        EXPECT_TRUE(r["star"].is_number());
        EXPECT_TRUE(r["created_at"].is_string());
    }
    for (auto &e : c["enrolls"]) EXPECT_TRUE(e["user_id"].is_number_integer());
    // The second lesson has to be the PDF one, with a path on this server; its first five bytes
    // show that a document came back.
    auto pdf = http->Get("/" + c["lessons"][1]["new_video_url"].get<std::string>());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->body.substr(0, 5), "%PDF-");

    auto missing = get("/api/get-course-details/99999", "", 404);
    EXPECT_EQ(missing["success"], false);
    // Files outside the public folder are never served.
    httplib::Client raw(server->origin());
    // The dots are percent-encoded, so looking for ".." before decoding would not find the step
    // out of uploads.
    auto escape = raw.Get("/uploads/%2e%2e/devserver.sqlite3");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->status, 404);
}

TEST_F(Catalogue, CartCouponAndCheckoutAmounts)
{
    ASSERT_TRUE(get("/api/cart-list", token)["data"].empty());
    EXPECT_EQ(http->Get("/api/add-to-cart/1", apiHeaders())->status, 401);
    EXPECT_EQ(get("/api/add-to-cart/1", token)["success"], true); // 2500
    EXPECT_EQ(get("/api/add-to-cart/3", token)["success"], true); // 3000, discounted to 2400
    // A repeat answers success false and adds no line, as the size of 2 below confirms. Owned and
    // free courses get 422, an unknown one 404.
    EXPECT_EQ(get("/api/add-to-cart/1", token)["success"], false); // already there
    get("/api/add-to-cart/4", token, 422);                        // already owned
    get("/api/add-to-cart/2", token, 422);                        // free
    get("/api/add-to-cart/99999", token, 404);

    auto cart = get("/api/cart-list", token)["data"];
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_EQ(cart[0]["course_id"], 1);
    EXPECT_EQ(cart[0]["price"], 2500);
    EXPECT_EQ(cart[1]["price"], 2400);
    EXPECT_EQ(cart[0]["tracking"], cart[1]["tracking"]);
    EXPECT_FALSE(cart[0]["tracking"].get<std::string>().empty());

    auto coupon = [&](const std::string &code) {
        // The total sent is fixed at 4900.0, the sum of 2500 and 2400, even after the cart has
        // changed.
        auto r = postJson(*http, "/api/apply-coupon", {{"code", code}, {"total", "4900.0"}}, token);
        EXPECT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        return body(r);
    };
    auto half = coupon("HALF50");
    EXPECT_EQ(half["success"], true);
    // Half of 4900, given as text with a comma and two decimals rather than as a number.
    EXPECT_EQ(half["total"], "2,450.00");
    auto bad = coupon("NOPE");
    EXPECT_EQ(bad["success"], false);
    EXPECT_EQ(bad["message"], "Invalid coupon code");
    EXPECT_EQ(coupon("EXPIRED20")["success"], false);

    // Removing the discounted line leaves 2500: half of it has the thousands comma too.
    auto entry = cart[1]["id"].get<std::int64_t>();
    EXPECT_EQ(get("/api/remove-to-cart/" + std::to_string(entry), token)["success"], true);
    get("/api/remove-to-cart/" + std::to_string(entry), token, 404);
    // The request still says 4900.0 but the answer is half of 2500, so the server counts from the
    // cart and not from the total it is sent.
    EXPECT_EQ(coupon("HALF50")["total"], "1,250.00");
    EXPECT_EQ(get("/api/cart-list", token)["data"].size(), 1u);

    // Another student's cart is separate.
    auto other = login(*http, "english@vellora.test");
    // Removing a line that exists in someone else's cart answers 404, just like a line that is
    // gone.
    EXPECT_TRUE(get("/api/cart-list", other)["data"].empty());
    get("/api/remove-to-cart/" + std::to_string(cart[0]["id"].get<std::int64_t>()), other, 404);
}

TEST_F(Catalogue, FreeEnrolmentAddsTheCourseToMyCourses)
{
    auto before = myCourseIds();
    // Compared as sets, so the order of the list does not matter. These are the seeded courses; 4
    // is the one the cart refuses as owned.
    EXPECT_EQ(before, (std::set<std::int64_t>{4, 6, 10, 15, 22, 29, 32, 35}));
    auto mine = get("/api/my-courses", token)["data"];
    for (auto &c : mine) {
        EXPECT_TRUE(c["price"].is_number());
        EXPECT_TRUE(c["totalCompletePercentage"].is_number_integer());
    }
    auto buy = [&](int id) { return postJson(*http, "/api/buy-now", {{"id", id}}, token); };
    auto r = buy(2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["success"], true);
    EXPECT_FALSE(body(r)["message"].get<std::string>().empty());
    EXPECT_EQ(myCourseIds().count(2), 1u);
    EXPECT_EQ(buy(2)->status, 422); // already enrolled
    EXPECT_EQ(buy(1)->status, 422); // not free
    EXPECT_EQ(postJson(*http, "/api/buy-now", {{"id", 2}})->status, 401);

    // The course details now list the enrolment of this student.
    auto me = body(http->Get("/api/user", apiHeaders(token)))["data"]["id"];
    bool owned = false;
    auto enrolls = get("/api/get-course-details/2")["data"]["enrolls"];
    for (auto &e : enrolls) owned |= e["user_id"] == me;
    EXPECT_TRUE(owned);
}

TEST_F(Catalogue, ReviewIsListedOnceAndValidated)
{
    auto submit = [&](const std::string &course, const std::string &text, const std::string &rating) {
        httplib::MultipartFormDataItems form = {
            {"course_id", course, "", ""}, {"review", text, "", ""}, {"rating", rating, "", ""}};
        httplib::Headers h = {{"Accept", "application/json"}, {"Authorization", "Bearer " + token},
                              {"ApiKey", "VELLORADEV"}};
        auto r = http->Post("/api/submit-review", h, form);
        EXPECT_TRUE(r);
        return body(r);
    };
    // The refusals come before the good review: had one for course 1 been stored, the good one
    // would be turned down as a second review.
    EXPECT_EQ(submit("1", "  ", "4.0")["success"], false);
    EXPECT_EQ(submit("1", "Good", "0.0")["success"], false);
    EXPECT_EQ(submit("99999", "Good", "4.0")["success"], false);
    // Course 1 is not among the student's seeded courses, so a review does not need an enrolment.
    auto ok = submit("1", "شرح رائع", "4.5");
    EXPECT_EQ(ok["success"], true) << ok.dump();
    EXPECT_EQ(submit("1", "again", "5.0")["success"], false);

    auto reviews = get("/api/get-course-details/1")["data"]["reviews"];
    int mine = 0;
    for (auto &r : reviews)
        if (r["comment"] == "شرح رائع") {
            ++mine;
            // The rating was sent as the text 4.5 and comes back as a number under star; the
            // review text comes back under comment.
            EXPECT_EQ(r["star"], 4.5);
            EXPECT_EQ(r["userName"], "سارة بن علي");
        }
    EXPECT_EQ(mine, 1);
}

TEST(DevServerSeed, EnlargedCatalogue)
{
    // A separate process, because the number of courses is an argument given at start.
    DevServerProcess server({"--seed-courses", "300"});
    auto http = server.client();
    auto all = body(http->Get("/api/get-all-courses"))["data"];
    // 300 is the total with the regular seed counted in, not 300 on top of it.
    EXPECT_EQ(all.size(), 300u);
    std::set<std::string> titles;
    for (auto &c : all) titles.insert(c["title"].get<std::string>());
    EXPECT_EQ(titles.size(), all.size()); // generated courses get distinct titles
    auto details = body(http->Get("/api/get-course-details/300"))["data"];
    EXPECT_EQ(details["id"], 300);
    EXPECT_EQ(details["chapters"].size(), 3u);

    // The desktop client offers "br" first; the answer comes back in gzip (brotli at the library's
    // quality took seconds), and plain when nothing else is offered.
    httplib::Client raw(server.origin());
    // Keeps httplib from unpacking the body; only the header matters here.
    raw.set_decompress(false);
    // An empty encoding means the answer has no Content-Encoding header. br alone is answered
    // plain, and naming it first or with q=1.0 does not put it before gzip.
    for (const auto &[offer, encoding] : std::vector<std::pair<std::string, std::string>>{
             {"zstd, br, gzip, deflate", "gzip"}, {"br", ""}, {"br;q=1.0, gzip", "gzip"}}) {
        auto r = raw.Get("/api/get-all-courses", {{"Accept-Encoding", offer}});
        ASSERT_TRUE(r) << offer;
        EXPECT_EQ(r->get_header_value("Content-Encoding"), encoding) << offer;
    }
}

} // namespace
