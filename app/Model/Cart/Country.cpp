/*
 * Reads and writes two shapes of place: the short AllCountry, gathered in a CountryList, and the
 * full Country. The short form turns its id into an integer, while Country keeps id and
 * active_status as raw JSON.
 */
#include "Model/Cart/Country.h"

using namespace vk;

AllCountry AllCountry::fromJson(const Json& j)
{
    requireObject(j, "place");
    AllCountry p;
    p.id = intByText(j, "id");
    p.name = text(j, "name");
    return p;
}

OJson AllCountry::toJson() const
{
    OJson o;
    // Written as a number even if it arrived as text, so "7" comes back as 7.
    o["id"] = id;
    o["name"] = out(name);
    return o;
}

CountryList CountryList::fromJson(const Json& array)
{
    return CountryList{readArray<AllCountry>(array, "places")};
}

OJson CountryList::toJson() const
{
    // Starting from an explicit array makes an empty list print as [] rather than null.
    OJson a = OJson::array();
    for (const auto& p : places)
        a.push_back(p.toJson());
    return a;
}

Country Country::fromJson(const Json& j)
{
    requireObject(j, "country");
    Country c;
    c.id = any(j, "id");
    c.name = text(j, "name");
    c.iso3 = text(j, "iso3");
    c.iso2 = text(j, "iso2");
    c.phonecode = text(j, "phonecode");
    c.currency = text(j, "currency");
    c.capital = text(j, "capital");
    c.activeStatus = any(j, "active_status");
    return c;
}

OJson Country::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["name"] = out(name);
    o["iso3"] = out(iso3);
    o["iso2"] = out(iso2);
    o["phonecode"] = out(phonecode);
    o["currency"] = out(currency);
    o["capital"] = out(capital);
    o["active_status"] = out(activeStatus);
    return o;
}
