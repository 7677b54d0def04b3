// The short course record of the catalogue lists (home lists, filter, category list).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

struct Course {
    std::int64_t id = 0;  // required JSON integer
    std::string title = "No Title";
    std::string image;   // the default course image when absent
    double price = 0;
    double discountPrice = 0;
    std::string assignedInstructor = "Unknown Instructor";

    bool operator==(const Course&) const = default;

    // Image address used when a course has none; a deployment setting set once at start.
    static void setDefaultImage(std::string address);
    static const std::string& defaultImage();

    static Course fromJson(const nlohmann::json& json);
    static Course fromJson(const nlohmann::json& json, std::string_view defaultImage);
};

// Reads a `data` array of short courses; any bad element fails the whole list.
std::vector<Course> coursesFromJson(const nlohmann::json& array);
