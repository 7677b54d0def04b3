/*
 * Turns a class entry between JSON and a MyClassModel. Reading checks the shape first, then fills
 * each member with the key's value or a fallback; writing puts every member back under the same
 * keys.
 */
#include "NewControllerAndModels/MyClassModel.h"

using namespace vk;

MyClassModel MyClassModel::fromJson(const Json& j)
{
    requireObject(j, "class");
    MyClassModel m;
    // A fallback of 0 leaves no trace that the id was missing: toJson then writes "id": 0.
    m.id = jsonInt(j, "id").value_or(0);
    m.title = textOr(j, "title", "Unknown Title");
    m.image = textOr(j, "image", "");
    m.thumbnail = textOr(j, "thumbnail", "");
    m.price = jsonNumber(j, "price").value_or(0.0);
    m.purchasePrice = jsonNumber(j, "purchase_price").value_or(0.0);
    m.discountPrice = jsonNumber(j, "discount_price").value_or(0.0);
    m.assignedInstructor = textOr(j, "assigned_instructor", "Unknown Instructor");
    return m;
}

OJson MyClassModel::toJson() const
{
    // OJson keeps insertion order, so these assignments fix the order of the keys.
    OJson o;
    o["id"] = id;
    o["title"] = title;
    o["image"] = image;
    o["thumbnail"] = thumbnail;
    o["price"] = price;
    o["purchase_price"] = purchasePrice;
    o["discount_price"] = discountPrice;
    o["assigned_instructor"] = assignedInstructor;
    return o;
}

std::vector<MyClassModel> myClassModelsFromJson(const Json& array) { return readArray<MyClassModel>(array, "classes"); }
