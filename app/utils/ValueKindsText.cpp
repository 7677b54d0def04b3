// Reading list answers straight from their text with simdjson On-Demand (see ValueKindsText.h). The walk visits every value once, in document order, and checks what a
// full parse would: so a malformed value in a member no record reads still fails the answer.
#include "utils/ValueKindsText.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace od = simdjson::ondemand;

namespace vk {

Members::Members(std::initializer_list<const char*> keys)
{
    if (keys.size() > kMostKeys)
        throw std::logic_error("a record reads too many keys");
    for (const char* key : keys) {
        slots_[count_] = Slot{key, key, Token{}};
        if (slots_[count_++].name.find_first_of("\"\\") != std::string_view::npos)
            throw std::logic_error("a record's keys are plain names");
    }
}

Members::Written Members::Written::of(std::string_view key)
{
    Written w{};
    const std::string written = std::string(key) + '"';
    if (written.size() > sizeof w.words)
        return w;  // lastWord stays kNone
    std::memcpy(w.words, written.data(), written.size());
    const std::size_t rest = written.size() % 8;
    w.lastWord = static_cast<std::uint8_t>((written.size() - 1) / 8);
    w.lastMask = rest == 0 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * rest)) - 1;
    return w;
}

void Members::clear()
{
    for (std::size_t i = 0; i < count_; ++i)
        slots_[i].token.type = Token::Type::Null;  // a Null token's other fields are never read
    nextField_ = 0;
}

Token* Members::learn(std::size_t at, std::string_view key, bool plain)
{
    std::uint8_t found = kNone;
    for (std::size_t i = 0; i < count_ && found == kNone; ++i)
        if (slots_[i].name == key)
            found = static_cast<std::uint8_t>(i);
    Token* const token = found == kNone ? nullptr : &slots_[found].token;
    if (at < kPlaces)
        places_[at] = plain ? Place{Written::of(key), token} : Place{};
    return token;
}

const Token& Members::fieldNamed(const char* key) const
{
    for (std::size_t i = 0; i < count_; ++i)
        if (slots_[i].name == key) {
            nextField_ = i + 1;
            return slots_[i].token;
        }
    throw std::logic_error(std::string("the record reads a key it did not name: ") + key);
}

namespace {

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
    } else {
        // A literal in the doubles' range reads as the correctly rounded double; the rest as parseReal says.
        double v = 0;
        if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last && std::isfinite(v))
            return v;
    }
    if (auto v = parseReal(token.text))
        return *v;
    notJson(simdjson::NUMBER_ERROR);
}

// A JSON number literal: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?  Its kind (and, for up to 18 digits and
// no exponent, its digits and scale), or it fails. A literal beyond the doubles is malformed too (a full parse
// refuses it).
void readNumber(std::string_view t, Token& out)
{
    std::size_t i = 0;
    std::size_t count = 0;     // digits before and after the point
    std::uint64_t value = 0;   // wraps past 19 digits: not used then
    auto digits = [&] {
        const std::size_t from = i;
        for (; i < t.size() && isDigit(t[i]); ++i)
            value = value * 10 + static_cast<std::uint64_t>(t[i] - '0');
        count += i - from;
        return i - from;
    };
    const bool negative = i < t.size() && t[i] == '-';
    if (negative)
        ++i;
    std::size_t whole = 1;
    if (i < t.size() && t[i] == '0') {
        ++i;
        ++count;
    } else if ((whole = digits()) == 0) {
        notJson(simdjson::NUMBER_ERROR);
    }
    bool real = false;
    std::size_t fraction = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        real = true;
        if ((fraction = digits()) == 0)
            notJson(simdjson::NUMBER_ERROR);
    }
    bool exponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        real = exponent = true;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const std::size_t from = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        if (i == from)
            notJson(simdjson::NUMBER_ERROR);
    }
    if (i != t.size())
        notJson(simdjson::NUMBER_ERROR);
    out.type = real ? Token::Type::Real : Token::Type::Integer;
    out.text = t;
    out.plain = !exponent && count <= 18;
    out.negative = negative;
    out.scale = static_cast<std::uint8_t>(out.plain ? fraction : 0);
    out.digits = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    // Up to 308 digits before the point and no exponent: below the largest double, whatever the rest.
    if (exponent || whole > 308)
        (void)numberValue(out);
}

// Whether a string's text holds an escape. The text lies in the parser's padded copy of the answer, so whole
// sixteen-byte blocks can be read past its end.
bool holdsBackslash(std::string_view text)
{
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (std::size_t i = 0; i < text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
        if (text.size() - i < 16)
            found &= (1u << (text.size() - i)) - 1;
        if (found)
            return true;
    }
    return false;
#else
    return text.find('\\') != std::string_view::npos;
#endif
}

// The first '"' or '\\' from `p` on (a key's end, or its first escape); the text is padded as above.
const char* quoteOrBackslash(const char* p)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (;; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash))));
        if (found)
            return p + __builtin_ctz(found);
    }
#else
    while (*p != '"' && *p != '\\')
        ++p;
    return p;
#endif
}

// The first character of a value's text (a quote, a bracket, a letter or a digit).
char firstChar(od::value& value)
{
    const std::string_view raw = value.raw_json_token();
    return raw.empty() ? '\0' : raw.front();
}

// The whitespace the parser leaves at the end of a token written before a ',' '}' or ']'.
std::string_view trimmed(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    return raw;
}

// A key as written: nearly always plain, read in place; unescaped (and so checked) only when it holds an escape.
std::string_view keyOf(od::field& field)
{
    const char* raw = field.key().raw();
    const char* end = quoteOrBackslash(raw);
    if (*end == '"')
        return std::string_view(raw, static_cast<std::size_t>(end - raw));
    std::string_view key;
    check(field.unescaped_key().get(key));
    return key;
}

// The scalar values are most of a list's: their reading is made part of each loop that reads values (the list's
// loop is compiled as one piece, every call it makes put in place), and a nested object or array is visited
// out of line.
#if defined(__GNUC__) || defined(__clang__)
#define VK_IN_LOOP inline __attribute__((always_inline))
#define VK_OUT_OF_LOOP __attribute__((noinline))
#define VK_ONE_PIECE __attribute__((flatten))
#else
#define VK_IN_LOOP inline
#define VK_OUT_OF_LOOP
#define VK_ONE_PIECE
#endif

VK_OUT_OF_LOOP void skipObject(od::value& value);
VK_OUT_OF_LOOP void skipArray(od::value& value);

// A value as a token, checked as a full parse checks it: a scalar as written (a string unescaped), an object or
// array visited and kept as its type only. The parser has already checked the text's encoding and that no
// string holds a raw control character; what is left is the escapes, the numbers and the literals.
VK_IN_LOOP void readValue(od::value& value, Token& out)
{
    const std::string_view raw = value.raw_json_token();
    if (raw.empty())
        notJson(simdjson::TAPE_ERROR);
    switch (raw.front()) {
    case '"': {
        // The token runs from the opening quote to the next structural character: the closing quote, and the
        // blanks after it.
        const std::string_view quoted = raw.back() == '"' ? raw : trimmed(raw);
        if (quoted.size() < 2 || quoted.back() != '"')
            notJson(simdjson::STRING_ERROR);
        out.type = Token::Type::String;
        out.text = quoted.substr(1, quoted.size() - 2);
        // The string is consumed either way: a string the parser skips is taken for a key when a ':' follows
        // it, and the rest of its object goes by unchecked.
        if (holdsBackslash(out.text)) {
            check(value.get_string().get(out.text));
        } else {
            od::raw_json_string consumed;
            check(value.get_raw_json_string().get(consumed));
        }
        return;
    }
    case '{':
        skipObject(value);
        out.type = Token::Type::Object;
        out.text = {};
        return;
    case '[':
        skipArray(value);
        out.type = Token::Type::Array;
        out.text = {};
        return;
    case 't':
    case 'f':
        out.text = trimmed(raw);
        if (out.text != "true" && out.text != "false")
            notJson(simdjson::T_ATOM_ERROR);
        out.type = Token::Type::Boolean;
        return;
    case 'n':
        if (trimmed(raw) != "null")
            notJson(simdjson::N_ATOM_ERROR);
        out.type = Token::Type::Null;
        return;
    default:
        readNumber(trimmed(raw), out);
        return;
    }
}

// Visits the members and elements of a value we do not keep, checking them as a full parse would.
VK_OUT_OF_LOOP void skipObject(od::value& value)
{
    od::object object;
    check(value.get_object().get(object));
    Token dropped;
    for (auto member : object) {
        check(member.error());
        od::field&& field = std::move(member).value_unsafe();
        (void)keyOf(field);
        readValue(field.value(), dropped);
    }
}

VK_OUT_OF_LOOP void skipArray(od::value& value)
{
    od::array array;
    check(value.get_array().get(array));
    Token dropped;
    for (auto element : array) {
        check(element.error());
        od::value&& item = std::move(element).value_unsafe();
        readValue(item, dropped);
    }
}

void skip(od::value& value)
{
    Token dropped;
    readValue(value, dropped);
}

// Collects the members of one element its record reads; the others are checked and dropped.
void readMembers(od::object object, Members& members)
{
    members.clear();
    Token dropped;  // the members no record reads
    std::size_t at = 0;
    for (auto member : object) {
        check(member.error());
        od::field&& field = std::move(member).value_unsafe();
        // Keys are nearly always written as in the element before: then they need no further look.
        const char* rawKey = field.key().raw();
        Token* slot = nullptr;
        if (members.match(at, rawKey, slot) == Members::Key::Unseen) {
            const std::string_view key = keyOf(field);  // checked and unescaped; only rawKey is left
            slot = members.learn(at, key, key.data() == rawKey);
        }
        ++at;
        readValue(field.value(), slot ? *slot : dropped);
    }
}

// Reads the list value: elements handed over until the first record error, the rest only checked.
VK_ONE_PIECE void readList(od::value& list, const char* textEnd, const char* what, Members& members,
                           const ListElement& element, std::exception_ptr& recordError)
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
    std::size_t index = 0;
    constexpr std::size_t kSampled = 16;
    const char* firstAt = nullptr;
    std::size_t expected = 0;
    element(nullptr, 0);  // a new list begins
    for (auto item : array) {
        check(item.error());
        od::value&& value = std::move(item).value_unsafe();
        if (recordError) {
            skip(value);
            continue;
        }
        // The length of a long list guessed from the size of its first elements and the text left after them.
        if (index == 0 || index == kSampled) {
            const char* startsAt = value.raw_json_token().data();
            if (index == 0)
                firstAt = startsAt;
            else if (startsAt > firstAt)
                expected = kSampled + static_cast<std::size_t>(textEnd - startsAt) * kSampled /
                                          static_cast<std::size_t>(startsAt - firstAt);
        }
        // Where an element is, for its error message only.
        const auto at = [what, i = index++] { return std::string(what) + "[" + std::to_string(i) + "]"; };
        if (firstChar(value) != '{') {
            skip(value);
            recordError = std::make_exception_ptr(RecordError(at() + ": expected an object"));
            continue;
        }
        od::object object;
        check(value.get_object().get(object));
        readMembers(object, members);
        try {
            element(&members, expected);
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

namespace tokens {

void kindError(const char* key, const char* expected) { throw RecordError(std::string(key) + ": expected " + expected); }

double numberOf(const Token& t) { return numberValue(t); }

std::int64_t integerOf(const Token& t, const char* key)
{
    if (auto i = parseInteger(t.text))
        return *i;
    kindError(key, "a JSON integer");
}

}  // namespace tokens

namespace {

// Reads the list from the text as it stands (see readListText).
void readListFrom(std::string_view text, std::size_t room, const char* dataKey, const char* what, Members& members,
                  const ListElement& element, const EnvelopeMember& envelope)
{
    thread_local od::parser parser;
    // Read in place when the buffer has the parser's room after the text, else from a copy that has it.
    std::optional<simdjson::padded_string> copy;
    if (room < simdjson::SIMDJSON_PADDING)
        text = copy.emplace(text);
    const char* textEnd = text.data() + text.size();
    od::document doc;
    check(parser.iterate(text, text.size() + simdjson::SIMDJSON_PADDING).get(doc));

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
        readList(list, textEnd, what, members, element, recordError);
    } else {
        od::object object;
        check(doc.get_object().get(object));
        // The last member named dataKey counts (an earlier one is read, then replaced); others are checked.
        bool found = false;
        for (auto member : object) {
            check(member.error());
            od::field&& field = std::move(member).value_unsafe();
            std::string_view key;
            check(field.unescaped_key().get(key));
            if (key == dataKey) {
                found = true;
                recordError = nullptr;
                readList(field.value(), textEnd, what, members, element, recordError);
            } else if (envelope) {
                Token value;
                readValue(field.value(), value);
                envelope(key, value);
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

}  // namespace

void readListText(TextBuffer buffer, const char* dataKey, const char* what, Members& members,
                  const ListElement& element, const EnvelopeMember& envelope)
{
    static_assert(kReadAhead >= simdjson::SIMDJSON_PADDING);
    std::string_view text = buffer.text;
    // A full parse skips a byte-order mark at the start...
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    try {
        readListFrom(text, buffer.room, dataKey, what, members, element, envelope);
    } catch (const RecordError&) {
        // ...and ends at a NUL byte outside a string, whatever follows it (inside a string a NUL is an error
        // either way: cut there, the string is left unterminated). A text with a NUL byte never reads whole (the
        // parser refuses a raw control character in a string, and the byte is no token outside one), so it is
        // only looked for once the text failed.
        const std::size_t nul = text.find('\0');
        if (nul == std::string_view::npos)
            throw;
        readListFrom(text.substr(0, nul), buffer.room + (text.size() - nul), dataKey, what, members, element, envelope);
    }
}

}  // namespace vk
