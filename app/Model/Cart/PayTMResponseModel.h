// Reply of /paytm-order-generate; only paytm.body.txnToken is used.
// Writers leave out a nested object that is absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/ValueKinds.h"

// Outcome of the order request as three independent texts; nothing here interprets the status or
// the code.
struct ResultInfo {
    std::optional<std::string> resultStatus;
    std::optional<std::string> resultCode;
    std::optional<std::string> resultMsg;

    static ResultInfo fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct Head {
    std::optional<std::string> responseTimestamp;
    std::optional<std::string> version;
    std::optional<std::string> signature;

    static Head fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Holds the token that PayTMResponseModel::txnToken looks up, next to an optional result.
struct Body {
    std::optional<ResultInfo> resultInfo;
    std::optional<std::string> txnToken;
    // Three states: true, false and not given, so test for a value before reading the flag.
    std::optional<bool> isPromoCodeValid;
    std::optional<bool> authenticated;

    static Body fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Either half may be absent without the other, and with both absent the writer gives {}.
struct Paytm {
    std::optional<Head> head;
    std::optional<Body> body;

    static Paytm fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct PayTMResponseModel {
    std::optional<bool> success;
    std::optional<Paytm> paytm;
    std::optional<std::string> message;

    // paytm.body.txnToken, or "" when any part is missing.
    std::string txnToken() const;

    static PayTMResponseModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// Parses the raw reply text and then reads it as PayTMResponseModel::fromJson does, so errors of
// either step can reach the caller.
PayTMResponseModel payTMResponseModelFromJson(std::string_view text);
