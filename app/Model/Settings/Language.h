// The translation table (/get-lang -> data) and the server's language list (/languages -> data).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

struct LanguageData {
    nlohmann::json rtl;  // number or text; "1" in text form means right to left
    std::optional<std::string> code;
    // English key phrase -> text in this language. A value that is not a text is kept in its
    // text form, so a lookup always yields a text.
    std::map<std::string, std::string> lang;

    bool isRtl() const;

    static LanguageData fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// One offered language; `id`, `name` and `rtl` are checked but not kept.
struct Language {
    std::optional<std::string> code;    // sent to /set-lang
    std::optional<std::string> native;  // shown in the language chooser

    static Language fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct LanguageList {
    std::vector<Language> languages;

    // Any element whose id or rtl is not an integer fails the whole list.
    static LanguageList fromJson(const nlohmann::json& array);
    nlohmann::ordered_json toJson() const;
};
