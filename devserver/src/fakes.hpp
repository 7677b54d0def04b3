// Stand-ins for the outside payment providers, each on its own loopback listener. Each speaks the part of its
// provider's published test-mode interface that the client and this server use: Paystack's checkout page and
// transaction verification, SSLCommerz's payment session, payment page and transaction query, Stripe's card
// form, payment methods and payment intents with their authentication page, Razorpay's orders, hosted checkout
// and payments, PayPal's access token, payments, approval page, execution and sales, Instamojo's payment requests,
// payment page and payment details, Paytm's transaction token, payment page (answering on its callback page)
// and transaction status.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

// The test cards every fake provider knows: one that pays, one that the bank declines.
inline constexpr const char *kTestCardPays = "4084084084084081";
inline constexpr const char *kTestCardDeclined = "4084080000005408";
// Stripe's own test cards: paid at once, paid after the bank's authentication page, declined.
inline constexpr const char *kStripeCardPays = "4242424242424242";
inline constexpr const char *kStripeCardAuthenticates = "4000002500003155";
inline constexpr const char *kStripeCardDeclined = "4000000000000002";

// Keys made afresh for every run (the test-mode keys of this deployment).
struct ProviderKeys {
    std::string paystackPublic;   // pk_test_ + 40 hex digits
    std::string paystackSecret;   // sk_test_ + 40 hex digits
    std::string sslStoreId;
    std::string sslStorePassword;
    std::string stripePublishable; // pk_test_ form, 107 characters
    std::string stripeSecret;      // sk_test_ form, 107 characters
    std::string razorpayKeyId;     // rzp_test_ + 14 letters and digits
    std::string razorpayKeySecret; // 24 letters and digits
    std::string paypalClientId;     // 80 letters and digits
    std::string paypalClientSecret; // 80 letters and digits
    std::string instamojoApiKey;    // test_ + 27 hexadecimal digits
    std::string instamojoAuthToken; // test_ + 27 hexadecimal digits
    std::string paytmMid;           // 20 letters and digits
    std::string paytmMerchantKey;   // 16 hexadecimal digits; only the LMS server holds it
};

class FakeProviders {
public:
    explicit FakeProviders(std::string host);
    ~FakeProviders();

    // Binds every listener on a free port and serves each on its own thread; false when one cannot bind.
    bool start();
    void stop();

    std::string paystackOrigin() const { return origin(paystackPort_); }
    std::string sslcommerzOrigin() const { return origin(sslPort_); }
    std::string stripeOrigin() const { return origin(stripePort_); }
    std::string razorpayOrigin() const { return origin(razorpayPort_); }
    std::string paypalOrigin() const { return origin(paypalPort_); }
    std::string instamojoOrigin() const { return origin(instamojoPort_); }
    std::string paytmOrigin() const { return origin(paytmPort_); }
    const ProviderKeys &keys() const { return keys_; }
    // Each provider's listener with its name ("paystack", "sslcommerz", "stripe", "razorpay", "paypal",
    // "instamojo", "paytm"), before start().
    void eachServer(const std::function<void(const std::string &, httplib::Server &)> &visit);

    // Every request the fakes received (card numbers masked), oldest first.
    nlohmann::ordered_json requests() const;

private:
    struct PaystackTx {
        std::string reference, email, currency, callback, status; // status: abandoned, success, failed
        long long amount = 0;                                     // minor units
    };
    struct SslSession {
        std::string key, tranId, currency, successUrl, failUrl, cancelUrl, status, valId; // status: PENDING, VALID, FAILED, CANCELLED
        std::string amount;                                                              // "2500.00"
    };

    std::string origin(int port) const { return "http://" + host_ + ":" + std::to_string(port); }
    void record(const std::string &provider, const httplib::Request &req);
    struct StripeIntent {
        std::string id, clientSecret, currency, paymentMethod, receiptEmail, returnUrl, status;
        std::string declineMessage; // the last payment error, when declined
        long long amount = 0;
        long long created = 0;
    };
    nlohmann::ordered_json stripeIntentJson(const StripeIntent &pi) const;
    // Runs the card of the intent's payment method (the intent is confirmed).
    void confirmStripe(StripeIntent &pi);

    struct RazorpayOrder {
        std::string id, receipt, currency, status; // status: created, attempted, paid
        long long amount = 0;
    };
    struct RazorpayPayment {
        std::string id, orderId, status; // captured, failed
        long long amount = 0;
    };
    struct PaypalPayment {
        std::string id, token, total, currency, returnUrl, cancelUrl, state, payerId, saleId; // created, approved
    };
    std::map<std::string, PaypalPayment> paypalPayments_; // by id
    struct InstamojoRequest {
        std::string id, amount, buyer, email, redirectUrl, status; // Pending, Completed
    };
    struct InstamojoPayment {
        std::string id, requestId, amount, status; // Credit, Failed
    };
    std::map<std::string, InstamojoRequest> instamojoRequests_; // by id
    std::map<std::string, InstamojoPayment> instamojoPayments_; // by id
    struct PaytmTx {
        std::string orderId, amount, callbackUrl, customer, token, status, txnId, bankTxnId; // PENDING, TXN_SUCCESS, TXN_FAILURE
    };
    std::map<std::string, PaytmTx> paytmTxs_; // by order id
    std::map<std::string, std::string> paypalTokens_;     // access tokens handed out
    std::map<std::string, std::string> razorpayCheckouts_; // checkout id -> order id, then its callback
    std::map<std::string, std::string> razorpayCallbacks_;  // checkout id -> callback address

    // The card form of a pending Paystack transaction or SSLCommerz session, with a notice above it ("" none).
    static void paystackForm(httplib::Response &res, const PaystackTx &tx, const std::string &notice);
    static void sslForm(httplib::Response &res, const SslSession &s, const std::string &notice);
    void routePaystack();
    void routeSslcommerz();
    void routeStripe();
    void routeRazorpay();
    void routePaypal();
    void routeInstamojo();
    void routePaytm();

    std::string host_;
    ProviderKeys keys_;
    httplib::Server paystack_, ssl_, stripe_, razorpay_, paypal_, instamojo_, paytm_;
    int paystackPort_ = 0, sslPort_ = 0, stripePort_ = 0, razorpayPort_ = 0, paypalPort_ = 0, instamojoPort_ = 0,
        paytmPort_ = 0;
    std::vector<std::thread> threads_;

    mutable std::mutex mutex_;
    std::map<std::string, PaystackTx> paystackTx_;  // by reference
    std::map<std::string, SslSession> sslSessions_; // by session key
    std::map<std::string, std::string> stripeMethods_; // payment method id -> card number
    std::map<std::string, StripeIntent> stripeIntents_; // by id
    std::map<std::string, RazorpayOrder> razorpayOrders_; // by id
    std::map<std::string, RazorpayPayment> razorpayPayments_; // by id
    nlohmann::ordered_json requests_ = nlohmann::ordered_json::array();
};

// The client's side of the demo deployment's payment settings (addresses of the fakes, public keys, the end
// addresses of the provider pages on `serverOrigin`), as the client reads them.
nlohmann::ordered_json clientPaymentSettings(const FakeProviders &fakes, const std::string &serverOrigin);

} // namespace devserver
