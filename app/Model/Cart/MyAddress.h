// A saved billing address (/my-billing-address -> data[]).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Model/Cart/Country.h"
#include "utils/ValueKinds.h"

struct MyAddress {
    std::int64_t id = 0;  // sent back as old_billing
    std::optional<std::string> trackingId;
    nlohmann::json userId;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> companyName;
    Country country;  // required
    std::optional<std::string> address1;
    std::optional<std::string> address2;
    std::string city = "null";  // text form of the value ("null" when missing)
    std::optional<std::string> zipCode;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> details;
    nlohmann::json paymentMethod;

    static MyAddress fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
