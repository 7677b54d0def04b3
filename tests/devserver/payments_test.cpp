// Checkout against lms-devserver: gateways, saved billing addresses, orders and payment reports.
#include "signed_in_suite.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace devtest;

namespace {

// Drives checkout from the cart to the enrolled course. The usual path is to add course 1 to the
// cart, read the cart's tracking, make an order, pay at a provider's page and report that payment
// through make-payment, whereupon the server enrols the student and empties the cart. Three
// fixtures build on each other: order and payment calls, then settings and provider pages, then
// the Stripe steps. The tracking comes from the cart, so a test that needs it after the payment
// must read it before.
class Payments : public SignedInSuite<Payments> {
protected:
    // Asks the server anew on each call, so a test can compare the state before and after a
    // payment. Tests mostly use count(1), which is 0 or 1 for the course in the cart.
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
        // The empty file name and content type make each item a plain form field. The fields go
        // out in the order of the vector.
        for (auto &[k, v] : fields) items.push_back({k, v, "", ""});
        return http->Post(path, apiHeaders(tok), items);
    }
    // The tracking of the cart's first entry, or an empty string when the cart is empty. An
    // accepted payment empties the cart, so a later call no longer gives the order's tracking.
    std::string cartTracking(const std::string &tok)
    {
        auto cart = get("/api/cart-list", tok)["data"];
        return cart.empty() ? "" : cart[0]["tracking"].get<std::string>();
    }
    // Makes an order billed to a saved address and returns the answer's JSON. The default tracking
    // "?" means the current cart's, looked up with the same token; a given value, such as
    // VLRSEED01 with 422, tests a refusal. An unexpected status is recorded but does not stop the
    // test.
    json order(const std::string &tok, std::int64_t oldBilling, int status = 200, std::string tracking = "?")
    {
        if (tracking == "?") tracking = cartTracking(tok);
        auto r = form("/api/make-order",
                      {{"tracking_id", tracking}, {"billing_address", "previous"}, {"old_billing", std::to_string(oldBilling)}},
                      tok);
        EXPECT_TRUE(r);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // json, so a missing response is turned away by hand before r is dereferenced.
        if (!r) return json();
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    }
    // Reports a payment to the server under the gateway named in the path. The response is a text
    // with unquoted keys and values, like {amount: 2500.0, tracking: X}, not JSON, so callers join
    // it as a string. The body is returned so that success or message can be checked.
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
    // Compared as a whole, so order and letter case count: PayPal and paypal are two entries. The
    // list has eleven names against the nine in the test's name.
    const std::vector<std::string> expected = {"Wallet",   "RazorPay",    "PayPal",    "paypal",     "PayTM", "Stripe",
                                               "PayStack", "FlutterWave", "Instamojo", "Sslcommerz", "Bkash"};
    EXPECT_EQ(methods, expected);
    // Every logo is served but one.
    int broken = 0;
    for (auto &g : list) {
        auto logo = g["logo"].get<std::string>();
        // The logo is an absolute address; cutting it at /uploads/ leaves the path that http
        // needs. Without that part find gives npos and substr throws.
        auto r = http->Get(logo.substr(logo.find("/uploads/")));
        ASSERT_TRUE(r);
        broken += r->status != 200;
    }
    EXPECT_EQ(broken, 1);
}

TEST_F(Payments, WalletPaysOnceForTheOrderAmountAndEnrols)
{
    get("/api/add-to-cart/1", token);
    // Read before the payment because the cart is empty afterwards, and the repeated report at the
    // end still needs it.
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
    // The refused reports run before the paying one, and enrolment and balance are read after
    // them, so a refusal that took money or enrolled the student would be noticed.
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
    // A separate account whose wallet does not cover the 2500 of course 1. It owns no courses, so
    // the check further down can ask for an empty list and not just for the absence of course 1.
    auto other = login(*http, "english@vellora.test");
    get("/api/add-to-cart/1", other);
    auto tracking = cartTracking(other);
    // order() always sends a previous address, so the form for a new one is spelled out here.
    auto r = form("/api/make-order",
                  {{"tracking_id", tracking}, {"billing_address", "new"}, {"old_billing", "0"}, {"first_name", "Adam"},
                   {"last_name", "Clarke"}, {"country", "1"}, {"city", "1"}, {"state", "1"}, {"address1", "4 Park Row"},
                   {"phone", "+447700900123"}, {"email", "adam@vellora.test"}},
                  other);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(pay("Wallet", "{amount: 2500.0, tracking: " + tracking + "}", other, 422)["message"],
              "Insufficient wallet balance");
    // A report with an id that no payment was made under gets 422, while a gateway name the server
    // does not know gets 404.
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
    // The loop below changes billing_address by its position, f[1], so it must stay the second
    // pair.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"tracking_id", tracking}, {"billing_address", "new"}, {"old_billing", "0"},   {"first_name", "Sara"},
        {"last_name", "Benali"},   {"country", "1"},           {"city", "0"},          {"state", "0"},
        {"address1", "Rue 5"},     {"phone", "+213555"},       {"email", "s@v.test"},
    };
    const struct {
        std::string field, value;
    } bad[] = {{"phone", " "}, {"email", "not-an-address"}, {"country", "x"}, {"country", "99999"}, {"state", "x"},
               {"billing_address", "other"}, {"old_billing", "0"}};
    // Each row spoils one field in a fresh copy, so the failures do not add up. Country is tried
    // both as text and as a number that is refused. The old_billing row keeps its value 0 and
    // takes effect through the switch to a previous address.
    for (auto &row : bad) {
        auto f = fields;
        for (auto &[k, v] : f)
            if (k == row.field) v = row.value;
        if (row.field == "old_billing") f[1].second = "previous"; // a saved address that is not the student's
        auto r = form("/api/make-order", f, token);
        ASSERT_TRUE(r);
        // Any refusal will do here; 200 is the one status that fails the row.
        EXPECT_NE(r->status, 200) << row.field << "=" << row.value;
    }
    // The coupon comes after the refused rows and before the final order. It takes the whole 2500
    // off, so make-order answers Free and enrols the student itself, with no call to pay.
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
    // The position matters as well: the first saved address carries the tracking that the wallet
    // test uses as one from another cart.
    EXPECT_EQ(list[0]["tracking_id"], "VLRSEED01");
    get("/api/my-billing-address", "", 401);
}

// The stand-ins for the payment providers, as the client and the payer reach them, and the server's check of
// each report against them.
class ProviderPayments : public Payments {
protected:
    // The provider pages used with these two numbers take this one and refuse the next. Both are
    // also searched for in the provider log, where neither may appear.
    static constexpr const char *kPays = "4084084084084081";
    static constexpr const char *kDeclined = "4084080000005408";

    // Reads the file from the server's data directory on each call. With exceptions switched off,
    // a missing or malformed file gives a discarded value instead of a parse error thrown here.
    json settings()
    {
        std::ifstream in(server->dataDir() / "payment-settings.json");
        return json::parse(in, nullptr, false);
    }
    // An absolute address split into a client of its origin and the rest.
    static std::pair<std::unique_ptr<httplib::Client>, std::string> reach(const std::string &url)
    {
        // The search starts behind the scheme so that its two slashes are not taken for the path.
        // With http the "://" stands at 4 and the search begins at 7. An address without a path
        // gives npos, and the substr for the second part then throws.
        const auto slash = url.find('/', url.find("://") + 3);
        // The client is held by pointer so that it can be moved out in the pair; the caller owns
        // it and must keep it while making requests.
        return {std::make_unique<httplib::Client>(url.substr(0, slash)), url.substr(slash)};
    }
    static std::string query(const std::vector<std::pair<std::string, std::string>> &params)
    {
        std::string q;
        // Values are encoded but names go in as written, so names must need no encoding. The pairs
        // a=1 and b=x&y give ?a=1&b=x%26y; no pairs give an empty string.
        for (auto &[k, v] : params) q += (q.empty() ? "?" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        return q;
    }
    // Opens the Paystack checkout the way the app does; the page's status.
    int openPaystack(const std::string &reference, long long amount, const std::string &key = "")
    {
        const json s = settings();
        auto [cli, path] = reach(s["paystack_checkout_url"].get<std::string>());
        // An empty key means the deployment's own public key. The amount counts hundredths, so the
        // 2500 order is opened with 250000.
        auto r = cli->Get(path + query({{"key", key.empty() ? s["paystack_public_key"].get<std::string>() : key},
                                        {"email", "student@vellora.test"},
                                        {"amount", std::to_string(amount)},
                                        {"currency", "ZAR"},
                                        {"reference", reference},
                                        {"callback_url", s["paystack_callback_url"].get<std::string>()}}));
        // A missing response becomes -1, so callers can compare the result with a status without
        // checking for null.
        return r ? r->status : -1;
    }
    // Pays on a provider's card page; the answer (a 303 to where the payer goes next, or the page again).
    httplib::Result payCard(const std::string &pageUrl, const std::string &action, const std::string &number)
    {
        // Only the origin of pageUrl is used and its path is dropped; action must be the full path
        // to post to.
        auto [cli, path] = reach(pageUrl);
        // The client library does not follow redirects unless told to, so the 303 and its Location
        // reach the test.
        return cli->Post(action, httplib::Params{{"number", number}, {"expiry", "12/39"}, {"cvv", "123"}});
    }
};

TEST_F(ProviderPayments, PaystackEnrolsOnlyForAVerifiedPaymentOfTheOrderAmount)
{
    get("/api/add-to-cart/1", token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const std::string checkout = settings()["paystack_checkout_url"];
    const std::string callback = settings()["paystack_callback_url"];
    // Claims 2500.0 whatever was paid under ref, so the answer depends on what the provider holds.
    // LMS-Android_4 shows it: 100 hundredths were paid, 2500.0 is reported, and the server
    // refuses.
    auto report = [&](const std::string &ref, int status) {
        return pay("PayStack", "{amount: 2500.0, payment_method: PayStack, transaction_id: " + ref + "}", token, status);
    };
    report("LMS-Android_1", 422); // unknown at the provider

    EXPECT_EQ(openPaystack("LMS-Android_2", 250000, "pk_test_0000"), 400); // not this deployment's key
    // Opening the page already uses up the reference, even with no card entered. It can still be
    // charged, which is why the declined card and the paying card below both go to LMS-Android_3.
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
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // address begins with the callback.
    EXPECT_EQ(back.rfind(callback + "?", 0), 0u) << back;
    EXPECT_NE(back.find("reference=LMS-Android_3"), std::string::npos);
    EXPECT_NE(back.find("status=success"), std::string::npos);

    // A payment of less than the order does not pay it.
    ASSERT_EQ(openPaystack("LMS-Android_4", 100), 200);
    ASSERT_EQ(payCard(checkout, "/checkout/charge?reference=LMS-Android_4", kPays)->status, 303);
    EXPECT_EQ(report("LMS-Android_4", 422)["message"], "The amount paid does not match the order");
    EXPECT_EQ(myCourseIds(token).count(1), 0u);

    // The refused report left the order open, so the earlier full payment under LMS-Android_3 can
    // still pay for it.
    EXPECT_EQ(report("LMS-Android_3", 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_TRUE(get("/api/cart-list", token)["data"].empty());
    EXPECT_EQ(report("LMS-Android_3", 200)["message"], "This order is already paid");

    // The provider's log keeps no card number.
    const std::string log = http->Get("/__admin/provider-requests")->body;
    // Finding the charge path first proves that the requests were logged; without it the two
    // absences below would also hold for an empty log.
    EXPECT_NE(log.find("/checkout/charge"), std::string::npos);
    EXPECT_EQ(log.find(kPays), std::string::npos);
    EXPECT_EQ(log.find(kDeclined), std::string::npos);
}

TEST_F(ProviderPayments, SslcommerzSessionPageAndValidation)
{
    get("/api/add-to-cart/1", token);
    const std::string tracking = cartTracking(token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    // Asks the server for a payment page for the order with tracking t. On 200 the data field is
    // the page's absolute address. The declined, cancelled and paid attempts below each take a new
    // session.
    auto session = [&](const std::string &t, int status) {
        auto r = postJson(*http, "/api/make-order-ssl", {{"tracking_id", t}}, token);
        EXPECT_TRUE(r);
        if (!r) return json();
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    };
    session("VLRNOPE", 404);
    // The report names neither amount nor transaction, so the server has to find the payment
    // itself: the same empty report gives 422 now and 200 once the card has been charged.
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

namespace {

// Encodes the credentials for a Basic authorization header. Three bytes form one 24-bit number,
// read out as four 6-bit indexes into abc. A missing second or third byte counts as zero and its
// place in the output becomes "=": "Ma" is 0x4D6100, giving the indexes 19, 22 and 4, so TWE=. An
// empty input gives an empty string.
std::string base64(const std::string &in)
{
    static const char *abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        // Without the cast to unsigned char, a byte above 127 could widen to a negative number
        // where char is signed, and its sign bits would overwrite the other bytes' places.
        const unsigned n = static_cast<unsigned char>(in[i]) << 16 |
                           (i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? static_cast<unsigned char>(in[i + 2]) : 0);
        out += abc[n >> 18 & 63];
        out += abc[n >> 12 & 63];
        out += i + 1 < in.size() ? abc[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Adds the Stripe steps, to be used in this order: cardToMethod turns a card into a payment method
// id, intent charges that id through the provider's API, and report hands the intent's id to the
// LMS server. The card number is entered in the first step only; the later ones work with ids.
class StripePayments : public ProviderPayments {
protected:
    // Stripe's documented test cards.
    static constexpr const char *kStripeCardPays = "4242424242424242";
    // An intent with this card stays at requires_action until its authentication page has been
    // completed.
    static constexpr const char *kStripeCardAuthenticates = "4000002500003155";
    // The card form accepts this number and returns a method id; the refusal comes only with the
    // intent.
    static constexpr const char *kStripeCardDeclined = "4000000000000002";

    // The card form of the deployment's settings: the payment method's id, or the check that failed.
    std::pair<std::string, std::string> cardToMethod(const std::string &number, const std::string &expiry,
                                                     const std::string &cvc, const std::string &key = "")
    {
        const json s = settings();
        auto [cli, path] = reach(s["stripe_card_form_url"].get<std::string>());
        const std::string q = query({{"key", key.empty() ? s["stripe_publishable_key"].get<std::string>() : key},
                                     {"return_url", s["stripe_card_return_url"].get<std::string>()}});
        auto page = cli->Get(path + q);
        // Failures before the card is sent also travel in the second place: a wrong key gives
        // "page 400", no response at all "page -1".
        if (!page || page->status != 200) return {"", "page " + std::to_string(page ? page->status : -1)};
        auto r = cli->Post(path + q, httplib::Params{{"number", number}, {"expiry", expiry}, {"cvc", cvc}});
        if (!r || r->status != 303) return {"", "no redirect"};
        const std::string back = r->get_header_value("Location");
        EXPECT_EQ(back.rfind(s["stripe_card_return_url"].get<std::string>() + "?", 0), 0u) << back;
        auto value = [&](const std::string &name) {
            // Takes everything behind "name=" to the end of the address, so the wanted parameter
            // has to be the last one. A missing name gives an empty string, which is how callers
            // tell a failed check from a method id.
            const auto at = back.find(name + "=");
            return at == std::string::npos ? std::string() : back.substr(at + name.size() + 1);
        };
        return {value("payment_method"), value("error")};
    }
    // Creates and confirms a payment intent with the secret key, as the app does.
    json intent(const std::string &method, long long cents, int status = 200, const std::string &secret = "")
    {
        const json s = settings();
        httplib::Client cli(s["stripe_api_url"].get<std::string>());
        // The body is form-encoded by hand: %5B and %5D are the brackets around enabled, and %40
        // is the @ of the address.
        auto r = cli.Post("/v1/payment_intents",
                          httplib::Headers{{"Authorization", "Bearer " + (secret.empty() ? s["stripe_secret_key"].get<std::string>() : secret)}},
                          "amount=" + std::to_string(cents) + "&currency=USD&payment_method=" + method +
                              "&automatic_payment_methods%5Benabled%5D=true&return_url=" +
                              httplib::detail::encode_query_param(server->origin()) + "&confirm=true&receipt_email=s%40v.test",
                          "application/x-www-form-urlencoded");
        EXPECT_TRUE(r);
        if (!r) return json();
        EXPECT_EQ(r->status, status) << r->body;
        return json::parse(r->body, nullptr, false);
    }
    // The reported amount is fixed at 2500.0, so an intent for less can only be caught by
    // comparing what the provider charged.
    json report(const std::string &id, int status)
    {
        return pay("Stripe", "{amount: 2500.0, payment_method: Stripe, transaction_id: " + id + "}", token, status);
    }
};

} // namespace

TEST_F(StripePayments, CardChecksIntentsAuthenticationAndTheServersCheck)
{
    get("/api/add-to-cart/1", token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    // The card form's checks, first failure only: CVC, then expiry, then number.
    const struct {
        const char *number, *expiry, *cvc, *error;
    } checks[] = {
        {"1234", "12/39", "1", "invalid_cvc"},        {"4242424242424242", "01/20", "123", "invalid_expiry"},
        {"4242424242424241", "12/39", "123", "invalid_number"}, {"4242", "13/39", "123", "invalid_expiry"},
    };
    // Rows with two faults prove the order of the checks: number 1234 with CVC 1 reports the CVC,
    // and number 4242 with month 13 reports the expiry. The number ending in 4241 differs from a
    // valid card in its last digit, which breaks the card checksum.
    for (const auto &c : checks) EXPECT_EQ(cardToMethod(c.number, c.expiry, c.cvc).second, c.error) << c.number;
    EXPECT_EQ(cardToMethod(kStripeCardPays, "12/39", "123", "pk_test_other").second, "page 400");

    // Declined: the intent needs another payment method and the report is refused.
    const auto declined = cardToMethod(kStripeCardDeclined, "12/39", "123");
    ASSERT_FALSE(declined.first.empty()) << declined.second;
    const json refused = intent(declined.first, 250000);
    EXPECT_EQ(refused["status"], "requires_payment_method");
    EXPECT_TRUE(refused["payment_method_options"]["card"].is_object());
    report(refused["id"], 422);
    intent(declined.first, 250000, 401, "sk_test_other");

    // Paid, but for less than the order: refused.
    const json small = intent(cardToMethod(kStripeCardPays, "12/39", "123").first, 5000);
    EXPECT_EQ(small["status"], "succeeded");
    EXPECT_EQ(report(small["id"], 422)["message"], "The amount paid does not match the order");

    // A card that asks for authentication: paid once the bank's page is completed, not before.
    const json pending = intent(cardToMethod(kStripeCardAuthenticates, "12/39", "123").first, 250000);
    ASSERT_EQ(pending["status"], "requires_action");
    report(pending["id"], 422);
    const std::string authPage = pending["next_action"]["redirect_to_url"]["url"];
    auto [cli, path] = reach(authPage);
    ASSERT_EQ(cli->Get(path)->status, 200);
    // Completes the authentication in the payer's place. The intent keeps its id, so the id
    // refused above is the same one that is accepted below.
    auto done = cli->Post(path + "/complete");
    ASSERT_TRUE(done);
    ASSERT_EQ(done->status, 303);
    EXPECT_EQ(done->get_header_value("Location").rfind(server->origin(), 0), 0u);
    EXPECT_NE(done->get_header_value("Location").find("payment_intent=" + pending["id"].get<std::string>()), std::string::npos);
    // Read back with the publishable key: only with the intent's own client secret.
    const json s = settings();
    httplib::Client api(s["stripe_api_url"].get<std::string>());
    const httplib::Headers pk{{"Authorization", "Bearer " + s["stripe_publishable_key"].get<std::string>()}};
    const std::string read = "/v1/payment_intents/" + pending["id"].get<std::string>() + "?client_secret=";
    EXPECT_EQ(api.Get(read + "wrong", pk)->status, 404);
    EXPECT_EQ(json::parse(api.Get(read + pending["client_secret"].get<std::string>(), pk)->body)["status"], "succeeded");

    EXPECT_EQ(report(pending["id"], 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_EQ(report(pending["id"], 200)["message"], "This order is already paid");
    const std::string log = http->Get("/__admin/provider-requests")->body;
    EXPECT_NE(log.find("/v1/payment_intents"), std::string::npos);
    for (const char *card : {kStripeCardPays, kStripeCardDeclined, kStripeCardAuthenticates})
        EXPECT_EQ(log.find(card), std::string::npos) << card;
    // The read above carried this secret in its query string, so a log that kept whole addresses
    // would contain it.
    EXPECT_EQ(log.find(pending["client_secret"].get<std::string>()), std::string::npos);
}

TEST_F(ProviderPayments, RazorpayOrderCheckoutSignatureAndTheServersCheck)
{
    get("/api/add-to-cart/1", token);
    const json s = settings();
    const std::string tracking = cartTracking(token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    httplib::Client api(s["razorpay_api_url"].get<std::string>());
    // The Authorization header is built by hand from the key id and the given secret, so that a
    // wrong secret can be tried on the same client. The amount is in hundredths, 250000 for the
    // 2500 order.
    auto makeOrder = [&](long long paise, const std::string &secret) {
        const std::string basic =
            base64(s["razorpay_key_id"].get<std::string>() + ":" + secret);
        return api.Post("/v1/orders", httplib::Headers{{"authorization", "Basic " + basic}},
                        json{{"amount", paise}, {"currency", "INR"}, {"receipt", tracking}}.dump(), "application/json");
    };
    EXPECT_EQ(makeOrder(250000, "wrong")->status, 401);
    auto created = makeOrder(250000, s["razorpay_key_secret"]);
    ASSERT_EQ(created->status, 200) << created->body;
    const std::string orderId = json::parse(created->body)["id"];
    auto [cli, path] = reach(s["razorpay_checkout_url"].get<std::string>());
    // Before C++20 a lambda cannot capture structured bindings, so cli and path are bound again by
    // initialisers; a plain [&] is not enough.
    auto open = [&, &cli = cli, &path = path](const std::string &key, long long paise) {
        return cli->Get(path + query({{"key_id", key}, {"amount", std::to_string(paise)}, {"order_id", orderId},
                                      {"name", "Vellora"}, {"description", orderId},
                                      {"callback_url", s["razorpay_callback_url"].get<std::string>()}}));
    };
    EXPECT_EQ(open("rzp_test_other", 250000)->status, 400);
    EXPECT_EQ(open(s["razorpay_key_id"], 100)->status, 400); // not the order's amount
    auto page = open(s["razorpay_key_id"], 250000);
    ASSERT_EQ(page->status, 200);
    // The address the card form posts to is known only from the page. It is cut out from this
    // prefix up to the closing quote of its attribute.
    const auto at = page->body.find("/v1/checkout/embedded/");
    ASSERT_NE(at, std::string::npos);
    const std::string action = page->body.substr(at, page->body.find('"', at) - at);
    auto card = [&, &cli = cli](const char *number) {
        return cli->Post(action, httplib::Params{{"number", number}, {"expiry", "12/39"}, {"cvv", "123"}});
    };
    // Declined: back to the callback with the error; nothing to report.
    auto declined = card(kDeclined);
    ASSERT_EQ(declined->status, 303);
    // (The client library hands the address over decoded.)
    EXPECT_NE(declined->get_header_value("Location").find("error[description]=Your payment has been declined"),
              std::string::npos)
        << declined->get_header_value("Location");
    // A declined card leaves the checkout open, so the same form address takes a second card.
    // After this payment it answers 404.
    auto paid = card(kPays);
    ASSERT_EQ(paid->status, 303);
    const std::string back = paid->get_header_value("Location");
    ASSERT_EQ(back.rfind(s["razorpay_callback_url"].get<std::string>() + "?", 0), 0u) << back;
    // The value runs from behind "name=" to the next "&". For the last parameter find gives npos,
    // and the length is then larger than what is left, so substr stops at the end of the address.
    // The name must be present.
    auto param = [&](const std::string &name) {
        const auto from = back.find(name + "=") + name.size() + 1;
        return back.substr(from, back.find('&', from) - from);
    };
    const std::string payment = param("razorpay_payment_id"), signature = param("razorpay_signature");
    auto report = [&](const std::string &sig, int status) {
        return pay("RazorPay",
                   "{amount: 2500.0, tracking: " + tracking + ", razorpay_payment_id: " + payment +
                       ", razorpay_order_id: " + orderId + ", razorpay_signature: " + sig + "}",
                   token, status);
    };
    // The payment and order ids are the real ones and only the signature is made up. The refusal
    // leaves the order open for the true signature.
    EXPECT_EQ(report(std::string(64, '0'), 422)["message"], "The Razorpay signature does not match");
    EXPECT_EQ(myCourseIds(token).count(1), 0u);
    EXPECT_EQ(report(signature, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_EQ(report(signature, 200)["message"], "This order is already paid");
    EXPECT_EQ(card(kPays)->status, 404); // the checkout has ended
    const std::string log = http->Get("/__admin/provider-requests")->body;
    EXPECT_EQ(log.find(kPays), std::string::npos);
    EXPECT_EQ(log.find(s["razorpay_key_secret"].get<std::string>()), std::string::npos);
}

TEST_F(ProviderPayments, PaypalTokenPaymentApprovalExecutionAndTheServersCheck)
{
    get("/api/add-to-cart/1", token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const json s = settings();
    httplib::Client api(s["paypal_api_url"].get<std::string>());
    // The wrong secret is tried first; setting the credentials again on the same client replaces
    // it.
    api.set_basic_auth(s["paypal_client_id"].get<std::string>(), "wrong");
    EXPECT_EQ(api.Post("/v1/oauth2/token?grant_type=client_credentials")->status, 401);
    api.set_basic_auth(s["paypal_client_id"].get<std::string>(), s["paypal_client_secret"].get<std::string>());
    auto t = api.Post("/v1/oauth2/token?grant_type=client_credentials");
    ASSERT_EQ(t->status, 200);
    const httplib::Headers bearer{{"Authorization", "Bearer " + json::parse(t->body)["access_token"].get<std::string>()}};
    // A second client for the payment calls, so that they carry the bearer token without the basic
    // credentials set on api.
    httplib::Client rest(s["paypal_api_url"].get<std::string>());
    auto create = [&](const std::string &total, const httplib::Headers &headers) {
        // The extra pair of braces at transactions makes an array holding one object; with one
        // pair fewer the value would be that object itself.
        const json body{{"intent", "sale"},
                        {"payer", {{"payment_method", "paypal"}}},
                        {"transactions", {{{"amount", {{"total", total}, {"currency", "USD"}}}}}},
                        {"redirect_urls", {{"return_url", s["paypal_return_url"]}, {"cancel_url", s["paypal_cancel_url"]}}}};
        return rest.Post("/v1/payments/payment", headers, body.dump(), "application/json");
    };
    EXPECT_EQ(create("2500.00", {{"Authorization", "Bearer A21AAforged"}})->status, 401);
    EXPECT_EQ(create("2500", bearer)->status, 400); // two decimals
    auto made = create("2500.00", bearer);
    ASSERT_EQ(made->status, 201) << made->body;
    const json payment = json::parse(made->body);
    std::string approval, execute;
    // The links are chosen by rel and not by position. The approval address is for the payer's
    // browser, the execute address for the caller once the payer has approved.
    for (auto &l : payment["links"]) {
        if (l["rel"] == "approval_url") approval = l["href"];
        if (l["rel"] == "execute") execute = l["href"];
    }
    ASSERT_FALSE(approval.empty());
    auto [cli, path] = reach(approval);
    ASSERT_EQ(cli->Get(path)->status, 200);
    // Takes all that follows "token=", which is six characters long, so the token must end the
    // address. The trailing underscore keeps it apart from the student's login token.
    const std::string token_ = path.substr(path.find("token=") + 6);
    // Executing before the payer approved is refused.
    auto [ecli, epath] = reach(execute);
    EXPECT_EQ(ecli->Post(epath, bearer, R"({"payer_id":"X"})", "application/json")->status, 400);
    auto paid = cli->Post("/checkoutnow/pay?token=" + token_,
                          httplib::Params{{"number", kPays}, {"expiry", "12/39"}, {"cvv", "123"}});
    ASSERT_EQ(paid->status, 303);
    const std::string back = paid->get_header_value("Location");
    ASSERT_EQ(back.rfind(s["paypal_return_url"].get<std::string>() + "?", 0), 0u) << back;
    const std::string payer = back.substr(back.find("PayerID=") + 8);
    // Approval alone does not finish the payment. Executing it needs the payer id from the return
    // address and yields the sale id, which is the id the server accepts below.
    auto done = ecli->Post(epath, bearer, json{{"payer_id", payer}}.dump(), "application/json");
    ASSERT_EQ(done->status, 200) << done->body;
    const std::string sale = json::parse(done->body)["transactions"][0]["related_resources"][0]["sale"]["id"];
    auto report = [&](const std::string &id, int status) {
        // The tracking is read from the cart on each call, which works because the cart stays
        // filled until a report is accepted. The key is spelled transection_id here, unlike the
        // transaction_id sent for Stripe, PayStack and Instamojo.
        return pay("Paypal", "{amount: 2500.0, tracking: " + cartTracking(token) + ", transection_id: " + id + "}", token, status);
    };
    report("UNKNOWN1", 422);
    EXPECT_EQ(report(sale, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
}

TEST_F(ProviderPayments, InstamojoRequestPagePaymentAndTheServersCheck)
{
    get("/api/add-to-cart/1", token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const json s = settings();
    const std::string base = s["instamojo_api_url"];
    // reach needs a slash behind the host, and request appends its path directly to prefix; the
    // added slash serves both.
    auto [api, prefix] = reach(base + "/");
    auto request = [&, &api = api, &prefix = prefix](const std::string &key, const std::string &amount) {
        return api->Post(prefix + "payment-requests/",
                         httplib::Headers{{"X-Api-Key", key}, {"X-Auth-Token", s["instamojo_auth_token"].get<std::string>()}},
                         httplib::Params{{"amount", amount}, {"purpose", "Order"}, {"buyer_name", "SaraBenali"},
                                         {"email", "student@vellora.test"},
                                         {"redirect_url", server->origin() + "/instamojo-payment/status"}});
    };
    EXPECT_EQ(request("test_other", "2500.00")->status, 401);
    auto made = request(s["instamojo_api_key"], "2500.00");
    ASSERT_EQ(made->status, 201) << made->body;
    auto [cli, path] = reach(json::parse(made->body)["payment_request"]["longurl"].get<std::string>());
    ASSERT_EQ(cli->Get(path + "?embed=form")->status, 200);
    // Hides the fixture's payCard inside this test. Declined and paid cards both redirect to the
    // same status address with a payment_id, so the returned id does not tell the outcome; the
    // report to the server does.
    auto payCard = [&, &cli = cli, &path = path](const char *number) {
        auto r = cli->Post(path + "/pay", httplib::Params{{"number", number}, {"expiry", "12/39"}, {"cvv", "123"}});
        EXPECT_EQ(r->status, 303);
        const std::string back = r->get_header_value("Location");
        EXPECT_EQ(back.rfind(server->origin() + "/instamojo-payment/status?", 0), 0u) << back;
        const auto at = back.find("payment_id=") + 11;
        return back.substr(at, back.find('&', at) - at);
    };
    auto report = [&](const std::string &id, int status) {
        return pay("Instamojo", "{amount: 2500.0, payment_method: Instamojo, transaction_id: " + id + "}", token, status);
    };
    const std::string failed = payCard(kDeclined);
    EXPECT_NE(report(failed, 422)["message"].get<std::string>().find("Failed"), std::string::npos);
    const std::string credited = payCard(kPays);
    EXPECT_EQ(report(credited, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_EQ(http->Get("/instamojo-payment/status?payment_id=" + credited)->status, 200);
}

TEST_F(ProviderPayments, PaytmTokenPagePostedAnswerAndTheServersCheck)
{
    get("/api/add-to-cart/1", token);
    const std::string tracking = cartTracking(token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const std::string me = std::to_string(get("/api/user", token)["data"]["id"].get<std::int64_t>());
    // Asks the LMS server, not the provider, for a transaction token. The user id must be the
    // signed-in student's own, so 999 gives 403, and the amount must be the order's, so 1.0 gives
    // 422.
    auto generate = [&](const std::string &user, const std::string &amount, int status) {
        auto r = form("/api/paytm-order-generate", {{"user_id", user}, {"amount", amount}, {"currency", "INR"}, {"order_id", tracking}},
                      token);
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    };
    EXPECT_EQ(generate("999", "2500.0", 403)["success"], false);
    EXPECT_EQ(generate(me, "1.0", 422)["success"], false);
    const json made = generate(me, "2500.0", 200);
    ASSERT_EQ(made["paytm"]["body"]["resultInfo"]["resultStatus"], "S") << made;
    const std::string txnToken = made["paytm"]["body"]["txnToken"];
    ASSERT_FALSE(txnToken.empty());

    const json s = settings();
    auto [cli, path] = reach(s["paytm_gateway_url"].get<std::string>() + "/theia/api/v1/showPaymentPage");
    // The page and the processing of the card take the same three parameters, so q serves both
    // requests.
    const std::string q = query({{"mid", s["paytm_mid"].get<std::string>()}, {"orderId", tracking}, {"txnToken", txnToken}});
    EXPECT_EQ(cli->Get(path + query({{"mid", s["paytm_mid"].get<std::string>()}, {"orderId", tracking}, {"txnToken", "forged"}}))->status, 400);
    ASSERT_EQ(cli->Get(path + q)->status, 200);
    // The page's answer: a form posting the transaction's fields to the callback address.
    auto answer = [&, &cli = cli](const char *number) {
        // Paid and declined cards both answer 200 with a page, not a redirect. The outcome is in
        // the page's STATUS field.
        auto r = cli->Post("/theia/api/v1/processTransaction" + q,
                           httplib::Params{{"number", number}, {"expiry", "12/39"}, {"cvv", "123"}});
        EXPECT_EQ(r->status, 200);
        // The form's address is the callback setting with ORDER_ID= put straight behind it, so the
        // setting itself has to end where a parameter can begin.
        EXPECT_NE(r->body.find("action=\"" + s["paytm_callback_url"].get<std::string>() + "ORDER_ID=" + tracking + "\""),
                  std::string::npos)
            << r->body;
        return r->body;
    };
    // Finds a value by the exact text name="..." value="...", so the page must keep these two
    // attributes side by side and in this order.
    auto field = [](const std::string &page, const std::string &name) {
        const std::string mark = "name=\"" + name + "\" value=\"";
        const auto at = page.find(mark) + mark.size();
        return page.substr(at, page.find('"', at) - at);
    };
    const std::string declined = answer(kDeclined);
    EXPECT_EQ(field(declined, "STATUS"), "TXN_FAILURE");
    EXPECT_EQ(field(declined, "ORDERID"), tracking);
    auto report = [&](const std::string &page, int status) {
        // Passes on the fields the page would have posted, so a declined page is reported as
        // TXN_FAILURE and its message can be checked for that word.
        return pay("PayTM", "{ORDERID: " + field(page, "ORDERID") + ", STATUS: " + field(page, "STATUS") +
                                ", TXNAMOUNT: " + field(page, "TXNAMOUNT") + ", TXNID: " + field(page, "TXNID") + "}",
                   token, status);
    };
    EXPECT_NE(report(declined, 422)["message"].get<std::string>().find("TXN_FAILURE"), std::string::npos);
    // The transaction closed with its answer: the same page cannot pay any more; a new token opens it again.
    EXPECT_EQ(cli->Get(path + q)->status, 400);
    const std::string again = generate(me, "2500.0", 200)["paytm"]["body"]["txnToken"];
    const std::string q2 = query({{"mid", s["paytm_mid"].get<std::string>()}, {"orderId", tracking}, {"txnToken", again}});
    // Posted directly because answer() is bound to q, whose token was closed by the declined card.
    auto paid = cli->Post("/theia/api/v1/processTransaction" + q2,
                          httplib::Params{{"number", kPays}, {"expiry", "12/39"}, {"cvv", "123"}});
    ASSERT_EQ(field(paid->body, "STATUS"), "TXN_SUCCESS");
    // The amount comes back with two decimals although it was requested as 2500.0.
    EXPECT_EQ(field(paid->body, "TXNAMOUNT"), "2500.00");
    EXPECT_EQ(report(paid->body, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
    EXPECT_EQ(report(paid->body, 200)["message"], "This order is already paid");
    // A paid order takes no new transaction.
    generate(me, "2500.0", 404);
}

TEST_F(ProviderPayments, AProviderFailingCutShortOrForgedPaysNothing)
{
    get("/api/add-to-cart/1", token);
    const std::string tracking = cartTracking(token);
    ASSERT_EQ(order(token, 1)["type"], "Paid");
    const std::string me = std::to_string(get("/api/user", token)["data"]["id"].get<std::int64_t>());
    // Sets how the provider's next answer on a path goes wrong. No step clears a fault, yet the
    // report succeeds after the last one, so each is set just before the request it should hit. A
    // failed ASSERT leaves only this lambda, not the test.
    auto fault = [&](const json &f) { ASSERT_EQ(http->Post("/__admin/faults", f.dump(), "application/json")->status, 200); };
    auto generate = [&](int status) {
        auto r = form("/api/paytm-order-generate",
                      {{"user_id", me}, {"amount", "2500.0"}, {"currency", "INR"}, {"order_id", tracking}}, token);
        EXPECT_EQ(r->status, status) << r->body;
        return body(r);
    };
    const std::string initiate = "paytm:/theia/api/v1/initiateTransaction";
    // Paytm answering 500, then a success cut short: no token; then slow but whole: the token.
    fault({{"path", initiate}, {"status", 500}});
    EXPECT_EQ(generate(502)["success"], false);
    // Cut at 40 characters the body ends inside the key resultInfo, before the result and the
    // token, so what arrives is not whole JSON.
    fault({{"path", initiate},
           {"truncate", 40},
           {"body", R"({"head":{"signature":"s"},"body":{"resultInfo":{"resultStatus":"S"},"txnToken":"x"}})"}});
    EXPECT_EQ(generate(502)["success"], false);
    fault({{"path", initiate}, {"delay_ms", 300}});
    const std::string txnToken = generate(200)["paytm"]["body"]["txnToken"];
    const json s = settings();
    auto [cli, path] = reach(s["paytm_gateway_url"].get<std::string>() + "/theia/api/v1/processTransaction");
    auto paid = cli->Post(path + query({{"mid", s["paytm_mid"].get<std::string>()}, {"orderId", tracking}, {"txnToken", txnToken}}),
                          httplib::Params{{"number", kPays}, {"expiry", "12/39"}, {"cvv", "123"}});
    ASSERT_NE(paid->body.find("TXN_SUCCESS"), std::string::npos);
    // The card really was charged and this claim is true, so each refusal below comes from the
    // server's own check with the provider and not from the report.
    const std::string report = "{ORDERID: " + tracking + ", STATUS: TXN_SUCCESS}";
    // The provider's check failing, cut short, answering a success it did not sign, or never answering: the
    // report is refused and the order stays open.
    const std::string status = "paytm:/v3/order/status";
    // Status and amount are what the server hopes for, which leaves the signature as the reason to
    // refuse it.
    const std::string forged =
        R"({"head":{"signature":"0"},"body":{"resultInfo":{"resultStatus":"TXN_SUCCESS"},"txnId":"1","txnAmount":"2500.00"}})";
    // The same report follows each of the four faults, and the courses are read every time, so a
    // failure names the fault that let the payment through.
    for (const json &f : {json{{"path", status}, {"status", 503}}, json{{"path", status}, {"truncate", 30}, {"body", forged}},
                          json{{"path", status}, {"body", forged}}, json{{"path", status}, {"drop", true}}}) {
        fault(f);
        EXPECT_EQ(pay("PayTM", report, token, 422)["success"], false) << f;
        EXPECT_EQ(myCourseIds(token).count(1), 0u) << f;
    }
    // The provider answering again: the same report enrols.
    EXPECT_EQ(pay("PayTM", report, token, 200)["success"], true);
    EXPECT_EQ(myCourseIds(token).count(1), 1u);
}
