/*
 * Converts one cart entry between server JSON and a CartList. An entry without an id is refused
 * with RecordError, and the reader leaves course empty for a caller to fill later.
 */
#include "Model/Cart/CartList.h"

using namespace vk;

CartList CartList::fromJson(const Json& j)
{
    requireObject(j, "cart entry");
    CartList c;
    auto id = jsonInt(j, "id");
    if (!id)
        throw RecordError("id: missing");
    c.id = *id;
    c.courseId = jsonInt(j, "course_id");
    c.tracking = text(j, "tracking");
    c.price = lenientReal(field(j, "price")).value_or(0.0);
    return c;
}

OJson CartList::toJson() const
{
    OJson o;
    o["id"] = id;
    o["course_id"] = out(courseId);
    o["tracking"] = out(tracking);
    o["price"] = price;
    o["course"] = outObject(course);
    return o;
}
