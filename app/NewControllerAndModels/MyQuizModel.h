// One entry of the student's quiz list (/my-quizzes -> data[]).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

// Carries two identifiers, id and quizId, which are never derived from each other; 0 in either can
// mean that the value was missing. The other defaults equal the fallbacks in fromJson.
struct MyQuizModel {
    std::int64_t id = 0;
    std::int64_t quizId = 0;
    std::string title = "Unknown Title";
    std::string image;
    std::string thumbnail;
    double price = 0;
    double discountPrice = 0;
    double purchasePrice = 0;
    std::string assignedInstructor = "Unknown Instructor";

    static MyQuizModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

std::vector<MyQuizModel> myQuizModelsFromJson(const nlohmann::json& array);
