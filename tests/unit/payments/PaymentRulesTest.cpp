// The checkout's rules: the report's map text, the name split, minor units, the main-unit total, the
// payment button's dispatch, address matching and the schemes a payment page may load.
#include "PaymentController.h"

#include <gtest/gtest.h>

using PaymentRules::PaymentData;

TEST(PaymentRules, MapTextKeepsInsertionOrderAndWritesValuesBare) {
  PaymentData nested = PaymentData::object();
  nested["status"] = "TXN_SUCCESS";
  nested["code"] = 1;
  PaymentData data = PaymentData::object();
  data["tracking"] = "TRK-1";
  data["amount"] = "150.0";
  data["missing"] = nullptr;
  data["paid"] = true;
  data["count"] = 3;
  data["rate"] = 2.5;
  data["result"] = nested;
  data["ids"] = PaymentData::array({"a", 2});
  const struct {
    PaymentData data;
    const char* text;
  } rows[] = {
      {PaymentData::object(), "{}"},
      {PaymentData{{"amount", "150.0"}, {"tracking", "TRK-1"}}, "{amount: 150.0, tracking: TRK-1}"},
      {data, "{tracking: TRK-1, amount: 150.0, missing: null, paid: true, count: 3, rate: 2.5, "
             "result: {status: TXN_SUCCESS, code: 1}, ids: [a, 2]}"},
  };
  for (const auto& row : rows) EXPECT_EQ(PaymentRules::mapText(row.data).toStdString(), row.text);
}

TEST(PaymentRules, NameSplitsAtTheLastWord) {
  const struct {
    const char* name;
    const char* first;
    const char* last;
  } rows[] = {
      {"", "", ""},
      {"Sara", "", ""},
      {"  Sara Benali  ", "Sara", "Benali"},
      {"Sara Amel Benali", "Sara Amel", "Benali"},
      {"سارة بن علي", "سارة بن", "علي"},
  };
  for (const auto& row : rows) {
    const auto [first, last] = PaymentRules::splitName(QString::fromUtf8(row.name));
    EXPECT_EQ(first.toStdString(), row.first) << row.name;
    EXPECT_EQ(last.toStdString(), row.last) << row.name;
  }
}

TEST(PaymentRules, AmountsInMinorAndMainUnitsRoundToTheCent) {
  const struct {
    const char* amount;
    std::optional<qint64> minor;
    std::optional<QString> main;
  } rows[] = {
      {"19.99", 1999, QStringLiteral("19.99")},     {"150.75", 15075, QStringLiteral("150.75")},
      {"150.5", 15050, QStringLiteral("150.50")},   {"99.99", 9999, QStringLiteral("99.99")},
      {"150.0", 15000, QStringLiteral("150.00")},   {"0.1", 10, QStringLiteral("0.10")},
      {"", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},          {"nan", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PaymentRules::minorUnits(QString::fromUtf8(row.amount)), row.minor) << row.amount;
    EXPECT_EQ(PaymentRules::mainUnitText(QString::fromUtf8(row.amount)), row.main) << row.amount;
  }
}

TEST(PaymentRules, DispatchByExactMethod) {
  using PaymentRules::Flow;
  const struct {
    const char* method;
    Flow flow;
    const char* title;
    bool translated;
    const char* report;
  } rows[] = {
      {"Wallet", Flow::Wallet, "Processing Wallet Payment", true, "Wallet"},
      {"RazorPay", Flow::RazorPay, "Processing RazorPay Payment", true, "RazorPay"},
      {"PayStack", Flow::PayStack, "Processing PayStack Payment", true, "PayStack"},
      {"Stripe", Flow::Stripe, "جاري معالجة دفع Stripe", false, "Stripe"},
      {"PayPal", Flow::PayPal, "Processing Paypal Payment", true, "Paypal"},
      {"Instamojo", Flow::Instamojo, "Processing Instamojo Payment", false, "Instamojo"},
      {"Sslcommerz", Flow::Sslcommerz, "Processing SSL Payment", false, "Sslcommerz"},
      {"PayTM", Flow::PayTM, "Processing PayTM Payment", true, "PayTM"},
      {"FlutterWave", Flow::None, "Select a payment method", true, ""},
      {"paypal", Flow::None, "Select a payment method", true, ""},
      {"", Flow::None, "Select a payment method", true, ""},
  };
  for (const auto& row : rows) {
    const auto d = PaymentRules::dispatch(QString::fromUtf8(row.method));
    EXPECT_EQ(d.flow, row.flow) << row.method;
    EXPECT_EQ(d.title.toStdString(), row.title) << row.method;
    EXPECT_EQ(d.translated, row.translated) << row.method;
    EXPECT_EQ(PaymentRules::reportName(d.flow).toStdString(), row.report) << row.method;
  }
}

TEST(PaymentRules, AnAddressIsReachedBySchemeHostPortAndPathAlone) {
  const QUrl target(QStringLiteral("https://lms.example.edu/instamojo-payment/status"));
  const struct {
    const char* url;
    bool reached;
  } rows[] = {
      {"https://lms.example.edu/instamojo-payment/status", true},
      {"https://lms.example.edu/instamojo-payment/status?payment_id=MOJO1&x=2", true},
      {"https://LMS.example.edu:443/instamojo-payment/status", true},
      {"http://lms.example.edu/instamojo-payment/status", false},
      {"https://lms.example.edu:8443/instamojo-payment/status", false},
      {"https://evil.example/?r=https://lms.example.edu/instamojo-payment/status", false},
      {"https://evil.example/lms.example.edu/instamojo-payment/status", false},
      {"https://lms.example.edu.evil.example/instamojo-payment/status", false},
      {"https://lms.example.edu/instamojo-payment/status/extra", false},
      {"not an address", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(PaymentRules::reaches(QUrl(QString::fromUtf8(row.url)), target), row.reached) << row.url;
}

TEST(PaymentRules, PaymentPagesLoadWebAddressesOnly) {
  const struct {
    const char* url;
    bool loads;
  } rows[] = {
      {"https://checkout.example/pay", true}, {"http://127.0.0.1:8080/pay", true}, {"about:blank", true},
      {"file:///etc/passwd", false},          {"chrome://settings", false},        {"data:text/html,hi", false},
      {"javascript:alert(1)", false},         {"upi://pay?pa=x", false},           {"about:config", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(PaymentRules::loadsInView(QUrl(QString::fromUtf8(row.url))), row.loads) << row.url;
}

TEST(PaymentRules, PaystackReferenceCarriesTheTime) {
  EXPECT_EQ(PaymentRules::paymentReference(1700000000123).toStdString(), "LMS-Android_1700000000123");
}
