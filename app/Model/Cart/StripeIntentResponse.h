// The card provider's payment-intent reply; only client_secret is used by the card flow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

// Card options inside the intent. The first two members stay raw JSON, and a default-built Card
// holds null in both.
struct Card {
    nlohmann::json installments;
    nlohmann::json network;
    std::optional<std::string> requestThreeDSecure;

    static Card fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct PaymentMethodOptions {
    Card card;  // required

    static PaymentMethodOptions fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// One payment intent. Optional members may be empty after a successful read, raw JSON members may
// hold any type, and only the two marked as required are certain to have been read.
struct PaymentIntent {
    std::optional<std::string> id;
    std::optional<std::string> object;
    // Stripe counts amounts in the currency's smallest unit, so 1099 with usd means 10.99, while
    // 500 with jpy means 500 yen. Read it together with currency.
    std::optional<std::int64_t> amount;
    std::optional<std::int64_t> amountCapturable;
    std::optional<std::int64_t> amountReceived;
    nlohmann::json application;
    nlohmann::json applicationFeeAmount;
    nlohmann::json canceledAt;
    nlohmann::json cancellationReason;
    std::optional<std::string> captureMethod;
    std::optional<std::string> clientSecret;
    std::optional<std::string> confirmationMethod;
    // Seconds since 1970-01-01 UTC, as an integer rather than a DateTime.
    std::optional<std::int64_t> created;
    std::optional<std::string> currency;
    nlohmann::json customer;
    nlohmann::json description;
    nlohmann::json invoice;
    nlohmann::json lastPaymentError;
    std::optional<bool> livemode;
    nlohmann::json nextAction;
    nlohmann::json onBehalfOf;
    std::optional<std::string> paymentMethod;
    PaymentMethodOptions paymentMethodOptions;  // required
    // Keeps the server's order and any duplicates; it may be empty.
    std::vector<std::string> paymentMethodTypes;  // required
    std::optional<std::string> receiptEmail;
    nlohmann::json review;
    nlohmann::json setupFutureUsage;
    nlohmann::json shipping;
    nlohmann::json source;
    nlohmann::json statementDescriptor;
    nlohmann::json statementDescriptorSuffix;
    std::optional<std::string> status;
    nlohmann::json transferData;
    nlohmann::json transferGroup;

    static PaymentIntent fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

struct StripeIntentResponse {
    PaymentIntent paymentIntent;  // read from the whole reply

    static StripeIntentResponse fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;  // {"paymentIntent": {...}}
};

// Parses the bare intent text, not the wrapped form that toJson produces.
StripeIntentResponse stripeIntentResponseFromJson(std::string_view text);
