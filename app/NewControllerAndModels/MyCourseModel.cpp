/*
 * Turns a course entry between JSON and a MyCourseModel, with a fallback for each value read, so
 * that one absent title or price need not cost the whole entry. Reading and writing share their
 * key names, and a renamed key must change in both.
 */
#include "NewControllerAndModels/MyCourseModel.h"

using namespace vk;

MyCourseModel MyCourseModel::fromJson(const Json& j)
{
    // Comes before the member reads, which count on j being an object.
    requireObject(j, "course");
    MyCourseModel m;
    m.id = jsonInt(j, "id").value_or(0);
    m.title = textOr(j, "title", "Unknown Title");
    m.image = textOr(j, "image", "");
    m.thumbnail = textOr(j, "thumbnail", "");
    m.price = jsonNumber(j, "price").value_or(0.0);
    m.discountPrice = jsonNumber(j, "discount_price").value_or(0.0);
    m.purchasePrice = jsonNumber(j, "purchase_price").value_or(0.0);
    m.assignedInstructor = textOr(j, "assigned_instructor", "Unknown Instructor");
    // Unlike the other keys this one is camelCase. The number is taken as it comes, with no limit
    // to 0..100 here.
    m.totalCompletePercentage = jsonInt(j, "totalCompletePercentage").value_or(0);
    return m;
}

OJson MyCourseModel::toJson() const
{
    OJson o;
    o["id"] = id;
    o["title"] = title;
    o["image"] = image;
    o["thumbnail"] = thumbnail;
    o["price"] = price;
    o["discount_price"] = discountPrice;
    o["purchase_price"] = purchasePrice;
    o["assigned_instructor"] = assignedInstructor;
    o["totalCompletePercentage"] = totalCompletePercentage;
    return o;
}

std::vector<MyCourseModel> myCourseModelsFromJson(const Json& array) { return readArray<MyCourseModel>(array, "courses"); }
