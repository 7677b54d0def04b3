// A payment gateway offered by the server (/payment-gateways -> data[]).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ValueKinds.h"

struct PaymentListModel {
    std::optional<std::string> method;  // selects the payment flow
    std::optional<std::string> logo;    // absolute picture address

    static PaymentListModel fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
};

// The gateways this client has a flow for, matched exactly (case-sensitive).
inline constexpr std::array<std::string_view, 9> kSupportedGateways = {
    "Wallet", "RazorPay", "PayPal", "PayTM", "Stripe", "PayStack", "FlutterWave", "Instamojo", "Sslcommerz"};

bool isSupportedGateway(const std::optional<std::string>& method);
// Keeps the supported gateways in the server's order.
std::vector<PaymentListModel> supportedGateways(std::vector<PaymentListModel> gateways);
// Reads the `data` array of /payment-gateways and keeps the supported gateways.
std::vector<PaymentListModel> paymentListFromJson(const nlohmann::json& array);
