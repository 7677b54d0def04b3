// Stand-ins for the outside payment providers, each on its own loopback listener. Each speaks the part of its
// provider's published test-mode interface that the client and this server use: Paystack's checkout page and
// transaction verification, SSLCommerz's payment session, payment page and transaction query.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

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

// Keys made afresh for every run (the test-mode keys of this deployment).
struct ProviderKeys {
    std::string paystackPublic;   // pk_test_ + 40 hex digits
    std::string paystackSecret;   // sk_test_ + 40 hex digits
    std::string sslStoreId;
    std::string sslStorePassword;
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
    const ProviderKeys &keys() const { return keys_; }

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
    // The card form of a pending Paystack transaction or SSLCommerz session, with a notice above it ("" none).
    static void paystackForm(httplib::Response &res, const PaystackTx &tx, const std::string &notice);
    static void sslForm(httplib::Response &res, const SslSession &s, const std::string &notice);
    void routePaystack();
    void routeSslcommerz();

    std::string host_;
    ProviderKeys keys_;
    httplib::Server paystack_, ssl_;
    int paystackPort_ = 0, sslPort_ = 0;
    std::vector<std::thread> threads_;

    mutable std::mutex mutex_;
    std::map<std::string, PaystackTx> paystackTx_;  // by reference
    std::map<std::string, SslSession> sslSessions_; // by session key
    nlohmann::ordered_json requests_ = nlohmann::ordered_json::array();
};

// The client's side of the demo deployment's payment settings (addresses of the fakes, public keys, the end
// addresses of the provider pages on `serverOrigin`), as the client reads them.
nlohmann::ordered_json clientPaymentSettings(const FakeProviders &fakes, const std::string &serverOrigin);

} // namespace devserver
