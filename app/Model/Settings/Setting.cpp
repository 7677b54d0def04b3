/*
 * Reads the site settings answer into three nested records and writes them back. Setting::fromJson
 * takes the outer members and passes data to SettingData, which passes theme_color on to
 * ThemeColor. The toJson methods follow the same nesting and assign keys in a fixed order, which
 * ordered_json keeps.
 */
#include "Model/Settings/Setting.h"

using namespace vk;

// The colours are kept as the texts received, with no check here that they name a colour.
ThemeColor ThemeColor::fromJson(const Json& j)
{
    requireObject(j, "theme_color");
    ThemeColor t;
    t.primaryColor = text(j, "primary_color");
    t.secondaryColor = text(j, "secondary_color");
    t.footerBackgroundColor = text(j, "footer_background_color");
    t.footerHeadlineColor = text(j, "footer_headline_color");
    t.footerTextColor = text(j, "footer_text_color");
    t.footerTextHoverColor = text(j, "footer_text_hover_color");
    return t;
}

OJson ThemeColor::toJson() const
{
    OJson o;
    o["primary_color"] = out(primaryColor);
    o["secondary_color"] = out(secondaryColor);
    o["footer_background_color"] = out(footerBackgroundColor);
    o["footer_headline_color"] = out(footerHeadlineColor);
    o["footer_text_color"] = out(footerTextColor);
    o["footer_text_hover_color"] = out(footerTextHoverColor);
    return o;
}

SettingData SettingData::fromJson(const Json& j)
{
    requireObject(j, "settings");
    SettingData d;
    d.siteTitle = text(j, "site_title");
    d.systemVersion = text(j, "system_version");
    d.studentReg = jsonInt(j, "student_reg");
    d.instructorReg = jsonInt(j, "instructor_reg");
    d.themeColor = objectOpt<ThemeColor>(j, "theme_color");
    d.currencyCode = text(j, "currency_code");
    d.currencySymbol = text(j, "currency_symbol");
    return d;
}

OJson SettingData::toJson() const
{
    OJson o;
    o["site_title"] = out(siteTitle);
    o["system_version"] = out(systemVersion);
    o["student_reg"] = out(studentReg);
    o["instructor_reg"] = out(instructorReg);
    // Nested records go through outObject and plain values through out; the matching reader in
    // fromJson is objectOpt.
    o["theme_color"] = outObject(themeColor);
    o["currency_code"] = out(currencyCode);
    o["currency_symbol"] = out(currencySymbol);
    return o;
}

// Tests data before the symbol inside it, because dereferencing an empty optional is undefined
// behaviour. The result is a copy, so it stays valid after this Setting changes or is destroyed.
std::string Setting::currencySymbol() const
{
    return data && data->currencySymbol ? *data->currencySymbol : std::string();
}

Setting Setting::fromJson(const Json& j)
{
    requireObject(j, "settings answer");
    Setting s;
    s.success = jsonBool(j, "success");
    // Unlike the quiz start answer, this one may come without data, so code that uses data must
    // test it first.
    s.data = objectOpt<SettingData>(j, "data");
    s.message = text(j, "message");
    return s;
}

OJson Setting::toJson() const
{
    OJson o;
    o["success"] = out(success);
    o["data"] = outObject(data);
    o["message"] = out(message);
    return o;
}
