// The signed-in user's profile (/user -> data) and the position record it may carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "utils/ValueKinds.h"

struct UserPosition {
    std::optional<std::string> name;
    std::optional<std::string> code;
    std::optional<std::string> group;
    std::optional<std::int64_t> order;
    std::optional<std::int64_t> lmsId;

    static UserPosition fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Every key is optional. Texts must be texts, integers JSON integers; `total_rating` is a real
// read from its text form; `email_verify` is kept as its text form. `blocked_by_me`, `position`
// and `branch` are checked but not kept, and not written.
struct User {
    std::optional<std::int64_t> id;
    nlohmann::json roleId;
    std::optional<std::string> name;
    std::optional<std::string> photo;
    std::string image;  // "" when absent
    std::optional<std::string> avatar;
    std::optional<std::string> notificationPreference;
    nlohmann::json isActive;
    std::optional<std::string> username;
    std::optional<std::string> email;
    std::optional<std::string> emailVerify;
    std::optional<std::string> headline;
    std::optional<std::string> phone;
    nlohmann::json address;
    nlohmann::json city;
    nlohmann::json country;
    nlohmann::json state;
    nlohmann::json zip;
    nlohmann::json dob;
    std::optional<std::string> about;
    std::optional<std::string> shortDetails;
    nlohmann::json facebook;
    nlohmann::json twitter;
    nlohmann::json linkedin;
    nlohmann::json instagram;
    nlohmann::json youtube;
    nlohmann::json subscribe;
    nlohmann::json provider;
    nlohmann::json providerId;
    std::optional<std::string> languageId;
    std::optional<std::string> languageCode;
    std::optional<std::string> languageName;
    nlohmann::json status;
    nlohmann::json balance;
    nlohmann::json currencyId;
    nlohmann::json specialCommission;
    std::optional<std::string> payout;
    std::optional<std::string> payoutIcon;
    std::optional<std::string> payoutEmail;
    std::optional<std::string> referral;
    nlohmann::json addedBy;
    std::optional<std::string> zoomApiKeyOfUser;
    std::optional<std::string> zoomApiSerectOfUser;
    nlohmann::json bankName;
    nlohmann::json branchName;
    nlohmann::json bankAccountNumber;
    nlohmann::json accountHolderName;
    nlohmann::json bankType;
    nlohmann::json subscriptionMethod;
    nlohmann::json subscriptionApiKey;
    nlohmann::json subscriptionApiStatus;
    std::optional<double> totalRating;
    nlohmann::json languageRtl;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;

    static User fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};
