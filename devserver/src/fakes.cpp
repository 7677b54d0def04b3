/*
 * Imitates seven payment providers, each on its own HTTP listener, with keys drawn at random for
 * every object. The constructor makes the keys and registers the routes, start() binds the ports
 * and starts one thread per server, stop() ends them. A payment usually begins as a record in a
 * map, is settled by a card form whose fields are judged on submission, and sends the payer back
 * to an address given earlier; the merchant side then reads the state. Records and the request log
 * share mutex_, which record() takes itself, so handlers log first and lock afterwards.
 */
#include "fakes.hpp"
#include "html.hpp"

#include "crypto.hpp"

#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace devserver {

namespace {

using json = nlohmann::ordered_json;

// Keeps letters, digits and - _ . ~ and writes every other byte as % and two uppercase hex digits,
// so "a b&c" becomes "a%20b%26c". A UTF-8 character is encoded byte by byte: two bytes C3 A9 give
// %C3%A9.
std::string urlEncode(const std::string &s)
{
    std::ostringstream out;
    // Read as unsigned because std::isalnum is undefined for negative values, and because a
    // negative int(c) would print as eight hex digits instead of two.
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
    // A base that already has a question mark is continued with &; otherwise the first pair opens
    // the query. After one pair the separator is & in both cases.
    char sep = base.find('?') == std::string::npos ? '?' : '&';
    for (auto &[k, v] : query) {
        url += sep + urlEncode(k) + "=" + urlEncode(v);
        sep = '&';
    }
    return url;
}

// Every started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a closing zero byte,
// hence the + 1. For 5 bytes the buffer has 4 * 2 + 1 = 9 characters, n is 8 and the resize cuts
// the zero off.
std::string base64(const std::string &data)
{
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// rfind with position 0 can match only at the start, so this is a prefix test. It looks at the
// scheme alone, in lower case; what follows is not examined.
bool isWebAddress(const std::string &s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Lets a payer type separators freely: "12/30" becomes "1230" and spaces between groups of digits
// vanish. Text without digits gives an empty string.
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
    // The slash is dropped before counting, so "12/30" and "1230" are equal, while "1/30" has only
    // three digits and is refused. The length test also guarantees that both stoi calls below get
    // exactly two digits.
    const std::string d = digitsOf(text);
    if (d.size() != 4) return false;
    const int month = std::stoi(d.substr(0, 2)), year = 2000 + std::stoi(d.substr(2, 2));
    if (month < 1 || month > 12) return false;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The comparison uses UTC, so around the turn of a month it can differ from local time.
    gmtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0. A card is good through its whole month: with
    // 06/30 and a present date in June 2030 both sides are equal and it still passes.
    return year > tm.tm_year + 1900 || (year == tm.tm_year + 1900 && month >= tm.tm_mon + 1);
}

// What a submitted card form leads to. Invalid shows the form again at every provider that uses
// charge(), and the payment stays open. What Declined does differs: some show the form again, some
// record a failed payment or end it.
enum class CardOutcome { Pays, Declined, Invalid };

// Expiry and CVV are tested before the number, so a known card with a past expiry is Invalid, not
// Declined. A number that is neither of the two known cards is Invalid as well. Stripe's form does
// not come through here; it has its own checks and reports which one failed.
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
    // The input names number, expiry and cvv are the ones charge() reads and record() blanks out,
    // so renaming a field means changing all three places.
    std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + html(provider) +
                       " checkout</title><style>body{font-family:sans-serif;margin:24px;background:#f4f6fa}"
                       "form{background:#fff;padding:16px;border-radius:8px;max-width:360px}"
                       "input{display:block;width:100%;margin:6px 0 12px;padding:8px;font-size:16px}"
                       "button{padding:10px 18px;font-size:16px}.notice{color:#b00020}</style></head><body>"
                       "<h2>" + html(provider) + "</h2><p id=\"summary\">" + html(summary) + "</p>";
    // Without a notice the element is left out altogether, so its presence alone shows that an
    // earlier attempt was refused.
    if (!notice.empty()) page += "<p class=\"notice\" id=\"notice\">" + html(notice) + "</p>";
    // Paying submits the form with POST, whereas cancelling is an ordinary link and thus a GET.
    // The cancel routes are registered accordingly.
    page += "<form method=\"post\" action=\"" + html(action) +
            "\" autocomplete=\"off\"><label>Card number<input id=\"number\" name=\"number\" inputmode=\"numeric\" "
            "autocomplete=\"off\" autofocus></label><label>Expiry (MM/YY)<input id=\"expiry\" name=\"expiry\" "
            "autocomplete=\"off\"></label><label>CVV<input id=\"cvv\" name=\"cvv\" type=\"password\" "
            "autocomplete=\"off\"></label><button id=\"pay\" type=\"submit\">Pay</button> <a id=\"cancel\" href=\"" +
            html(cancel) + "\">Cancel payment</a></form></body></html>";
    return page;
}

// no-store keeps a form from being shown out of the cache after its payment has ended; going back
// asks the server, which then answers by the present state.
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

// A provider's pending page by its key, while it is in `status` (any state when null); otherwise the
// provider's notice that it is gone (404), and null.
template <class Map, class Key>
typename Map::mapped_type *pendingOr404(Map &entries, const Key &key, const char *status, httplib::Response &res,
                                         const std::string &provider, const std::string &notice)
{
    // No lock is taken here: callers hold mutex_ and must keep holding it while they use the
    // returned pointer, which points into the map. An unknown key and an entry in another state
    // give the same 404. On null the response is already written, so the caller has only to
    // return.
    auto it = entries.find(key);
    if (it == entries.end() || (status && it->second.status != status)) {
        noticeReply(res, 404, provider, notice);
        return nullptr;
    }
    return &it->second;
}

// 303 makes the browser fetch the target with GET even after a POST, so the card fields of the
// form are not sent on to the return address.
void redirect(httplib::Response &res, const std::string &to)
{
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

std::string bearerOf(const httplib::Request &req)
{
    const std::string auth = req.get_header_value("Authorization");
    // Cuts off the seven characters of "Bearer ". A header that is absent or uses another scheme
    // gives an empty string, which matches none of the generated keys.
    return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
}

} // namespace

// randomHex(n) yields 2 * n characters, so paystackPublic is its prefix plus 40 hex digits and
// paytmMerchantKey has 16 characters. Since the values change with every object, clients have to
// take them from keys() or clientPaymentSettings. The handlers only read keys_, so they do so
// without mutex_.
FakeProviders::FakeProviders(std::string host) : host_(std::move(host))
{
    keys_.paystackPublic = "pk_test_" + randomHex(20);
    keys_.paystackSecret = "sk_test_" + randomHex(20);
    keys_.sslStoreId = "vellora" + randomHex(4);
    keys_.sslStorePassword = randomHex(12);
    keys_.stripePublishable = "pk_test_51" + randomHex(48) + "V";
    keys_.stripeSecret = "sk_test_51" + randomHex(48) + "V";
    keys_.razorpayKeyId = "rzp_test_" + randomHex(7);
    keys_.razorpayKeySecret = randomHex(12);
    keys_.paypalClientId = "A" + randomHex(39) + "B";
    keys_.paypalClientSecret = "E" + randomHex(39) + "F";
    keys_.instamojoApiKey = "test_" + randomHex(13) + "a";
    keys_.instamojoAuthToken = "test_" + randomHex(13) + "b";
    keys_.paytmMid = "VELLORA" + randomHex(6) + "0";
    keys_.paytmMerchantKey = randomHex(8);
    // Routes are set up before start() can run any server thread, so the handler tables are
    // complete by the time requests arrive.
    routePaystack();
    routeSslcommerz();
    routeStripe();
    routeRazorpay();
    routePaypal();
    routeInstamojo();
    routePaytm();
}

// The threads run on this object's servers and handlers, so they must be joined before the members
// go away.
FakeProviders::~FakeProviders() { stop(); }

// The names passed here are the same as the provider names in the request log. A further provider
// has to be added here as well as in start(), stop() and the constructor.
void FakeProviders::eachServer(const std::function<void(const std::string &, httplib::Server &)> &visit)
{
    visit("paystack", paystack_);
    visit("sslcommerz", ssl_);
    visit("stripe", stripe_);
    visit("razorpay", razorpay_);
    visit("paypal", paypal_);
    visit("instamojo", instamojo_);
    visit("paytm", paytm_);
}

// All ports are bound before the first thread is started. If one bind fails, the function returns
// false with no thread running, and after true every provider's address is already usable by the
// others' replies and by clients.
bool FakeProviders::start()
{
    paystackPort_ = paystack_.bind_to_any_port(host_);
    sslPort_ = ssl_.bind_to_any_port(host_);
    stripePort_ = stripe_.bind_to_any_port(host_);
    razorpayPort_ = razorpay_.bind_to_any_port(host_);
    paypalPort_ = paypal_.bind_to_any_port(host_);
    instamojoPort_ = instamojo_.bind_to_any_port(host_);
    paytmPort_ = paytm_.bind_to_any_port(host_);
    // A failed bind gives a negative port; 0 would mean that no port was assigned.
    if (paystackPort_ <= 0 || sslPort_ <= 0 || stripePort_ <= 0 || razorpayPort_ <= 0 || paypalPort_ <= 0 ||
        instamojoPort_ <= 0 || paytmPort_ <= 0)
        return false;
    // Each call blocks until its server is stopped, so each server needs its own thread.
    threads_.emplace_back([this] { paystack_.listen_after_bind(); });
    threads_.emplace_back([this] { ssl_.listen_after_bind(); });
    threads_.emplace_back([this] { stripe_.listen_after_bind(); });
    threads_.emplace_back([this] { razorpay_.listen_after_bind(); });
    threads_.emplace_back([this] { paypal_.listen_after_bind(); });
    threads_.emplace_back([this] { instamojo_.listen_after_bind(); });
    threads_.emplace_back([this] { paytm_.listen_after_bind(); });
    return true;
}

// All servers are stopped first and the threads joined afterwards, because a thread ends only once
// its server has stopped. The cleared list makes a second call, as from the destructor, join
// nothing.
void FakeProviders::stop()
{
    paystack_.stop();
    ssl_.stop();
    stripe_.stop();
    razorpay_.stop();
    paypal_.stop();
    instamojo_.stop();
    paytm_.stop();
    for (auto &t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

json FakeProviders::requests() const
{
    // Returns a copy made under the lock, so the caller can go through it while servers keep
    // logging.
    std::lock_guard lock(mutex_);
    return requests_;
}

// Covers query parameters and form fields, which the server library puts together in req.params.
// JSON bodies and headers are not among them, so nothing of those is logged.
void FakeProviders::record(const std::string &provider, const httplib::Request &req)
{
    // A parameter given more than once appears once in the log, with the last value seen, because
    // each assignment replaces the one before. The name tests work on parts of names: store_passwd
    // matches through "passwd" and key_id through "key".
    json params = json::object();
    for (auto &[k, v] : req.params) {
        // Card details and keys never reach the log.
        if (k == "number" || k == "cvv" || k == "cvc" || k == "expiry")
            params[k] = "(removed)";
        else if (k.find("passwd") != std::string::npos || k.find("key") != std::string::npos || k == "client_secret")
            params[k] = "(removed)";
        else
            params[k] = v;
    }
    // Taken only for the append. Handlers call record() before they lock mutex_ themselves; in the
    // opposite order a non-recursive mutex would block the thread on itself.
    std::lock_guard lock(mutex_);
    requests_.push_back({{"provider", provider}, {"method", req.method}, {"path", req.path}, {"params", params}});
}

void FakeProviders::paystackForm(httplib::Response &res, const PaystackTx &tx, const std::string &notice)
{
    char summary[128];
    // The amount is in minor units: 12345 with ZAR prints as "ZAR 123.45", and 5 as "ZAR 0.05"
    // thanks to the padding. The checkout route has refused amounts of 0 and below, so the
    // remainder is never negative.
    std::snprintf(summary, sizeof summary, "%s %lld.%02lld", tx.currency.c_str(), tx.amount / 100, tx.amount % 100);
    // The reference travels in the addresses of the form and of the cancel link, and the two
    // routes find the transaction by it again.
    htmlReply(res, 200,
              cardPage("Paystack", std::string(summary) + " - " + tx.email, "/checkout/charge?reference=" + urlEncode(tx.reference),
                       "/checkout/cancel?reference=" + urlEncode(tx.reference), notice));
}

void FakeProviders::sslForm(httplib::Response &res, const SslSession &s, const std::string &notice)
{
    // The session key is part of the path here, not of the query. It consists of hex digits, so it
    // needs no encoding and fits the patterns of the session routes.
    htmlReply(res, 200, cardPage("SSLCommerz", s.currency + " " + s.amount, "/EasyCheckOut/" + s.key + "/pay",
                                 "/EasyCheckOut/" + s.key + "/cancel", notice));
}

// Paystack: the checkout form the app opens (public key, e-mail, amount in minor units, currency, reference,
// the address it returns to), and the secret-key verification the LMS server asks for.
void FakeProviders::routePaystack()
{
    paystack_.Get("/checkout", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        // The transaction is filled from the address first and stored only when every check has
        // passed, so a refused request leaves nothing behind and its reference can be used again.
        PaystackTx tx;
        tx.reference = req.get_param_value("reference");
        tx.email = req.get_param_value("email");
        tx.currency = req.get_param_value("currency");
        tx.callback = req.get_param_value("callback_url");
        // The state of a checkout nobody has paid yet. The charge route accepts only this state,
        // and verification reports it as it is.
        tx.status = "abandoned";
        const std::string amount = req.get_param_value("amount");
        try {
            std::size_t used = 0;
            // used tells how much of the text was a number. "100abc" stops after 3 of 6 characters
            // and counts as 0, as does "12.5". Text without a number and values too large throw
            // and also end as 0, which the check below reports as an invalid amount.
            tx.amount = std::stoll(amount, &used);
            if (used != amount.size()) tx.amount = 0;
        } catch (...) {
            tx.amount = 0;
        }
        std::string problem;
        // The first check that fails gives the message, so a wrong key hides any further problem.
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
        // The test for a used reference and the insertion below share one lock; otherwise two
        // requests with the same reference could both pass. It also means that reloading the
        // checkout address is refused as a duplicate.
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
        // Found by the reference in the form's address. Once paid, the state is no longer
        // "abandoned", so submitting the form a second time gets the 404 page instead of a second
        // success.
        const std::string reference = req.get_param_value("reference");
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(paystackTx_, reference, "abandoned", res, "Paystack", "Transaction not found");
        if (!entry)
            return;
        PaystackTx &tx = *entry;
        switch (charge(req)) {
        case CardOutcome::Pays:
            // Set before the redirect is written and under the lock, so a verification triggered
            // by the payer's return already sees the success.
            tx.status = "success";
            redirect(res, withQuery(tx.callback, {{"trxref", reference}, {"reference", reference}, {"status", "success"}}));
            return;
        case CardOutcome::Declined:
            // The state stays "abandoned" after a decline or invalid details, so the same checkout
            // can be tried again with another card.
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
        // Null as the state accepts any transaction, paid or not. Cancelling only sends the payer
        // back and leaves tx.status alone, so verification still reports what really happened and
        // the checkout can be taken up again.
        auto *entry = pendingOr404(paystackTx_, reference, nullptr, res, "Paystack", "Transaction not found");
        if (!entry)
            return;
        redirect(res, withQuery(entry->callback, {{"trxref", reference}, {"reference", reference}, {"status", "cancelled"}}));
    });

    paystack_.Get(R"(/transaction/verify/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        record("paystack", req);
        // Only the secret key in the Authorization header counts here; the public key that opens
        // the checkout is not enough to read a result.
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
        // There are two kinds of status: the outer true only says that the lookup worked, while
        // data.status tells whether the payment did. An unpaid transaction thus answers true
        // outside and "abandoned" inside. The amount is in minor units, as it was given.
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
        // A refusal keeps HTTP status 200 and is visible only in the body, so a caller has to read
        // the status field.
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
        // Sessions leave PENDING once, for VALID, FAILED or CANCELLED, and the payment page works
        // only before that.
        s.status = "PENDING";
        // Stays 0 when the text cannot be read as a number, which the range test then refuses.
        double amount = 0;
        try {
            amount = std::stod(s.amount);
        } catch (...) {
        }
        if (s.tranId.empty()) return fail("'tran_id' is missing");
        // Written as the negation of "in range" so that NaN, which std::stod accepts as text, is
        // refused too: each comparison with it is false. Both limits, 10 and 500000, are
        // themselves allowed.
        if (!(amount >= 10 && amount <= 500000)) return fail("Invalid Amount");
        if (!isWebAddress(s.successUrl) || !isWebAddress(s.failUrl) || !isWebAddress(s.cancelUrl))
            return fail("Invalid URL");
        // Gives 32 lowercase hex digits, in line with the [0-9a-f]+ of the session routes.
        s.key = randomHex(16);
        {
            // The lock covers just the insertion; the reply is built from the local copy
            // afterwards.
            std::lock_guard lock(mutex_);
            sslSessions_[s.key] = s;
        }
        // The caller sends the payer on to GatewayPageURL, which is the session's page on this
        // same server.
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
        // The same lookup guards the page, the payment and the cancel link, so once a session has
        // ended all of them answer "Session expired".
        auto *entry = pendingOr404(sslSessions_, req.matches[1].str(), "PENDING", res, "SSLCommerz", "Session expired");
        if (!entry)
            return;
        const SslSession &s = *entry;
        sslForm(res, s, "");
    });

    ssl_.Post(R"(/EasyCheckOut/([0-9a-f]+)/pay)", [this](const httplib::Request &req, httplib::Response &res) {
        record("sslcommerz", req);
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(sslSessions_, req.matches[1].str(), "PENDING", res, "SSLCommerz", "Session expired");
        if (!entry)
            return;
        SslSession &s = *entry;
        switch (charge(req)) {
        case CardOutcome::Pays:
            // The validation id exists only for a paid session. For other states the transaction
            // query returns val_id as it was left, not filled in.
            s.status = "VALID";
            s.valId = randomHex(10);
            redirect(res, withQuery(s.successUrl, {{"tran_id", s.tranId}, {"val_id", s.valId}, {"amount", s.amount},
                                                   {"currency", s.currency}, {"status", "VALID"}}));
            return;
        case CardOutcome::Declined:
            // Unlike at Paystack, a decline ends the session: the payer goes to the fail address
            // and another attempt needs a new session. Invalid details, by contrast, keep it
            // PENDING and show the form again.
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
        auto *entry = pendingOr404(sslSessions_, req.matches[1].str(), "PENDING", res, "SSLCommerz", "Session expired");
        if (!entry)
            return;
        // Changes the state before redirecting, so the payment page cannot be used after a cancel
        // and the transaction query reports CANCELLED.
        entry->status = "CANCELLED";
        redirect(res, withQuery(entry->cancelUrl, {{"tran_id", entry->tranId}, {"status", "CANCELLED"}}));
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
        // Sessions are stored by session key, so the merchant's own id has to be searched for
        // among all of them. One tran_id may occur several times, for instance a failed session
        // followed by a paid one, and each then gives an element. Open sessions are left out.
        for (auto &[key, s] : sslSessions_)
            if (s.tranId == tranId && s.status != "PENDING")
                elements.push_back({{"val_id", s.valId}, {"status", s.status}, {"tran_id", s.tranId},
                                    {"amount", s.amount}, {"currency", s.currency}});
        // An id that matches nothing is not an error: the answer is still DONE, with a count of 0
        // and an empty list.
        res.set_content(json{{"APIConnect", "DONE"}, {"no_of_trans_found", elements.size()}, {"element", elements}}.dump(),
                        "application/json");
    });
}

namespace {

// Luhn's check digit holds.
bool luhn(const std::string &digits)
{
    // Goes from the last digit to the first and doubles every second one. For "59" the 9 counts as
    // it is, the 5 doubles to 10 and counts as 1, and the sum 10 passes. The text must consist of
    // digits only, which digitsOf ensures for the caller.
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        // Taking 9 away equals adding the two digits of the doubled value: 7 becomes 14 and then
        // 5, just as 1 + 4. The doubling happens inside the condition and only when twice is set.
        if (twice && (d *= 2) > 9) d -= 9;
        sum += d;
        twice = !twice;
    }
    // An empty text would sum to 0 and pass, so it is excluded separately.
    return !digits.empty() && sum % 10 == 0;
}

void stripeError(httplib::Response &res, int status, const std::string &type, const std::string &message,
                 const std::string &param = {})
{
    // param names the request field at fault; it is left out of the answer when the error concerns
    // no single field, such as a wrong key.
    json error{{"type", type}, {"message", message}};
    if (!param.empty()) error["param"] = param;
    res.status = status;
    res.set_content(json{{"error", error}}.dump(), "application/json");
}

} // namespace

// The one form in which an intent leaves the server, used by creation, reading and confirmation
// alike. It contains the client secret, so handlers check the caller's key before they build it.
// Values that do not apply are explicit nulls, which keeps the set of fields the same in every
// state.
json FakeProviders::stripeIntentJson(const StripeIntent &pi) const
{
    // Non-null only while the card waits for authentication. The address leads to this server's
    // authenticate page, which sends the payer on to the return address when done.
    json next = nullptr;
    if (pi.status == "requires_action")
        next = {{"type", "redirect_to_url"},
                {"redirect_to_url", {{"url", stripeOrigin() + "/v1/authenticate/" + pi.id}, {"return_url", pi.returnUrl}}}};
    json lastError = nullptr;
    if (!pi.declineMessage.empty())
        lastError = {{"type", "card_error"}, {"code", "card_declined"}, {"message", pi.declineMessage}};
    // amount_received depends on this alone: the full amount after success and 0 in every other
    // state, so partial payments do not occur.
    const bool paid = pi.status == "succeeded";
    return json{{"id", pi.id},
                {"object", "payment_intent"},
                {"amount", pi.amount},
                {"amount_capturable", 0},
                {"amount_received", paid ? pi.amount : 0},
                {"application", nullptr},
                {"application_fee_amount", nullptr},
                {"canceled_at", nullptr},
                {"cancellation_reason", nullptr},
                {"capture_method", "automatic"},
                {"client_secret", pi.clientSecret},
                {"confirmation_method", "automatic"},
                {"created", pi.created},
                {"currency", pi.currency},
                {"customer", nullptr},
                {"description", nullptr},
                {"invoice", nullptr},
                {"last_payment_error", lastError},
                {"livemode", false},
                {"next_action", next},
                {"on_behalf_of", nullptr},
                {"payment_method", pi.paymentMethod.empty() ? json(nullptr) : json(pi.paymentMethod)},
                {"payment_method_options",
                 {{"card", {{"installments", nullptr}, {"network", nullptr}, {"request_three_d_secure", "automatic"}}}}},
                {"payment_method_types", json::array({"card"})},
                {"receipt_email", pi.receiptEmail.empty() ? json(nullptr) : json(pi.receiptEmail)},
                {"review", nullptr},
                {"setup_future_usage", nullptr},
                {"shipping", nullptr},
                {"source", nullptr},
                {"statement_descriptor", nullptr},
                {"statement_descriptor_suffix", nullptr},
                {"status", pi.status},
                {"transfer_data", nullptr},
                {"transfer_group", nullptr}};
}

// Decides the outcome from the card number that the card form stored for the method. The caller
// holds mutex_, because stripeMethods_ is read here. An intent ends in one of three states:
// requires_action, requires_payment_method or succeeded.
void FakeProviders::confirmStripe(StripeIntent &pi)
{
    auto card = stripeMethods_.find(pi.paymentMethod);
    const std::string number = card == stripeMethods_.end() ? std::string() : card->second;
    // Removes the message of an earlier attempt; otherwise an intent that succeeds with a second
    // card would still report last_payment_error.
    pi.declineMessage.clear();
    if (number == kStripeCardAuthenticates) {
        pi.status = "requires_action";
    } else if (number == kStripeCardDeclined || number.empty()) {
        // Also the way out when no card is known for the method. Clearing the method means that
        // the next confirmation has to bring a new one.
        pi.status = "requires_payment_method";
        pi.declineMessage = "Your card was declined.";
        pi.paymentMethod.clear();
    } else {
        // Every other number succeeds. It has already passed the length and Luhn checks of the
        // card form, the only place that adds methods.
        pi.status = "succeeded";
    }
}

// Stripe: the card form its browser library shows (it turns the card into a payment method and hands the
// page back with the method's id, or with the check that failed), payment intents created and confirmed with
// the secret key, read back with the publishable key and the intent's client secret, and the bank's
// authentication page of a card that asks for it.
void FakeProviders::routeStripe()
{
    // A page opened in a browser cannot set the Authorization header, so the publishable key is
    // also accepted as a parameter. The secret key below counts only in the header.
    auto publishable = [this](const httplib::Request &req) {
        return bearerOf(req) == keys_.stripePublishable || req.get_param_value("key") == keys_.stripePublishable;
    };
    auto secret = [this](const httplib::Request &req) { return bearerOf(req) == keys_.stripeSecret; };

    stripe_.Get("/v1/elements/card", [this, publishable](const httplib::Request &req, httplib::Response &res) {
        record("stripe", req);
        // Both the page and its submission end at this address, so it is checked before anything
        // is shown.
        const std::string back = req.get_param_value("return_url");
        if (!publishable(req) || !isWebAddress(back)) {
            noticeReply(res, 400, "Stripe", "Invalid API key or return_url");
            return;
        }
        // The form posts to an address of its own, and the post handler repeats the check of key
        // and return address. Both are therefore carried along in the action, each encoded, since
        // the return address may have a query itself.
        const std::string action = "/v1/elements/card?key=" + urlEncode(req.get_param_value("key")) +
                                   "&return_url=" + urlEncode(back);
        // The "night" appearance: light texts on the host's dark page.
        const bool night = req.get_param_value("theme") == "night";
        // The background is transparent so that the form can sit on the surrounding page. The
        // submit button is moved off the screen and out of the tab order, yet it remains in the
        // form, so pressing Enter still submits.
        htmlReply(res, 200,
                  "<!doctype html><html><head><meta charset=\"utf-8\"><title>Stripe card</title><style>"
                  "body{font-family:sans-serif;margin:0;padding:12px;background:transparent;color:" +
                      std::string(night ? "#fff" : "#000") +
                      "}input{display:block;width:100%;box-sizing:border-box;margin:4px 0 10px;padding:8px;"
                      "font-size:16px;color:inherit;background:" + std::string(night ? "#30313d" : "#fff") +
                      ";border:1px solid #8a8a99;border-radius:6px}"
                  ".row{display:flex;gap:8px}.row label{flex:1}</style></head><body>"
                  "<form id=\"card\" method=\"post\" action=\"" + html(action) + "\" autocomplete=\"off\">"
                  "<label>Card number<input id=\"number\" name=\"number\" inputmode=\"numeric\" autocomplete=\"off\" "
                  "autofocus></label><div class=\"row\"><label>MM/YY<input id=\"expiry\" name=\"expiry\" "
                  "autocomplete=\"off\"></label><label>CVC<input id=\"cvc\" name=\"cvc\" type=\"password\" "
                  "autocomplete=\"off\"></label></div><button type=\"submit\" style=\"position:absolute;left:-999px\" "
                  "tabindex=\"-1\">Submit</button></form></body></html>");
    });

    // The card becomes a payment method; the page goes back with its id, or with the first check that failed
    // (CVC, then expiry, then number).
    stripe_.Post("/v1/elements/card", [this, publishable](const httplib::Request &req, httplib::Response &res) {
        record("stripe", req);
        const std::string back = req.get_param_value("return_url");
        // Problems with the key or the address are shown as a page, because without a usable
        // return address there is nowhere to redirect to.
        if (!publishable(req) || !isWebAddress(back)) {
            noticeReply(res, 400, "Stripe", "Invalid API key or return_url");
            return;
        }
        const std::string number = digitsOf(req.get_param_value("number"));
        const std::string cvc = digitsOf(req.get_param_value("cvc"));
        std::string failed;
        // The digits are compared with the raw length, so "12a3" is refused: 3 digits out of 4
        // characters. For the card number spaces are allowed, since only its digits are counted.
        if (cvc.size() < 3 || cvc.size() > 4 || cvc.size() != req.get_param_value("cvc").size())
            failed = "invalid_cvc";
        else if (!validExpiry(req.get_param_value("expiry")))
            failed = "invalid_expiry";
        else if (number.size() < 13 || number.size() > 19 || !luhn(number))
            failed = "invalid_number";
        if (!failed.empty()) {
            // A failed check goes back to the page as ?error=invalid_cvc and the like, and no
            // payment method is made.
            redirect(res, withQuery(back, {{"error", failed}}));
            return;
        }
        const std::string id = "pm_" + randomHex(12);
        {
            std::lock_guard lock(mutex_);
            // Only the number is remembered, because confirmStripe needs it to pick the outcome.
            // CVC and expiry have served their purpose once they are checked.
            stripeMethods_[id] = number;
        }
        redirect(res, withQuery(back, {{"payment_method", id}}));
    });

    stripe_.Post("/v1/payment_intents", [this, secret](const httplib::Request &req, httplib::Response &res) {
        record("stripe", req);
        if (!secret(req)) return stripeError(res, 401, "invalid_request_error", "Invalid API Key provided");
        StripeIntent pi;
        const std::string amount = req.get_param_value("amount");
        // Accepts a whole number in minor units and nothing after it. "10.00" stops at the point
        // and counts as 0, as do text and numbers that overflow, so the minimum below refuses them
        // all.
        try {
            std::size_t used = 0;
            pi.amount = std::stoll(amount, &used);
            if (used != amount.size()) pi.amount = 0;
        } catch (...) {
            pi.amount = 0;
        }
        // 50 itself is allowed. The value is in minor units, hence the message about cents.
        if (pi.amount < 50) return stripeError(res, 400, "invalid_request_error", "Amount must be at least 50 cents", "amount");
        pi.currency = req.get_param_value("currency");
        // Stored in lower case, so "USD" is reported back as "usd" whatever the caller sent.
        for (char &ch : pi.currency) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (pi.currency.size() != 3) return stripeError(res, 400, "invalid_request_error", "Invalid currency", "currency");
        pi.paymentMethod = req.get_param_value("payment_method");
        pi.receiptEmail = req.get_param_value("receipt_email");
        pi.returnUrl = req.get_param_value("return_url");
        const bool confirm = req.get_param_value("confirm") == "true";
        // Held from the lookup of the payment method to the insertion of the intent, since
        // confirmStripe reads the same map of methods in between.
        std::lock_guard lock(mutex_);
        if (!pi.paymentMethod.empty() && !stripeMethods_.count(pi.paymentMethod))
            return stripeError(res, 400, "invalid_request_error", "No such PaymentMethod: '" + pi.paymentMethod + "'",
                               "payment_method");
        // The address is required only when confirming at once, because that is when a card may
        // ask for authentication and the payer must be sent back somewhere.
        if (confirm && !isWebAddress(pi.returnUrl))
            return stripeError(res, 400, "invalid_request_error", "A return_url must be specified", "return_url");
        pi.id = "pi_" + randomHex(12);
        // The client secret begins with the intent's own id. Whoever holds it together with the
        // publishable key can read and confirm this one intent.
        pi.clientSecret = pi.id + "_secret_" + randomHex(12);
        pi.created = static_cast<long long>(std::time(nullptr));
        // Without a payment method there is nothing to confirm, so confirm=true has no effect then
        // and the intent waits for a method.
        pi.status = pi.paymentMethod.empty() ? "requires_payment_method" : "requires_confirmation";
        if (confirm && !pi.paymentMethod.empty()) confirmStripe(pi);
        // Stored after the confirmation, so the map and the answer show the same final state.
        stripeIntents_[pi.id] = pi;
        res.set_content(stripeIntentJson(pi).dump(), "application/json");
    });

    // Read with the secret key, or with the publishable key and the intent's client secret.
    stripe_.Get(R"(/v1/payment_intents/([A-Za-z0-9_]+))", [this, publishable, secret](const httplib::Request &req,
                                                                                       httplib::Response &res) {
        record("stripe", req);
        std::lock_guard lock(mutex_);
        auto it = stripeIntents_.find(req.matches[1]);
        // The secret key opens any intent; the publishable key opens one only together with that
        // intent's client secret. The iterator is tested before it is used, as the id may be
        // unknown.
        const bool allowed = secret(req) || (publishable(req) && it != stripeIntents_.end() &&
                                             req.get_param_value("client_secret") == it->second.clientSecret);
        if (!secret(req) && !publishable(req)) return stripeError(res, 401, "invalid_request_error", "Invalid API Key provided");
        // A wrong client secret gets the same 404 as an id that does not exist, so the answer does
        // not tell the two apart.
        if (it == stripeIntents_.end() || !allowed)
            return stripeError(res, 404, "invalid_request_error", "No such payment_intent: '" + std::string(req.matches[1]) + "'");
        res.set_content(stripeIntentJson(it->second).dump(), "application/json");
    });

    stripe_.Post(R"(/v1/payment_intents/([A-Za-z0-9_]+)/confirm)", [this, publishable, secret](const httplib::Request &req,
                                                                                                httplib::Response &res) {
        record("stripe", req);
        std::lock_guard lock(mutex_);
        auto it = stripeIntents_.find(req.matches[1]);
        // Same rule as for reading, so a page holding the publishable key and the client secret
        // can confirm without the merchant's server.
        const bool allowed = secret(req) || (publishable(req) && it != stripeIntents_.end() &&
                                             req.get_param_value("client_secret") == it->second.clientSecret);
        if (it == stripeIntents_.end() || !allowed)
            return stripeError(res, 404, "invalid_request_error", "No such payment_intent: '" + std::string(req.matches[1]) + "'");
        StripeIntent &pi = it->second;
        // Success is final: confirming again is refused and leaves the intent as it is.
        if (pi.status == "succeeded")
            return stripeError(res, 400, "invalid_request_error", "This PaymentIntent has already succeeded");
        // The method is optional here. If given it must exist and replaces the stored one, which
        // is how a declined intent gets its second card; if absent, the stored method is used.
        if (const std::string method = req.get_param_value("payment_method"); !method.empty()) {
            if (!stripeMethods_.count(method))
                return stripeError(res, 400, "invalid_request_error", "No such PaymentMethod: '" + method + "'", "payment_method");
            pi.paymentMethod = method;
        }
        // Only a usable address replaces the stored one; an empty or other value is passed over
        // and the earlier address stays.
        if (const std::string back = req.get_param_value("return_url"); isWebAddress(back)) pi.returnUrl = back;
        // A card waiting for its authentication page keeps waiting.
        if (pi.status != "requires_action") confirmStripe(pi);
        res.set_content(stripeIntentJson(pi).dump(), "application/json");
    });

    // The bank's page of a card that asks for authentication: complete or fail, then back to the return address.
    stripe_.Get(R"(/v1/authenticate/([A-Za-z0-9_]+))", [this](const httplib::Request &req, httplib::Response &res) {
        record("stripe", req);
        std::lock_guard lock(mutex_);
        // The page exists only while the intent waits for authentication. After completing or
        // failing, the same address gives the 404 notice, so an answer cannot be changed by going
        // back.
        auto *entry = pendingOr404(stripeIntents_, req.matches[1].str(), "requires_action", res, "Stripe", "This authentication is no longer pending");
        if (!entry)
            return;
        // Two separate forms post to this path with /complete or /fail at the end, and the pattern
        // of the next route accepts exactly these two words.
        const std::string base = "/v1/authenticate/" + req.matches[1].str();
        htmlReply(res, 200,
                  "<!doctype html><html><head><meta charset=\"utf-8\"><title>3D Secure</title></head>"
                  "<body style=\"font-family:sans-serif;margin:24px\"><h2>3D Secure test page</h2>"
                  "<form method=\"post\" action=\"" + html(base) + "/complete\"><button id=\"complete\" type=\"submit\" "
                  "autofocus>Complete authentication</button></form><form method=\"post\" action=\"" + html(base) +
                  "/fail\"><button id=\"fail\" type=\"submit\">Fail authentication</button></form></body></html>");
    });

    stripe_.Post(R"(/v1/authenticate/([A-Za-z0-9_]+)/(complete|fail))", [this](const httplib::Request &req,
                                                                               httplib::Response &res) {
        record("stripe", req);
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(stripeIntents_, req.matches[1].str(), "requires_action", res, "Stripe", "This authentication is no longer pending");
        if (!entry)
            return;
        StripeIntent &pi = *entry;
        if (req.matches[2] == "complete") {
            // Completing is all that is needed: the card is not judged again, so confirmStripe is
            // not called here.
            pi.status = "succeeded";
        } else {
            // Failing puts the intent where a decline does, with a message and without a method,
            // so it can be confirmed again with another card.
            pi.status = "requires_payment_method";
            pi.declineMessage = "We are unable to authenticate your payment method.";
            pi.paymentMethod.clear();
        }
        // redirect_status is derived from the new state, so the address and a later read of the
        // intent agree. Any query already in the return address is kept.
        redirect(res, withQuery(pi.returnUrl, {{"payment_intent", pi.id}, {"redirect_status", pi.status == "succeeded" ? "succeeded" : "failed"}}));
    });
}

// Razorpay: orders created with the key id and secret (Basic), the hosted checkout that takes the card for an
// order and sends the payer back to the callback address with the payment's id, the order's id and their
// signature (HMAC-SHA256 of "order_id|payment_id" with the key secret) or with the error, and the payment as the
// merchant reads it.
void FakeProviders::routeRazorpay()
{
    // The expected header is built from the key id, a colon and the secret, and compared as a
    // whole, so nothing has to be decoded.
    auto authorised = [this](const httplib::Request &req) {
        // Header names are matched without regard to case; the client sends "authorization".
        return req.get_header_value("Authorization") ==
               "Basic " + base64(keys_.razorpayKeyId + ":" + keys_.razorpayKeySecret);
    };
    auto error = [](httplib::Response &res, int status, const std::string &description) {
        res.status = status;
        res.set_content(json{{"error", {{"code", "BAD_REQUEST_ERROR"}, {"description", description}}}}.dump(),
                        "application/json");
    };

    razorpay_.Post("/v1/orders", [this, authorised, error](const httplib::Request &req, httplib::Response &res) {
        record("razorpay", req);
        if (!authorised(req)) return error(res, 401, "Authentication failed");
        // Broken JSON gives a discarded value instead of an exception, and the test for an object
        // then refuses it.
        const json body = json::parse(req.body, nullptr, false);
        // The amount has to be a JSON integer: the text "100" and the number 100.0 are both
        // refused, because the unit is paise and fractions do not exist.
        if (!body.is_object() || !body.contains("amount") || !body["amount"].is_number_integer())
            return error(res, 400, "The amount must be an integer.");
        RazorpayOrder o;
        o.amount = body["amount"].get<long long>();
        o.currency = body.value("currency", "");
        // The receipt is optional; when absent or not a string it is stored as empty, and the
        // order is still created.
        o.receipt = body.contains("receipt") && body["receipt"].is_string() ? body["receipt"].get<std::string>() : "";
        // 100 paise are INR 1.00, the smallest amount accepted.
        if (o.amount < 100) return error(res, 400, "The amount must be atleast INR 1.00");
        if (o.currency != "INR") return error(res, 400, "The currency is not supported");
        o.id = "order_" + randomHex(7);
        // An order goes from "created" to "attempted" after a declined card and to "paid" after a
        // success. Only "paid" closes it.
        o.status = "created";
        std::lock_guard lock(mutex_);
        razorpayOrders_[o.id] = o;
        res.set_content(json{{"id", o.id}, {"entity", "order"}, {"amount", o.amount}, {"amount_paid", 0},
                             {"amount_due", o.amount}, {"currency", o.currency}, {"receipt", o.receipt},
                             {"status", o.status}, {"attempts", 0}, {"created_at", std::time(nullptr)}}
                            .dump(),
                        "application/json");
    });

    // The card form of a checkout of an order, with a notice above it ("" none).
    auto checkoutPage = [](httplib::Response &res, const std::string &checkout, const RazorpayOrder &o,
                           const std::string &notice) {
        char summary[64];
        // Paise are split for display: 12345 becomes "INR 123.45".
        std::snprintf(summary, sizeof summary, "INR %lld.%02lld", o.amount / 100, o.amount % 100);
        htmlReply(res, 200, cardPage("Razorpay", summary, "/v1/checkout/embedded/" + checkout + "/pay",
                                     "/v1/checkout/embedded/" + checkout + "/cancel", notice));
    };

    // The hosted checkout of an order: key_id, order_id, amount, name, description, callback_url.
    razorpay_.Get("/v1/checkout/embedded", [this, checkoutPage](const httplib::Request &req, httplib::Response &res) {
        record("razorpay", req);
        const std::string orderId = req.get_param_value("order_id");
        const std::string callback = req.get_param_value("callback_url");
        std::lock_guard lock(mutex_);
        // Looked up first, but used only after the comparison with end() in the chain below, so
        // the order of the conditions matters: the amount test reads the order.
        auto it = razorpayOrders_.find(orderId);
        std::string problem;
        // The amount in the address must equal the order's as text, so "0100" does not match 100.
        // An order already paid is reported like an unknown one.
        if (req.get_param_value("key_id") != keys_.razorpayKeyId)
            problem = "The api key provided is invalid";
        else if (it == razorpayOrders_.end() || it->second.status == "paid")
            problem = "The id provided does not exist";
        else if (req.get_param_value("amount") != std::to_string(it->second.amount))
            problem = "The amount does not match the order";
        else if (!isWebAddress(callback))
            problem = "The callback url is invalid";
        if (!problem.empty()) {
            noticeReply(res, 400, "Razorpay", problem);
            return;
        }
        // Every opening gets its own id and callback address, so one order can have several
        // checkouts at once. The later steps know the order only through this id.
        const std::string checkout = randomHex(8);
        razorpayCheckouts_[checkout] = orderId;
        razorpayCallbacks_[checkout] = callback;
        checkoutPage(res, checkout, it->second, "");
    });

    // Callers hold mutex_ and have made sure that the checkout exists, since operator[] would
    // create an empty callback for an unknown id.
    auto back = [this](const std::string &checkout, const std::vector<std::pair<std::string, std::string>> &query) {
        return withQuery(razorpayCallbacks_[checkout], query);
    };
    // The brackets in the names are encoded by withQuery, so "error[code]" appears as
    // error%5Bcode%5D and is decoded again by the receiver.
    auto failed = [back](const std::string &checkout, const std::string &description, const std::string &reason) {
        return back(checkout, {{"error[code]", "BAD_REQUEST_ERROR"},
                               {"error[description]", description},
                               {"error[source]", "customer"},
                               {"error[step]", "payment_authorization"},
                               {"error[reason]", reason}});
    };

    razorpay_.Post(R"(/v1/checkout/embedded/([0-9a-f]+)/pay)", [this, back, failed, checkoutPage](const httplib::Request &req,
                                                                                    httplib::Response &res) {
        record("razorpay", req);
        std::lock_guard lock(mutex_);
        auto co = razorpayCheckouts_.find(req.matches[1]);
        // The state belongs to the order, so a payment made through one checkout also ends the
        // others of that order.
        if (co == razorpayCheckouts_.end() || razorpayOrders_[co->second].status == "paid") {
            noticeReply(res, 404, "Razorpay", "This checkout has ended");
            return;
        }
        RazorpayOrder &o = razorpayOrders_[co->second];
        const std::string checkout = co->first;
        switch (charge(req)) {
        case CardOutcome::Pays: {
            // The fields are given by position: payment id, order id, status and amount. The
            // payment takes its amount from the order, not from anything the payer sent.
            RazorpayPayment p{"pay_" + randomHex(7), o.id, "captured", o.amount};
            razorpayPayments_[p.id] = p;
            o.status = "paid";
            // Signs the order id, a bar and the payment id in that order, for instance
            // "order_1|pay_1". The merchant can recompute it with the key secret and so tell a
            // real return from an address typed by hand.
            const std::string signature = hmacSha256Hex(keys_.razorpayKeySecret, o.id + "|" + p.id);
            redirect(res, back(checkout, {{"razorpay_payment_id", p.id}, {"razorpay_order_id", o.id},
                                          {"razorpay_signature", signature}}));
            return;
        }
        case CardOutcome::Declined: {
            // A decline is kept as a payment of its own, although its id is not part of the
            // redirect. The order becomes "attempted", which does not end the checkout, so another
            // card can be tried and each try adds a payment.
            RazorpayPayment p{"pay_" + randomHex(7), o.id, "failed", o.amount};
            razorpayPayments_[p.id] = p;
            o.status = "attempted";
            redirect(res, failed(checkout, "Your payment has been declined by your bank.", "payment_failed"));
            return;
        }
        case CardOutcome::Invalid:
            // Invalid details create no payment and leave the order's state alone.
            checkoutPage(res, checkout, o, "Invalid card details");
            return;
        }
    });

    razorpay_.Get(R"(/v1/checkout/embedded/([0-9a-f]+)/cancel)", [this, failed](const httplib::Request &req,
                                                                                 httplib::Response &res) {
        record("razorpay", req);
        std::lock_guard lock(mutex_);
        // Checks only that the checkout exists. Cancelling changes neither order nor checkout, so
        // the payer may return to the form and pay after all.
        if (!razorpayCheckouts_.count(req.matches[1])) {
            noticeReply(res, 404, "Razorpay", "This checkout has ended");
            return;
        }
        redirect(res, failed(req.matches[1], "Payment processing cancelled by user", "payment_cancelled"));
    });

    razorpay_.Get(R"(/v1/payments/([A-Za-z0-9_]+))", [this, authorised, error](const httplib::Request &req,
                                                                               httplib::Response &res) {
        record("razorpay", req);
        if (!authorised(req)) return error(res, 401, "Authentication failed");
        std::lock_guard lock(mutex_);
        auto it = razorpayPayments_.find(req.matches[1]);
        // An unknown payment is answered with 400, not 404, in the same form as other bad requests
        // of this provider.
        if (it == razorpayPayments_.end()) return error(res, 400, "The id provided does not exist");
        const RazorpayPayment &p = it->second;
        // captured is derived from the status, so it is true for a paid card and false for a
        // declined one.
        res.set_content(json{{"id", p.id}, {"entity", "payment"}, {"amount", p.amount}, {"currency", "INR"},
                             {"status", p.status}, {"order_id", p.orderId}, {"captured", p.status == "captured"}}
                            .dump(),
                        "application/json");
    });

    razorpay_.Get(R"(/v1/orders/([A-Za-z0-9_]+))", [this, authorised, error](const httplib::Request &req,
                                                                             httplib::Response &res) {
        record("razorpay", req);
        if (!authorised(req)) return error(res, 401, "Authentication failed");
        std::lock_guard lock(mutex_);
        auto it = razorpayOrders_.find(req.matches[1]);
        if (it == razorpayOrders_.end()) return error(res, 400, "The id provided does not exist");
        // The order's status is read under the lock at the time of the request, so after a return
        // it tells whether any attempt has succeeded.
        const RazorpayOrder &o = it->second;
        res.set_content(json{{"id", o.id}, {"entity", "order"}, {"amount", o.amount}, {"currency", o.currency},
                             {"receipt", o.receipt}, {"status", o.status}}
                            .dump(),
                        "application/json");
    });
}

// PayPal (REST v1 payments): an access token for the client id and secret, a sale payment created with it, the
// approval page where the payer pays and is sent to the return address (paymentId, token, PayerID) or to the
// cancel address, the execution of an approved payment, and the sale as the merchant reads it.
void FakeProviders::routePaypal()
{
    // The name is the part a program can react to, the message is for people. Every handler of the
    // payments API uses this form; the token route has its own.
    auto failure = [](httplib::Response &res, int status, const std::string &name, const std::string &message) {
        res.status = status;
        res.set_content(json{{"name", name}, {"message", message}}.dump(), "application/json");
    };
    // A bearer token this stand-in handed out (the caller holds `mutex_`).
    auto tokenKnown = [this](const httplib::Request &req) { return paypalTokens_.count(bearerOf(req)) > 0; };

    paypal_.Post("/v1/oauth2/token", [this](const httplib::Request &req, httplib::Response &res) {
        record("paypal", req);
        // Client id and secret arrive as Basic credentials and the grant type as a form field. A
        // fault in either one gives the same 401.
        if (req.get_header_value("Authorization") !=
                "Basic " + base64(keys_.paypalClientId + ":" + keys_.paypalClientSecret) ||
            req.get_param_value("grant_type") != "client_credentials") {
            res.status = 401;
            res.set_content(json{{"error", "invalid_client"}, {"error_description", "Client Authentication failed"}}.dump(),
                            "application/json");
            return;
        }
        const std::string token = "A21AA" + randomHex(24);
        std::lock_guard lock(mutex_);
        // Only the presence of the token as a key matters, since tokenKnown merely counts it; the
        // stored text is not read in these handlers.
        paypalTokens_[token] = "client";
        res.set_content(json{{"scope", "https://uri.paypal.com/services/payments/payment"},
                             {"access_token", token},
                             {"token_type", "Bearer"},
                             {"app_id", "APP-80W284485P519543T"},
                             {"expires_in", 32400}}
                            .dump(),
                        "application/json");
    });

    paypal_.Post("/v1/payments/payment", [this, failure, tokenKnown](const httplib::Request &req, httplib::Response &res) {
        record("paypal", req);
        // Locked before the token check, because tokenKnown reads the map of tokens and leaves the
        // locking to its caller.
        std::lock_guard lock(mutex_);
        if (!tokenKnown(req)) return failure(res, 401, "AUTHENTICATION_FAILURE", "Authentication failed due to invalid authentication credentials or a missing Authorization header.");
        const json body = json::parse(req.body, nullptr, false);
        PaypalPayment p;
        // at() throws when a part is absent or the JSON was broken, and get<std::string>() throws
        // on another type. All of it ends in the one catch, so the checks need no branches of
        // their own. Only the first transaction is read.
        try {
            const json &amount = body.at("transactions").at(0).at("amount");
            p.total = amount.at("total").get<std::string>();
            p.currency = amount.at("currency").get<std::string>();
            p.returnUrl = body.at("redirect_urls").at("return_url").get<std::string>();
            p.cancelUrl = body.at("redirect_urls").at("cancel_url").get<std::string>();
            // Thrown just to reach the same catch: an intent other than "sale" or another payment
            // method counts as malformed.
            if (body.at("intent") != "sale" || body.at("payer").at("payment_method") != "paypal") throw std::runtime_error("");
        } catch (...) {
            return failure(res, 400, "MALFORMED_REQUEST", "Incoming JSON request does not map to API request");
        }
        // The amount comes as text and is turned into a number only for checking. p.total keeps
        // the text, so later answers repeat it exactly. -1 stands for text that could not be read
        // and fails the test for a positive total.
        double total = -1;
        try {
            std::size_t used = 0;
            total = std::stod(p.total, &used);
            if (used != p.total.size() || p.total.find('.') != p.total.size() - 3) total = -1;
        } catch (...) {
        }
        if (total <= 0) return failure(res, 400, "VALIDATION_ERROR", "Invalid request - see details");
        if (!isWebAddress(p.returnUrl) || !isWebAddress(p.cancelUrl))
            return failure(res, 400, "VALIDATION_ERROR", "Invalid request - see details");
        // There are two names for one payment: the id is used by the merchant's calls, the token
        // appears in the payer's addresses.
        p.id = "PAYID-" + randomHex(12);
        p.token = "EC-" + randomHex(8);
        p.state = "created";
        paypalPayments_[p.id] = p;
        res.status = 201;
        // The merchant finds the next steps by rel: approval_url is where the payer goes, execute
        // is where the approved payment is completed. The transactions are returned just as they
        // were sent.
        res.set_content(json{{"id", p.id},
                             {"intent", "sale"},
                             {"state", p.state},
                             {"transactions", body["transactions"]},
                             {"links",
                              {{{"href", paypalOrigin() + "/v1/payments/payment/" + p.id}, {"rel", "self"}, {"method", "GET"}},
                               {{"href", paypalOrigin() + "/checkoutnow?token=" + p.token}, {"rel", "approval_url"}, {"method", "REDIRECT"}},
                               {{"href", paypalOrigin() + "/v1/payments/payment/" + p.id + "/execute"}, {"rel", "execute"}, {"method", "POST"}}}}}
                            .dump(),
                        "application/json");
    });

    // Payments are stored by id, so the token has to be searched for. The caller holds mutex_ and
    // keeps it while using the pointer. An absent token parameter is an empty string and matches
    // none, as every stored token starts with "EC-".
    auto byToken = [this](const std::string &token) -> PaypalPayment * {
        for (auto &[id, p] : paypalPayments_)
            if (p.token == token) return &p;
        return nullptr;
    };

    // The approval page of a payment, with a notice above it ("" none).
    auto approvalPage = [](httplib::Response &res, const PaypalPayment &p, const std::string &notice) {
        htmlReply(res, 200, cardPage("PayPal", p.currency + " " + p.total, "/checkoutnow/pay?token=" + p.token,
                                     "/checkoutnow/cancel?token=" + p.token, notice));
    };

    paypal_.Get("/checkoutnow", [this, byToken, approvalPage](const httplib::Request &req, httplib::Response &res) {
        record("paypal", req);
        std::lock_guard lock(mutex_);
        PaypalPayment *p = byToken(req.get_param_value("token"));
        // Approving does not change this state, only executing does, so the page can be opened
        // again until the merchant has completed the payment.
        if (!p || p->state != "created") {
            noticeReply(res, 404, "PayPal", "This payment has ended");
            return;
        }
        approvalPage(res, *p, "");
    });

    paypal_.Post("/checkoutnow/pay", [this, byToken, approvalPage](const httplib::Request &req, httplib::Response &res) {
        record("paypal", req);
        std::lock_guard lock(mutex_);
        PaypalPayment *p = byToken(req.get_param_value("token"));
        if (!p || p->state != "created") {
            noticeReply(res, 404, "PayPal", "This payment has ended");
            return;
        }
        switch (charge(req)) {
        case CardOutcome::Pays:
            // Being given a payer id is what marks the payment as approved. Nothing is settled
            // yet: the state remains "created" until the merchant executes it with this same id.
            p->payerId = "PAYER" + randomHex(4);
            redirect(res, withQuery(p->returnUrl, {{"paymentId", p->id}, {"token", p->token}, {"PayerID", p->payerId}}));
            return;
        case CardOutcome::Declined:
            // A decline or invalid details show the form again without a trace in the payment, so
            // the payer can go on with another card.
            approvalPage(res, *p, "Declined: try another card");
            return;
        case CardOutcome::Invalid:
            approvalPage(res, *p, "Invalid card details");
            return;
        }
    });

    paypal_.Get("/checkoutnow/cancel", [this, byToken](const httplib::Request &req, httplib::Response &res) {
        record("paypal", req);
        std::lock_guard lock(mutex_);
        PaypalPayment *p = byToken(req.get_param_value("token"));
        if (!p) {
            noticeReply(res, 404, "PayPal", "This payment has ended");
            return;
        }
        // The return carries only the token, without paymentId or PayerID, and the payment itself
        // is left unchanged.
        redirect(res, withQuery(p->cancelUrl, {{"token", p->token}}));
    });

    paypal_.Post(R"(/v1/payments/payment/([A-Za-z0-9-]+)/execute)", [this, failure, tokenKnown](const httplib::Request &req,
                                                                                                httplib::Response &res) {
        record("paypal", req);
        std::lock_guard lock(mutex_);
        if (!tokenKnown(req)) return failure(res, 401, "AUTHENTICATION_FAILURE", "Authentication failed");
        auto it = paypalPayments_.find(req.matches[1]);
        if (it == paypalPayments_.end()) return failure(res, 404, "INVALID_RESOURCE_ID", "Requested resource ID was not found.");
        PaypalPayment &p = it->second;
        const json body = json::parse(req.body, nullptr, false);
        // Guards the order of steps: the payer must have approved, which fills payerId, and the
        // payment must not have been executed before. A second call finds the state "approved" and
        // is refused, so one payment yields one sale.
        if (p.state != "created" || p.payerId.empty())
            return failure(res, 400, "PAYMENT_NOT_APPROVED_FOR_EXECUTION", "Payer has not approved payment");
        // The id has to be the PayerID from the payer's return address, which links this call to
        // that approval.
        if (!body.is_object() || body.value("payer_id", "") != p.payerId)
            return failure(res, 400, "INVALID_PAYER_ID", "Payer ID is invalid");
        p.state = "approved";
        // 8 random bytes give 16 hex digits, turned to upper case below. The sale's route accepts
        // letters and digits in either case.
        p.saleId = randomHex(8);
        for (char &ch : p.saleId) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The sale's id sits deep inside, under the first transaction's related_resources. The
        // merchant needs it to read the sale later, where the payment id is not accepted.
        res.set_content(json{{"id", p.id},
                             {"intent", "sale"},
                             {"state", "approved"},
                             {"payer", {{"payment_method", "paypal"}, {"status", "VERIFIED"}, {"payer_info", {{"payer_id", p.payerId}}}}},
                             {"transactions",
                              {{{"amount", {{"total", p.total}, {"currency", p.currency}}},
                                {"related_resources",
                                 {{{"sale", {{"id", p.saleId}, {"state", "completed"}, {"amount", {{"total", p.total}, {"currency", p.currency}}},
                                             {"parent_payment", p.id}}}}}}}}}}
                            .dump(),
                        "application/json");
    });

    paypal_.Get(R"(/v1/payments/sale/([A-Za-z0-9]+))", [this, failure, tokenKnown](const httplib::Request &req,
                                                                                    httplib::Response &res) {
        record("paypal", req);
        std::lock_guard lock(mutex_);
        if (!tokenKnown(req)) return failure(res, 401, "AUTHENTICATION_FAILURE", "Authentication failed");
        // Searched one by one, since payments are stored by their own id. A payment not yet
        // executed has no sale id, and as the route asks for at least one character it cannot
        // match.
        for (auto &[id, p] : paypalPayments_)
            if (p.saleId == req.matches[1]) {
                res.set_content(json{{"id", p.saleId}, {"state", "completed"}, {"amount", {{"total", p.total}, {"currency", p.currency}}},
                                     {"parent_payment", p.id}}
                                    .dump(),
                                "application/json");
                return;
            }
        failure(res, 404, "INVALID_RESOURCE_ID", "Requested resource ID was not found.");
    });
}

// Instamojo (API 1.1): payment requests made with the API key and auth token, the request's payment page
// (embedded form), which sends the payer to the request's redirect address with the payment's id and status,
// and the payment's details.
void FakeProviders::routeInstamojo()
{
    // Both headers must be right; one of them alone is refused.
    auto authorised = [this](const httplib::Request &req) {
        return req.get_header_value("X-Api-Key") == keys_.instamojoApiKey &&
               req.get_header_value("X-Auth-Token") == keys_.instamojoAuthToken;
    };
    auto refuse = [](httplib::Response &res, int status, const std::string &message) {
        res.status = status;
        res.set_content(json{{"success", false}, {"message", message}}.dump(), "application/json");
    };

    instamojo_.Post("/api/1.1/payment-requests/", [this, authorised, refuse](const httplib::Request &req,
                                                                            httplib::Response &res) {
        record("instamojo", req);
        if (!authorised(req)) return refuse(res, 401, "Invalid token.");
        InstamojoRequest r;
        r.amount = req.get_param_value("amount");
        r.buyer = req.get_param_value("buyer_name");
        r.email = req.get_param_value("email");
        r.redirectUrl = req.get_param_value("redirect_url");
        // Starts at -1 so that unreadable text fails the minimum below. Trailing characters, as in
        // "10 INR", are treated the same way.
        double amount = -1;
        try {
            std::size_t used = 0;
            amount = std::stod(r.amount, &used);
            if (used != r.amount.size()) amount = -1;
        } catch (...) {
        }
        if (amount < 9) return refuse(res, 400, "Amount must be at least 9.");
        if (req.get_param_value("purpose").empty()) return refuse(res, 400, "Purpose is required.");
        if (!isWebAddress(r.redirectUrl)) return refuse(res, 400, "Enter a valid URL.");
        r.id = randomHex(16);
        r.status = "Pending";
        char text[32];
        // Brings the amount to two decimals: "10" is stored and returned as "10.00". The form and
        // the later payment use this text.
        std::snprintf(text, sizeof text, "%.2f", amount);
        r.amount = text;
        std::lock_guard lock(mutex_);
        // The request is stored only after all checks and stays "Pending" until a card has paid.
        instamojoRequests_[r.id] = r;
        res.status = 201;
        // longurl is the address the payer is sent to, made of this server's origin and the
        // request's id.
        res.set_content(json{{"success", true},
                             {"payment_request",
                              {{"id", r.id}, {"amount", r.amount}, {"purpose", req.get_param_value("purpose")},
                               {"buyer_name", r.buyer}, {"email", r.email}, {"status", r.status},
                               {"redirect_url", r.redirectUrl}, {"longurl", instamojoOrigin() + "/@vellora/" + r.id}}}}
                            .dump(),
                        "application/json");
    });

    // The addresses for paying and cancelling are the request's own with a last part added, so the
    // id in the path is all that links the steps.
    auto form = [](httplib::Response &res, const InstamojoRequest &r, const std::string &notice) {
        htmlReply(res, 200, cardPage("Instamojo", "INR " + r.amount + " - " + r.buyer, "/@vellora/" + r.id + "/pay",
                                     "/@vellora/" + r.id + "/cancel", notice));
    };

    instamojo_.Get(R"(/@vellora/([0-9a-f]+))", [this, form](const httplib::Request &req, httplib::Response &res) {
        record("instamojo", req);
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(instamojoRequests_, req.matches[1].str(), "Pending", res, "Instamojo", "This payment request is no longer open");
        if (!entry)
            return;
        form(res, *entry, "");
    });

    instamojo_.Post(R"(/@vellora/([0-9a-f]+)/pay)", [this, form](const httplib::Request &req, httplib::Response &res) {
        record("instamojo", req);
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(instamojoRequests_, req.matches[1].str(), "Pending", res, "Instamojo", "This payment request is no longer open");
        if (!entry)
            return;
        InstamojoRequest &r = *entry;
        const CardOutcome outcome = charge(req);
        // Handled before a payment is made, so a typing error leaves no record. Everything past
        // this point is either paid or declined.
        if (outcome == CardOutcome::Invalid) {
            form(res, r, "Invalid card details");
            return;
        }
        // A declined card also gets a payment with an id, so the merchant can look up the failure.
        // Only a paid one completes the request.
        InstamojoPayment p{"MOJO" + randomHex(8), r.id, r.amount, outcome == CardOutcome::Pays ? "Credit" : "Failed"};
        instamojoPayments_[p.id] = p;
        if (p.status == "Credit") r.status = "Completed";
        // The payer is sent back in both cases and payment_status tells them apart. After "Failed"
        // the request is still "Pending", so its page can be opened again.
        redirect(res, withQuery(r.redirectUrl, {{"payment_id", p.id}, {"payment_status", p.status}, {"payment_request_id", r.id}}));
    });

    instamojo_.Get(R"(/@vellora/([0-9a-f]+)/cancel)", [this](const httplib::Request &req, httplib::Response &res) {
        record("instamojo", req);
        std::lock_guard lock(mutex_);
        auto *entry = pendingOr404(instamojoRequests_, req.matches[1].str(), nullptr, res, "Instamojo", "This payment request is no longer open");
        if (!entry)
            return;
        // Works in any state and changes nothing. The address has no payment_id, since cancelling
        // makes no payment.
        redirect(res, withQuery(entry->redirectUrl, {{"payment_request_id", req.matches[1].str()}}));
    });

    instamojo_.Get(R"(/api/1.1/payments/([A-Za-z0-9]+)/)", [this, authorised, refuse](const httplib::Request &req,
                                                                                     httplib::Response &res) {
        record("instamojo", req);
        if (!authorised(req)) return refuse(res, 401, "Invalid token.");
        std::lock_guard lock(mutex_);
        // The key is the payment's id from the return address, "MOJO" and 16 hex digits, not the
        // id of the request. The pattern demands the closing slash as well.
        auto it = instamojoPayments_.find(req.matches[1]);
        if (it == instamojoPayments_.end()) return refuse(res, 404, "Not found.");
        const InstamojoPayment &p = it->second;
        // Declined payments are found too, so success only means that the lookup worked; status
        // says "Credit" or "Failed".
        res.set_content(json{{"success", true},
                             {"payment",
                              {{"payment_id", p.id}, {"status", p.status}, {"amount", p.amount}, {"currency", "INR"},
                               {"payment_request", p.requestId}}}}
                            .dump(),
                        "application/json");
    });
}

// Paytm: the transaction token the merchant's server asks for (the request signed with the merchant key), the
// payment page opened with that token, which answers by posting the transaction's fields to the callback address
// (Paytm's own callback page), and the transaction status the merchant's server asks for.
void FakeProviders::routePaytm()
{
    // Checks the envelope first, since reading parts of a value that is not an object would throw.
    // On success body holds the inner object for the caller.
    auto signedBody = [this](const httplib::Request &req, json &body) {
        const json j = json::parse(req.body, nullptr, false);
        if (!j.is_object() || !j.contains("body") || !j["body"].is_object() || !j.contains("head") ||
            !j["head"].is_object())
            return false;
        body = j["body"];
        // The signature covers the body written out again, not the bytes received. ordered_json
        // keeps the order of the keys and dump() adds no spaces, so the sender must sign the same
        // compact form, such as {"mid":"M","orderId":"7"}.
        return j["head"].value("signature", "") == hmacSha256Hex(keys_.paytmMerchantKey, body.dump());
    };
    auto answer = [this](httplib::Response &res, json body) {
        // Computed before the body is moved into the answer below; afterwards there would be
        // nothing left to sign.
        const std::string signature = hmacSha256Hex(keys_.paytmMerchantKey, body.dump());
        // Appending "000" turns seconds into milliseconds: 1700000000 becomes "1700000000000".
        res.set_content(json{{"head", {{"responseTimestamp", std::to_string(std::time(nullptr)) + "000"},
                                       {"version", "v1"},
                                       {"signature", signature}}},
                             {"body", std::move(body)}}
                            .dump(),
                        "application/json");
    };
    // The block each answer contains. Failures are reported through it with HTTP status 200, so
    // callers must look at resultStatus and resultCode.
    auto result = [](const char *status, const char *code, const std::string &message) {
        return json{{"resultStatus", status}, {"resultCode", code}, {"resultMsg", message}};
    };

    // The helpers are captured by copy because the handler outlives this function and its local
    // variables.
    paytm_.Post("/theia/api/v1/initiateTransaction", [=, this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        json body;
        if (!signedBody(req, body))
            return answer(res, {{"resultInfo", result("F", "2005", "Checksum provided is invalid")}});
        // Merchant id and order id come twice, in the address and in the signed body, and must
        // agree. Only the body is covered by the signature, so comparing them extends it to the
        // address.
        const std::string mid = req.get_param_value("mid"), orderId = req.get_param_value("orderId");
        if (mid != keys_.paytmMid || body.value("mid", "") != mid)
            return answer(res, {{"resultInfo", result("F", "2013", "Mid in the query param doesn't match with the Mid send in the request")}});
        if (orderId.empty() || body.value("orderId", "") != orderId)
            return answer(res, {{"resultInfo", result("F", "2014", "OrderId in the query param doesn't match with the OrderId send in the request")}});
        PaytmTx tx;
        tx.orderId = orderId;
        tx.callbackUrl = body.value("callbackUrl", "");
        tx.customer = body.contains("userInfo") && body["userInfo"].is_object() ? body["userInfo"].value("custId", "") : "";
        // Remains -1 unless the amount is an object in INR whose value is entirely a number, and
        // the common check below then refuses the request.
        double amount = -1;
        if (body.contains("txnAmount") && body["txnAmount"].is_object() && body["txnAmount"].value("currency", "") == "INR") {
            try {
                std::size_t used = 0;
                const std::string value = body["txnAmount"].value("value", "");
                amount = std::stod(value, &used);
                if (used != value.size()) amount = -1;
            } catch (...) {
            }
        }
        // All other faults share one code: request type, amount, callback address and customer id
        // are not told apart.
        if (body.value("requestType", "") != "Payment" || amount <= 0 || !isWebAddress(tx.callbackUrl) || tx.customer.empty())
            return answer(res, {{"resultInfo", result("F", "501", "System Error")}});
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", amount);
        // Stored with two decimals, so "1" becomes "1.00"; the page, the callback fields and the
        // status query repeat this text.
        tx.amount = text;
        std::lock_guard lock(mutex_);
        auto it = paytmTxs_.find(orderId);
        // Only a paid order blocks its id. For an open or failed one the new transaction replaces
        // the old, and its fresh token makes pages opened with the former token invalid.
        if (it != paytmTxs_.end() && it->second.status == "TXN_SUCCESS")
            return answer(res, {{"resultInfo", result("F", "325", "Duplicate Order Id.")}});
        tx.token = randomHex(32);
        tx.status = "PENDING";
        paytmTxs_[orderId] = tx;
        answer(res, {{"resultInfo", result("S", "0000", "Success")},
                     {"txnToken", tx.token},
                     {"isPromoCodeValid", false},
                     {"authenticated", false}});
    });

    // The open transaction of a page's mid, order id and token, or nothing (the payer sees why).
    auto openTx = [this](const httplib::Request &req, httplib::Response &res) -> PaytmTx * {
        // Callers hold mutex_ and use the pointer only under that lock. On nullptr the notice has
        // already been written.
        auto it = paytmTxs_.find(req.get_param_value("orderId"));
        // Merchant id, order and token must all fit. Testing the stored token for being empty
        // keeps a request without a token from matching a transaction that has none.
        if (req.get_param_value("mid") != keys_.paytmMid || it == paytmTxs_.end() || it->second.token.empty() ||
            it->second.token != req.get_param_value("txnToken")) {
            noticeReply(res, 400, "Paytm", "Invalid txn token");
            return nullptr;
        }
        // Tested after the token, so only someone with the right token learns that the transaction
        // is over.
        if (it->second.status != "PENDING") {
            noticeReply(res, 400, "Paytm", "This transaction is no longer open");
            return nullptr;
        }
        return &it->second;
    };
    auto form = [this](httplib::Response &res, const PaytmTx &tx, const std::string &notice) {
        // Every step carries all three values, because openTx checks them afresh for each request
        // and no session is kept.
        const std::string q = "?mid=" + urlEncode(keys_.paytmMid) + "&orderId=" + urlEncode(tx.orderId) +
                              "&txnToken=" + urlEncode(tx.token);
        htmlReply(res, 200, cardPage("Paytm", "INR " + tx.amount + " - " + tx.orderId,
                                     "/theia/api/v1/processTransaction" + q, "/theia/api/v1/cancelTransaction" + q, notice));
    };
    // The end of a transaction: its fields posted to the callback address by the page itself.
    auto respond = [this](httplib::Response &res, PaytmTx &tx, bool paid, const char *code, const std::string &message) {
        // The transaction ends here, whichever way: the state is no longer PENDING, so openTx
        // refuses any further step. It is set before the page is written, so a status query made
        // on arrival of the fields sees the final state.
        tx.status = paid ? "TXN_SUCCESS" : "TXN_FAILURE";
        tx.txnId = "2026" + randomHex(8);
        // A bank's number exists only for a paid transaction; after a failure the field is still
        // sent, but empty.
        tx.bankTxnId = paid ? "7777" + randomHex(6) : "";
        std::vector<std::pair<std::string, std::string>> fields = {
            {"BANKNAME", paid ? "Vellora Test Bank" : ""}, {"BANKTXNID", tx.bankTxnId}, {"CURRENCY", "INR"},
            {"GATEWAYNAME", "HDFC"}, {"MID", keys_.paytmMid}, {"ORDERID", tx.orderId}, {"PAYMENTMODE", "CC"},
            {"RESPCODE", code}, {"RESPMSG", message}, {"STATUS", tx.status}, {"TXNAMOUNT", tx.amount},
            {"TXNDATE", "2026-12-15 05:00:00.0"}, {"TXNID", tx.txnId}};
        // The text to sign is every value followed by a bar, in the order of the list; names are
        // not included. A failed transaction starts with "||INR|HDFC|", as the first two values
        // are empty. Reordering or adding a field changes the checksum, so the receiver must join
        // them in the same way. The checksum is appended afterwards and does not cover itself.
        std::string signed_;
        for (auto &[k, v] : fields) signed_ += v + "|";
        fields.push_back({"CHECKSUMHASH", hmacSha256Hex(keys_.paytmMerchantKey, signed_)});
        // With no pairs to add, withQuery returns the callback address as it is.
        std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Paytm</title></head><body>"
                           "<p>Please wait, do not close this page.</p><form id=\"response\" method=\"post\" action=\"" +
                           html(withQuery(tx.callbackUrl, {})) + "\">";
        for (auto &[k, v] : fields) page += "<input type=\"hidden\" name=\"" + html(k) + "\" value=\"" + html(v) + "\">";
        // The page submits its form as soon as it loads. The fields thus reach the callback as a
        // POST from the payer's browser, where the other providers use a redirect.
        page += "</form><script>document.getElementById('response').submit();</script></body></html>";
        htmlReply(res, 200, page);
    };

    // One handler for both methods, since the parameters are read alike from a query and from a
    // form.
    auto show = [=, this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        std::lock_guard lock(mutex_);
        if (PaytmTx *tx = openTx(req, res)) form(res, *tx, "");
    };
    paytm_.Get("/theia/api/v1/showPaymentPage", show);
    paytm_.Post("/theia/api/v1/showPaymentPage", show);

    paytm_.Post("/theia/api/v1/processTransaction", [=, this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        std::lock_guard lock(mutex_);
        // Opened and settled under one lock, so of two submissions at the same time only the first
        // finds the transaction open.
        PaytmTx *tx = openTx(req, res);
        if (!tx) return;
        switch (charge(req)) {
        case CardOutcome::Invalid:
            // The transaction stays PENDING and keeps its token, so the form shown again still
            // works.
            return form(res, *tx, "Invalid card details");
        case CardOutcome::Declined:
            // A decline is final for this transaction. Another attempt starts with a new token,
            // which a failed order id may ask for.
            return respond(res, *tx, false, "227", "Your payment has been declined by your bank.");
        case CardOutcome::Pays:
            return respond(res, *tx, true, "01", "Txn Success");
        }
    });

    paytm_.Get("/theia/api/v1/cancelTransaction", [=, this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        std::lock_guard lock(mutex_);
        // Cancelling counts as a failure with a code of its own and posts the signed fields just
        // like a decline, so the receiver handles both in one way.
        if (PaytmTx *tx = openTx(req, res)) respond(res, *tx, false, "141", "User has not completed transaction.");
    });

    // Paytm's own callback page (where the posted fields end when no app reads them).
    paytm_.Post("/theia/paytmCallback", [this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        // Shows the posted STATUS and nothing more: the checksum is not examined and no
        // transaction is changed, as the state was already set when the fields were made.
        noticeReply(res, 200, "Paytm", "Transaction " + req.get_param_value("STATUS") + ". You can return to the app.");
    });

    paytm_.Post("/v3/order/status", [=, this](const httplib::Request &req, httplib::Response &res) {
        record("paytm", req);
        json body;
        // The same signed envelope as for starting a transaction, but here the ids are taken from
        // the body alone.
        if (!signedBody(req, body)) return answer(res, {{"resultInfo", result("F", "2005", "Checksum provided is invalid")}});
        if (body.value("mid", "") != keys_.paytmMid)
            return answer(res, {{"resultInfo", result("F", "2013", "Invalid Mid")}});
        std::lock_guard lock(mutex_);
        auto it = paytmTxs_.find(body.value("orderId", ""));
        // An unknown order is reported as TXN_FAILURE with code 334, so the code is needed to tell
        // it from a failed payment.
        if (it == paytmTxs_.end()) return answer(res, {{"resultInfo", result("TXN_FAILURE", "334", "Invalid Order Id.")}});
        const PaytmTx &tx = it->second;
        // The stored state picks one of three results. A cancelled transaction is reported with
        // the general failure code 227, since its own code 141 was sent only to the callback.
        // While pending, the transaction ids are not filled in yet.
        json out{{"resultInfo", tx.status == "TXN_SUCCESS" ? result("TXN_SUCCESS", "01", "Txn Success")
                                : tx.status == "PENDING"  ? result("PENDING", "402", "Looks like the payment is not complete.")
                                                          : result("TXN_FAILURE", "227", "Your payment has been declined by your bank.")},
                 {"txnId", tx.txnId}, {"bankTxnId", tx.bankTxnId}, {"orderId", tx.orderId}, {"txnAmount", tx.amount},
                 {"txnType", "SALE"}, {"gatewayName", "HDFC"}, {"mid", keys_.paytmMid}, {"paymentMode", "CC"},
                 {"refundAmt", "0.00"}};
        answer(res, out);
    });
}

// Gathers what an app needs to reach the providers. Call it after start(), as the origins can name
// the ports only once they are bound. Most return addresses are on the LMS server, while Paytm's
// callback is a page of the provider itself. The Paystack secret, the SSLCommerz store credentials
// and the Paytm merchant key are not included.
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
        {"stripe_api_url", fakes.stripeOrigin()},
        {"stripe_publishable_key", fakes.keys().stripePublishable},
        {"stripe_secret_key", fakes.keys().stripeSecret},
        {"stripe_card_form_url", fakes.stripeOrigin() + "/v1/elements/card"},
        {"stripe_card_return_url", serverOrigin + "/payments/stripe/card"},
        {"razorpay_api_url", fakes.razorpayOrigin()},
        {"razorpay_key_id", fakes.keys().razorpayKeyId},
        {"razorpay_key_secret", fakes.keys().razorpayKeySecret},
        {"razorpay_checkout_url", fakes.razorpayOrigin() + "/v1/checkout/embedded"},
        {"razorpay_callback_url", serverOrigin + "/payments/razorpay/return"},
        {"paypal_api_url", fakes.paypalOrigin()},
        {"paypal_client_id", fakes.keys().paypalClientId},
        {"paypal_client_secret", fakes.keys().paypalClientSecret},
        {"paypal_return_url", serverOrigin + "/payments/paypal/return"},
        {"paypal_cancel_url", serverOrigin + "/payments/paypal/cancel"},
        {"instamojo_api_url", fakes.instamojoOrigin() + "/api/1.1"},
        {"instamojo_api_key", fakes.keys().instamojoApiKey},
        {"instamojo_auth_token", fakes.keys().instamojoAuthToken},
        {"paytm_mid", fakes.keys().paytmMid},
        {"paytm_callback_url", fakes.paytmOrigin() + "/theia/paytmCallback?"},
        {"paytm_gateway_url", fakes.paytmOrigin()},
        {"paytm_staging", true},
    };
}

} // namespace devserver
