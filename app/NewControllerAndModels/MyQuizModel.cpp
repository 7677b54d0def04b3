/*
 * Turns a quiz entry between JSON and a MyQuizModel. Fallbacks stand in for values on reading, and
 * writing emits every member, so a filled-in fallback comes out as if it had been sent.
 */
#include "NewControllerAndModels/MyQuizModel.h"

using namespace vk;

MyQuizModel MyQuizModel::fromJson(const Json& j)
{
    requireObject(j, "quiz");
    MyQuizModel m;
    m.id = jsonInt(j, "id").value_or(0);
    // Separate from "id": each is read from its own key and falls back to 0 by itself, so {"id":
    // 7} gives id 7 and quizId 0.
    m.quizId = jsonInt(j, "quiz_id").value_or(0);
    m.title = textOr(j, "title", "Unknown Title");
    m.image = textOr(j, "image", "");
    m.thumbnail = textOr(j, "thumbnail", "");
    m.price = jsonNumber(j, "price").value_or(0.0);
    m.discountPrice = jsonNumber(j, "discount_price").value_or(0.0);
    m.purchasePrice = jsonNumber(j, "purchase_price").value_or(0.0);
    m.assignedInstructor = textOr(j, "assigned_instructor", "Unknown Instructor");
    return m;
}

OJson MyQuizModel::toJson() const
{
    OJson o;
    o["id"] = id;
    o["quiz_id"] = quizId;
    o["title"] = title;
    o["image"] = image;
    o["thumbnail"] = thumbnail;
    o["price"] = price;
    o["discount_price"] = discountPrice;
    o["purchase_price"] = purchasePrice;
    o["assigned_instructor"] = assignedInstructor;
    return o;
}

std::vector<MyQuizModel> myQuizModelsFromJson(const Json& array) { return readArray<MyQuizModel>(array, "quizzes"); }
