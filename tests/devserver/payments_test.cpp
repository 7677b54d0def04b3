// Checkout against lms-devserver: gateways, saved billing addresses, orders and payment reports.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <fstream>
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

// The stand-ins for the payment providers, as the client and the payer reach them, and the server's check of
// each report against them.
class ProviderPayments : public Payments {
protected:
    static constexpr const char *kPays = "4084084084084081";
    static constexpr const char *kDeclined = "4084080000005408";

    json settings()
    {
        std::ifstream in(server->dataDir() / "payment-settings.json");
        return json::parse(in, nullptr, false);
    }
    // An absolute address split into a client of its origin and the rest.
    static std::pair<std::unique_ptr<httplib::Client>, std::string> reach(const std::string &url)
    {
        const auto slash = url.find('/', url.find("://") + 3);
        return {std::make_unique<httplib::Client>(url.substr(0, slash)), url.substr(slash)};
    }
    static std::string query(const std::vector<std::pair<std::string, std::string>> &params)
    {
        std::string q;
        for (auto &[k, v] : params) q += (q.empty() ? "?" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        return q;
    }
    // Opens the Paystack checkout the way the app does; the page's status.
    int openPaystack(const std::string &reference, long long amount, const std::string &key = "")
    {
        const json s = settings();
        auto [cli, path] = reach(s["paystack_checkout_url"].get<std::string>());
        auto r = cli->Get(path + query({{"key", key.empty() ? s["paystack_public_key"].get<std::string>() : key},
                                        {"email", "student@vellora.test"},
                                        {"amount", std::to_string(amount)},
                                        {"currency", "ZAR"},
                                        {"reference", reference},
                                        {"callback_url", s["paystack_callback_url"].get<std::string>()}}));
        return r ? r->status : -1;
    }
    // Pays on a provider's card page; the answer (a 303 to where the payer goes next, or the page again).
    httplib::Result payCard(const std::string &pageUrl, const std::string &action, const std::string &number)
    {
        auto [cli, path] = reach(pageUrl);
        return cli->Post(action, httplib::Params{{"number", number}, {"expiry", "12/39"}, {"cvv", "123"}});
    }
};

TEST_F(ProviderPayments, PaystackEnrolsOnlyForAVerifiedPaymentOfTheOrderAmount)
{
    get("/api/add-to-cart/1", token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const std::string checkout = settings()["paystack_checkout_url"];
    const std::string callback = settings()["paystack_callback_url"];
    auto report = [&](const std::string &ref, int status) {
        return pay("PayStack", "{amount: 2500.0, payment_method: PayStack, transaction_id: " + ref + "}", token, status);
    };
    report("LMS-Android_1", 422); // unknown at the provider

    EXPECT_EQ(openPaystack("LMS-Android_2", 250000, "pk_test_0000"), 400); // not this deployment's key
    ASSERT_EQ(openPaystack("LMS-Android_3", 250000), 200);
    EXPECT_EQ(openPaystack("LMS-Android_3", 250000), 400); // a reference is used once
    // Declined: the form again, with the reason; nothing is paid.
    auto declined = payCard(checkout, "/checkout/charge?reference=LMS-Android_3", kDeclined);
    ASSERT_TRUE(declined);
    EXPECT_NE(declined->body.find("Declined"), std::string::npos);
    report("LMS-Android_3", 422);
    auto paid = payCard(checkout, "/checkout/charge?reference=LMS-Android_3", kPays);
    ASSERT_TRUE(paid);
    ASSERT_EQ(paid->status, 303);
    const std::string back = paid->get_header_value("Location");
    EXPECT_EQ(back.rfind(callback + "?", 0), 0u) << back;
    EXPECT_NE(back.find("reference=LMS-Android_3"), std::string::npos);
    EXPECT_NE(back.find("status=success"), std::string::npos);

    // A payment of less than the order does not pay it.
    ASSERT_EQ(openPaystack("LMS-Android_4", 100), 200);
    ASSERT_EQ(payCard(checkout, "/checkout/charge?reference=LMS-Android_4", kPays)->status, 303);
    EXPECT_EQ(report("LMS-Android_4", 422)["message"], "The amount paid does not match the order");
    EXPECT_EQ(myCourseIds(token).count(1), 0u);

    EXPECT_EQ(report("LMS-Android_3", 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_TRUE(get("/api/cart-list", token)["data"].empty());
    EXPECT_EQ(report("LMS-Android_3", 200)["message"], "This order is already paid");

    // The provider's log keeps no card number.
    const std::string log = http->Get("/__admin/provider-requests")->body;
    EXPECT_NE(log.find("/checkout/charge"), std::string::npos);
    EXPECT_EQ(log.find(kPays), std::string::npos);
    EXPECT_EQ(log.find(kDeclined), std::string::npos);
}

TEST_F(ProviderPayments, SslcommerzSessionPageAndValidation)
{
    get("/api/add-to-cart/1", token);
    const std::string tracking = cartTracking(token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    auto session = [&](const std::string &t, int status) {
        auto r = postJson(*http, "/api/make-order-ssl", {{"tracking_id", t}}, token);
        EXPECT_TRUE(r);
        if (!r) return json();
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    };
    session("VLRNOPE", 404);
    pay("Sslcommerz", "{}", token, 422); // nothing paid yet

    // Declined: the payer is sent to the fail address; nothing is enrolled.
    std::string page = session(tracking, 200)["data"];
    auto [cli, path] = reach(page);
    ASSERT_EQ(cli->Get(path)->status, 200);
    auto declined = payCard(page, path + "/pay", kDeclined);
    ASSERT_TRUE(declined);
    ASSERT_EQ(declined->status, 303);
    EXPECT_EQ(declined->get_header_value("Location").rfind(settings()["sslcommerz_fail_url"].get<std::string>(), 0), 0u);
    EXPECT_EQ(cli->Get(path)->status, 404); // a session ends with its payment
    pay("Sslcommerz", "{}", token, 422);

    // Cancelled: the cancel address.
    page = session(tracking, 200)["data"];
    auto cancel = reach(page);
    auto cancelled = cancel.first->Get(cancel.second + "/cancel");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->get_header_value("Location").rfind(settings()["sslcommerz_cancel_url"].get<std::string>(), 0), 0u);
    pay("Sslcommerz", "{}", token, 422);
    EXPECT_EQ(myCourseIds(token).count(1), 0u);

    // Paid: the success address, and the report enrols once.
    page = session(tracking, 200)["data"];
    auto paidAt = reach(page);
    auto paid = payCard(page, paidAt.second + "/pay", kPays);
    ASSERT_TRUE(paid);
    ASSERT_EQ(paid->status, 303);
    EXPECT_EQ(paid->get_header_value("Location").rfind(settings()["sslcommerz_success_url"].get<std::string>() + "?", 0), 0u);
    EXPECT_EQ(pay("Sslcommerz", "{}", token, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    session(tracking, 404); // the order is paid
}

} // namespace
