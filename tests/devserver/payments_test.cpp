// Checkout against lms-devserver: gateways, saved billing addresses, orders and payment reports.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace devtest;

namespace {

class Payments : public SignedInSuite<Payments> {
protected:
    std::set<std::int64_t> myCourseIds(const std::string &tok)
    {
        std::set<std::int64_t> ids;
        const json list = get("/api/my-courses", tok)["data"];
        for (auto &c : list) ids.insert(c["id"].get<std::int64_t>());
        return ids;
    }
    // A multipart POST as the client sends it.
    httplib::Result form(const std::string &path, const std::vector<std::pair<std::string, std::string>> &fields,
                         const std::string &tok)
    {
        httplib::MultipartFormDataItems items;
        for (auto &[k, v] : fields) items.push_back({k, v, "", ""});
        return http->Post(path, apiHeaders(tok), items);
    }
    std::string cartTracking(const std::string &tok)
    {
        auto cart = get("/api/cart-list", tok)["data"];
        return cart.empty() ? "" : cart[0]["tracking"].get<std::string>();
    }
    json order(const std::string &tok, std::int64_t oldBilling, int status = 200, std::string tracking = "?")
    {
        if (tracking == "?") tracking = cartTracking(tok);
        auto r = form("/api/make-order",
                      {{"tracking_id", tracking}, {"billing_address", "previous"}, {"old_billing", std::to_string(oldBilling)}},
                      tok);
        EXPECT_TRUE(r);
        if (!r) return json();
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    }
    json pay(const std::string &gateway, const std::string &response, const std::string &tok, int status)
    {
        auto r = form("/api/make-payment/" + gateway, {{"response", response}}, tok);
        EXPECT_TRUE(r);
        if (!r) return json();
        EXPECT_EQ(r->status, status) << gateway << " " << r->body;
        return body(r);
    }
    double balance(const std::string &tok) { return get("/api/user", tok)["data"]["balance"].get<double>(); }
};

TEST_F(Payments, GatewaysOfferTheNineAndSomeTheClientMustDrop)
{
    auto list = get("/api/payment-gateways")["data"];
    std::vector<std::string> methods;
    for (auto &g : list) {
        methods.push_back(g["method"]);
        ASSERT_TRUE(g["logo"].is_string());
    }
    const std::vector<std::string> expected = {"Wallet",   "RazorPay",    "PayPal",    "paypal",     "PayTM", "Stripe",
                                               "PayStack", "FlutterWave", "Instamojo", "Sslcommerz", "Bkash"};
    EXPECT_EQ(methods, expected);
    // Every logo is served but one.
    int broken = 0;
    for (auto &g : list) {
        auto logo = g["logo"].get<std::string>();
        auto r = http->Get(logo.substr(logo.find("/uploads/")));
        ASSERT_TRUE(r);
        broken += r->status != 200;
    }
    EXPECT_EQ(broken, 1);
}

TEST_F(Payments, WalletPaysOnceForTheOrderAmountAndEnrols)
{
    get("/api/add-to-cart/1", token);
    const std::string tracking = cartTracking(token);
    const double before = balance(token);
    // An order for another cart (an old address's tracking) is refused.
    order(token, 1, 422, "VLRSEED01");
    auto made = order(token, 1);
    ASSERT_EQ(made["type"], "Paid");
    EXPECT_EQ(made["data"]["amount"], 2500);

    const struct {
        std::string response;
        int status;
    } refused[] = {
        {"{amount: 2400.0, tracking: " + tracking + "}", 422}, // not the order's amount
        {"{tracking: " + tracking + "}", 422},                 // no amount
        {"{amount: 2500.0, tracking: VLRNOPE}", 404},          // no such order
    };
    for (auto &row : refused) pay("Wallet", row.response, token, row.status);
    EXPECT_EQ(myCourseIds(token).count(1), 0u);
    EXPECT_EQ(balance(token), before);

    auto paid = pay("Wallet", "{amount: 2500.0, tracking: " + tracking + "}", token, 200);
    EXPECT_EQ(paid["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_EQ(balance(token), before - 2500);
    EXPECT_TRUE(get("/api/cart-list", token)["data"].empty());
    // Reported again: nothing more is taken.
    EXPECT_EQ(pay("Wallet", "{amount: 2500.0, tracking: " + tracking + "}", token, 200)["message"],
              "This order is already paid");
    EXPECT_EQ(balance(token), before - 2500);
}

TEST_F(Payments, WalletRefusesWhenShortAndOtherGatewaysNeedTheirProvider)
{
    auto other = login(*http, "english@vellora.test");
    get("/api/add-to-cart/1", other);
    auto tracking = cartTracking(other);
    auto r = form("/api/make-order",
                  {{"tracking_id", tracking}, {"billing_address", "new"}, {"old_billing", "0"}, {"first_name", "Adam"},
                   {"last_name", "Clarke"}, {"country", "1"}, {"city", "1"}, {"state", "1"}, {"address1", "4 Park Row"},
                   {"phone", "+447700900123"}, {"email", "adam@vellora.test"}},
                  other);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(pay("Wallet", "{amount: 2500.0, tracking: " + tracking + "}", other, 422)["message"],
              "Insufficient wallet balance");
    pay("Stripe", "{amount: 2500.0, payment_method: Stripe, transaction_id: pi_forged}", other, 422);
    pay("Bitcoin", "{}", other, 404);
    EXPECT_TRUE(myCourseIds(other).empty());
    // The new address is saved with the order's tracking.
    auto saved = get("/api/my-billing-address", other)["data"];
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["tracking_id"], tracking);
    EXPECT_EQ(saved[0]["email"], "adam@vellora.test");
    EXPECT_TRUE(saved[0]["country"].is_object());
}

TEST_F(Payments, NewAddressFieldsAreCheckedAndAFullCouponMakesTheOrderFree)
{
    get("/api/add-to-cart/1", token);
    const auto tracking = cartTracking(token);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"tracking_id", tracking}, {"billing_address", "new"}, {"old_billing", "0"},   {"first_name", "Sara"},
        {"last_name", "Benali"},   {"country", "1"},           {"city", "0"},          {"state", "0"},
        {"address1", "Rue 5"},     {"phone", "+213555"},       {"email", "s@v.test"},
    };
    const struct {
        std::string field, value;
    } bad[] = {{"phone", " "}, {"email", "not-an-address"}, {"country", "x"}, {"country", "99999"}, {"state", "x"},
               {"billing_address", "other"}, {"old_billing", "0"}};
    for (auto &row : bad) {
        auto f = fields;
        for (auto &[k, v] : f)
            if (k == row.field) v = row.value;
        if (row.field == "old_billing") f[1].second = "previous"; // a saved address that is not the student's
        auto r = form("/api/make-order", f, token);
        ASSERT_TRUE(r);
        EXPECT_NE(r->status, 200) << row.field << "=" << row.value;
    }
    auto coupon = postJson(*http, "/api/apply-coupon", {{"code", "FREE100"}, {"total", "2500.0"}}, token);
    ASSERT_TRUE(coupon);
    EXPECT_EQ(body(coupon)["success"], true);
    auto r = form("/api/make-order", fields, token);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["type"], "Free");
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_TRUE(get("/api/cart-list", token)["data"].empty());
}

TEST_F(Payments, SavedAddressesCarryTheirCountry)
{
    auto list = get("/api/my-billing-address", token)["data"];
    ASSERT_EQ(list.size(), 2u);
    for (auto &a : list) {
        ASSERT_TRUE(a["country"].is_object()) << a.dump();
        EXPECT_TRUE(a["country"]["name"].is_string());
        EXPECT_TRUE(a["id"].is_number_integer());
    }
    EXPECT_EQ(list[0]["tracking_id"], "VLRSEED01");
    get("/api/my-billing-address", "", 401);
}

} // namespace
