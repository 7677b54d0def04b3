/*
 * Reads the server's gateway list and drops the entries that have no matching payment flow.
 * paymentListFromJson reads every element first and filters afterwards, so an unsupported gateway
 * still has to be a readable record.
 */
#include "Model/Cart/PaymentListModel.h"

#include <algorithm>

using namespace vk;

PaymentListModel PaymentListModel::fromJson(const Json& j)
{
    requireObject(j, "gateway");
    PaymentListModel p;
    p.method = text(j, "method");
    p.logo = text(j, "logo");
    return p;
}

OJson PaymentListModel::toJson() const
{
    OJson o;
    o["method"] = out(method);
    o["logo"] = out(logo);
    return o;
}

bool isSupportedGateway(const std::optional<std::string>& method)
{
    // The first test keeps an empty optional from being dereferenced; "PayTM" matches, "Paytm"
    // doesn't.
    return method
        && std::find(kSupportedGateways.begin(), kSupportedGateways.end(), std::string_view(*method))
        != kSupportedGateways.end();
}

std::vector<PaymentListModel> supportedGateways(std::vector<PaymentListModel> gateways)
{
    std::erase_if(gateways, [](const PaymentListModel& g) { return !isSupportedGateway(g.method); });
    return gateways;
}

std::vector<PaymentListModel> paymentListFromJson(const Json& array)
{
    return supportedGateways(readArray<PaymentListModel>(array, "gateways"));
}
