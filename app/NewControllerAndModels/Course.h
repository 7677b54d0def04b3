// The short course record of the catalogue lists (home lists, filter, category list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A course list shared between threads and never changed in place: a list read on the decoding thread is
// compared there with the one shown, so that the app's thread neither passes over the rows of a long list
// nor frees the copy of one that did not change.
using CourseRows = std::shared_ptr<const std::vector<Course>>;

// How a new list differs from the one it was compared with.
struct CourseListDifference {
    enum Kind { None, SomeRows, Length } kind = None;
    std::size_t first = 0, last = 0;  // SomeRows: the first and last rows that differ
};
CourseListDifference differenceOf(const std::vector<Course>& shown, const std::vector<Course>& next);

// A new list set against `basis`, the list shown when it was read: `rows` is the basis itself when nothing
// changed (the new copy is freed where the comparison ran), otherwise the new list.
struct CourseListChange {
    CourseRows basis, rows;
    CourseListDifference difference;
};
CourseListChange compareCourses(CourseRows basis, std::vector<Course> next);

