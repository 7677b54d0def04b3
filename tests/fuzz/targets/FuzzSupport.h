// Shared harness: decode the input, run a reader, and check that a record that was read can be
// written, dumped and read back to the same text. Only vk::RecordError may leave a reader; any
// other exception escapes and is reported by libFuzzer as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "utils/ValueKinds.h"

namespace fuzz {

inline std::optional<nlohmann::json> decode(const std::uint8_t* data, std::size_t size)
{
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

[[noreturn]] inline void fault(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "record invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// Reads a record; on success writes it, decodes the text, reads it again (after `toReaderKeys`
// maps writer-only keys back) and requires the second writing to equal the first.
template <class T, class Rename>
void roundTrip(const nlohmann::json& input, Rename toReaderKeys)
{
    std::optional<T> first;
    try {
        first = T::fromJson(input);
    } catch (const vk::RecordError&) {
        return;
    }
    const std::string once = first->toJson().dump();
    nlohmann::json again = nlohmann::json::parse(once);
    toReaderKeys(again);
    try {
        const std::string twice = T::fromJson(again).toJson().dump();
        if (twice != once)
            fault("written record reads back differently", once + "\n" + twice);
    } catch (const vk::RecordError& e) {
        fault("written record does not read back", once + "\n" + e.what());
    }
}

template <class T>
void roundTrip(const nlohmann::json& input)
{
    roundTrip<T>(input, [](nlohmann::json&) {});
}

// Runs a reader that has no writer (or whose writer is not meant to be read back).
template <class F>
void readOnly(F&& read)
{
    try {
        read();
    } catch (const vk::RecordError&) {
    }
}

// The short-course list read from the text (whole text, and as an answer's `data`) must give the tree
// reader's records, or fail where it fails.
template <class ListFromText, class ListFromTree, class Same>
void sameList(std::string_view text, ListFromText fromText, ListFromTree fromTree, Same same)
{
    for (const char* dataKey : {static_cast<const char*>(nullptr), "data"}) {
        bool treeOk = false, textOk = false;
        decltype(fromTree(nlohmann::json())) tree, direct;
        try {
            const nlohmann::json all = vk::parseText(text);
            static const nlohmann::json none;
            tree = fromTree(!dataKey ? all : all.is_object() ? vk::field(all, dataKey) : none);
            treeOk = true;
        } catch (const vk::RecordError&) {
        }
        try {
            direct = fromText(text, dataKey);
            textOk = true;
        } catch (const vk::RecordError& e) {
            // The one intended difference: the text reader refuses nesting deeper than 1024 levels.
            if (std::string_view(e.what()).find("too deep") != std::string_view::npos)
                return;
        }
        if (treeOk != textOk)
            fault(treeOk ? "the text reader failed where the tree reader read" : "the text reader read where the tree reader failed",
                std::string(text));
        if (treeOk && !same(tree, direct))
            fault("the text reader read other records than the tree reader", std::string(text));
    }
}

}  // namespace fuzz
