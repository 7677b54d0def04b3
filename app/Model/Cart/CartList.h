// One entry of the server's cart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Model/Course/CourseMain.h"
#include "utils/ValueKinds.h"

struct CartList {
    std::int64_t id = 0;                  // the cart entry (used to remove it)
    std::optional<std::int64_t> courseId;
    std::optional<std::string> tracking;  // the whole cart's tracking identifier
    double price = 0;                     // text form parsed as a real; 0 when it does not parse
    std::optional<CourseMain> course;     // fetched separately for courseId; never read from JSON

    static CartList fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
