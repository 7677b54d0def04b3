// One entry of the student's class list (/my-classes -> data[]).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

// A plain record whose defaults repeat the fallbacks in fromJson, so a default-built entry looks
// like one read without values; change both together. Keys are snake_case in JSON, as in
// purchasePrice and "purchase_price".
struct MyClassModel {
    std::int64_t id = 0;
    std::string title = "Unknown Title";
    std::string image;
    std::string thumbnail;
    double price = 0;
    double purchasePrice = 0;
    double discountPrice = 0;
    std::string assignedInstructor = "Unknown Instructor";

    static MyClassModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

std::vector<MyClassModel> myClassModelsFromJson(const nlohmann::json& array);
