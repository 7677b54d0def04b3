/*
 * Reads category and level lists from JSON. For top categories, topCategoryFromJson parses the
 * text and passes the array to topCategoryFromArray, which reads the elements and then filters
 * them. Levels are read for their checks alone, so a returned LevelList says only that reading
 * succeeded.
 */
#include "NewControllerAndModels/Category.h"

#include <algorithm>

using namespace vk;

TopCategory TopCategory::fromJson(const Json& j)
{
    requireObject(j, "category");
    TopCategory c;
    c.id = any(j, "id");
    c.name = text(j, "name");
    c.courseCount = any(j, "course_count");
    return c;
}

OJson TopCategory::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["name"] = out(name);
    o["course_count"] = out(courseCount);
    return o;
}

std::vector<TopCategory> topCategoryFromArray(const Json& array)
{
    auto list = readArray<TopCategory>(array, "categories");
    // Filtering follows the reading of the full list, so a malformed category still fails the call
    // even when its count is zero.
    std::erase_if(list, [](const TopCategory& c) { return isNumericZero(c.courseCount); });
    return list;
}

std::vector<TopCategory> topCategoryFromJson(std::string_view text) { return topCategoryFromArray(parseText(text)); }

AllCategory AllCategory::fromJson(const Json& j)
{
    requireObject(j, "category");
    // The count is looked up as courseCount here and in Level, but as course_count in TopCategory.
    AllCategory c;
    c.id = jsonInt(j, "id");
    c.name = text(j, "name");
    (void)jsonInt(j, "courseCount");
    return c;
}

CategoryList CategoryList::fromJson(const Json& array)
{
    return CategoryList{readArray<AllCategory>(array, "categories")};
}

Level Level::fromJson(const Json& j)
{
    requireObject(j, "level");
    (void)jsonInt(j, "id");
    checkText(j, "title");
    (void)jsonInt(j, "courseCount");
    return {};
}

LevelList LevelList::fromJson(const Json& array)
{
    (void)readArray<Level>(array, "levels");
    return {};
}
