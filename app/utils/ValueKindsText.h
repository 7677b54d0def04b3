// Reading straight from an answer's text, part of the value kinds (ValueKinds.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
};

// The members of one object as they came (a nested object or array is only its type).
class Members {
public:
    const Token& field(std::string_view key) const;  // a Null token when missing
    void clear() { items_.clear(); }
    void add(std::string_view key, Token token) { items_.emplace_back(key, token); }

private:
    std::vector<std::pair<std::string_view, Token>> items_;
};

void requireObject(const Members& value, const char* what);  // always an object: nothing to check
std::optional<std::string> text(const Members& obj, const char* key);
std::string textOr(const Members& obj, const char* key, std::string_view fallback);
void checkText(const Members& obj, const char* key);
std::optional<std::int64_t> jsonInt(const Members& obj, const char* key);
std::optional<double> jsonNumber(const Members& obj, const char* key);

// Reads the list of objects in `text`: the whole text when `dataKey` is null, else the `dataKey` member of a
// top-level object (a top that is not an object, or no such member, is no list). Calls `element` for each
// element in order. Fails (RecordError) as readArray<T>(list, what) fails, and as parseText for malformed
// text, which wins over a record that did not read.
// element(nullptr, 0) starts a list (a repeated dataKey starts it again); then element(&members, i) for each.
using ListElement = std::function<void(const Members*, std::size_t)>;
void readListText(std::string_view text, const char* dataKey, const char* what, const ListElement& element);

// False on a processor without the instructions the text reader is built for: lists are then read through
// the tree (same outcome, slower).
bool textReaderAvailable();

// readElement(const Members&) -> T is the record's reader over an element's members; the tree path uses
// T::fromJson.
template <class T, class ReadElement>
std::vector<T> listFromText(std::string_view text, const char* dataKey, const char* what, ReadElement readElement)
{
    if (!textReaderAvailable()) {
        const Json all = parseText(text);
        static const Json none;
        const Json& list = !dataKey ? all : all.is_object() ? field(all, dataKey) : none;
        return readArray<T>(list, what);
    }
    std::vector<T> out;
    readListText(text, dataKey, what, [&](const Members* m, std::size_t) {
        if (m)
            out.push_back(readElement(*m));
        else
            out.clear();
    });
    return out;
}

}  // namespace vk
