#include "fakes.hpp"

#include "crypto.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace devserver {

namespace {

using json = nlohmann::ordered_json;

std::string urlEncode(const std::string &s)
{
    std::ostringstream out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out << c;
        else
            out << '%' << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << int(c) << std::dec;
    }
    return out.str();
}

std::string withQuery(const std::string &base, const std::vector<std::pair<std::string, std::string>> &query)
{
    std::string url = base;
    char sep = base.find('?') == std::string::npos ? '?' : '&';
    for (auto &[k, v] : query) {
        url += sep + urlEncode(k) + "=" + urlEncode(v);
        sep = '&';
    }
    return url;
}

std::string html(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool isWebAddress(const std::string &s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

std::string digitsOf(const std::string &s)
{
    std::string d;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    return d;
}

// "MM/YY" not yet past.
bool validExpiry(const std::string &text)
{
    const std::string d = digitsOf(text);
    if (d.size() != 4) return false;
    const int month = std::stoi(d.substr(0, 2)), year = 2000 + std::stoi(d.substr(2, 2));
    if (month < 1 || month > 12) return false;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return year > tm.tm_year + 1900 || (year == tm.tm_year + 1900 && month >= tm.tm_mon + 1);
}

enum class CardOutcome { Pays, Declined, Invalid };

CardOutcome charge(const httplib::Request &req)
{
    const std::string number = digitsOf(req.get_param_value("number"));
    const std::string cvv = digitsOf(req.get_param_value("cvv"));
    if (!validExpiry(req.get_param_value("expiry")) || cvv.size() < 3 || cvv.size() > 4) return CardOutcome::Invalid;
    if (number == kTestCardPays) return CardOutcome::Pays;
    if (number == kTestCardDeclined) return CardOutcome::Declined;
    return CardOutcome::Invalid;
}

// The card form both fakes show: number (focused), expiry, CVV, a pay button, and a way out.
std::string cardPage(const std::string &provider, const std::string &summary, const std::string &action,
                     const std::string &cancel, const std::string &notice)
{
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + html(provider) +
                       " checkout</title><style>body{font-family:sans-serif;margin:24px;background:#f4f6fa}"
                       "form{background:#fff;padding:16px;border-radius:8px;max-width:360px}"
                       "input{display:block;width:100%;margin:6px 0 12px;padding:8px;font-size:16px}"
                       "button{padding:10px 18px;font-size:16px}.notice{color:#b00020}</style></head><body>"
                       "<h2>" + html(provider) + "</h2><p id=\"summary\">" + html(summary) + "</p>";
    if (!notice.empty()) page += "<p class=\"notice\" id=\"notice\">" + html(notice) + "</p>";
    page += "<form method=\"post\" action=\"" + html(action) +
            "\" autocomplete=\"off\"><label>Card number<input id=\"number\" name=\"number\" inputmode=\"numeric\" "
            "autocomplete=\"off\" autofocus></label><label>Expiry (MM/YY)<input id=\"expiry\" name=\"expiry\" "
            "autocomplete=\"off\"></label><label>CVV<input id=\"cvv\" name=\"cvv\" type=\"password\" "
            "autocomplete=\"off\"></label><button id=\"pay\" type=\"submit\">Pay</button> <a id=\"cancel\" href=\"" +
            html(cancel) + "\">Cancel payment</a></form></body></html>";
    return page;
}

void htmlReply(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "text/html; charset=utf-8");
}

// A page of the provider that only says why it cannot go on.
void noticeReply(httplib::Response &res, int status, const std::string &provider, const std::string &notice)
{
    htmlReply(res, status,
              "<!doctype html><html><body><h2>" + html(provider) + "</h2><p id=\"notice\">" + html(notice) + "</p></body></html>");
}

void redirect(httplib::Response &res, const std::string &to)
{
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

std::string bearerOf(const httplib::Request &req)
{
    const std::string auth = req.get_header_value("Authorization");
    return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
}

} // namespace

FakeProviders::FakeProviders(std::string host) : host_(std::move(host))
{
    keys_.paystackPublic = "pk_test_" + randomHex(20);
    keys_.paystackSecret = "sk_test_" + randomHex(20);
    keys_.sslStoreId = "vellora" + randomHex(4);
    keys_.sslStorePassword = randomHex(12);
    routePaystack();
    routeSslcommerz();
}

FakeProviders::~FakeProviders() { stop(); }

bool FakeProviders::start()
{
    paystackPort_ = paystack_.bind_to_any_port(host_);
    sslPort_ = ssl_.bind_to_any_port(host_);
    if (paystackPort_ <= 0 || sslPort_ <= 0) return false;
    threads_.emplace_back([this] { paystack_.listen_after_bind(); });
    threads_.emplace_back([this] { ssl_.listen_after_bind(); });
    return true;
}

void FakeProviders::stop()
{
    paystack_.stop();
    ssl_.stop();
    for (auto &t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

json FakeProviders::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeProviders::record(const std::string &provider, const httplib::Request &req)
{
    json params = json::object();
    for (auto &[k, v] : req.params) {
        // Card details and keys never reach the log.
        if (k == "number" || k == "cvv" || k == "expiry")
            params[k] = "(removed)";
        else if (k.find("passwd") != std::string::npos || k.find("key") != std::string::npos)
            params[k] = "(removed)";
        else
            params[k] = v;
    }
    std::lock_guard lock(mutex_);
    requests_.push_back({{"provider", provider}, {"method", req.method}, {"path", req.path}, {"params", params}});
}

void FakeProviders::paystackForm(httplib::Response &res, const PaystackTx &tx, const std::string &notice)
{
    char summary[128];
    std::snprintf(summary, sizeof summary, "%s %lld.%02lld", tx.currency.c_str(), tx.amount / 100, tx.amount % 100);
    htmlReply(res, 200,
              cardPage("Paystack", std::string(summary) + " - " + tx.email, "/checkout/charge?reference=" + urlEncode(tx.reference),
                       "/checkout/cancel?reference=" + urlEncode(tx.reference), notice));
}

void FakeProviders::sslForm(httplib::Response &res, const SslSession &s, const std::string &notice)
{
    htmlReply(res, 200, cardPage("SSLCommerz", s.currency + " " + s.amount, "/EasyCheckOut/" + s.key + "/pay",
                                 "/EasyCheckOut/" + s.key + "/cancel", notice));
}

// Paystack: the checkout form the app opens (public key, e-mail, amount in minor units, currency, reference,
// the address it returns to), and the secret-key verification the LMS server asks for.
void FakeProviders::routePaystack()
{
    paystack_.Get("/checkout", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        PaystackTx tx;
        tx.reference = req.get_param_value("reference");
        tx.email = req.get_param_value("email");
        tx.currency = req.get_param_value("currency");
        tx.callback = req.get_param_value("callback_url");
        tx.status = "abandoned";
        const std::string amount = req.get_param_value("amount");
        try {
            std::size_t used = 0;
            tx.amount = std::stoll(amount, &used);
            if (used != amount.size()) tx.amount = 0;
        } catch (...) {
            tx.amount = 0;
        }
        std::string problem;
        if (req.get_param_value("key") != keys_.paystackPublic)
            problem = "Invalid key";
        else if (tx.amount <= 0)
            problem = "Invalid amount";
        else if (tx.email.find('@') == std::string::npos)
            problem = "Invalid email";
        else if (tx.reference.empty())
            problem = "Invalid reference";
        else if (!isWebAddress(tx.callback))
            problem = "Invalid callback_url";
        std::lock_guard lock(mutex_);
        if (problem.empty() && paystackTx_.count(tx.reference)) problem = "Duplicate Transaction Reference";
        if (!problem.empty()) {
            noticeReply(res, 400, "Paystack", problem);
            return;
        }
        paystackTx_[tx.reference] = tx;
        paystackForm(res, tx, "");
    });

    paystack_.Post("/checkout/charge", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        const std::string reference = req.get_param_value("reference");
        std::lock_guard lock(mutex_);
        auto it = paystackTx_.find(reference);
        if (it == paystackTx_.end() || it->second.status != "abandoned") {
            noticeReply(res, 404, "Paystack", "Transaction not found");
            return;
        }
        PaystackTx &tx = it->second;
        switch (charge(req)) {
        case CardOutcome::Pays:
            tx.status = "success";
            redirect(res, withQuery(tx.callback, {{"trxref", reference}, {"reference", reference}, {"status", "success"}}));
            return;
        case CardOutcome::Declined:
            paystackForm(res, tx, "Declined: insufficient funds");
            return;
        case CardOutcome::Invalid:
            paystackForm(res, tx, "Invalid card details");
            return;
        }
    });

    paystack_.Get("/checkout/cancel", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        const std::string reference = req.get_param_value("reference");
        std::lock_guard lock(mutex_);
        auto it = paystackTx_.find(reference);
        if (it == paystackTx_.end()) {
            noticeReply(res, 404, "Paystack", "Transaction not found");
            return;
        }
        redirect(res, withQuery(it->second.callback, {{"trxref", reference}, {"reference", reference}, {"status", "cancelled"}}));
    });

    paystack_.Get(R"(/transaction/verify/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        if (bearerOf(req) != keys_.paystackSecret) {
            res.status = 401;
            res.set_content(json{{"status", false}, {"message", "Invalid key"}}.dump(), "application/json");
            return;
        }
        std::lock_guard lock(mutex_);
        auto it = paystackTx_.find(req.matches[1]);
        if (it == paystackTx_.end()) {
            res.status = 400;
            res.set_content(json{{"status", false}, {"message", "Transaction reference not found"}}.dump(),
                            "application/json");
            return;
        }
        const PaystackTx &tx = it->second;
        res.set_content(json{{"status", true},
                             {"message", "Verification successful"},
                             {"data",
                              {{"status", tx.status},
                               {"reference", tx.reference},
                               {"amount", tx.amount},
                               {"currency", tx.currency},
                               {"customer", {{"email", tx.email}}}}}}
                            .dump(),
                        "application/json");
    });
}

// SSLCommerz: the payment session the LMS server opens, the payment page, and the transaction query by the
// merchant's transaction id.
void FakeProviders::routeSslcommerz()
{
    ssl_.Post("/gwprocess/v4/api.php", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        auto fail = [&](const std::string &why) {
            res.set_content(json{{"status", "FAILED"}, {"failedreason", why}}.dump(), "application/json");
        };
        if (req.get_param_value("store_id") != keys_.sslStoreId ||
            req.get_param_value("store_passwd") != keys_.sslStorePassword)
            return fail("Store Credential Error Or Store is De-active");
        SslSession s;
        s.tranId = req.get_param_value("tran_id");
        s.amount = req.get_param_value("total_amount");
        s.currency = req.get_param_value("currency");
        s.successUrl = req.get_param_value("success_url");
        s.failUrl = req.get_param_value("fail_url");
        s.cancelUrl = req.get_param_value("cancel_url");
        s.status = "PENDING";
        double amount = 0;
        try {
            amount = std::stod(s.amount);
        } catch (...) {
        }
        if (s.tranId.empty()) return fail("'tran_id' is missing");
        if (!(amount >= 10 && amount <= 500000)) return fail("Invalid Amount");
        if (!isWebAddress(s.successUrl) || !isWebAddress(s.failUrl) || !isWebAddress(s.cancelUrl))
            return fail("Invalid URL");
        s.key = randomHex(16);
        {
            std::lock_guard lock(mutex_);
            sslSessions_[s.key] = s;
        }
        res.set_content(json{{"status", "SUCCESS"},
                             {"failedreason", ""},
                             {"sessionkey", s.key},
                             {"GatewayPageURL", sslcommerzOrigin() + "/EasyCheckOut/" + s.key}}
                            .dump(),
                        "application/json");
    });

    ssl_.Get(R"(/EasyCheckOut/([0-9a-f]+))", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        std::lock_guard lock(mutex_);
        auto it = sslSessions_.find(req.matches[1]);
        if (it == sslSessions_.end() || it->second.status != "PENDING") {
            noticeReply(res, 404, "SSLCommerz", "Session expired");
            return;
        }
        const SslSession &s = it->second;
        sslForm(res, s, "");
    });

    ssl_.Post(R"(/EasyCheckOut/([0-9a-f]+)/pay)", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        std::lock_guard lock(mutex_);
        auto it = sslSessions_.find(req.matches[1]);
        if (it == sslSessions_.end() || it->second.status != "PENDING") {
            noticeReply(res, 404, "SSLCommerz", "Session expired");
            return;
        }
        SslSession &s = it->second;
        switch (charge(req)) {
        case CardOutcome::Pays:
            s.status = "VALID";
            s.valId = randomHex(10);
            redirect(res, withQuery(s.successUrl, {{"tran_id", s.tranId}, {"val_id", s.valId}, {"amount", s.amount},
                                                   {"currency", s.currency}, {"status", "VALID"}}));
            return;
        case CardOutcome::Declined:
            s.status = "FAILED";
            redirect(res, withQuery(s.failUrl, {{"tran_id", s.tranId}, {"status", "FAILED"},
                                                {"error", "Declined by the issuing bank"}}));
            return;
        case CardOutcome::Invalid:
            sslForm(res, s, "Invalid card details");
            return;
        }
    });

    ssl_.Get(R"(/EasyCheckOut/([0-9a-f]+)/cancel)", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        std::lock_guard lock(mutex_);
        auto it = sslSessions_.find(req.matches[1]);
        if (it == sslSessions_.end() || it->second.status != "PENDING") {
            noticeReply(res, 404, "SSLCommerz", "Session expired");
            return;
        }
        it->second.status = "CANCELLED";
        redirect(res, withQuery(it->second.cancelUrl, {{"tran_id", it->second.tranId}, {"status", "CANCELLED"}}));
    });

    ssl_.Get("/validator/api/merchantTransIDvalidationAPI.php", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        if (req.get_param_value("store_id") != keys_.sslStoreId ||
            req.get_param_value("store_passwd") != keys_.sslStorePassword) {
            res.set_content(json{{"APIConnect", "INVALID_REQUEST"}}.dump(), "application/json");
            return;
        }
        const std::string tranId = req.get_param_value("tran_id");
        json elements = json::array();
        std::lock_guard lock(mutex_);
        for (auto &[key, s] : sslSessions_)
            if (s.tranId == tranId && s.status != "PENDING")
                elements.push_back({{"val_id", s.valId}, {"status", s.status}, {"tran_id", s.tranId},
                                    {"amount", s.amount}, {"currency", s.currency}});
        res.set_content(json{{"APIConnect", "DONE"}, {"no_of_trans_found", elements.size()}, {"element", elements}}.dump(),
                        "application/json");
    });
}

json clientPaymentSettings(const FakeProviders &fakes, const std::string &serverOrigin)
{
    return json{
        {"paystack_checkout_url", fakes.paystackOrigin() + "/checkout"},
        {"paystack_public_key", fakes.keys().paystackPublic},
        {"paystack_currency", "ZAR"},
        {"paystack_callback_url", serverOrigin + "/payments/paystack/return"},
        {"sslcommerz_success_url", serverOrigin + "/payments/sslcommerz/success"},
        {"sslcommerz_fail_url", serverOrigin + "/payments/sslcommerz/fail"},
        {"sslcommerz_cancel_url", serverOrigin + "/payments/sslcommerz/cancel"},
    };
}

} // namespace devserver
