// Category records: top categories of the home screen, the category list and the level list
// of the filter panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

struct TopCategory {
    nlohmann::json id;
    std::optional<std::string> name;
    nlohmann::json courseCount;  // number of courses, as the server sent it

    static TopCategory fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Reads the JSON text of an array of top categories and drops those whose course_count is
// numerically zero (0 or 0.0; the text "0" stays), keeping the server's order.
std::vector<TopCategory> topCategoryFromJson(std::string_view text);
// The same for an already decoded array (e.g. the `data` member of the answer).
std::vector<TopCategory> topCategoryFromArray(const nlohmann::json& array);

struct AllCategory {
    std::optional<std::int64_t> id;
    std::optional<std::string> name;

    static AllCategory fromJson(const nlohmann::json& json);
};

struct CategoryList {
    std::vector<AllCategory> categories;

    static CategoryList fromJson(const nlohmann::json& array);
};

// A level entry is only validated; nothing of it is kept.
struct Level {
    static Level fromJson(const nlohmann::json& json);
};

struct LevelList {
    static LevelList fromJson(const nlohmann::json& array);
};
