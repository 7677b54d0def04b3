// The client's own requests to the payment providers failing, against the demo server's stand-ins and its
// fault table ("<provider>:<path>"): each step of each provider the client talks to is cut short, dropped,
// refused or slow, through the real controller. Each row checks what the student is told, that nothing
// stays busy, that nothing is reported to the server, and that a provider's failure is not taken for the
// server's (the app stays online).
#include "AppConfig.h"
#include "CartController.h"
#include "ConnectivityMonitor.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "DemoServerTest.h"
#include "LocalStore.h"
#include "PaymentController.h"
#include "Registry.h"
#include "SiteController.h"
#include "SnackBarAction.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

using nlohmann::json;

namespace {

class ProviderFaults : public DemoServerTest {
 protected:
  void SetUp() override {
    // The providers' settings the server wrote for its stand-ins.
    start([](Deployment& d) {
      QFile settings(g_server->data.filePath("payment-settings.json"));
      if (settings.open(QIODevice::ReadOnly)) d.payments = QJsonDocument::fromJson(settings.readAll()).object();
    });
    ASSERT_FALSE(app_config::paymentSetting("instamojo_api_url").isEmpty());
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<PaymentController>([] { return new PaymentController; }, true);
    const std::string token = g_server->login();
    ASSERT_FALSE(token.empty());
    LocalStore::instance().setToken(QString::fromStdString(token));
    ASSERT_TRUE(QCoro::waitFor(pay().getMyAddress()));
    pay().setCheckoutAmount("2500.0");
    CustomSnackBar::instance()->dismiss();
  }
  PaymentController& pay() { return *Registry::find<PaymentController>(); }
  CustomSnackBar& bar() { return *CustomSnackBar::instance(); }
};

// The payer approves a PayPal payment on the stand-in's page with the test card that pays: where the page
// sends the payer back (the return address with the payment and the payer).
QUrl approveOnPaypal(const QUrl& approvalPage) {
  httplib::Client c(approvalPage.scheme().toStdString() + "://" + approvalPage.authority().toStdString());
  const std::string token = QUrlQuery(approvalPage).queryItemValue("token").toStdString();
  const auto r = c.Post("/checkoutnow/pay?token=" + token,
                        httplib::Params{{"number", "4084084084084081"}, {"expiry", "12/39"}, {"cvv", "123"}});
  return r && r->has_header("Location") ? QUrl(QString::fromStdString(r->get_header_value("Location"))) : QUrl();
}

}  // namespace

TEST_F(ProviderFaults, EachProviderStepFailingSaysWhyAndReportsNothing) {
  const QString instamojoReturn = QString::fromStdString(g_server->origin) + "/instamojo-payment/status";
  const QString stripeReturn = app_config::paymentSetting("stripe_card_return_url");
  const auto paypalBar = [&](const QString& text) {
    return [&, text] {
      return bar().visible() && SnackBarAction::instance()->label() == "Close" &&
             (text.isEmpty() ? !bar().message().isEmpty() : bar().message() == text);
    };
  };
  const auto errorBar = [&](const QString& title, const QString& text) {
    return [&, title, text] { return bar().visible() && bar().title() == title && bar().message() == text; };
  };
  const auto anyErrorBar = [&] { return bar().visible() && bar().color() == CustomSnackBar::red && !bar().message().isEmpty(); };
  const QString statusFailed = CustomSnackBar::firstCapital("PAYMENT STATUS FAILED");
  QSignalSpy alerts(&pay(), &PaymentController::stripeAlert);
  const auto stripeAlert = [&] {
    return !alerts.isEmpty() && alerts.last()[1].toString() == "Something went wrong" && !pay().stripeBusy();
  };

  // Where the fault is laid: before the flow starts, or once the provider's page is shown (its return then
  // makes the request under the fault).
  enum class At { Start, Return };
  struct Row {
    const char* label;
    const char* gateway;
    At at;
    std::function<std::string()> path;  // "<provider>:<path>"
    json fault;
    std::function<bool()> told;  // what the student sees
    bool pageShown = false;      // the provider's page is shown all the same (a slow answer)
  };
  QUrl paypalBack;  // the return of the PayPal payment the row before approved
  const Row rows[] = {
      {"Razorpay's order, connection dropped", "RazorPay", At::Start, [] { return "razorpay:/v1/orders"; },
       {{"drop", true}}, errorBar("Error", "Something went wrong")},
      {"Razorpay's order, cut short", "RazorPay", At::Start, [] { return "razorpay:/v1/orders"; }, {{"truncate", 10}},
       errorBar("Error", "Something went wrong")},
      {"PayPal's token, connection dropped", "PayPal", At::Start, [] { return "paypal:/v1/oauth2/token"; },
       {{"drop", true}}, paypalBar({})},
      {"PayPal's payment, refused", "PayPal", At::Start, [] { return "paypal:/v1/payments/payment"; },
       {{"status", 500}, {"body", R"({"name":"INTERNAL_SERVICE_ERROR","message":"An internal service error occurred."})"}},
       paypalBar("An internal service error occurred.")},
      {"PayPal's payment, created without its links", "PayPal", At::Start,
       [] { return "paypal:/v1/payments/payment"; }, {{"status", 201}, {"body", R"({"id":"PAYID-NOLINKS"})"}},
       paypalBar("Something went wrong")},
      {"PayPal's execution, cut short", "PayPal", At::Return,
       [&] {
         const QString payment = QUrlQuery(paypalBack).queryItemValue("paymentId");
         return "paypal:/v1/payments/payment/" + payment.toStdString() + "/execute";
       },
       {{"truncate", 10}}, paypalBar({})},
      {"Instamojo's request, refused", "Instamojo", At::Start, [] { return "instamojo:/api/1.1/payment-requests/"; },
       {{"status", 400}, {"body", R"({"success":false,"message":"Amount must be at least 9."})"}},
       errorBar("Error", CustomSnackBar::firstCapital("Amount must be at least 9."))},
      {"Instamojo's request, connection dropped", "Instamojo", At::Start,
       [] { return "instamojo:/api/1.1/payment-requests/"; }, {{"drop", true}}, anyErrorBar},
      {"Instamojo's request, slow", "Instamojo", At::Start, [] { return "instamojo:/api/1.1/payment-requests/"; },
       {{"delay_ms", 1500}}, [&] { return !pay().providerPage().isEmpty(); }, true},
      {"Instamojo's status check, cut short", "Instamojo", At::Return,
       [] { return "instamojo:/api/1.1/payments/MOJOFAULT/"; }, {{"truncate", 10}},
       errorBar("Error", statusFailed)},
      {"Instamojo's status check, connection dropped", "Instamojo", At::Return,
       [] { return "instamojo:/api/1.1/payments/MOJOFAULT/"; }, {{"drop", true}}, errorBar("Error", statusFailed)},
      {"Instamojo's status check, unknown payment", "Instamojo", At::Return,
       [] { return "instamojo:/api/1.1/payments/MOJOFAULT/"; },
       {{"status", 404}, {"body", R"({"success":false,"message":"Not found."})"}}, errorBar("Error", statusFailed)},
      {"Stripe's payment intent, connection dropped", "Stripe", At::Return,
       [] { return "stripe:/v1/payment_intents"; }, {{"drop", true}}, stripeAlert},
      {"Stripe's payment intent, cut short", "Stripe", At::Return, [] { return "stripe:/v1/payment_intents"; },
       {{"truncate", 10}}, stripeAlert},
  };
  const char* const reports[] = {"RazorPay", "Paypal", "Instamojo", "Stripe"};

  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    g_server->clearFaults();
    g_server->clearRequests();
    bar().dismiss();
    alerts.clear();
    json fault = row.fault;
    fault["times"] = 1;
    pay().setSelectedMethod(row.gateway);
    if (row.at == At::Start) {
      fault["path"] = row.path();
      g_server->fault(fault);
    }
    pay().continuePayment();
    if (row.at == At::Return) {
      const bool stripe = std::string(row.gateway) == "Stripe";
      if (!stripe) ASSERT_TRUE(QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 10000));
      if (std::string(row.gateway) == "PayPal") {
        paypalBack = approveOnPaypal(pay().providerPage());
        ASSERT_TRUE(paypalBack.isValid() && !QUrlQuery(paypalBack).queryItemValue("PayerID").isEmpty());
      }
      fault["path"] = row.path();
      g_server->fault(fault);
      if (stripe)
        pay().stripeCardReturned(QUrl(stripeReturn + "?payment_method=pm_fault"));
      else if (std::string(row.gateway) == "PayPal")
        EXPECT_FALSE(pay().pageMayLoad(paypalBack));
      else
        EXPECT_FALSE(pay().pageMayLoad(QUrl(instamojoReturn + "?payment_id=MOJOFAULT&payment_status=Credit")));
    }
    EXPECT_TRUE(QTest::qWaitFor(row.told, 10000)) << bar().title().toStdString() << " / " << bar().message().toStdString();
    EXPECT_EQ(g_server->pendingFaults(), 0) << "the request under the fault was made";
    EXPECT_FALSE(pay().checkoutBusy());
    EXPECT_FALSE(pay().stripeBusy());
    EXPECT_EQ(!pay().providerPage().isEmpty(), row.pageShown) << "a provider page only for what the provider made";
    EXPECT_TRUE(ConnectivityMonitor::instance()->online()) << "the server itself was there all along";
    // The back arrow (or the Stripe screen's back) leaves whatever still waits; nothing was reported.
    pay().leaveProviderPage();
    pay().stripeClosed();
    QTest::qWait(100);
    for (const char* name : reports) EXPECT_EQ(g_server->requestsTo(std::string("/api/make-payment/") + name), 0) << name;
  }
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
