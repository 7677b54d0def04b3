// Checkout: payment gateways, saved billing addresses, orders and payment reports.
#include "crypto.hpp"
#include "png.hpp"
#include "records.hpp"
#include "seed.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace devserver {

namespace {

// The gateways offered, in this order: the nine the client knows, a lower-case twin, one it does not know,
// and a logo that does not exist.
struct Gateway {
    // Compared with the path of make-payment exactly, case included, so "PayPal" and "paypal" are
    // two different gateways.
    const char *method;
    // A relative path, turned into a full address by originUrl when the list is sent.
    const char *logo;
};
// The table serves both the gateway list and the check for a known name in make-payment. Being
// listed is not enough to be paid: a name without a branch of its own there ends in a 422.
const Gateway kGateways[] = {
    {"Wallet", "uploads/gateways/wallet.png"},       {"RazorPay", "uploads/gateways/razorpay.png"},
    {"PayPal", "uploads/gateways/paypal.png"},       {"paypal", "uploads/gateways/paypal.png"},
    {"PayTM", "uploads/gateways/paytm.png"},         {"Stripe", "uploads/gateways/stripe.png"},
    {"PayStack", "uploads/gateways/paystack.png"},   {"FlutterWave", "uploads/gateways/flutterwave.png"},
    {"Instamojo", "uploads/gateways/missing.png"},   {"Sslcommerz", "uploads/gateways/sslcommerz.png"},
    {"Bkash", "uploads/gateways/bkash.png"},
};

bool sameAmount(double a, double b) { return std::fabs(a - b) < 0.005; }

// Gives null for an unknown id. The address list embeds the result, and make-order uses the null
// as its test for whether a country exists.
json countryJson(Db &db, std::int64_t id)
{
    Stmt st(db, "SELECT id, name, iso3, iso2, phonecode, currency, capital, active_status FROM countries WHERE id = ?");
    st.args(id);
    if (!st.step()) return nullptr;
    // Keeps an SQL NULL as JSON null, so that it stays distinct from an empty string.
    auto text = [&](int i) { return st.isNull(i) ? json(nullptr) : json(st.text(i)); };
    return json{{"id", st.i64(0)},  {"name", text(1)},     {"iso3", text(2)},    {"iso2", text(3)},
                {"phonecode", text(4)}, {"currency", text(5)}, {"capital", text(6)}, {"active_status", st.i64(7)}};
}

// One reading of the student's cart. make-order takes the amount and the order lines from the same
// copy, so the two agree with each other.
struct CartFacts {
    // Empty when the cart has no rows or none of them carries a tracking.
    std::string tracking;
    // The total before the coupon.
    double sum = 0;
    // The applied code as stored, not yet checked; empty when there is none.
    std::string coupon;
    std::vector<std::pair<std::int64_t, double>> lines; // course, price
};

// Reads the cart rows and then the coupon code. Whether the coupon still counts is decided later
// by amountAfterCoupon.
CartFacts cartFacts(Db &db, std::int64_t user)
{
    CartFacts f;
    Stmt st(db, "SELECT course_id, price, tracking FROM carts WHERE user_id = ? ORDER BY id");
    st.args(user);
    while (st.step()) {
        f.lines.emplace_back(st.i64(0), st.real(1));
        f.sum += st.real(1);
        // The first non-empty tracking in id order stands for the whole cart: rows with "",
        // "TRK-1" and "TRK-2" give "TRK-1".
        if (f.tracking.empty()) f.tracking = st.text(2);
    }
    Stmt cp(db, "SELECT code FROM cart_coupons WHERE user_id = ?");
    cp.args(user);
    if (cp.step()) f.coupon = cp.text(0);
    return f;
}

// The amount after the coupon the student applied to this cart (none: the sum).
double amountAfterCoupon(Db &db, const CartFacts &cart)
{
    if (cart.coupon.empty()) return cart.sum;
    Stmt st(db, "SELECT kind, value, min_total, active FROM coupons WHERE code = ?");
    st.args(cart.coupon);
    // A coupon that is unknown, inactive or below its minimum total does not stop the order; the
    // full sum is charged.
    if (!st.step() || st.i64(3) == 0 || cart.sum < st.real(2)) return cart.sum;
    // A kind other than "percent" is a fixed amount, capped at the sum. For a sum of 80, 25
    // percent takes off 20, and a fixed 100 takes off 80 and leaves 0.
    double discount = st.text(0) == "percent" ? cart.sum * st.real(1) / 100.0 : std::min(st.real(1), cart.sum);
    // Rounds to whole cents: 99.99 less 15 percent is 84.9915, times 100 is 8499.15, rounded 8499,
    // so 84.99. The max keeps a percentage above 100 from giving a negative amount.
    return std::max(0.0, std::round((cart.sum - discount) * 100) / 100);
}

// Enrols the student in the order's courses (once each) and empties the cart.
void fulfil(Db &db, std::int64_t user, std::int64_t order, const std::string &tracking)
{
    // The courses come from the stored order, not from the cart, so the student gets what was
    // ordered even if the cart has changed since. The order's items must be in place before this
    // call.
    Stmt items(db, "SELECT course_id, price FROM order_items WHERE order_id = ?");
    items.args(order);
    while (items.step()) {
        // OR IGNORE skips a row that would break a uniqueness constraint, so an existing enrolment
        // keeps its old tracking and price.
        Stmt ins(db, "INSERT OR IGNORE INTO enrolls(course_id, user_id, tracking, price, created_at) VALUES(?, ?, ?, ?, ?)");
        ins.args(items.i64(0), user, tracking, items.real(1), nowText()).run();
    }
    Stmt del(db, "DELETE FROM carts WHERE user_id = ?");
    del.args(user).run();
    // The coupon goes with the cart it was applied to; left behind, it would also reduce the
    // student's next cart.
    Stmt dc(db, "DELETE FROM cart_coupons WHERE user_id = ?");
    dc.args(user).run();
}

// Keeps letters, digits and - _ . ~ and writes other bytes as % and two hex digits. The refusal
// checks use it for ids taken from the client's report, so that a "/" becomes %2F and cannot add a
// segment to the provider's path. UTF-8 text is encoded byte by byte.
std::string percentEncoded(const std::string &s)
{
    std::string out;
    const char *hex = "0123456789ABCDEF";
    // The bytes must be unsigned: a negative char is outside what isalnum accepts, and its shift
    // would give a negative index into hex.
    for (unsigned char ch : s) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            // The high four bits come first, then the low four: 0x2F gives '2' and 'F'.
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// Gives 150 as "150.00". Besides formatting the amounts sent out, it is used to compare with
// totals that providers return as text, so the number of decimals matters.
std::string twoDecimals(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Asks Paystack whether the reference paid this amount; the reason it did not ("" when it did).
std::string paystackRefusal(FakeProviders &providers, const std::string &reference, double amount)
{
    if (reference.empty()) return "No Paystack reference in the report";
    httplib::Client cli(providers.paystackOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    // The payment is looked up at the provider with the secret key, so the client's report
    // supplies the reference and nothing else.
    auto r = cli.Get(("/transaction/verify/" + percentEncoded(reference)).c_str(),
                     httplib::Headers{{"Authorization", "Bearer " + providers.keys().paystackSecret}});
    // The result is empty when no response arrived, so this test must come before r is
    // dereferenced.
    if (!r) return "Paystack could not be reached";
    // With exceptions turned off, a body that is not JSON yields a discarded value. is_object() is
    // false for it, and it joins the refusal below.
    const json j = json::parse(r->body, nullptr, false);
    if (r->status != 200 || !j.is_object() || !j.value("status", false) || !j.contains("data"))
        return "Paystack does not know this payment";
    // The outer status tells whether the lookup worked; the one inside data tells what became of
    // the payment.
    const json &d = j["data"];
    if (d.value("status", "") != "success") return "Paystack reports this payment as " + d.value("status", "unknown");
    // The provider counts in hundredths, so 150.00 must come back as 15000. Rounding matters:
    // 19.99 * 100 is slightly below 1999 in floating point, and cutting it off would give 1998.
    if (!d["amount"].is_number_integer() || d["amount"].get<long long>() != std::llround(amount * 100))
        return "The amount paid does not match the order";
    return {};
}

// Asks SSLCommerz for a valid payment of this transaction id and amount; its validation id, or nullopt.
std::optional<std::string> sslcommerzValidation(FakeProviders &providers, const std::string &tranId, double amount)
{
    httplib::Client cli(providers.sslcommerzOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    // The search goes by the transaction id, which is the order's tracking as sent by
    // make-order-ssl, so nothing from the client's report is needed to find the payment.
    const httplib::Params query{{"tran_id", tranId},
                                {"store_id", providers.keys().sslStoreId},
                                {"store_passwd", providers.keys().sslStorePassword},
                                {"format", "json"}};
    auto r = cli.Get("/validator/api/merchantTransIDvalidationAPI.php", query, httplib::Headers{});
    if (!r || r->status != 200) return std::nullopt;
    const json j = json::parse(r->body, nullptr, false);
    if (!j.is_object() || j.value("APIConnect", "") != "DONE" || !j.contains("element")) return std::nullopt;
    // The reply may list several entries for one transaction id; the first that is valid and has
    // the right amount is taken.
    for (const auto &e : j["element"]) {
        const std::string status = e.value("status", "");
        // Stays at -1 when the amount cannot be read. That matches no pending order, since those
        // have an amount above zero.
        double paid = -1;
        try {
            paid = std::stod(e.value("amount", "-1"));
        } catch (...) {
        }
        if ((status == "VALID" || status == "VALIDATED") && sameAmount(paid, amount)) return e.value("val_id", "");
    }
    return std::nullopt;
}

// Asks Stripe whether the payment intent took this amount (in cents); the reason it did not ("" when it did).
std::string stripeRefusal(FakeProviders &providers, const std::string &intent, double amount)
{
    // Refused here, before a request is made with no id in its path.
    if (intent.empty()) return "No Stripe payment in the report";
    httplib::Client cli(providers.stripeOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    auto r = cli.Get(("/v1/payment_intents/" + percentEncoded(intent)).c_str(),
                     httplib::Headers{{"Authorization", "Bearer " + providers.keys().stripeSecret}});
    if (!r) return "Stripe could not be reached";
    const json j = json::parse(r->body, nullptr, false);
    if (r->status != 200 || !j.is_object() || j.value("object", "") != "payment_intent")
        return "Stripe does not know this payment";
    if (j.value("status", "") != "succeeded") return "Stripe reports this payment as " + j.value("status", "unknown");
    // amount_received is compared because it is what was taken. Adding 0.5 before the cast rounds
    // to the nearest cent: 19.99 gives about 1999.5 and is cut to 1999.
    if (!j["amount_received"].is_number_integer() ||
        j["amount_received"].get<long long>() != static_cast<long long>(amount * 100 + 0.5))
        return "The amount paid does not match the order";
    return {};
}

// Checks a Razorpay report: the signature of "order_id|payment_id" with the key secret, a captured payment of
// that order, and the order made for this tracking and amount; the reason it fails ("" when it holds).
std::string razorpayRefusal(FakeProviders &providers, const std::map<std::string, std::string> &data,
                            const std::string &tracking, double amount)
{
    // A key missing from the report reads as an empty string, so a report without a signature
    // fails the comparison below like one with a wrong signature.
    auto field = [&](const char *key) { return data.count(key) ? data.at(key) : std::string(); };
    const std::string payment = field("razorpay_payment_id"), orderId = field("razorpay_order_id");
    if (payment.empty() || orderId.empty()) return "No Razorpay payment in the report";
    // Needs no network, so a report with a wrong signature is refused before the provider is
    // asked. The order id must come first in the signed text, then "|", then the payment id.
    if (field("razorpay_signature") != hmacSha256Hex(providers.keys().razorpayKeySecret, orderId + "|" + payment))
        return "The Razorpay signature does not match";
    httplib::Client cli(providers.razorpayOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    // Applies to both requests below: the key id is the user name and the secret the password.
    cli.set_basic_auth(providers.keys().razorpayKeyId, providers.keys().razorpayKeySecret);
    // Two lookups are needed to tie the money to the order: the payment names its Razorpay order,
    // and that order's receipt names the tracking.
    auto p = cli.Get(("/v1/payments/" + percentEncoded(payment)).c_str());
    auto o = cli.Get(("/v1/orders/" + percentEncoded(orderId)).c_str());
    if (!p || !o) return "Razorpay could not be reached";
    const json pj = json::parse(p->body, nullptr, false), oj = json::parse(o->body, nullptr, false);
    if (p->status != 200 || o->status != 200 || !pj.is_object() || !oj.is_object())
        return "Razorpay does not know this payment";
    if (pj.value("status", "") != "captured" || pj.value("order_id", "") != orderId)
        return "Razorpay reports this payment as " + pj.value("status", "unknown");
    // Without this test, a captured payment made for a different order of the same amount would be
    // accepted.
    if (oj.value("receipt", "") != tracking) return "The Razorpay order is not this order's";
    // The amount is in hundredths and rounded as in stripeRefusal: an order of 150.00 needs 15000.
    if (!pj["amount"].is_number_integer() || pj["amount"].get<long long>() != static_cast<long long>(amount * 100 + 0.5))
        return "The amount paid does not match the order";
    return {};
}

// Asks PayPal (with the merchant's own token) whether the sale completed for the order's total.
std::string paypalRefusal(FakeProviders &providers, const std::string &sale, double amount)
{
    if (sale.empty()) return "No PayPal sale in the report";
    httplib::Client cli(providers.paypalOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    cli.set_basic_auth(providers.keys().paypalClientId, providers.keys().paypalClientSecret);
    // The first of two steps: the client id and secret are exchanged for an access token, which
    // the sale lookup then carries.
    auto t = cli.Post("/v1/oauth2/token?grant_type=client_credentials");
    // Without a response tj is a null value, so the condition below can test everything in one
    // place.
    const json tj = t ? json::parse(t->body, nullptr, false) : json();
    if (!t || t->status != 200 || !tj.is_object() || !tj.contains("access_token")) return "PayPal could not be reached";
    // A second client without the basic credentials, so that the Authorization header of the
    // lookup carries the bearer token alone.
    httplib::Client api(providers.paypalOrigin());
    api.set_connection_timeout(5);
    api.set_read_timeout(10);
    auto r = api.Get(("/v1/payments/sale/" + percentEncoded(sale)).c_str(),
                     httplib::Headers{{"Authorization", "Bearer " + tj["access_token"].get<std::string>()}});
    const json j = r ? json::parse(r->body, nullptr, false) : json();
    if (!r || r->status != 200 || !j.is_object()) return "PayPal does not know this sale";
    if (j.value("state", "") != "completed") return "PayPal reports this sale as " + j.value("state", "unknown");
    // The totals are compared as text, so an order of 150 matches "150.00" but not "150.0" or
    // "150".
    if (!j.contains("amount") || j["amount"].value("total", "") != twoDecimals(amount))
        return "The amount paid does not match the order";
    return {};
}

// Asks Instamojo whether the payment was credited for the order's amount.
std::string instamojoRefusal(FakeProviders &providers, const std::string &payment, double amount)
{
    if (payment.empty()) return "No Instamojo payment in the report";
    httplib::Client cli(providers.instamojoOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    // Both keys travel as headers, and the path ends in a slash after the encoded payment id.
    auto r = cli.Get(("/api/1.1/payments/" + percentEncoded(payment) + "/").c_str(),
                     httplib::Headers{{"X-Api-Key", providers.keys().instamojoApiKey},
                                      {"X-Auth-Token", providers.keys().instamojoAuthToken}});
    const json j = r ? json::parse(r->body, nullptr, false) : json();
    if (!r || r->status != 200 || !j.is_object() || !j.value("success", false)) return "Instamojo does not know this payment";
    if (j["payment"].value("status", "") != "Credit") return "Instamojo reports this payment as " + j["payment"].value("status", "unknown");
    // Compared as text with two decimals, as in paypalRefusal.
    if (j["payment"].value("amount", "") != twoDecimals(amount)) return "The amount paid does not match the order";
    return {};
}

// A signed call to Paytm's merchant interface (the body signed with the merchant key); its reply, or null.
json paytmCall(FakeProviders &providers, const std::string &path, const json &body)
{
    httplib::Client cli(providers.paytmOrigin());
    cli.set_connection_timeout(5);
    cli.set_read_timeout(10);
    // The signature covers body.dump(), and the same value is embedded in the request, so the
    // signed text is the text that is sent. Changing body between the two would break the
    // signature.
    const json request{{"body", body}, {"head", {{"signature", hmacSha256Hex(providers.keys().paytmMerchantKey, body.dump())}}}};
    auto r = cli.Post(path.c_str(), request.dump(), "application/json");
    // A failed connection and an HTTP error give the same null as a badly signed reply below, so
    // callers have one case to handle.
    if (!r || r->status != 200) return json();
    const json reply = json::parse(r->body, nullptr, false);
    // The reply's body is serialised again before its signature is checked, so the provider has to
    // sign that same compact form. The whole reply is returned, head included, because
    // paytm-order-generate passes it on to the app.
    if (!reply.is_object() || !reply.contains("body") || !reply["body"].is_object() || !reply.contains("head") ||
        !reply["head"].is_object() ||
        reply["head"].value("signature", "") != hmacSha256Hex(providers.keys().paytmMerchantKey, reply["body"].dump()))
        return json();
    return reply;
}

// Asks Paytm for the transaction of the order (by the server's own tracking, never the client's word); the
// transaction's id when it succeeded for the order's amount.
std::string paytmRefusal(FakeProviders &providers, const std::string &tracking, double amount, std::string &txnId)
{
    const json reply = paytmCall(providers, "/v3/order/status", json{{"mid", providers.keys().paytmMid}, {"orderId", tracking}});
    if (!reply.is_object()) return "Paytm could not be asked about this order";
    const json &b = reply["body"];
    // The defaults turn a missing resultInfo or resultStatus into an empty string, which is then
    // reported as "unknown".
    const std::string status = b.value("resultInfo", json::object()).value("resultStatus", "");
    if (status != "TXN_SUCCESS") return "Paytm reports this transaction as " + (status.empty() ? std::string("unknown") : status);
    if (b.value("txnAmount", "") != twoDecimals(amount)) return "The amount paid does not match the order";
    // The out parameter is written only after status and amount have passed. A missing id is a
    // refusal as well, because make-payment uses the id to notice a payment that is reported
    // twice.
    txnId = b.value("txnId", "");
    return txnId.empty() ? "Paytm reports no transaction id" : std::string();
}

} // namespace

// "{amount: 150.0, tracking: TRK-1}" -> {"amount": "150.0", "tracking": "TRK-1"}: the client's map text, its
// entries split at the top level (nested maps and lists stay whole).
std::map<std::string, std::string> parseMapText(const std::string &text)
{
    std::map<std::string, std::string> out;
    // Text without the outer braces gives an empty map, which callers treat as a report with its
    // fields missing. The size test comes first because front() and back() need a non-empty string
    // and size() - 2 must not wrap around.
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return out;
    const std::string inner = text.substr(1, text.size() - 2);
    // Braces and brackets share one counter; it is zero between top-level entries.
    int depth = 0;
    std::size_t start = 0;
    // Cuts at the first ": ", so a value may hold further ones. An entry without it is dropped,
    // and a repeated key keeps its last value.
    auto take = [&](std::size_t end) {
        std::string entry = inner.substr(start, end - start);
        const auto colon = entry.find(": ");
        if (colon != std::string::npos) out[entry.substr(0, colon)] = entry.substr(colon + 2);
    };
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char ch = inner[i];
        if (ch == '{' || ch == '[') ++depth;
        if (ch == '}' || ch == ']') --depth;
        // Only a comma followed by a space separates entries: "a: 1,5, b: 2" gives a = "1,5" and b
        // = "2". A top-level value that itself contains ", " is cut there, and the rest is dropped
        // unless it looks like an entry.
        if (depth == 0 && ch == ',' && i + 1 < inner.size() && inner[i + 1] == ' ') {
            take(i);
            // The next entry begins after the comma and the space; the extra ++i steps over that
            // space.
            start = i + 2;
            ++i;
        }
    }
    // The last entry has no separator after it, so it is taken here. For "{}" there is nothing to
    // take.
    if (!inner.empty()) take(inner.size());
    return out;
}

// Draws the logo files that the gateway list points to, then stores two billing addresses for user
// 1.
void seedPayments(Db &db, const std::filesystem::path &publicDir)
{
    // The names must equal the file names in kGateways without the extension. One paypal file
    // serves both spellings, and missing.png is deliberately not drawn.
    const std::pair<const char *, std::uint32_t> logos[] = {
        {"wallet", 0x2E9E6B},   {"razorpay", 0x0C2451}, {"paypal", 0x003087},      {"paytm", 0x00BAF2},
        {"stripe", 0x635BFF},   {"paystack", 0x0BA4DB}, {"flutterwave", 0xF5A623}, {"sslcommerz", 0x1F5FAA},
        {"bkash", 0xE2136E},
    };
    for (auto &[name, colour] : logos) {
        Canvas c(140, 70, colorFromHex(0xFFFFFF));
        c.rect(6, 10, 128, 50, colorFromHex(colour));
        c.circle(35, 35, 16, colorFromHex(0xFFFFFF));
        c.save(publicDir / "uploads/gateways" / (std::string(name) + ".png"));
    }
    // The seeded student's two saved addresses (the English student has none).
    Stmt st(db, "INSERT INTO billing_addresses(user_id, tracking_id, first_name, last_name, company_name, country_id, "
                "state_id, city_id, address1, address2, zip_code, phone, email, created_at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.args(1, "VLRSEED01", "سارة", "بن علي", std::optional<std::string>{}, 1, 1, 1, "12 شارع الاستقلال",
            std::optional<std::string>{}, "16000", "+213555010203", "student@vellora.test", nowText())
        .run();
    // The reset lets the prepared insert run a second time with new values.
    st.reset();
    st.args(1, "VLRSEED02", "Sara", "Benali", "Vellora Labs", 1, 2, 3, "5 Rue Didouche Mourad", "Bureau 4", "16006",
            "+213555010204", "sara.work@vellora.test", nowText())
        .run();
}

void registerPaymentsApi(App &app)
{
    app.get("/api/payment-gateways", [](Ctx &c) {
        json list = json::array();
        for (auto &g : kGateways) list.push_back({{"method", g.method}, {"logo", c.originUrl(g.logo)}});
        c.ok(list, "Payment gateways");
    });

    app.get("/api/my-billing-address", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        json list = json::array();
        Stmt st(c.db(), "SELECT id, tracking_id, first_name, last_name, company_name, country_id, address1, address2, "
                        "city_id, zip_code, phone, email, details, payment_method FROM billing_addresses "
                        "WHERE user_id = ? ORDER BY id");
        st.args(u->id);
        while (st.step()) {
            // Passes an SQL NULL on as null, so optional parts such as the company name are not
            // shown as empty text.
            auto text = [&](int i) { return st.isNull(i) ? json(nullptr) : json(st.text(i)); };
            // The country is expanded to its record, or null if its id is unknown, while the city
            // stays a bare id.
            list.push_back({{"id", st.i64(0)},
                            {"tracking_id", text(1)},
                            {"user_id", u->id},
                            {"first_name", text(2)},
                            {"last_name", text(3)},
                            {"company_name", text(4)},
                            {"country", countryJson(c.db(), st.i64(5))},
                            {"address1", text(6)},
                            {"address2", text(7)},
                            {"city", st.i64(8)},
                            {"zip_code", text(9)},
                            {"phone", text(10)},
                            {"email", text(11)},
                            {"details", text(12)},
                            {"payment_method", text(13)}});
        }
        c.ok(list, "Billing addresses");
    });

    // The order of the student's cart, with a new or a saved billing address. A cart whose amount after its
    // coupon is zero is fulfilled at once ("Free").
    app.post("/api/make-order", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        Db &db = c.db();
        // From here on the handler works with this copy, so the amount and the stored lines come
        // from the same reading of the cart.
        const CartFacts cart = cartFacts(db, u->id);
        if (cart.lines.empty()) {
            c.fail(422, "Your cart is empty");
            return;
        }
        // The client sends back the tracking it was shown; a different one means it is looking at
        // another cart, and nothing is written.
        if (c.field("tracking_id") != cart.tracking) {
            c.fail(422, "The order does not match your cart: reload the cart and try again");
            return;
        }
        const std::string kind = c.field("billing_address");
        std::int64_t billing = 0;
        if (kind == "new") {
            // The array order decides which field is named when several are missing. A field of
            // spaces or tabs counts as missing.
            const char *required[] = {"first_name", "last_name", "address1", "phone", "email"};
            for (const char *name : required)
                if (c.field(name).find_first_not_of(" \t") == std::string::npos) {
                    c.fail(422, std::string("The ") + name + " field is required.");
                    return;
                }
            if (c.field("email").find('@') == std::string::npos) {
                c.fail(422, "The email must be a valid email address.");
                return;
            }
            std::int64_t country = 0, state = 0, city = 0;
            // The three ids must be readable as numbers, but of these only the country is then
            // looked up.
            if (!parseId(c.field("country"), country) || !parseId(c.field("state"), state) ||
                !parseId(c.field("city"), city)) {
                c.fail(422, "The country, state and city must be ids.");
                return;
            }
            if (countryJson(db, country).is_null()) {
                c.fail(422, "The selected country is invalid.");
                return;
            }
            Stmt ins(db, "INSERT INTO billing_addresses(user_id, tracking_id, first_name, last_name, country_id, "
                         "state_id, city_id, address1, phone, email, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            ins.args(u->id, cart.tracking, c.field("first_name"), c.field("last_name"), country, state, city,
                     c.field("address1"), c.field("phone"), c.field("email"), nowText())
                .run();
            // Must be read before the order is inserted, because lastId would then give the
            // order's id.
            billing = db.lastId();
        } else if (kind == "previous") {
            // An unreadable id becomes -1 and so takes the same path as an id that is not found.
            if (!parseId(c.field("old_billing"), billing)) billing = -1;
            // The condition on user_id keeps a student from ordering with someone else's address;
            // such an id gets the same 404 as an unknown one.
            Stmt own(db, "SELECT 1 FROM billing_addresses WHERE id = ? AND user_id = ?");
            own.args(billing, u->id);
            if (!own.step()) {
                c.fail(404, "Billing address not found");
                return;
            }
        } else {
            c.fail(422, "The billing address must be new or previous.");
            return;
        }
        const double amount = amountAfterCoupon(db, cart);
        // One open order per cart: ordering again replaces it.
        Stmt old(db, "DELETE FROM orders WHERE user_id = ? AND tracking = ? AND status = 'pending'");
        // Only pending orders are removed; a paid or free one with the same tracking stays.
        old.args(u->id, cart.tracking).run();
        Stmt ord(db, "INSERT INTO orders(user_id, tracking, amount, billing_id, status, created_at) VALUES(?, ?, ?, ?, ?, ?)");
        // A free order is never pending, so a later make-payment for it answers that it is already
        // paid.
        ord.args(u->id, cart.tracking, amount, billing, amount <= 0 ? "free" : "pending", nowText()).run();
        const std::int64_t order = db.lastId();
        Stmt item(db, "INSERT INTO order_items(order_id, course_id, price) VALUES(?, ?, ?)");
        // The cart's prices are copied into the order. The reset after each insert makes the
        // statement ready for the next line.
        for (auto &[course, price] : cart.lines) {
            item.args(order, course, price).run();
            item.reset();
        }
        // This has to come after the loop, since fulfil reads the courses from order_items.
        if (amount <= 0) {
            fulfil(db, u->id, order, cart.tracking);
            c.send(200, json{{"success", true}, {"type", "Free"}, {"message", "Your courses are ready"},
                             {"data", {{"tracking", cart.tracking}, {"amount", amountJson(0)}}}});
            return;
        }
        c.send(200, json{{"success", true}, {"type", "Paid"}, {"message", "Order created, choose how to pay"},
                         {"data", {{"tracking", cart.tracking}, {"amount", amountJson(amount)}}}});
    });

    // The report of a finished payment: one field `response` with the client's map text.
    app.post(R"(/api/make-payment/([^/]+))", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        Db &db = c.db();
        const std::string gateway = c.pathParam(1);
        bool known = false;
        for (auto &g : kGateways) known |= gateway == g.method;
        // "Paypal" is the spelling the branch below handles; it is not in kGateways and is let
        // through here. The listed "PayPal" and "paypal" pass this test but have no branch, so
        // they end in the final 422.
        if (!known && gateway != "Paypal") {
            c.fail(404, "Unknown payment gateway");
            return;
        }
        const auto data = parseMapText(c.field("response"));
        // The order paid: the one of the reported tracking (Paytm's answer names it ORDERID), else the
        // student's latest open one.
        const char *trackingKey = gateway == "PayTM" ? "ORDERID" : "tracking";
        const auto tracking = data.count(trackingKey) ? data.at(trackingKey) : std::string();
        // Neither query looks at the status: the newest matching order is taken, and the pending
        // test below decides whether it can still be paid. Several orders can share a tracking,
        // hence the ORDER BY and LIMIT.
        Stmt find(db, tracking.empty()
                          ? "SELECT id, tracking, amount, status FROM orders WHERE user_id = ? ORDER BY id DESC LIMIT 1"
                          : "SELECT id, tracking, amount, status FROM orders WHERE user_id = ? AND tracking = ? "
                            "ORDER BY id DESC LIMIT 1");
        // The number of bound values has to match the query chosen above.
        if (tracking.empty())
            find.args(u->id);
        else
            find.args(u->id, tracking);
        if (!find.step()) {
            c.fail(404, "No order to pay: create the order first");
            return;
        }
        const std::int64_t order = find.i64(0);
        // The stored tracking and amount are used from here on, so the provider checks do not rest
        // on what the client reported.
        const std::string orderTracking = find.text(1);
        const double amount = find.real(2);
        // Covers free orders as well as paid ones: the reply is a success, but neither balance nor
        // enrolments are touched.
        if (find.text(3) != "pending") {
            // A repeated report enrols nobody twice.
            c.envelope(200, true, "This order is already paid", nullptr);
            return;
        }
        // Used in the Wallet branch alone; the others compare with the amount the provider gives.
        // A missing or unreadable value stays at -1 and cannot match a pending order.
        double reported = -1;
        try {
            reported = data.count("amount") ? std::stod(data.at("amount")) : -1;
        } catch (...) {
            reported = -1;
        }
        // The provider's own id of the payment. It stays empty for Wallet, which has no provider,
        // and then the check for reuse is skipped.
        std::string providerRef;
        if (gateway == "Wallet") {
            if (!sameAmount(reported, amount)) {
                c.fail(422, "The amount does not match the order");
                return;
            }
            Stmt bal(db, "SELECT balance FROM users WHERE id = ?");
            bal.args(u->id);
            bal.step();
            // The half cent allows for rounding in the stored balance: 99.996 is enough for an
            // order of 100.
            if (bal.real(0) + 0.005 < amount) {
                c.fail(422, "Insufficient wallet balance");
                return;
            }
            // The subtraction is done in the database on the current balance, not on the value
            // read above.
            Stmt debit(db, "UPDATE users SET balance = balance - ? WHERE id = ?");
            debit.args(amount, u->id).run();
        } else if (gateway == "PayStack") {
            // A missing id is passed on as an empty string, for which paystackRefusal has its own
            // message.
            const std::string reference = data.count("transaction_id") ? data.at("transaction_id") : std::string();
            const std::string why = paystackRefusal(c.app.providers(), reference, amount);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
            providerRef = reference;
        } else if (gateway == "RazorPay") {
            const std::string why = razorpayRefusal(c.app.providers(), data, orderTracking, amount);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
            // at() cannot throw here, because razorpayRefusal has already refused a report without
            // this key.
            providerRef = data.at("razorpay_payment_id");
        } else if (gateway == "Paypal") {
            // The key is spelled transection_id for this gateway and transaction_id for the
            // others; the text must match what the client sends.
            const std::string sale = data.count("transection_id") ? data.at("transection_id") : std::string();
            const std::string why = paypalRefusal(c.app.providers(), sale, amount);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
            providerRef = sale;
        } else if (gateway == "Instamojo") {
            const std::string payment = data.count("transaction_id") ? data.at("transaction_id") : std::string();
            const std::string why = instamojoRefusal(c.app.providers(), payment, amount);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
            providerRef = payment;
        } else if (gateway == "PayTM") {
            // Fills providerRef itself, through the last argument, when it accepts the payment.
            const std::string why = paytmRefusal(c.app.providers(), orderTracking, amount, providerRef);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
        } else if (gateway == "Stripe") {
            const std::string intent = data.count("transaction_id") ? data.at("transaction_id") : std::string();
            const std::string why = stripeRefusal(c.app.providers(), intent, amount);
            if (!why.empty()) {
                c.fail(422, why);
                return;
            }
            providerRef = intent;
        } else if (gateway == "Sslcommerz") {
            // The order is found by its stored tracking, so the report needs no payment id for
            // this gateway.
            const auto valId = sslcommerzValidation(c.app.providers(), orderTracking, amount);
            if (!valId) {
                c.fail(422, "SSLCommerz has no valid payment for this order");
                return;
            }
            providerRef = *valId;
        } else {
            // The other gateways are paid at their providers; without a confirmation from the provider that
            // this order's amount was taken, nothing is enrolled.
            c.fail(422, "The payment could not be verified with " + gateway);
            return;
        }
        if (!providerRef.empty()) {
            // One payment at the provider pays one order.
            Stmt used(db, "SELECT 1 FROM orders WHERE gateway = ? AND provider_ref = ?");
            // The gateway is part of the key, so equal ids at two providers do not clash. The
            // current order cannot match itself, as its reference is written only below.
            used.args(gateway, providerRef);
            if (used.step()) {
                c.fail(422, "This payment was already used for another order");
                return;
            }
        }
        // Stores the pair that the lookup above searches for on later reports. The new status also
        // makes a repeated report of this order stop at the pending test.
        Stmt paid(db, "UPDATE orders SET status = 'paid', gateway = ?, provider_ref = ? WHERE id = ?");
        paid.args(gateway, providerRef.empty() ? std::optional<std::string>{} : std::optional<std::string>{providerRef},
                  order)
            .run();
        fulfil(db, u->id, order, orderTracking);
        c.envelope(200, true, "Payment successful, your courses are ready", nullptr);
    });

    // An SSLCommerz payment session for the student's open order: the address of the provider's payment page.
    app.post("/api/make-order-ssl", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        const std::string tracking = c.field("tracking_id");
        Stmt find(c.db(), "SELECT amount FROM orders WHERE user_id = ? AND tracking = ? AND status = 'pending' "
                          "ORDER BY id DESC LIMIT 1");
        find.args(u->id, tracking);
        // An empty tracking is refused before the query is stepped.
        if (tracking.empty() || !find.step()) {
            c.fail(404, "No open order with this tracking id");
            return;
        }
        FakeProviders &providers = c.app.providers();
        httplib::Client cli(providers.sslcommerzOrigin());
        cli.set_connection_timeout(5);
        cli.set_read_timeout(10);
        // The amount is the stored one. The tracking is sent as tran_id because
        // sslcommerzValidation later searches by it, and the three return addresses are served by
        // the page route at the end of registerPaymentsApi.
        const httplib::Params form{{"store_id", providers.keys().sslStoreId},
                                   {"store_passwd", providers.keys().sslStorePassword},
                                   {"total_amount", twoDecimals(find.real(0))},
                                   {"currency", "BDT"},
                                   {"tran_id", tracking},
                                   {"success_url", c.originUrl("payments/sslcommerz/success")},
                                   {"fail_url", c.originUrl("payments/sslcommerz/fail")},
                                   {"cancel_url", c.originUrl("payments/sslcommerz/cancel")},
                                   {"cus_name", u->name},
                                   {"cus_email", u->email}};
        auto r = cli.Post("/gwprocess/v4/api.php", form);
        // Without a response j is null, so the failure message below can still test it.
        const json j = r ? json::parse(r->body, nullptr, false) : json();
        if (!r || r->status != 200 || !j.is_object() || j.value("status", "") != "SUCCESS") {
            c.fail(502, "SSLCommerz refused the payment session" +
                            (j.is_object() && j.contains("failedreason") ? ": " + j.value("failedreason", "") : ""));
            return;
        }
        // The data of the envelope is the page address itself, as a plain string.
        c.envelope(200, true, "Payment session created", j.value("GatewayPageURL", ""));
    });

    // A Paytm transaction token for the student's open order: the transaction is opened at Paytm with the
    // order's own amount (signed with the merchant key, which never leaves this server).
    app.post("/api/paytm-order-generate", [](Ctx &c) {
        auto u = c.requireUser();
        if (!u) return;
        // Compared as text with the signed-in student's id, so a missing or differently written
        // user_id is refused too.
        if (c.field("user_id") != std::to_string(u->id)) {
            c.fail(403, "This order belongs to another student");
            return;
        }
        const std::string tracking = c.field("order_id");
        Stmt find(c.db(), "SELECT amount FROM orders WHERE user_id = ? AND tracking = ? AND status = 'pending' "
                          "ORDER BY id DESC LIMIT 1");
        find.args(u->id, tracking);
        if (tracking.empty() || !find.step()) {
            c.fail(404, "No open order with this tracking id");
            return;
        }
        const double amount = find.real(0);
        // Stays at -1 when the field is not a number, which then fails the comparison with the
        // order.
        double asked = -1;
        try {
            asked = std::stod(c.field("amount"));
        } catch (...) {
        }
        // The client's amount is only checked against the order; the transaction is opened with
        // the stored amount.
        if (c.field("currency") != "INR" || !sameAmount(asked, amount)) {
            c.fail(422, "The amount does not match the order");
            return;
        }
        FakeProviders &providers = c.app.providers();
        // orderId must be the order's tracking, since paytmRefusal asks for the transaction under
        // that name when the payment is reported.
        const json body{{"requestType", "Payment"},
                        {"mid", providers.keys().paytmMid},
                        {"websiteName", "WEBSTAGING"},
                        {"orderId", tracking},
                        {"callbackUrl", providers.paytmOrigin() + "/theia/paytmCallback?ORDER_ID=" + tracking},
                        {"txnAmount", {{"value", twoDecimals(amount)}, {"currency", "INR"}}},
                        {"userInfo", {{"custId", "CUST_" + std::to_string(u->id)}}}};
        // The merchant id and the order id are repeated in the query, where they need encoding; in
        // the signed body they stay as they are.
        const json reply = paytmCall(providers, "/theia/api/v1/initiateTransaction?mid=" + percentEncoded(providers.keys().paytmMid) +
                                                    "&orderId=" + percentEncoded(tracking),
                                     body);
        // "S" is the success value when a transaction is opened; the status call in paytmRefusal
        // expects "TXN_SUCCESS" instead.
        if (!reply.is_object() || !reply.contains("body") ||
            reply["body"].value("resultInfo", json::object()).value("resultStatus", "") != "S") {
            c.fail(502, "Paytm refused the transaction" +
                            (reply.is_object() && reply.contains("body")
                                 ? ": " + reply["body"].value("resultInfo", json::object()).value("resultMsg", "")
                                 : std::string()));
            return;
        }
        // The provider's reply is passed on whole, with its head and body, under paytm.
        c.send(200, json{{"success", true}, {"paytm", reply}, {"message", "Transaction token created"}});
    });

    // Instamojo's return address (the app reads the payment's id on the way here and asks the provider itself).
    app.get("/instamojo-payment/status", [](Ctx &c) {
        c.res.set_content("<!doctype html><html><body><p>You can return to the app.</p></body></html>",
                          "text/html; charset=utf-8");
    });

    // Where the providers' pages send the payer back; the app closes its page on the way here.
    for (const char *path : {R"(/payments/(paystack|sslcommerz|stripe|razorpay|paypal)/(return|success|fail|cancel|card))"}) {
        // The page changes no order, whatever word the path ends in: an order becomes paid through
        // make-payment. The lambda captures nothing and is registered for both GET and POST, so a
        // payer can be sent back either way.
        auto page = [](Ctx &c) {
            c.res.set_content("<!doctype html><html><body><p>You can return to the app.</p></body></html>",
                              "text/html; charset=utf-8");
        };
        app.get(path, page);
        app.post(path, page);
    }
}

} // namespace devserver
