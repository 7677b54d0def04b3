/*
 * Turns the JSON of a course list into Course records and works out how a new list differs from
 * the one shown before. Records come from a parsed tree or straight from the answer's text, and
 * both routes end in one template reader, so they share its checks and fallbacks. The fallback
 * image address is process-wide state, to be set before lists are read.
 */
#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseText.h"
#include "utils/ValueKindsText.h"

using namespace vk;

namespace {
// Has no lock, and coursesFromText holds a reference to it for a whole read, so a change must not
// overlap a read.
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
    // Read for their checks alone; the values are dropped.
    checkText(j, "thumbnail");
    (void)jsonNumber(j, "purchase_price");
    (void)jsonInt(j, "quiz_id");
    return c;
}

}  // namespace

Course Course::fromJson(const Json& j, std::string_view defaultImage) { return readCourse(j, defaultImage); }

std::vector<Course> coursesFromJson(const Json& array) { return readArray<Course>(array, "courses"); }

namespace {
std::vector<Course> coursesFromText(TextBuffer text, const char* dataKey, const EnvelopeMember& envelope)
{
    const std::string& image = Course::defaultImage();
    // The key list has to cover every member readCourse asks for, so extend both together.
    return listFromText<Course>(text, dataKey, "courses",
        {"id", "title", "image", "price", "discount_price", "assigned_instructor", "thumbnail", "purchase_price", "quiz_id"},
        [&](const Members& m) { return readCourse(m, image); }, envelope);
}
}  // namespace

std::vector<Course> coursesFromText(std::string_view text, const char* dataKey)
{
    return coursesFromText(text, dataKey, EnvelopeMember());
}

std::vector<Course> coursesFromBuffer(TextBuffer body, const char* dataKey)
{
    return coursesFromText(body, dataKey, EnvelopeMember());
}

std::optional<std::vector<Course>> coursesOfSucceededAnswer(std::string_view text, const char* dataKey)
{
    return coursesOfSucceededAnswer(TextBuffer(text), dataKey);
}

// An empty optional means only that this route gave no list: no text reader, `success` not true,
// or a RecordError. An empty course list is still a result.
std::optional<std::vector<Course>> coursesOfSucceededAnswer(TextBuffer text, const char* dataKey)
{
    if (!textReaderAvailable())
        return std::nullopt;
    bool succeeded = false;  // the last `success` written counts, as in the tree
    try {
        std::vector<Course> list = coursesFromText(text, dataKey, [&](std::string_view key, const Token& value) {
            if (key == "success")
                succeeded = value.type == Token::Type::Boolean && value.text == "true";
        });
        // Tested only after the whole text is read, since `success` may come after the data.
        if (succeeded)
            return list;
    } catch (const RecordError&) {
    }
    return std::nullopt;
}

// Trims equal rows from both ends: ids 1,2,3,4 against 1,9,3,8 give first 1 and last 3, with the
// equal row 2 inside the range.
CourseListDifference differenceOf(const std::vector<Course>& shown, const std::vector<Course>& next) {
    if (next.size() != shown.size()) return {CourseListDifference::Length};
    std::size_t first = 0;
    while (first < next.size() && next[first] == shown[first]) ++first;
    // Also catches two empty lists, for which size() - 1 below would wrap around.
    if (first == next.size()) return {CourseListDifference::None};
    std::size_t last = next.size() - 1;
    while (last > first && next[last] == shown[last]) --last;
    return {CourseListDifference::SomeRows, first, last};
}

CourseListChange compareCourses(CourseRows basis, std::vector<Course> next) {
    if (!basis) basis = std::make_shared<const std::vector<Course>>();
    // Copies the basis pointer and compares before either argument is moved from below. With no
    // change, `rows` and `basis` are the same pointer.
    CourseListChange change{basis, nullptr, differenceOf(*basis, next)};
    change.rows = change.difference.kind == CourseListDifference::None
                      ? std::move(basis)
                      : std::make_shared<const std::vector<Course>>(std::move(next));
    return change;
}

