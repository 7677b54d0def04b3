// Reading list answers straight from their text with simdjson On-Demand (see ValueKindsText.h). The walk visits every value once, in document order, and checks what a
// full parse would: so a malformed value in a member no record reads still fails the answer.
#include "utils/ValueKindsText.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <exception>

namespace od = simdjson::ondemand;

namespace vk {

namespace {

const Token kNullToken;

[[noreturn]] void notJson(simdjson::error_code error)
{
    throw RecordError(std::string("not JSON: ") + simdjson::error_message(error));
}

void check(simdjson::error_code error)
{
    if (error)
        notJson(error);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A JSON number literal: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?  Yields its kind, or fails.
Token::Type numberType(std::string_view t)
{
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        return i - from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (digits() == 0)
        notJson(simdjson::NUMBER_ERROR);
    bool real = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        real = true;
        if (digits() == 0)
            notJson(simdjson::NUMBER_ERROR);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        real = true;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            notJson(simdjson::NUMBER_ERROR);
    }
    if (i != t.size())
        notJson(simdjson::NUMBER_ERROR);
    return real ? Token::Type::Real : Token::Type::Integer;
}

// The value of a number literal as a full parse gives it: integers by 64-bit arithmetic (signed, then
// unsigned), everything else correctly rounded; a literal beyond the doubles fails the parse.
double numberValue(const Token& token)
{
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    if (token.type == Token::Type::Integer) {
        std::int64_t i = 0;
        if (auto r = std::from_chars(first, last, i); r.ec == std::errc() && r.ptr == last)
            return static_cast<double>(i);
        std::uint64_t u = 0;
        if (auto r = std::from_chars(first, last, u); r.ec == std::errc() && r.ptr == last)
            return static_cast<double>(u);
    }
    if (auto v = parseReal(token.text))
        return *v;
    notJson(simdjson::NUMBER_ERROR);
}

// A scalar's source text as written: the parser's raw token runs up to the next structural character, so
// the whitespace before a ',' '}' or ']' is cut off here.
std::string_view rawToken(od::value& value)
{
    std::string_view raw = value.raw_json_token();
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    return raw;
}

Token scalarToken(od::value& value, od::json_type type)
{
    Token token;
    switch (type) {
    case od::json_type::string: {
        std::string_view s;
        check(value.get_string().get(s));
        token.type = Token::Type::String;
        token.text = s;
        return token;
    }
    case od::json_type::number: {
        token.text = rawToken(value);
        token.type = numberType(token.text);
        (void)numberValue(token);  // a literal beyond the doubles is malformed
        return token;
    }
    case od::json_type::boolean: {
        const std::string_view raw = rawToken(value);
        if (raw != "true" && raw != "false")
            notJson(simdjson::INCORRECT_TYPE);
        token.type = Token::Type::Boolean;
        token.text = raw;
        return token;
    }
    case od::json_type::null:
        if (rawToken(value) != "null")
            notJson(simdjson::INCORRECT_TYPE);
        return token;
    default:
        notJson(simdjson::INCORRECT_TYPE);
    }
}

void skip(od::value& value);

void skipObject(od::object object)
{
    for (auto member : object) {
        od::field field;
        check(std::move(member).get(field));
        std::string_view key;
        check(field.unescaped_key().get(key));
        skip(field.value());
    }
}

void skipArray(od::array array)
{
    for (auto element : array) {
        od::value value;
        check(std::move(element).get(value));
        skip(value);
    }
}

// Visits a value we do not keep, checking it as a full parse would.
void skip(od::value& value)
{
    od::json_type type;
    check(value.type().get(type));
    if (type == od::json_type::object) {
        od::object object;
        check(value.get_object().get(object));
        skipObject(object);
    } else if (type == od::json_type::array) {
        od::array array;
        check(value.get_array().get(array));
        skipArray(array);
    } else {
        (void)scalarToken(value, type);
    }
}

// Collects the members of one object (nested values are checked and kept as their type only).
void readMembers(od::object object, Members& members)
{
    members.clear();
    for (auto member : object) {
        od::field field;
        check(std::move(member).get(field));
        // Keys are nearly always plain: read in place, unescaped only when they hold an escape.
        std::string_view key;
        const char* raw = field.key().raw();
        const char* end = raw;
        while (*end != '"' && *end != '\\')
            ++end;
        if (*end == '"')
            key = std::string_view(raw, static_cast<std::size_t>(end - raw));
        else
            check(field.unescaped_key().get(key));
        od::value& value = field.value();
        od::json_type type;
        check(value.type().get(type));
        if (type == od::json_type::object || type == od::json_type::array) {
            skip(value);
            members.add(key, Token{type == od::json_type::object ? Token::Type::Object : Token::Type::Array, {}});
        } else {
            members.add(key, scalarToken(value, type));
        }
    }
}

// Reads the list value: elements handed over until the first record error, the rest only checked.
void readList(od::value& list, const char* what, const ListElement& element,
              std::exception_ptr& recordError)
{
    od::json_type type;
    check(list.type().get(type));
    if (type != od::json_type::array) {
        skip(list);
        recordError = std::make_exception_ptr(RecordError(std::string(what) + ": expected an array"));
        return;
    }
    od::array array;
    check(list.get_array().get(array));
    Members members;
    std::size_t index = 0;
    element(nullptr, 0);  // a new list begins
    for (auto item : array) {
        od::value value;
        check(std::move(item).get(value));
        if (recordError) {
            skip(value);
            continue;
        }
        // Where an element is, for its error message only.
        const auto at = [what, i = index++] { return std::string(what) + "[" + std::to_string(i) + "]"; };
        od::json_type itemType;
        check(value.type().get(itemType));
        if (itemType != od::json_type::object) {
            skip(value);
            recordError = std::make_exception_ptr(RecordError(at() + ": expected an object"));
            continue;
        }
        od::object object;
        check(value.get_object().get(object));
        readMembers(object, members);
        try {
            element(&members, index - 1);
        } catch (const RecordError& error) {
            try {
                rethrowUnder(at(), error);
            } catch (const RecordError&) {
                recordError = std::current_exception();
            }
        }
    }
}

}  // namespace

const Token& Members::field(std::string_view key) const
{
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->first == key)
            return it->second;
    return kNullToken;
}

void requireObject(const Members&, const char*) {}

std::optional<std::string> text(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::String)
        return std::string(t.text);
    if (t.type == Token::Type::Null)
        return std::nullopt;
    throw RecordError(std::string(key) + ": expected text");
}

std::string textOr(const Members& obj, const char* key, std::string_view fallback)
{
    auto v = text(obj, key);
    return v ? std::move(*v) : std::string(fallback);
}

void checkText(const Members& obj, const char* key) { (void)text(obj, key); }

std::optional<std::int64_t> jsonInt(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::Null)
        return std::nullopt;
    if (t.type == Token::Type::Integer)
        if (auto i = parseInteger(t.text))
            return i;
    throw RecordError(std::string(key) + ": expected a JSON integer");
}

std::optional<double> jsonNumber(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::Null)
        return std::nullopt;
    if (t.type == Token::Type::Integer || t.type == Token::Type::Real)
        return numberValue(t);
    throw RecordError(std::string(key) + ": expected a JSON number");
}

void readListText(std::string_view text, const char* dataKey, const char* what,
                  const ListElement& element)
{
    // A full parse skips a byte-order mark at the start.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // ...and ends at a NUL byte outside a string, whatever follows it (inside a string a NUL is an error
    // either way: cut there, the string is left unterminated).
    text = text.substr(0, text.find('\0'));
    thread_local od::parser parser;
    const simdjson::padded_string padded(text);
    od::document doc;
    check(parser.iterate(padded).get(doc));

    std::exception_ptr recordError;
    od::json_type top;
    check(doc.type().get(top));
    const bool container = top == od::json_type::array || top == od::json_type::object;
    if (!container || (dataKey && top != od::json_type::object)) {
        // A scalar, or no envelope: there is no list here, whatever else the text holds.
        throw RecordError(std::string(what) + ": expected an array");
    }
    if (!dataKey) {
        od::value list;
        check(doc.get_value().get(list));
        readList(list, what, element, recordError);
    } else {
        od::object object;
        check(doc.get_object().get(object));
        // The last member named dataKey counts (an earlier one is read, then replaced); others are checked.
        bool found = false;
        for (auto member : object) {
            od::field field;
            check(std::move(member).get(field));
            std::string_view key;
            check(field.unescaped_key().get(key));
            if (key == dataKey) {
                found = true;
                recordError = nullptr;
                readList(field.value(), what, element, recordError);
            } else {
                skip(field.value());
            }
        }
        if (!found)
            recordError = std::make_exception_ptr(RecordError(std::string(what) + ": expected an array"));
    }
    // Nothing may follow the top value.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
        notJson(simdjson::TRAILING_CONTENT);
    if (recordError)
        std::rethrow_exception(recordError);
}

}  // namespace vk
