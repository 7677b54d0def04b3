// Places: the short place records of /countries, /states/{id} and /cities/{id}, and the full
// country record carried by a billing address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/ValueKinds.h"

// One place of a place list; the id may come as an integer or as a text of digits.
struct AllCountry {
    std::int64_t id = 0;
    std::optional<std::string> name;

    static AllCountry fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct CountryList {
    std::vector<AllCountry> places;

    static CountryList fromJson(const nlohmann::json& array);  // throws on any bad element
    nlohmann::ordered_json toJson() const;
};

struct Country {
    nlohmann::json id;
    std::optional<std::string> name;
    std::optional<std::string> iso3;
    std::optional<std::string> iso2;
    std::optional<std::string> phonecode;
    std::optional<std::string> currency;
    std::optional<std::string> capital;
    nlohmann::json activeStatus;

    static Country fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
