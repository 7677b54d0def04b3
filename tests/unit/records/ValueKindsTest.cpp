/*
 * Exercises the vk value readers and writers with tables that pair a JSON text with the expected
 * value or failure. Most reader tests wrap the value under the key "k" with obj(), call one
 * reader, and expect a value, an empty optional or a vk::RecordError. Plain readers are held
 * against their optional forms, which excuse a missing or null value but not a wrong one. Later
 * tests combine the readers into dates, lists of records, error paths and whole-text parsing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "utils/ValueKinds.h"

using nlohmann::json;

namespace {

// The value goes through the JSON parser so that its spelling decides its kind: "3" gives an
// integer and "3.0" a real, a difference many readers here depend on.
json obj(const char* valueText) { return json{{"k", json::parse(valueText)}}; }

TEST(ValueKinds, TextFormPrintsValuesLikeTheServerLanguage)
{
    // A real keeps a fraction even when whole, so 1e2 prints as 100.0 while 150 stays 150.
    // Exponents start at 1e21 upwards and show below 0.000001, as in 1.5e-7. 18446744073709551615
    // does not fit a signed 64-bit integer and prints as a rounded real. Texts inside lists lose
    // their quotes.
    const struct {
        const char* jsonText;
        const char* text;
    } cases[] = {
        {"3", "3"},
        {"-17", "-17"},
        {"3.0", "3.0"},
        {"1e2", "100.0"},
        {"150", "150"},
        {"0.1", "0.1"},
        {"1e21", "1e+21"},
        {"1e20", "100000000000000000000.0"},
        {"1.5e-7", "1.5e-7"},
        {"0.000001", "0.000001"},
        {"-0.0", "-0.0"},
        {"123456789.125", "123456789.125"},
        {"18446744073709551615", "18446744073709552000.0"},
        {"true", "true"},
        {"null", "null"},
        {"\"x y\"", "x y"},
        {"\"\"", ""},
        {"[1, 2.5, \"a\", null]", "[1, 2.5, a, null]"},
        {"{\"a\": 1, \"b\": [true]}", "{a: 1, b: [true]}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::textForm(json::parse(c.jsonText)), c.text) << c.jsonText;
}

// Amounts are written with as few digits as still give back the same double, and with at least one
// decimal unless an exponent is used.
TEST(ValueKinds, AmountTextIsShortestRoundTripWithFraction)
{
    // 19.99 stays short, while 0.1 + 0.2 needs 17 digits because it is a different double from
    // 0.3. 5e-324 is the smallest positive double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {150, "150.0"}, {99.5, "99.5"}, {150.5, "150.5"}, {0, "0.0"}, {0.1 + 0.2, "0.30000000000000004"},
        {19.99, "19.99"}, {1e21, "1e+21"}, {-3.25, "-3.25"}, {1234567.0, "1234567.0"}, {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vk::amountText(c.value), c.text);
        // Exact equality is intended: a text that is off by the last bit would change an amount
        // when it is read back.
        EXPECT_EQ(std::strtod(vk::amountText(c.value).c_str(), nullptr), c.value) << "round trip of " << c.text;
    }
}

TEST(ValueKinds, IntegerByTextAcceptsIntegersAndDigitTextsOnly)
{
    // A sign is allowed in a text, but no space, fraction or hex form. The limits are those of a
    // signed 64-bit integer: 9223372036854775807 reads and one more fails instead of wrapping. 3.0
    // is refused as a number and as a text.
    const struct {
        const char* jsonText;
        std::optional<std::int64_t> value;  // nullopt: the read fails
    } cases[] = {
        {"3", 3},
        {"\"3\"", 3},
        {"\"-12\"", -12},
        {"\"+7\"", 7},
        {"0", 0},
        {"\"9223372036854775807\"", INT64_MAX},
        {"3.0", std::nullopt},
        {"1e2", std::nullopt},
        {"\"3.5\"", std::nullopt},
        {"\"3.0\"", std::nullopt},
        {"\"x\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"\" 3\"", std::nullopt},
        {"\"0x10\"", std::nullopt},
        {"\"9223372036854775808\"", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        const json o = obj(c.jsonText);
        if (c.value)
            EXPECT_EQ(vk::intByText(o, "k"), *c.value) << c.jsonText;
        else
            EXPECT_THROW(vk::intByText(o, "k"), vk::RecordError) << c.jsonText;
    }
    // A missing key fails the plain reader and gives an empty result from the optional one. The
    // last check shows that the optional one still fails on a value that is present but wrong.
    EXPECT_THROW(vk::intByText(json::object(), "k"), vk::RecordError);
    EXPECT_EQ(vk::intByTextOpt(json::object(), "k"), std::nullopt);
    EXPECT_EQ(vk::intByTextOpt(obj("null"), "k"), std::nullopt);
    EXPECT_THROW(vk::intByTextOpt(obj("\"1.5\""), "k"), vk::RecordError);
}

TEST(ValueKinds, RealByTextAcceptsNumbersAndNumberTexts)
{
    // The two ends of the range differ: "1e-999" is too small and reads as 0, while "1e999" is too
    // large and fails. ".5" and "5." are accepted, but a decimal comma or an exponent without
    // digits is not, nor are the names of non-finite values.
    const struct {
        const char* jsonText;
        std::optional<double> value;
    } cases[] = {
        {"4", 4.0},         {"4.5", 4.5},          {"\"4.5\"", 4.5},     {"\"-2\"", -2.0},
        {"\"1e3\"", 1000.0}, {"\".5\"", 0.5},       {"\"5.\"", 5.0},      {"\"1e-999\"", 0.0},
        {"null", std::nullopt}, {"true", std::nullopt}, {"\"abc\"", std::nullopt}, {"\"\"", std::nullopt},
        {"\"NaN\"", std::nullopt}, {"\"Infinity\"", std::nullopt}, {"\"1e999\"", std::nullopt},
        {"\"4,5\"", std::nullopt}, {"\"1e\"", std::nullopt}, {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        const json o = obj(c.jsonText);
        if (c.value)
            EXPECT_EQ(vk::realByText(o, "k"), *c.value) << c.jsonText;
        else
            EXPECT_THROW(vk::realByText(o, "k"), vk::RecordError) << c.jsonText;
    }
}

// These readers convert nothing between texts, numbers and booleans, in contrast to the ByText
// readers above.
TEST(ValueKinds, TextAndTypedReadersRejectOtherJsonTypes)
{
    EXPECT_EQ(vk::text(obj("\"مرحبا\""), "k"), "مرحبا");
    // A null and a missing key both give an empty result, and textOr puts its fallback in place of
    // the missing text.
    EXPECT_EQ(vk::text(obj("null"), "k"), std::nullopt);
    EXPECT_EQ(vk::text(json::object(), "k"), std::nullopt);
    EXPECT_EQ(vk::textOr(json::object(), "k", "No Title"), "No Title");
    for (const char* bad : {"1", "1.5", "true", "[]", "{}"})
        EXPECT_THROW(vk::text(obj(bad), "k"), vk::RecordError) << bad;

    // 7.0 is refused for its kind, and the last bad value because it does not fit a signed 64-bit
    // integer.
    EXPECT_EQ(vk::jsonInt(obj("7"), "k"), 7);
    for (const char* bad : {"7.0", "\"7\"", "true", "18446744073709551615"})
        EXPECT_THROW(vk::jsonInt(obj(bad), "k"), vk::RecordError) << bad;
    // The widening goes one way: an integer is accepted as a number, but the text "100" is not.
    EXPECT_EQ(vk::jsonNumber(obj("7"), "k"), 7.0);
    EXPECT_THROW(vk::jsonNumber(obj("\"100\""), "k"), vk::RecordError);
    // A 0 does not stand for false.
    EXPECT_EQ(vk::jsonBool(obj("false"), "k"), false);
    EXPECT_THROW(vk::jsonBool(obj("0"), "k"), vk::RecordError);
}

// Integer and real compare by value, but the value must be a JSON number: the text "0", null and
// false are not zero.
TEST(ValueKinds, NumericEqualityTreatsIntegerAndRealZeroAlike)
{
    EXPECT_TRUE(vk::isNumericZero(json::parse("0")));
    EXPECT_TRUE(vk::isNumericZero(json::parse("0.0")));
    EXPECT_TRUE(vk::isNumericZero(json::parse("-0.0")));
    EXPECT_FALSE(vk::isNumericZero(json::parse("\"0\"")));
    EXPECT_FALSE(vk::isNumericZero(json::parse("null")));
    EXPECT_FALSE(vk::isNumericZero(json::parse("false")));
    EXPECT_FALSE(vk::isNumericZero(json::parse("0.5")));
    EXPECT_TRUE(vk::numericEquals(json::parse("3"), 3.0));
    EXPECT_TRUE(vk::numericEquals(json::parse("3.0"), 3.0));
}

TEST(ValueKinds, DateTimeParsesIsoTextsAndWritesMillisecondsAndZone)
{
    // A text with an offset is moved to UTC: 01:30 at +02:00 becomes 23:30 on the day before, here
    // 29 February. A text without a zone is kept as it is and gets no Z. Fractions are written
    // with three digits, or six when the microseconds need them, and a seventh digit is cut, not
    // rounded. Days are checked against the calendar, so 2023-02-29 fails while 2024-02-29 reads.
    const struct {
        const char* text;
        const char* written;  // nullptr: not a date-time
    } cases[] = {
        {"2024-03-01T09:30:00Z", "2024-03-01T09:30:00.000Z"},
        {"2024-03-01T09:30:00.000000Z", "2024-03-01T09:30:00.000Z"},
        {"2024-03-01 09:30:00", "2024-03-01T09:30:00.000"},
        {"2024-03-01", "2024-03-01T00:00:00.000"},
        {"2024-03-01T09:30", "2024-03-01T09:30:00.000"},
        {"2024-03-01T09", "2024-03-01T09:00:00.000"},
        {"20240301T093000", "2024-03-01T09:30:00.000"},
        {"2024-03-01T09:30:00.5Z", "2024-03-01T09:30:00.500Z"},
        {"2024-03-01T09:30:00.123456Z", "2024-03-01T09:30:00.123456Z"},
        {"2024-03-01T09:30:00.1234567Z", "2024-03-01T09:30:00.123456Z"},
        {"2024-03-01T09:30:00,25", "2024-03-01T09:30:00.250"},
        {"2024-03-01T01:30:00+02:00", "2024-02-29T23:30:00.000Z"},
        {"2023-12-31T23:30:00-0100", "2024-01-01T00:30:00.000Z"},
        {"2024-03-01T09:30:00 z", "2024-03-01T09:30:00.000Z"},
        {"2024-02-29", "2024-02-29T00:00:00.000"},
        {"+012024-01-01", "+012024-01-01T00:00:00.000"},
        {"2023-02-29", nullptr},
        {"2024-13-01", nullptr},
        {"2024-00-10", nullptr},
        {"2024-03-01T24:00:00", nullptr},
        {"2024-03-01T09:60", nullptr},
        {"2024-03-01X09:30", nullptr},
        {"2024-03-01T09:30:00+", nullptr},
        {"2024-03-01T09:30:00+02:", nullptr},
        {"2024-03-01Z", nullptr},
        {"2024-3-1", nullptr},
        {"01/03/2024", nullptr},
        {"", nullptr},
        {"2024-03-01T09:30:00.Z", nullptr},
        {"2024-03-01T09:30:00Zjunk", nullptr},
    };
    for (const auto& c : cases) {
        const auto d = vk::DateTime::parse(c.text);
        if (c.written) {
            // Stops the test before the empty optional would be read.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->toIso(), c.written) << c.text;
            // The written form must itself parse to an equal value, so storing and reading again
            // does not shift the time or lose the zone.
            EXPECT_EQ(vk::DateTime::parse(d->toIso()), d) << "re-read of " << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
}

TEST(ValueKinds, DateTimeFieldReaders)
{
    // A required date must be a text that parses; a number of seconds such as 1711958400 is not
    // converted.
    EXPECT_THROW(vk::dateTime(json::object(), "k"), vk::RecordError);
    EXPECT_THROW(vk::dateTime(obj("null"), "k"), vk::RecordError);
    EXPECT_THROW(vk::dateTime(obj("1711958400"), "k"), vk::RecordError);
    EXPECT_THROW(vk::dateTime(obj("\"yesterday\""), "k"), vk::RecordError);
    // The optional reader excuses the null but not a text that is no date.
    EXPECT_EQ(vk::dateTimeOpt(obj("null"), "k"), std::nullopt);
    EXPECT_THROW(vk::dateTimeOpt(obj("\"soon\""), "k"), vk::RecordError);
    const auto d = vk::dateTime(obj("\"2024-04-01 18:00:00\""), "k");
    EXPECT_EQ(d.dateOnly(), "2024-04-01");
    // One day of 86400 seconds plus one second.
    EXPECT_EQ(vk::DateTime::parse("1970-01-02T00:00:01Z")->wallSecondsSinceEpoch(), 86401);
}

// The smallest record that the list helpers can work with: a static fromJson that throws on bad
// input and a toJson for writing.
struct Item {
    int n = 0;
    static Item fromJson(const json& j)
    {
        // Checked before the field is read, so a number or null inside a list fails as an element
        // that is no object.
        vk::requireObject(j, "item");
        return Item{static_cast<int>(vk::intByText(j, "n"))};
    }
    nlohmann::ordered_json toJson() const { return {{"n", n}}; }
};

TEST(ValueKinds, ListsAreNoListWhenMissingAndFailOnAnyBadElement)
{
    // A missing or null list gives no list, while [] gives a list with no elements, and callers
    // can tell the two apart.
    EXPECT_EQ(vk::listOf<Item>(json::object(), "k"), std::nullopt);
    EXPECT_EQ(vk::listOf<Item>(obj("null"), "k"), std::nullopt);
    EXPECT_EQ(vk::listOf<Item>(obj("[]"), "k")->size(), 0u);
    // The second n is the text "2", which intByText turns into a number, so conversion inside
    // elements works through the list reader too.
    const auto list = vk::listOf<Item>(obj(R"([{"n": 1}, {"n": "2"}])"), "k");
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].n, 2);
    // The second input is a JSON text that merely holds brackets. The last two have a good first
    // element and must fail all the same.
    for (const char* bad : {"{}", "\"[]\"", "[1]", "[{\"n\": 1}, null]", "[{\"n\": 1}, {\"n\": 1.5}]"})
        EXPECT_THROW(vk::listOf<Item>(obj(bad), "k"), vk::RecordError) << bad;

    // On writing, the absent list can go out in two ways: outList turns it into [], outListOrNull
    // keeps it visible as null.
    EXPECT_EQ(vk::outList(std::optional<std::vector<Item>>()).dump(), "[]");
    EXPECT_EQ(vk::outListOrNull(std::optional<std::vector<Item>>()).dump(), "null");
}

// The message leads from the key through the zero-based index to the field: the bad value sits in
// the second element, hence k[1].n.
TEST(ValueKinds, ErrorsNameThePathOfTheBadValue)
{
    try {
        vk::listOf<Item>(obj(R"([{"n": 1}, {"n": "x"}])"), "k");
        // Reached when nothing was thrown; without it the test would then pass unnoticed.
        FAIL() << "expected a RecordError";
    } catch (const vk::RecordError& e) {
        EXPECT_STREQ(e.what(), "k[1].n: expected an integer");
    }
}

TEST(ValueKinds, ParseTextTurnsMalformedJsonIntoRecordError)
{
    // Three different failures of the JSON library must arrive as one error type: a text that
    // breaks off, a well-formed number too large for a double, and a byte that is not valid UTF-8.
    EXPECT_THROW(vk::parseText("{\"a\": "), vk::RecordError);
    EXPECT_THROW(vk::parseText("1e999"), vk::RecordError);
    EXPECT_THROW(vk::parseText("\"\xff\""), vk::RecordError);
    EXPECT_EQ(vk::parseText("[1]").size(), 1u);
}

}  // namespace
