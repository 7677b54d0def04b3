// Public site settings (/settings). Of these values the app uses only currency_symbol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "utils/ValueKinds.h"

struct ThemeColor {
    std::optional<std::string> primaryColor;
    std::optional<std::string> secondaryColor;
    std::optional<std::string> footerBackgroundColor;
    std::optional<std::string> footerHeadlineColor;
    std::optional<std::string> footerTextColor;
    std::optional<std::string> footerTextHoverColor;

    static ThemeColor fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// The `data` payload of the settings answer.
struct SettingData {
    std::optional<std::string> siteTitle;
    std::optional<std::string> systemVersion;
    std::optional<std::int64_t> studentReg;
    std::optional<std::int64_t> instructorReg;
    std::optional<ThemeColor> themeColor;
    std::optional<std::string> currencyCode;
    std::optional<std::string> currencySymbol;

    static SettingData fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct Setting {
    std::optional<bool> success;
    std::optional<SettingData> data;
    std::optional<std::string> message;

    // The symbol shown after prices: data.currency_symbol, or "" when there is none.
    std::string currencySymbol() const;

    static Setting fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
