/*
 * Converts the translation table and the language list between JSON and records. LanguageData
 * takes its phrases from the nested lang object, while LanguageList reads its elements through
 * Language::fromJson. Members that are only checked do not reach the output, so reading and then
 * writing a language does not restore the full input.
 */
#include "Model/Settings/Language.h"

using namespace vk;

bool LanguageData::isRtl() const { return !rtl.is_null() && textForm(rtl) == "1"; }

LanguageData LanguageData::fromJson(const Json& j)
{
    requireObject(j, "language table");
    LanguageData d;
    d.rtl = any(j, "rtl");
    d.code = text(j, "code");
    const Json& table = field(j, "lang");
    // A null table leaves lang empty without an error. Any other non-object must be refused before
    // the loop, because it.key() works only on JSON objects.
    if (!table.is_null()) {
        if (!table.is_object())
            throw RecordError("lang: expected an object");
        for (auto it = table.begin(); it != table.end(); ++it)
            d.lang.emplace(it.key(), it.value().is_string() ? it.value().get<std::string>() : textForm(it.value()));
    }
    return d;
}

OJson LanguageData::toJson() const
{
    OJson o;
    o["rtl"] = out(rtl);
    o["code"] = out(code);
    // Created as an explicit object so that an empty map is written as {} and not as null.
    OJson table = OJson::object();
    for (const auto& [key, value] : lang)
        table[key] = value;
    o["lang"] = std::move(table);
    return o;
}

Language Language::fromJson(const Json& j)
{
    requireObject(j, "language");
    (void)intByText(j, "id");
    Language l;
    l.code = text(j, "code");
    checkText(j, "name");
    l.native = text(j, "native");
    (void)intByText(j, "rtl");
    return l;
}

OJson Language::toJson() const
{
    OJson o;
    o["code"] = out(code);
    o["native"] = out(native);
    return o;
}

LanguageList LanguageList::fromJson(const Json& array)
{
    return LanguageList{readArray<Language>(array, "languages")};
}

OJson LanguageList::toJson() const
{
    OJson a = OJson::array();
    for (const auto& l : languages)
        a.push_back(l.toJson());
    return a;
}
