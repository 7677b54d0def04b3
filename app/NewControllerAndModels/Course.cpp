#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseText.h"
#include "utils/ValueKindsText.h"

using namespace vk;

namespace {
std::string& defaultImageSlot()
{
    static std::string address;
    return address;
}
}  // namespace

void Course::setDefaultImage(std::string address) { defaultImageSlot() = std::move(address); }
const std::string& Course::defaultImage() { return defaultImageSlot(); }

Course Course::fromJson(const Json& j) { return fromJson(j, defaultImage()); }

namespace {

// One reader for both sources: the parsed tree, or an element's members read from the text. The record is
// built in one go, so the fallback texts are only made for a course that lacks its own.
template <class Object>
Course readCourse(const Object& j, std::string_view defaultImage)
{
    requireObject(j, "course");
    Course c{.id =
                 [&] {
                     auto id = jsonInt(j, "id");
                     if (!id)
                         throw RecordError("id: missing");
                     return *id;
                 }(),
        .title = textOr(j, "title", "No Title"),
        .image = textOr(j, "image", defaultImage),
        .price = jsonNumber(j, "price").value_or(0.0),
        .discountPrice = jsonNumber(j, "discount_price").value_or(0.0),
        .assignedInstructor = textOr(j, "assigned_instructor", "Unknown Instructor")};
    checkText(j, "thumbnail");
    (void)jsonNumber(j, "purchase_price");
    (void)jsonInt(j, "quiz_id");
    return c;
}

}  // namespace

Course Course::fromJson(const Json& j, std::string_view defaultImage) { return readCourse(j, defaultImage); }

std::vector<Course> coursesFromJson(const Json& array) { return readArray<Course>(array, "courses"); }

std::vector<Course> coursesFromText(std::string_view text, const char* dataKey)
{
    const std::string& image = Course::defaultImage();
    return listFromText<Course>(text, dataKey, "courses",
        {"id", "title", "image", "price", "discount_price", "assigned_instructor", "thumbnail", "purchase_price", "quiz_id"},
        [&](const Members& m) { return readCourse(m, image); });
}
