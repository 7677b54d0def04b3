// Reading straight from an answer's text, part of the value kinds (ValueKinds.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/ValueKinds.h"

namespace vk {

// ---- reading straight from an answer's text (no document tree) ---------------------------
//
// The large list answers are read from their text with simdjson On-Demand: each element object is handed
// to its record's reader as the source tokens of its members, and the same kind rules as above apply. The
// outcome is the one of parseText followed by the tree readers: the last of a repeated key counts, a number
// is an integer or a real by how it is written, and malformed text anywhere fails the whole answer.

struct Token {
    enum class Type : std::uint8_t { Null, Boolean, Integer, Real, String, Array, Object };
    Type type = Type::Null;
    // Numbers: the literal as written; strings: the unescaped text; booleans: "true" or "false".
    std::string_view text;
    // Numbers only: a literal of up to 18 digits and no exponent is exactly `digits` / 10^`scale` (an Integer
    // has scale 0; `digits` carries the sign, and `negative` the sign of a zero too), and `plain` says so.
    bool plain = false;
    bool negative = false;
    std::uint8_t scale = 0;
    std::int64_t digits = 0;
};

// The members of one element that its record reads: for each key the record asks for, the last value written
// under it (a nested object or array is only its type). The record's reader names its keys up front, in the
// order it asks for them; the element's other members are checked and dropped.
class Members {
public:
    Members(std::initializer_list<const char*> keys);
    Members(const Members&) = delete;  // its places point into its slots
    Members& operator=(const Members&) = delete;

    // A Null token when the element has no such member. Asking for a key that was not named is a fault of
    // the reader (std::logic_error), never of the answer.
    const Token& field(const char* key) const
    {
        if (nextField_ < count_ && slots_[nextField_].key == key)  // the reader asks in the named order
            return slots_[nextField_++].token;
        return fieldNamed(key);
    }

    // For the list reader. The elements of a list mostly write the same keys in the same order, so the key
    // written at each place of the last element is kept: a member whose key, as written (what follows its
    // opening quote), is the one kept for its place needs no further look.
    void clear();  // a new element begins
    enum class Key : std::uint8_t { Read, Dropped, Unseen };
    // `at`: the member's place in its element (0 for the first). Read: `slot` is the place of the member's
    // value; Dropped: a plainly written key the record does not read; Unseen: the key is to be checked (and
    // unescaped) by the caller and handed to `learn`.
    Key match(std::size_t at, const char* rawKey, Token*& slot)
    {
        if (at < kPlaces && places_[at].written.matches(rawKey)) {
            slot = places_[at].token;
            return slot ? Key::Read : Key::Dropped;
        }
        return Key::Unseen;
    }
    // The place of the value of the member just matched as Unseen, by its key (`plain`: written without an
    // escape, so that `key` is the text after rawKey's quote); null when the record does not read it.
    Token* learn(std::size_t at, std::string_view key, bool plain);

private:
    static constexpr std::uint8_t kNone = 0xFF;
    static constexpr std::size_t kPlaces = 64;
    // A key and its closing quote as written, in eight-byte words (keys of up to 31 bytes; no longer key is
    // kept), with which bytes of the last word count.
    struct Written {
        std::uint64_t words[4];
        std::uint64_t lastMask = 0;
        std::uint8_t lastWord = kNone;  // kNone: nothing kept
        static Written of(std::string_view key);
        // The text is padded, so whole words can always be read after rawKey.
        bool matches(const char* rawKey) const
        {
            if (lastWord == kNone)
                return false;
            for (std::size_t w = 0; w < lastWord; ++w) {
                std::uint64_t word;
                std::memcpy(&word, rawKey + 8 * w, 8);
                if (word != words[w])
                    return false;
            }
            std::uint64_t word;
            std::memcpy(&word, rawKey + 8 * lastWord, 8);
            return (word & lastMask) == words[lastWord];
        }
    };
    struct Slot {
        const char* key;
        std::string_view name;
        Token token;
    };
    struct Place {
        Written written;
        Token* token = nullptr;  // in slots_; null: a key the record does not read
    };
    const Token& fieldNamed(const char* key) const;

    static constexpr std::size_t kMostKeys = 32;
    std::array<Slot, kMostKeys> slots_;
    std::size_t count_ = 0;  // of slots_ in use
    std::array<Place, kPlaces> places_;
    mutable std::size_t nextField_ = 0;
};

// The kinds of a member's token (the rules are those of the tree readers above); inline, so that the optional
// values never leave the record's reader.
namespace tokens {
[[noreturn]] void kindError(const char* key, const char* expected);
double numberOf(const Token& t);
std::int64_t integerOf(const Token& t, const char* key);
// An Integer or Real token's value as a full parse gives it (the correctly rounded double).
inline double number(const Token& t)
{
    // Digits and a power of ten both exact as doubles: their quotient is the correctly rounded value.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (t.plain && t.type == Token::Type::Integer)
        return static_cast<double>(t.digits);  // "-0" is the integer zero
    if (t.plain && t.scale <= 22 && t.digits <= kExact && t.digits >= -kExact) {
        const double v = static_cast<double>(t.digits >= 0 ? t.digits : -t.digits) / kPowers[t.scale];
        return t.negative ? -v : v;  // "-0.0" is minus zero
    }
    return numberOf(t);
}
// An Integer token's value in the int64 range, or kindError.
inline std::int64_t integer(const Token& t, const char* key) { return t.plain ? t.digits : integerOf(t, key); }
}  // namespace tokens

inline void requireObject(const Members&, const char*) {}  // always an object: nothing to check

inline std::optional<std::string> text(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::String)
        return std::string(t.text);
    if (t.type != Token::Type::Null)
        tokens::kindError(key, "text");
    return std::nullopt;
}

inline std::string textOr(const Members& obj, const char* key, std::string_view fallback)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::String)
        return std::string(t.text);
    if (t.type != Token::Type::Null)
        tokens::kindError(key, "text");
    return std::string(fallback);
}

inline void checkText(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type != Token::Type::String && t.type != Token::Type::Null)
        tokens::kindError(key, "text");
}

inline std::optional<std::int64_t> jsonInt(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::Null)
        return std::nullopt;
    if (t.type != Token::Type::Integer)
        tokens::kindError(key, "a JSON integer");
    return tokens::integer(t, key);
}

inline std::optional<double> jsonNumber(const Members& obj, const char* key)
{
    const Token& t = obj.field(key);
    if (t.type == Token::Type::Null)
        return std::nullopt;
    if (t.type != Token::Type::Integer && t.type != Token::Type::Real)
        tokens::kindError(key, "a JSON number");
    return tokens::number(t);
}

// An answer's text and the bytes of its buffer that follow it (`room`; what they hold does not matter). With
// kReadAhead of them or more the text is read where it lies, otherwise from a copy.
inline constexpr std::size_t kReadAhead = 64;
struct TextBuffer {
    TextBuffer(std::string_view text, std::size_t room = 0) : text(text), room(room) {}
    std::string_view text;
    std::size_t room;
};

// Reads the list of objects in `text`: the whole text when `dataKey` is null, else the `dataKey` member of a
// top-level object (a top that is not an object, or no such member, is no list). Calls `element` for each
// element in order. Fails (RecordError) as readArray<T>(list, what) fails, and as parseText for malformed
// text, which wins over a record that did not read.
// element(nullptr, 0) starts a list (a repeated dataKey starts it again); then element(&members, expected) for
// each, `members` holding that element's members and `expected` a guess of the list's length from the size of
// its first elements (0 before there is one), for reserving room.
// `envelope`, when given, sees every other member of the top-level object (dataKey set), in document order, as
// its key (unescaped) and its value's token; a token's text lives only for the call.
// A text that does not read is read again up to its first NUL byte, if it has one (what a full parse reads):
// `element` then starts the list again, and `envelope` sees the members again from the first.
using ListElement = std::function<void(const Members*, std::size_t)>;
using EnvelopeMember = std::function<void(std::string_view key, const Token& value)>;
void readListText(TextBuffer text, const char* dataKey, const char* what, Members& members,
                  const ListElement& element, const EnvelopeMember& envelope = {});

// False on a processor without the instructions the text reader is built for: lists are then read through
// the tree (same outcome, slower).
bool textReaderAvailable();

// A record made by its reader where it is to be (a list's emplace_back constructs it from this).
template <class T, class ReadElement>
struct InPlace {
    ReadElement& read;
    const Members& members;
    operator T() const { return read(members); }
};

// readElement(const Members&) -> T is the record's reader over an element's members (`keys`: the keys it asks
// for); the tree path uses T::fromJson.
// `envelope` as for readListText; only where textReaderAvailable().
template <class T, class ReadElement>
std::vector<T> listFromText(TextBuffer text, const char* dataKey, const char* what,
                            std::initializer_list<const char*> keys, ReadElement readElement,
                            const EnvelopeMember& envelope = {})
{
    if (!textReaderAvailable()) {
        if (envelope)
            throw std::logic_error("an envelope is read on the text path only (see textReaderAvailable)");
        const Json all = parseText(text.text);
        static const Json none;
        const Json& list = !dataKey ? all : all.is_object() ? field(all, dataKey) : none;
        return readArray<T>(list, what);
    }
    std::vector<T> out;
    Members members(keys);
    const auto element = [&](const Members* m, std::size_t expected) {
        if (!m) {
            out.clear();
            return;
        }
        if (expected > out.capacity())
            out.reserve(expected);
        out.emplace_back(InPlace<T, ReadElement>{readElement, *m});  // the record is made in its place in the list
    };
    readListText(text, dataKey, what, members, element, envelope);
    if (out.capacity() > 2 * out.size() + 16)  // the guess was far off (a list of unlike elements)
        out.shrink_to_fit();
    return out;
}

}  // namespace vk
