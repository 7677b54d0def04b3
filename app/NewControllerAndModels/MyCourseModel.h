// One entry of the student's course list (/my-courses -> data[]).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

// Holds values only, so copies are independent. The defaults match the fallbacks in fromJson: a
// course without progress shows 0, and one without a title "Unknown Title". Keep the two in step.
struct MyCourseModel {
    std::int64_t id = 0;
    std::string title = "Unknown Title";
    std::string image;
    std::string thumbnail;
    double price = 0;
    double discountPrice = 0;
    double purchasePrice = 0;
    std::string assignedInstructor = "Unknown Instructor";
    std::int64_t totalCompletePercentage = 0;

    static MyCourseModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

std::vector<MyCourseModel> myCourseModelsFromJson(const nlohmann::json& array);
