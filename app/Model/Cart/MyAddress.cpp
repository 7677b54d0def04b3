/*
 * Maps a saved billing address to and from JSON, with the country delegated to Country's own
 * reader and writer. The id and the country are the parts a record can't do without.
 */
#include "Model/Cart/MyAddress.h"

using namespace vk;

MyAddress MyAddress::fromJson(const Json& j)
{
    requireObject(j, "address");
    MyAddress a;
    auto id = jsonInt(j, "id");
    // The member defaults to 0, so without this check an address lacking an id would pass as id 0.
    if (!id)
        throw RecordError("id: missing");
    a.id = *id;
    a.trackingId = text(j, "tracking_id");
    a.userId = any(j, "user_id");
    a.firstName = text(j, "first_name");
    a.lastName = text(j, "last_name");
    a.companyName = text(j, "company_name");
    a.country = objectRequired<Country>(j, "country");
    a.address1 = text(j, "address1");
    a.address2 = text(j, "address2");
    a.city = textForm(field(j, "city"));
    a.zipCode = text(j, "zip_code");
    a.phone = text(j, "phone");
    a.email = text(j, "email");
    a.details = text(j, "details");
    a.paymentMethod = any(j, "payment_method");
    return a;
}

OJson MyAddress::toJson() const
{
    OJson o;
    o["id"] = id;
    o["tracking_id"] = out(trackingId);
    o["user_id"] = out(userId);
    o["first_name"] = out(firstName);
    o["last_name"] = out(lastName);
    o["company_name"] = out(companyName);
    o["country"] = country.toJson();
    o["address1"] = out(address1);
    o["address2"] = out(address2);
    // Written as plain text, so a city that was missing on reading goes out as the string "null",
    // not as JSON null.
    o["city"] = city;
    o["zip_code"] = out(zipCode);
    o["phone"] = out(phone);
    o["email"] = out(email);
    o["details"] = out(details);
    o["payment_method"] = out(paymentMethod);
    return o;
}
