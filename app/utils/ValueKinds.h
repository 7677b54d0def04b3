// Value kinds of the server's JSON, shared by every record reader and writer.
//
// The server is loosely typed: numbers arrive as texts and texts as numbers, a real may be
// written 3.0 or 3, lists may be missing or null. Each reader below absorbs one such kind and
// either yields a value or throws vk::RecordError. A record reader calls these for its keys in
// order and lets the first RecordError escape, so a record is either complete or not built.
//
// Error type: vk::RecordError (namespace vk), derived from std::runtime_error. Its what() names
// the key path that failed, e.g. "chapters[2].name: expected text".
//
// Kinds:
//   any              the JSON value as it came (null when missing); written back unchanged.
//   text             a JSON string or null; any other JSON type fails.
//   integer by text  the value's text form parsed as a decimal integer (3 and "3" pass;
//                    3.0, "3.5", "x", true and null fail). Optional sign, no blanks, int64 range.
//   real by text     the value's text form parsed as a decimal real (4, 4.5, "4.5" pass; null,
//                    booleans, "abc", NaN and infinities fail).
//   date-time        ISO-8601 text: date, then optionally "T" or a blank and a time with optional
//                    fraction and zone. Written back as yyyy-MM-ddTHH:mm:ss.mmm[uuu][Z].
//   list of X        a JSON array of objects, each read by X::fromJson; missing or null gives
//                    no list (std::nullopt), written back as an empty array.
//
// Text form: how the server's scripting language prints a value (3 -> "3", 3.0 -> "3.0",
// 1e21 -> "1e+21", true -> "true", null -> "null", "x" -> "x").
// Amount text: the shortest decimal that reads back as the same double, always with a
// fractional part (150 -> "150.0", 99.5 -> "99.5").
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- text forms and numbers -------------------------------------------------------------

// Text form of a real as the server's language prints it: "3.0", "0.1", "1e+21", "1.5e-7".
std::string realText(double value);
// Amount text (prices, totals): same form as realText.
std::string amountText(double value);
// Text form of any JSON value (strings without quotes; lists "[1, 2]"; maps "{a: 1}").
std::string textForm(const Json& value);

// Strict parsers of a whole text: nullopt when the text is not a decimal integer / real.
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);

// Numeric equality: true for JSON numbers equal to the given value (0 and 0.0 are both zero);
// texts, booleans and null are never numerically equal to anything.
bool numericEquals(const Json& value, double number);
inline bool isNumericZero(const Json& value) { return numericEquals(value, 0.0); }

// ---- date-time --------------------------------------------------------------------------

struct DateTime {
    int year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;
    int second = 0;
    int microsecond = 0;  // 0..999999
    bool utc = false;     // the text carried a zone (converted to UTC); otherwise local wall time

    static std::optional<DateTime> parse(std::string_view text);
    std::string toIso() const;       // 2024-03-01T09:30:00.000Z
    std::string dateOnly() const;    // 2024-03-01
    // Seconds since 1970-01-01 of the wall-clock fields taken as UTC.
    std::int64_t wallSecondsSinceEpoch() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// ---- field readers (obj must be a JSON object; key missing counts as null) ----------------

// Throws RecordError unless value is a JSON object; `what` names the record for the message.
void requireObject(const Json& value, const char* what);

const Json& field(const Json& obj, const char* key);  // the value, or a static null

Json any(const Json& obj, const char* key);
std::optional<std::string> text(const Json& obj, const char* key);
std::string textOr(const Json& obj, const char* key, std::string_view fallback);
void checkText(const Json& obj, const char* key);  // text or null, value dropped

std::int64_t intByText(const Json& obj, const char* key);                   // required
std::optional<std::int64_t> intByTextOpt(const Json& obj, const char* key);  // null -> nullopt
double realByText(const Json& obj, const char* key);                         // required
std::optional<double> realByTextOpt(const Json& obj, const char* key);       // null -> nullopt
// Lenient real: the text form parsed as a real, nullopt when it does not parse (never throws).
std::optional<double> lenientReal(const Json& value);

// JSON integer (not a real, not a text) or null.
std::optional<std::int64_t> jsonInt(const Json& obj, const char* key);
// JSON number (integer or real) or null, as a double.
std::optional<double> jsonNumber(const Json& obj, const char* key);
std::optional<bool> jsonBool(const Json& obj, const char* key);

DateTime dateTime(const Json& obj, const char* key);                   // required
std::optional<DateTime> dateTimeOpt(const Json& obj, const char* key);  // null -> nullopt

// Re-throws a RecordError raised while reading the value under `prefix`, with the path prefixed.
[[noreturn]] void rethrowUnder(const std::string& prefix, const RecordError& error);

// A nested record under key: nullopt when missing or null; a non-object fails.
template <class T>
std::optional<T> objectOpt(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_object())
        throw RecordError(std::string(key) + ": expected an object");
    try {
        return T::fromJson(v);
    } catch (const RecordError& e) {
        rethrowUnder(key, e);
    }
}

template <class T>
T objectRequired(const Json& obj, const char* key)
{
    auto r = objectOpt<T>(obj, key);
    if (!r)
        throw RecordError(std::string(key) + ": missing object");
    return std::move(*r);
}

// Every element of a JSON array read by T::fromJson; a non-array or a non-object element fails.
template <class T>
std::vector<T> readArray(const Json& array, const char* what = "list")
{
    if (!array.is_array())
        throw RecordError(std::string(what) + ": expected an array");
    std::vector<T> out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Json& e = array[i];
        const std::string at = std::string(what) + "[" + std::to_string(i) + "]";
        if (!e.is_object())
            throw RecordError(at + ": expected an object");
        try {
            out.push_back(T::fromJson(e));
        } catch (const RecordError& err) {
            rethrowUnder(at, err);
        }
    }
    return out;
}

// list of X: missing or null -> nullopt.
template <class T>
std::optional<std::vector<T>> listOf(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    return readArray<T>(v, key);
}

// Parses a whole answer text; malformed JSON becomes a RecordError.
Json parseText(std::string_view text);

// ---- writers ----------------------------------------------------------------------------

OJson out(const Json& value);
OJson out(const std::optional<std::string>& value);
OJson out(const std::optional<std::int64_t>& value);
OJson out(const std::optional<double>& value);
OJson out(const std::optional<bool>& value);
OJson out(const std::optional<DateTime>& value);
OJson out(const DateTime& value);

// A list as an array (empty array when there is no list).
template <class T>
OJson outList(const std::optional<std::vector<T>>& list)
{
    OJson a = OJson::array();
    if (list)
        for (const T& e : *list)
            a.push_back(e.toJson());
    return a;
}

// A list as an array, or null when there is no list.
template <class T>
OJson outListOrNull(const std::optional<std::vector<T>>& list)
{
    return list ? outList(list) : OJson();
}

template <class T>
OJson outObject(const std::optional<T>& record)
{
    return record ? record->toJson() : OJson();
}

}  // namespace vk
