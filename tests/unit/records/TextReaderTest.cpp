// The short-course list read straight from the answer's text must give what parsing the text and reading the
// tree gives: the same records, or a failure for both.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseText.h"
#include "utils/ValueKindsText.h"

namespace {

using nlohmann::json;

// Reference side of each comparison. A vk::RecordError becomes an empty optional, so that failure
// can be compared as a value; an exception of another type is not caught and fails the test.
std::optional<std::vector<Course>> viaTree(const std::string& text, const char* dataKey)
{
    try {
        const json j = vk::parseText(text);
        // Stands in for the list when the top level is not an object or lacks the key, so
        // coursesFromJson decides what a missing list means. It is static because `list` may point
        // at it. The key is looked for before j[dataKey] since operator[] on a const nlohmann
        // object needs the key to exist.
        static const json null;
        const json* list = &j;
        if (dataKey)
            list = j.is_object() && j.contains(dataKey) ? &j[dataKey] : &null;
        return coursesFromJson(*list);
    } catch (const vk::RecordError&) {
        return std::nullopt;
    }
}

// Counterpart of viaTree on the text itself, with the same rule for failures. A null dataKey means
// the whole text is the list.
std::optional<std::vector<Course>> viaText(const std::string& text, const char* dataKey)
{
    try {
        return coursesFromText(text, dataKey);
    } catch (const vk::RecordError&) {
        return std::nullopt;
    }
}

bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The ASSERT lines return from this helper only, so after a mismatch the caller's loop still goes
// on to its next text.
void expectSameOutcome(const std::string& text, const char* dataKey)
{
    const auto tree = viaTree(text, dataKey);
    const auto direct = viaText(text, dataKey);
    ASSERT_EQ(tree.has_value(), direct.has_value()) << (dataKey ? dataKey : "(whole)") << ": " << text;
    // Both sides failed, which counts as agreement; their error messages are not compared.
    if (!tree)
        return;
    // Must hold before the loop, which indexes both lists by the size of the first.
    ASSERT_EQ(tree->size(), direct->size()) << text;
    for (std::size_t i = 0; i < tree->size(); ++i) {
        const Course& a = (*tree)[i];
        const Course& b = (*direct)[i];
        EXPECT_EQ(a.id, b.id) << text;
        EXPECT_EQ(a.title, b.title) << text;
        EXPECT_EQ(a.image, b.image) << text;
        EXPECT_TRUE(same(a.price, b.price)) << a.price << " " << b.price << ": " << text;
        EXPECT_TRUE(same(a.discountPrice, b.discountPrice)) << text;
        EXPECT_EQ(a.assignedInstructor, b.assignedInstructor) << text;
    }
}

// Course objects that read, fail, or test how numbers, texts and keys are taken.
const char* const kElements[] = {
    R"({"id": 4})",
    "{\"id\": 4 , \"price\": 2500 ,\"discount_price\": 1.5\t\r\n, \"thumbnail\": null , \"x\": true }",
    R"({"id": 4, "title": "Arabic \u0639\u0631\u0628\u064a", "image": "x.png", "price": 100, "discount_price": 79.5})",
    R"({"id": 4, "assigned_instructor": "Ann", "thumbnail": null, "purchase_price": null, "quiz_id": null})",
    R"({"id": -0, "price": -0, "discount_price": -0.0})",
    R"({"id": 9223372036854775807, "price": 18446744073709551615, "discount_price": 123456789012345678901234567890})",
    R"({"id": 9223372036854775808})",
    R"({"id": -9223372036854775808, "price": 1e308, "discount_price": 4.9e-324})",
    R"({"id": 4, "price": 1e-400, "discount_price": -1E-400})",
    R"({"id": 4, "price": 0.1, "discount_price": 2.5E+3})",
    R"({"id": 1, "id": 2, "title": "a", "title": null})",
    R"({"i\u0064": 7, "title": "tab\tnew\nline \"q\" \\ \/ \ud83d\ude00"})",
    R"({"id": 4, "extra": {"deep": [1, 2.5, "x", true, false, null, {"a": []}]}, "tags": []})",
    R"({})",
    R"({"id": "4"})",
    R"({"id": 4.0})",
    R"({"id": 1e2})",
    R"({"id": 4, "price": "100"})",
    R"({"id": 4, "discount_price": "0"})",
    R"({"id": 4, "title": 5})",
    R"({"id": 4, "assigned_instructor": ["a"]})",
    R"({"id": 4, "thumbnail": 1})",
    R"({"id": 4, "purchase_price": "100"})",
    R"({"id": 4, "quiz_id": "3"})",
    R"({"id": 4, "quiz_id": 3.5})",
    R"({"id": 4, "quiz_id": true})",
    R"({"id": 4, "price": 1e400})",
    R"({"id": 4, "extra": 1e400})",
    R"({"id": 4, "extra": 01})",
    R"({"id": 4, "extra": 1.})",
    R"({"id": 4, "extra": -})",
    R"({"id": 4, "extra": .5})",
    R"({"id": 4, "extra": +1})",
    R"({"id": 4, "extra": tru})",
    R"({"id": 4, "extra": nul})",
    R"({"id": 4, "extra": "\ud800"})",
    R"({"id": 4, "extra": "\x"})",
    "{\"id\": 4, \"extra\": \"raw\x01control\"}",
    "{\"id\": 4, \"extra\": \"bad \xC3\x28 utf8\"}",
    R"({"id": 4, "extra": [1, 2,]})",
    R"({"id": 4,})",
    R"({"id": 4, "title": "a": "b"}, "x": 1})",
    R"({"id": 4, "extra": "a": 1}, "y": [2]})",
    R"(2)",
    R"("text")",
    R"(null)",
    R"([])",
};

// Some elements close their object early, such as {"id": 4, "title": "a": "b"}, "x": 1}, so the
// damage reaches into the text around them. That is why each one is tried in several surroundings.
TEST(RecordsTextReader, AgreesWithTheTreeReaderElementByElement)
{
    // Set before either reader runs, so both build their courses under the same default.
    Course::setDefaultImage("https://cdn.example.test/default-course.png");
    for (const char* element : kElements) {
        const std::string e(element);
        expectSameOutcome("[" + e + "]", nullptr);
        // Good records on both sides show whether the reader goes on at the right place: one that
        // stops too early or too late in the middle element would spoil the third.
        expectSameOutcome("[{\"id\": 1}, " + e + ", {\"id\": 3}]", nullptr);
        // Here the list has members before and after it, which the text reader has to get past as
        // well.
        expectSameOutcome(R"({"success": true, "data": [)" + e + R"(], "message": "ok"})", "data");
    }
}

TEST(RecordsTextReader, AgreesOnTheListAndTheEnvelope)
{
    // A repeated "data" matters because the tree keeps the last value: of [{"id": 1}] and then
    // [{"id": 2}, {"id": 3}] it gives two records, and a bad first list followed by a good one
    // still reads.
    const char* const texts[] = {
        "[]", "  [ ]  ", "\xEF\xBB\xBF[{\"id\": 1}]", "[{\"id\": 1}] x", "[{\"id\": 1}", "", "   ", "[{\"id\": 1}]]",
        "{}", "null", "5", "\"x\"", "true", "[1]", "[[]]", "[{\"id\": 1}, 2]",
        R"({"data": null})", R"({"data": {}})", R"({"data": [{"id": 1}]})", R"({"message": "no data"})",
        R"({"data": [{"id": 1}], "data": [{"id": 2}, {"id": 3}]})", R"({"data": [{"id": "bad"}], "data": [{"id": 2}]})",
        R"({"data": [{"id": 2}], "data": [{"id": "bad"}]})", R"({"data": [{"id": 2}], "data": 7})",
        R"({"data": [{"id": "bad"}], "other": tru})", R"({"data": [{"id": 1}], "other": [1, 2})",
        R"({"data": [{"id": 1}]} {"data": []})", R"([{"id": 1}, {"id": "2"}, {"id": 3.5}])",
    };
    // Each text is read both ways, so a bare list also meets a reader looking for "data", and an
    // envelope meets one expecting a list.
    for (const char* t : texts) {
        expectSameOutcome(t, nullptr);
        expectSameOutcome(t, "data");
    }
    // A NUL byte ends the text for a full parse wherever it stands outside a string; inside one it is an error.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL; a std::string made from a plain literal would end
    // at the first one.
    for (const std::string& t : {"[{\"id\": 1}]\0i"s, "[{\"id\": 1}\0]"s, "[{\"id\": \"a\0b\"}]"s, "\0[]"s,
                                 "{\"data\": [{\"id\": 2}]}\0{"s}) {
        expectSameOutcome(t, nullptr);
        expectSameOutcome(t, "data");
    }
}

// A body read where it lies (the network layer leaves room after it) reads as the same text copied does, whatever
// the bytes after it hold.
TEST(RecordsTextReader, ReadsABodyWhereItLiesWhateverFollowsIt)
{
    using namespace std::string_literals;
    // The cut-off texts are ones that the following bytes could seem to complete: after "id": 1 a
    // fill of '1' would give 11, after "price": 2 an 'e' would begin an exponent, and after "a a
    // quote would close the string.
    std::vector<std::string> texts = {"[{\"id\": 1}]\0i"s, "[{\"id\": 1}\0]"s, "{\"data\": [{\"id\": 2}]}\0{"s, "[{\"id\": 1"s,
                                      "[{\"id\": 1, \"price\": 2"s, "[{\"id\": 1}, {\"title\": \"a"s};
    for (const char* element : kElements)
        texts.push_back("[" + std::string(element) + "]");
    for (const std::string& text : texts)
        for (const char fill : {'1', '"', '\\', '\0', ' ', 'e'}) {
            // The buffer really holds kReadAhead bytes after the text, the same count that is
            // passed to TextBuffer below. It must outlive `body`, which only points into it.
            const std::string buffer = text + std::string(vk::kReadAhead, fill);
            const std::string_view body(buffer.data(), text.size());
            // Both stay empty when their reader throws, so a failure on one side alone shows up as
            // a difference in the final comparison.
            std::optional<std::vector<Course>> copied, inPlace;
            try {
                copied = coursesFromText(text);
            } catch (const vk::RecordError&) {
            }
            try {
                inPlace = coursesFromBuffer(vk::TextBuffer(body, vk::kReadAhead), nullptr);
            } catch (const vk::RecordError&) {
            }
            EXPECT_EQ(copied, inPlace) << text << " followed by " << fill;
        }
}

TEST(RecordsTextReader, ReadsALargeCatalogue)
{
    std::string text = R"({"success": true, "data": [)";
    for (int i = 0; i < 10000; ++i) {
        if (i)
            text += ',';
        // Prices run from 0 to 1500 in steps of 250, and each third record has a fractional
        // discount. For i = 9 the id is 10, the price 9 % 7 * 250 = 500 and the discount 99.5; for
        // i = 8 they are 9, 250 and 0.
        text += R"({"id": )" + std::to_string(i + 1) + R"(, "title": "دورة )" + std::to_string(i) +
                R"(", "image": "https://lms.example.test/uploads/c)" + std::to_string(i) + R"(.png", "price": )" +
                std::to_string(i % 7 * 250) + R"(, "discount_price": )" + (i % 3 ? "0" : "99.5") +
                R"(, "assigned_instructor": "Ann", "thumbnail": null, "purchase_price": null, "quiz_id": null})";
    }
    text += R"(], "message": "ok"})";
    expectSameOutcome(text, "data");
    // Needed besides the comparison, which would also be satisfied if both readers failed.
    EXPECT_EQ(coursesFromText(text, "data").size(), 10000u);
}

// An answer that says it succeeded is read from its text; any other (refused, no `success`, one that is not a
// boolean, not JSON, a list that does not read) is left to the tree, where the caller tells the reasons apart.
TEST(RecordsTextReader, TakesFromTheTextOnlyAnAnswerThatSaysItSucceeded)
{
    // The cases that expect a count need the text reader, so without one the test is skipped
    // instead of failing.
    if (!vk::textReaderAvailable())
        GTEST_SKIP() << "no text reader on this processor";
    struct Case {
        const char* text;
        int courses;  // -1: left to the tree
    };
    // With `success` repeated, the last one decides: true then false is left to the tree, false
    // then true is read. An empty list expects 0, which keeps it apart from -1.
    const Case cases[] = {
        {R"({"success": true, "data": [{"id": 1}, {"id": 2}]})", 2},
        {R"({"data": [{"id": 1}], "message": {"a": [1]}, "success": true})", 1},
        {R"({"success": true, "data": []})", 0},
        {R"({"success": false, "data": [{"id": 1}]})", -1},
        {R"({"data": [{"id": 1}]})", -1},
        {R"({"success": "true", "data": [{"id": 1}]})", -1},
        {R"({"success": 1, "data": [{"id": 1}]})", -1},
        {R"({"success": true, "success": false, "data": [{"id": 1}]})", -1},
        {R"({"success": false, "success": true, "data": [{"id": 1}]})", 1},
        {R"({"success": true, "data": [{"id": 1}]})", 1},
        {R"({"success": true, "data": [{"id": "1"}]})", -1},
        {R"({"success": true})", -1},
        {R"({"success": true, "data": [{"id": 1}]} x)", -1},
        {R"({"success": tru, "data": []})", -1},
        {R"({"success": true, "data": [], "other": [1,]})", -1},
        {R"([{"id": 1}])", -1},
    };
    for (const Case& c : cases) {
        const auto read = coursesOfSucceededAnswer(c.text, "data");
        EXPECT_EQ(read ? static_cast<int>(read->size()) : -1, c.courses) << c.text;
        if (read) {
            // What the tree reads of the same answer: `success` true, and the same list.
            const json tree = vk::parseText(c.text);
            EXPECT_EQ(tree["success"], true) << c.text;
            EXPECT_EQ(*read, coursesFromJson(tree["data"])) << c.text;
        }
    }
}

}  // namespace
