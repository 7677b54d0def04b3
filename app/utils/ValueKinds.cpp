/*
 * Turns loosely typed JSON members into C++ values and back. The keyed readers fetch a member
 * through field(), which makes a missing key look like null, and convert it with helpers such as
 * intOf(), realOf() or DateTime::parse(). Those helpers return nullopt on bad input, and the keyed
 * readers turn that into a RecordError naming the key through fail(). rethrowUnder() then adds the
 * parent's path as the error travels outwards. textForm() and realText() print values as text,
 * while the out() overloads build the JSON that is written back.
 */
#include "utils/ValueKinds.h"
#include "utils/ValueKindsText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace vk {

namespace {

// field() returns a reference to this for a missing key, so it has to outlive the call and stay
// null.
const Json kNull;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any int year).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so the leap day falls at its end and January and February
    // belong to the year before. For 1970-01-01 that gives y = 1969, era 4, yoe 369, doy 306 and
    // doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Division truncates towards zero, so negative years are
    // shifted first to round down; yoe then stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The -3 wraps as unsigned, but m is above 2 in that branch, so the sum comes back as 0..9.
    // The 153 is the number of days in five months counted from March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Exact inverse of daysFromCivil(), with the same March-based year. Day 0 becomes 719468, era
    // 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January; the final + (m <= 2) lifts
    // 1969 to 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must already be within 1..12, since it indexes the table directly.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

std::string pad(std::int64_t v, int width)
{
    // The width counts digits only and the minus sign comes on top, so pad(-44, 6) is "-000044".
    // Longer numbers are never cut.
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// Reads exactly two digits at pos.
bool twoDigits(std::string_view t, std::size_t& pos, int& out)
{
    // On failure neither pos nor out changes. DateTime::parse() relies on that to treat minutes
    // and seconds as optional.
    if (pos + 2 > t.size() || !isDigit(t[pos]) || !isDigit(t[pos + 1]))
        return false;
    out = (t[pos] - '0') * 10 + (t[pos + 1] - '0');
    pos += 2;
    return true;
}

void appendTextForm(std::string& out, const Json& value, int depth)
{
    // Bounds the recursion, so deeply nested input ends in a RecordError and not in an exhausted
    // stack. The outermost value has depth 0.
    if (depth > 512)
        throw RecordError("value nested too deeply");
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::string:
        // Strings go in without quotes or escaping, even inside lists and maps, so ["a, b"] and
        // ["a", "b"] print alike. The text form cannot be parsed back.
        out += value.get_ref<const std::string&>();
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // The server's language has no unsigned integers: such a literal arrives as a real.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            out += std::to_string(u);
        else
            out += realText(static_cast<double>(u));
        break;
    }
    case Json::value_t::number_float:
        out += realText(value.get<double>());
        break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& e : value) {
            if (!first)
                out += ", ";
            first = false;
            appendTextForm(out, e, depth + 1);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += it.key();
            out += ": ";
            appendTextForm(out, it.value(), depth + 1);
        }
        out += '}';
        break;
    }
    default:
        out += "<binary>";
        break;
    }
}

[[noreturn]] void fail(const char* key, const char* expected)
{
    // The message starts with the key so that rethrowUnder() can put a parent path in front of it.
    // Being noreturn, it can end a reader that has no value to return.
    throw RecordError(std::string(key) + ": expected " + expected);
}

}  // namespace

// ---- text forms and numbers -------------------------------------------------------------

std::string realText(double value)
{
    // NaN and infinities have to leave here, because to_chars prints them without the exponent
    // that the code below searches for.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits and decimal exponent, e.g. 1.5e-07.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (isDigit(c))
            digits += c;
    const int exp10 = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    const int k = static_cast<int>(digits.size());
    // Example: 150 gives "1.5e+02", so digits "15", k = 2 and n = 3. A value of n at or below 0
    // means the number starts with zeros after the point.
    const int n = exp10 + 1;  // position of the decimal point relative to the digits

    std::string s;
    // All digits lie before the point: for 150 one zero is added and then ".0", giving "150.0".
    // Values from 1e21 on have n = 22 or more and take the exponent form.
    if (k <= n && n <= 21) {
        s = digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 99.5 has digits "995" and n = 2.
        s = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small values stay plain down to n = -5, so 1.5e-6 prints as "0.0000015"; 1.5e-7 has n =
        // -6 and goes to the branch below.
        s = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        s = digits.substr(0, 1);
        if (k > 1)
            s += "." + digits.substr(1);
        s += 'e';
        // The sign is written apart and the exponent has no leading zeros: "1e+21" and "1.5e-7",
        // where to_chars would pad to two digits.
        s += (n - 1 >= 0) ? "+" : "-";
        s += std::to_string(std::abs(n - 1));
    }
    return sign + s;
}

std::string amountText(double value) { return realText(value); }

std::string textForm(const Json& value)
{
    std::string out;
    appendTextForm(out, value, 0);
    return out;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    // std::from_chars takes a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const std::size_t digitsAt = (!text.empty() && text.front() == '-') ? 1 : 0;
    if (text.size() <= digitsAt || !isDigit(text[digitsAt]))
        return std::nullopt;
    std::int64_t v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // The whole text must be used up: "3.0" stops at the point and yields nullopt, as does a
    // number outside the int64 range.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text)
{
    // Grammar: [+-] (digits [. digits] | . digits) [(e|E) [+-] digits]
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // from_chars takes no plus sign either, so conversion starts behind the sign, which is put
    // back at the end. The scan below checks the grammar first, because from_chars alone would
    // also take words such as "inf" and "nan".
    const std::size_t numberAt = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++intDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double v = 0;
    const char* first = text.data() + numberAt;
    const char* last = text.data() + text.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves v untouched, so the
    // text itself has to tell them apart.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is not a usable number. Decide by the
        // decimal magnitude: position of the first non-zero digit plus the exponent.
        std::int64_t magnitude = 0;
        bool nonZero = false;
        std::size_t j = numberAt;
        // The place of a digit is 1 for the last one before the point, 0 for the first one after
        // it, then -1 and so on. "1e400" has magnitude 1 and exponent 400, which is too large.
        // "0.001e-400" has magnitude -2, so the sum is -402 and the result is zero.
        std::int64_t place = static_cast<std::int64_t>(intDigits);
        for (; j < text.size() && text[j] != 'e' && text[j] != 'E'; ++j) {
            if (text[j] == '.')
                continue;
            if (text[j] != '0' && !nonZero) {
                nonZero = true;
                magnitude = place;
            }
            --place;
        }
        std::int64_t exponent = 0;
        if (j < text.size()) {
            ++j;
            const bool negExp = j < text.size() && text[j] == '-';
            if (j < text.size() && (text[j] == '-' || text[j] == '+'))
                ++j;
            // Capped at a million so that a very long exponent cannot overflow the integer.
            for (; j < text.size(); ++j)
                exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), 1000000);
            if (negExp)
                exponent = -exponent;
        }
        if (nonZero && magnitude + exponent > 0)
            return std::nullopt;
        v = 0;
    } else if (res.ec != std::errc() || res.ptr != last) {
        return std::nullopt;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    // text cannot be empty here, as at least one digit was found. "-0" keeps its sign and gives
    // -0.0.
    return text.front() == '-' ? -v : v;
}

bool numericEquals(const Json& value, double number)
{
    if (value.is_number_integer() || value.is_number_unsigned()) {
        if (value.is_number_unsigned())
            return static_cast<double>(value.get<std::uint64_t>()) == number;
        // Integers are compared as doubles, so beyond 2^53 they are rounded before the comparison.
        return static_cast<double>(value.get<std::int64_t>()) == number;
    }
    if (value.is_number_float())
        return value.get<double>() == number;
    return false;
}

// ---- date-time --------------------------------------------------------------------------

std::optional<DateTime> DateTime::parse(std::string_view t)
{
    // Reads from left to right with pos as the only cursor. A part that is not recognised leaves
    // pos where it is, and the check for the end of the text then rejects the whole input.
    std::size_t pos = 0;
    std::int64_t year = 0;
    int month = 0, day = 0;

    bool negative = false;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
        negative = t[pos] == '-';
        ++pos;
    }
    std::size_t run = 0;
    while (pos + run < t.size() && isDigit(t[pos + run]))
        ++run;
    // Eight digits without a sign. The results of twoDigits() can be ignored, since the run has
    // already proved that these four characters are digits.
    if (run == 8 && pos == 0) {  // compact 20240115
        year = std::atoi(std::string(t.substr(0, 4)).c_str());
        pos = 4;
        twoDigits(t, pos, month);
        twoDigits(t, pos, day);
    } else {
        // The extended form takes a year of four to six digits, with or without a sign, and needs
        // a hyphen behind it. A signed run of eight digits therefore fails here.
        if (run < 4 || run > 6 || pos + run >= t.size() || t[pos + run] != '-')
            return std::nullopt;
        year = std::atoi(std::string(t.substr(pos, run)).c_str());
        pos += run + 1;
        if (!twoDigits(t, pos, month) || pos >= t.size() || t[pos] != '-')
            return std::nullopt;
        ++pos;
        if (!twoDigits(t, pos, day))
            return std::nullopt;
    }
    if (negative)
        year = -year;
    // The order matters: daysInMonth() may be called only once the month is known to be in range.
    // It also turns away dates such as 2023-02-29.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micro = 0;
    bool zone = false;
    int offsetMinutes = 0;
    if (pos < t.size()) {
        if (t[pos] != 'T' && t[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!twoDigits(t, pos, hour))
            return std::nullopt;
        // Skips a colon only when a digit follows, so "0930" and "09:30" both pass, while the
        // colon in "09:" stays unread and fails the end check.
        auto optColon = [&] {
            if (pos < t.size() && t[pos] == ':' && pos + 1 < t.size() && isDigit(t[pos + 1]))
                ++pos;
        };
        optColon();
        if (twoDigits(t, pos, minute)) {
            optColon();
            if (twoDigits(t, pos, second)) {
                if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
                    ++pos;
                    int n = 0;
                    while (pos < t.size() && isDigit(t[pos])) {
                        // Digits past the sixth are read but dropped without rounding. Shorter
                        // fractions are filled up below, so ".5" becomes 500000 microseconds.
                        if (n < 6) {
                            micro = micro * 10 + (t[pos] - '0');
                            ++n;
                        }
                        ++pos;
                    }
                    if (n == 0)
                        return std::nullopt;
                    for (; n < 6; ++n)
                        micro *= 10;
                }
            }
        }
        if (pos < t.size()) {
            std::size_t z = pos;
            if (t[z] == ' ')
                ++z;
            if (z < t.size() && (t[z] == 'Z' || t[z] == 'z')) {
                zone = true;
                pos = z + 1;
            } else if (z < t.size() && (t[z] == '+' || t[z] == '-')) {
                const int sign = t[z] == '-' ? -1 : 1;
                pos = z + 1;
                int oh = 0, om = 0;
                if (!twoDigits(t, pos, oh))
                    return std::nullopt;
                const bool colon = pos < t.size() && t[pos] == ':';
                if (colon)
                    ++pos;
                // Offset minutes may be left out only when the text ends right after the hours:
                // "+05", "+0530" and "+05:30" pass, "+05:" does not.
                if ((colon || pos < t.size()) && !twoDigits(t, pos, om))
                    return std::nullopt;
                if (oh > 23 || om > 59)
                    return std::nullopt;
                zone = true;
                offsetMinutes = sign * (oh * 60 + om);
            }
        }
        if (pos != t.size())
            return std::nullopt;
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    if (year > 999999 || year < -999999)
        return std::nullopt;

    DateTime d;
    d.utc = zone;
    d.microsecond = micro;
    // Covers a text without a zone as well as "Z" and "+00:00"; the fields need no shift, and only
    // utc tells the cases apart.
    if (offsetMinutes == 0) {
        d.year = static_cast<int>(year);
        d.month = month;
        d.day = day;
        d.hour = hour;
        d.minute = minute;
        d.second = second;
        return d;
    }
    // The offset is subtracted to reach UTC. 2024-03-01T00:30+02:00 is 5400 seconds before
    // midnight, so it becomes 22:30 on 29 February.
    std::int64_t secs = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400
        + hour * 3600 + minute * 60 + second - static_cast<std::int64_t>(offsetMinutes) * 60;
    // Rounds down for times before 1970 too: -1 second gives day -1 and rest 86399, or 23:59:59.
    // Plain division would give day 0 and a negative rest.
    std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    std::int64_t rest = secs - days * 86400;
    std::int64_t y;
    unsigned m, dd;
    civilFromDays(days, y, m, dd);
    if (y > 999999 || y < -999999)  // keep every value writable in the six-digit year form
        return std::nullopt;
    d.year = static_cast<int>(y);
    d.month = static_cast<int>(m);
    d.day = static_cast<int>(dd);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest % 3600 / 60);
    d.second = static_cast<int>(rest % 60);
    return d;
}

std::string DateTime::toIso() const
{
    // Years outside 0..9999 get a sign and six digits, a form that parse() accepts again.
    std::string s = (year >= 0 && year <= 9999) ? pad(year, 4) : (year < 0 ? pad(year, 6) : "+" + pad(year, 6));
    s += "-" + pad(month, 2) + "-" + pad(day, 2) + "T" + pad(hour, 2) + ":" + pad(minute, 2) + ":"
        + pad(second, 2) + "." + pad(microsecond / 1000, 3);
    // Milliseconds are always written, and the three further digits only when they are not all
    // zero: 120000 gives ".120" and 123456 gives ".123456".
    if (microsecond % 1000 != 0)
        s += pad(microsecond % 1000, 3);
    if (utc)
        s += 'Z';
    return s;
}

std::string DateTime::dateOnly() const { return pad(year, 4) + "-" + pad(month, 2) + "-" + pad(day, 2); }

std::int64_t DateTime::wallSecondsSinceEpoch() const
{
    // Neither utc nor the microseconds enter the result, so two values with equal fields give the
    // same number whether or not they carried a zone.
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600
        + minute * 60 + second;
}

// ---- field readers ----------------------------------------------------------------------

void requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw RecordError(std::string(what) + ": expected an object");
}

const Json& field(const Json& obj, const char* key)
{
    // The reference points into obj or at kNull, so it must not be kept beyond the life of obj or
    // across a change to it.
    const auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

Json any(const Json& obj, const char* key) { return field(obj, key); }

std::optional<std::string> text(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return std::nullopt;
    fail(key, "text");
}

std::string textOr(const Json& obj, const char* key, std::string_view fallback)
{
    // The fallback replaces only a missing or null value. An empty string is kept, and a value of
    // another type still throws.
    auto v = text(obj, key);
    return v ? std::move(*v) : std::string(fallback);
}

// Used for its exception alone: a wrong type fails the record although the text is not needed.
void checkText(const Json& obj, const char* key) { (void)text(obj, key); }

namespace {

std::optional<std::int64_t> intOf(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::number_integer:
        return v.get<std::int64_t>();
    // The JSON parser stores non-negative integers such as 3 as unsigned, so this is the common
    // case and not a rare one. Values above the int64 range yield nullopt.
    case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return std::nullopt;
    }
    case Json::value_t::string:
        return parseInteger(v.get_ref<const std::string&>());
    default:  // reals print with a point or exponent; null, booleans and containers are not digits
        return std::nullopt;
    }
}

std::optional<double> realOf(const Json& v)
{
    // Booleans are not numbers to the JSON library, so true falls through to nullopt, as null
    // does.
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return parseReal(v.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace

std::int64_t intByText(const Json& obj, const char* key)
{
    if (auto v = intOf(field(obj, key)))
        return *v;
    // Reached for a missing or null member too, which is what makes the key required;
    // intByTextOpt() lets those through before it converts.
    fail(key, "an integer");
}

std::optional<std::int64_t> intByTextOpt(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (auto i = intOf(v))
        return i;
    fail(key, "an integer");
}

double realByText(const Json& obj, const char* key)
{
    if (auto v = realOf(field(obj, key)))
        return *v;
    fail(key, "a number");
}

std::optional<double> realByTextOpt(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (auto r = realOf(v))
        return r;
    fail(key, "a number");
}

std::optional<double> lenientReal(const Json& value) { return realOf(value); }

std::optional<std::int64_t> jsonInt(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    // The type is tested first because intOf() would also accept a text such as "3". An integer
    // beyond int64 passes the test but still ends in fail().
    if (v.is_number_integer() || v.is_number_unsigned())
        if (auto i = intOf(v))
            return i;
    fail(key, "a JSON integer");
}

std::optional<double> jsonNumber(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (v.is_number())
        return v.get<double>();
    fail(key, "a JSON number");
}

std::optional<bool> jsonBool(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (v.is_boolean())
        return v.get<bool>();
    fail(key, "a boolean");
}

DateTime dateTime(const Json& obj, const char* key)
{
    if (auto d = dateTimeOpt(obj, key))
        return *d;
    // Only a missing or null member gets here, because dateTimeOpt() itself throws on a malformed
    // one.
    fail(key, "a date-time");
}

std::optional<DateTime> dateTimeOpt(const Json& obj, const char* key)
{
    const Json& v = field(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (v.is_string())
        if (auto d = DateTime::parse(v.get_ref<const std::string&>()))
            return d;
    fail(key, "a date-time");
}

void rethrowUnder(const std::string& prefix, const RecordError& error)
{
    // Paths grow from the inside out: "name: expected text" under "chapters[2]" becomes
    // "chapters[2].name: expected text".
    throw RecordError(prefix + "." + error.what());
}

Json parseText(std::string_view text)
{
    try {
        // Library exceptions are turned into RecordError, so callers have one error type for
        // malformed text and for wrong members.
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw RecordError(std::string("not JSON: ") + e.what());
    }
}

bool textReaderAvailable()
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    // The processor is asked on the first call only, and the static keeps the answer.
    static const bool available = __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul");
    return available;
#else
    return true;
#endif
}

// ---- writers ----------------------------------------------------------------------------

OJson out(const Json& value) { return OJson(value); }
// An empty optional becomes JSON null in this and the following overloads, as a default-built
// OJson is null.
OJson out(const std::optional<std::string>& value) { return value ? OJson(*value) : OJson(); }
OJson out(const std::optional<std::int64_t>& value) { return value ? OJson(*value) : OJson(); }
OJson out(const std::optional<double>& value) { return value ? OJson(*value) : OJson(); }
OJson out(const std::optional<bool>& value) { return value ? OJson(*value) : OJson(); }
OJson out(const std::optional<DateTime>& value) { return value ? OJson(value->toIso()) : OJson(); }
OJson out(const DateTime& value) { return OJson(value.toIso()); }

}  // namespace vk
