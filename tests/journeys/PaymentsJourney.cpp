// Paying for the cart with the real program against the demo server: a saved address and the wallet, a
// new address with a coupon that makes the order free, a wallet too short to pay, and the providers' own
// pages (Paystack's card form, SSLCommerz's payment page, Razorpay's checkout, Stripe's card form and its bank's
// authentication page, Instamojo's and Paytm's payment pages) against the server's stand-ins for them.
#include "support/Journey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

using namespace journey;

namespace {

QString text(Client& app, const QString& name) { return app.property(name, "text").toString(); }

class PaymentsJourney : public JourneyTest {
 protected:
  void signIn(Client& app, const QString& email) {
    signInFromCart(app, email);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.click("tabHome"));
    ASSERT_TRUE(app.waitFor("featuredCard0"));
  }
  void openBySearch(Client& app, const QString& search) {
    ASSERT_TRUE(app.click("featuredSeeAll"));
    ASSERT_TRUE(app.waitFor("courseCard0"));
    ASSERT_TRUE(app.waitFor("homePage", 5000, /*shown=*/false));
    ASSERT_TRUE(app.type("headerSearch", search));
    QThread::msleep(300);
    ASSERT_TRUE(app.click("courseCard0"));
    ASSERT_TRUE(app.waitFor("courseDetailsPage"));
  }
  // A paid course (by default the Python course, 2 500) into the cart, then the cart's checkout.
  void toCheckout(Client& app, const QString& coupon = {}, const QString& course = QString::fromUtf8("بايثون")) {
    openBySearch(app, course);
    ASSERT_TRUE(app.waitFor("enrollCourseButton"));
    ASSERT_TRUE(app.click("enrollCourseButton"));
    ASSERT_TRUE(app.waitFor("viewCartButton"));
    ASSERT_TRUE(app.click("viewCartButton"));
    ASSERT_TRUE(app.waitFor("cartEntry0"));
    if (!coupon.isEmpty()) {
      ASSERT_TRUE(app.type("couponField", coupon));
      ASSERT_TRUE(app.click("applyCoupon"));
      ASSERT_TRUE(app.waitFor("couponSuccess"));
    }
    ASSERT_TRUE(app.click("proceedToCheckout"));
    ASSERT_TRUE(app.waitFor("checkoutPage"));
  }
  int requests(const QString& path) { return server->requestedPaths().count(path); }
  // The order made with the button `orderButton` (pressed `presses` times), then the payment screen with its
  // gateways.
  void toPaymentScreen(Client& app, const QString& orderButton, int presses = 1) {
    ASSERT_TRUE(app.click(orderButton));
    for (int i = 1; i < presses; ++i) app.click(orderButton);
    ASSERT_TRUE(app.waitFor("paymentScreen", 10000));
    ASSERT_TRUE(app.waitFor("gateway_Wallet"));
  }
  // From the saved address to the payment screen with `gateway` chosen.
  void toGateway(Client& app, const QString& gateway, const QString& course = QString::fromUtf8("بايثون")) {
    toCheckout(app, {}, course);
    ASSERT_TRUE(app.waitFor("savedAddress1"));
    toPaymentScreen(app, "proceedToPayment");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.waitFor("gateway_" + gateway));
    // By the keyboard: the gateway may be below the fold (it scrolls into view when focused).
    chooseGateway(app, gateway);
  }
  // Continue, then the provider's page, loaded, with its card form taking the keyboard.
  void openProviderPage(Client& app) {
    ASSERT_TRUE(app.click("continuePayment"));
    ASSERT_TRUE(app.waitFor("providerPage", 10000));
    ASSERT_TRUE(waitForProperty(app, "providerPageView", "loadProgress", "100", 30000));
    ASSERT_TRUE(waitForProperty(app, "providerPageView", "loading", "false", 10000));
    QThread::msleep(500);
  }
  // Types a card into the provider's form as a keyboard would, and sends it.
  void payWithCard(Client& app, const QString& number, const QString& cvc = "123") {
    ASSERT_TRUE(app.type("", number));
    ASSERT_TRUE(app.key("Tab"));
    ASSERT_TRUE(app.type("", "12/39"));
    ASSERT_TRUE(app.key("Tab"));
    ASSERT_TRUE(app.type("", cvc));
    ASSERT_TRUE(app.key("Return"));
  }
  // No card number in the fakes' log or anywhere in the program's folders.
  void expectNoCardKept(Client& app) {
    const QByteArray log = server->admin("GET", "/__admin/provider-requests");
    EXPECT_TRUE(log.contains("/checkout") || log.contains("/EasyCheckOut") || log.contains("/v1/elements/card") ||
                log.contains("/theia/"))
        << log.left(300).constData();
    for (const char* card : {kPays, kDeclined, kStripePays, kStripeDeclined, kStripeAuthenticates}) {
      EXPECT_FALSE(log.contains(card));
      QDirIterator it(app.homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
          EXPECT_FALSE(file.readAll().contains(card)) << file.fileName().toStdString();
      }
    }
  }
  // Chooses another gateway on the payment screen, by the keyboard.
  void chooseGateway(Client& app, const QString& gateway) {
    ASSERT_TRUE(press(app, "gatewayRadio_" + gateway));
    ASSERT_TRUE(waitUntil([&] { return app.property("continuePayment", "label").toString().contains(gateway); }, 5000));
  }
  // Waits for `view` to finish loading a page.
  void waitLoaded(Client& app, const QString& view) {
    ASSERT_TRUE(waitForProperty(app, view, "loadProgress", "100", 30000));
    ASSERT_TRUE(waitForProperty(app, view, "loading", "false", 10000));
    QThread::msleep(500);
  }
  // A fresh demo server and the client on it, dark as the student left it (the preferences of the app's data
  // folder), at home with the featured courses in.
  Client& startAtHomeDark() {
    server = std::make_unique<Devserver>();
    EXPECT_TRUE(server->running());
    QDir().mkpath(darkHome_.path() + "/data/vellora");
    QFile prefs(darkHome_.path() + "/data/vellora/store.json");
    EXPECT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"isDarkMode": true})");
    prefs.close();
    Client::Options options;
    options.homeDir = darkHome_.path();
    Client& app = startClient(options);
    EXPECT_TRUE(app.waitFor("featuredCard0", 15000));
    return app;
  }
  QTemporaryDir darkHome_;
  static constexpr const char* kPays = "4084084084084081";
  static constexpr const char* kDeclined = "4084080000005408";
  static constexpr const char* kStripePays = "4242424242424242";
  static constexpr const char* kStripeDeclined = "4000000000000002";
  static constexpr const char* kStripeAuthenticates = "4000002500003155";
  // The shell shows the learning dashboard, where the bought course joins the student's eight.
  void expectOnDashboard(Client& app, int courses = 9) {
    EXPECT_TRUE(app.waitFor("courseAndClass", 10000));
    EXPECT_TRUE(app.waitFor("myCourseCard" + QString::number(courses - 1), 10000)) << "the new course is listed";
  }
};

}  // namespace

TEST_F(PaymentsJourney, SavedAddressAndWalletPayOnceAndTheCourseIsOnTheDashboard) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toCheckout(app);
  ASSERT_TRUE(app.waitFor("savedAddress1"));
  EXPECT_EQ(text(app, "amountText"), QString::fromUtf8("2500.0 دج"));
  app.screenshot(artifactsDir() + "/payments-checkout.png");
  // Two presses, one order.
  toPaymentScreen(app, "proceedToPayment", 2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(requests("/api/make-order"), 1);
  app.screenshot(artifactsDir() + "/payments-gateways.png");
  ASSERT_TRUE(app.click("continuePayment"));
  app.click("continuePayment");
  // (The checkout is hidden under the payment screen: the payment screen goes first.)
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("checkoutPage", 5000, /*shown=*/false));
  EXPECT_EQ(requests("/api/make-payment/Wallet"), 1);
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready")));
  expectOnDashboard(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PaymentsJourney, FullCouponMakesANewAddressOrderFree) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toCheckout(app, "FREE100");
  EXPECT_EQ(text(app, "amountText"), QString::fromUtf8("0.0 دج"));
  ASSERT_TRUE(app.click("toggleNewAddress"));
  ASSERT_TRUE(app.waitFor("newAddressForm"));
  ASSERT_TRUE(app.type("addressField", "5 Rue Didouche Mourad"));
  app.screenshot(artifactsDir() + "/payments-new-address.png");
  ASSERT_TRUE(app.click("createOrder"));
  EXPECT_TRUE(app.waitFor("checkoutPage", 10000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Your courses are ready")));
  EXPECT_EQ(requests("/api/make-order"), 1);
  EXPECT_EQ(requests("/api/make-payment/Wallet"), 0);
  expectOnDashboard(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PaymentsJourney, AWalletTooShortIsRefusedThenPaytmPays) {
  Client& app = startAtHome();
  signIn(app, "english@vellora.test");
  toCheckout(app);
  // No saved address: the form at once, filled from the profile but for the street.
  ASSERT_TRUE(app.waitFor("newAddressForm"));
  EXPECT_EQ(text(app, "firstNameField"), "Adam");
  EXPECT_EQ(text(app, "lastNameField"), "Clarke");
  ASSERT_TRUE(app.type("addressField", "4 Park Row"));
  toPaymentScreen(app, "createOrder");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app.click("continuePayment"));
  EXPECT_TRUE(app.waitForText("Insufficient wallet balance", 10000));
  app.screenshot(artifactsDir() + "/payments-refused.png");
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  EXPECT_TRUE(app.waitFor("continuePayment"));
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  // Then Paytm on the same screen: the server's transaction token, Paytm's payment page, paid; the answer the
  // page posts to Paytm's callback is reported once.
  chooseGateway(app, "PayTM");
  ASSERT_FALSE(HasFatalFailure());
  openProviderPage(app);
  EXPECT_EQ(requests("/api/paytm-order-generate"), 1);
  app.screenshot(artifactsDir() + "/payments-paytm-page-en.png");
  payWithCard(app, kPays);
  EXPECT_TRUE(app.waitFor("providerPage", 20000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText("Payment successful, your courses are ready", 10000));
  EXPECT_EQ(requests("/api/make-payment/PayTM"), 1);
  expectNoCardKept(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PaymentsJourney, PaystackCardFormCancelledThenPaid) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toGateway(app, "PayStack");
  // Left by the back arrow: "Payment cancelled", nothing reported, the payment screen stays.
  openProviderPage(app);
  EXPECT_TRUE(app.property("providerPageHost", "text").toString().startsWith("127.0.0.1:"));
  app.screenshot(artifactsDir() + "/payments-paystack-page.png");
  ASSERT_TRUE(app.click("providerPageBack"));
  EXPECT_TRUE(waitForProperty(app, "snackbarTitle", "text", QString::fromUtf8("تم إلغاء الدفع"), 10000));
  EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  EXPECT_EQ(requests("/api/make-payment/PayStack"), 0);
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  // Paid with the test card: the page closes, the report is made once and the course is the student's.
  openProviderPage(app);
  payWithCard(app, kPays);
  EXPECT_TRUE(app.waitFor("providerPage", 20000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready"), 10000));
  EXPECT_EQ(requests("/api/make-payment/PayStack"), 1);
  expectOnDashboard(app);
  expectNoCardKept(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PaymentsJourney, SslcommerzDeclinedSaysWhyThenPaid) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toGateway(app, "Sslcommerz");
  // Declined by the bank: the provider sends the payer to the fail address; "Payment failed", no report.
  openProviderPage(app);
  EXPECT_EQ(requests("/api/make-order-ssl"), 1);
  app.screenshot(artifactsDir() + "/payments-sslcommerz-page.png");
  payWithCard(app, kDeclined);
  EXPECT_TRUE(app.waitForText("Payment failed", 20000));
  EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  EXPECT_EQ(requests("/api/make-payment/Sslcommerz"), 0);
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  // A new session, paid: "Payment success", the report, the dashboard.
  openProviderPage(app);
  payWithCard(app, kPays);
  EXPECT_TRUE(app.waitForText("Payment success", 20000));
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready"), 10000));
  EXPECT_EQ(requests("/api/make-payment/Sslcommerz"), 1);
  expectOnDashboard(app);
  expectNoCardKept(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(PaymentsJourney, PaypalCancelledInstamojoAndRazorpayDeclinedThenStripeDeclinedAuthenticatedAndPaid) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toGateway(app, "PayPal");
  // PayPal's approval page, left by its own "Cancel" link: the page closes, nothing is reported.
  openProviderPage(app);
  app.screenshot(artifactsDir() + "/payments-paypal-page.png");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(app.key("Tab"));
  ASSERT_TRUE(app.key("Return"));
  EXPECT_TRUE(app.waitFor("providerPage", 15000, /*shown=*/false));
  EXPECT_EQ(requests("/api/make-payment/Paypal"), 0);
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  // Instamojo's payment page; the bank declines: the provider's payment check says so, nothing is reported.
  chooseGateway(app, "Instamojo");
  ASSERT_FALSE(HasFatalFailure());
  openProviderPage(app);
  app.screenshot(artifactsDir() + "/payments-instamojo-page.png");
  payWithCard(app, kDeclined);
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("تم إلغاء الدفع أو فشل. يرجى المحاولة مرة أخرى."), 20000));
  EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
  EXPECT_EQ(requests("/api/make-payment/Instamojo"), 0);
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  chooseGateway(app, "RazorPay");
  ASSERT_FALSE(HasFatalFailure());
  // Razorpay's checkout for the order made at the provider; the bank declines: its reason, no report.
  openProviderPage(app);
  EXPECT_EQ(requests("/api/make-order"), 1);
  app.screenshot(artifactsDir() + "/payments-razorpay-page.png");
  payWithCard(app, kDeclined);
  EXPECT_TRUE(app.waitForText("Your payment has been declined by your bank.", 20000));
  EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
  EXPECT_EQ(requests("/api/make-payment/RazorPay"), 0);
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));

  // Then Stripe, on the same payment screen.
  chooseGateway(app, "Stripe");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app.click("continuePayment"));
  ASSERT_TRUE(app.waitFor("stripeScreen", 10000));
  waitLoaded(app, "stripeCardView");
  app.screenshot(artifactsDir() + "/payments-stripe-card.png");
  // A CVC too short: the alert says so, nothing is created.
  payWithCard(app, kStripeDeclined, "1");
  ASSERT_TRUE(app.waitFor("stripeAlertText", 10000));
  EXPECT_EQ(text(app, "stripeAlertText"), QString::fromUtf8("رمز التحقق غير صالح"));  // "CVC not valid"
  ASSERT_TRUE(app.click("stripeAlertOk"));
  EXPECT_TRUE(app.waitFor("stripeAlertText", 5000, /*shown=*/false));
  // Declined: a warning, no report, the form again once the payment has stopped.
  waitLoaded(app, "stripeCardView");
  payWithCard(app, kStripeDeclined);
  EXPECT_TRUE(waitForProperty(app, "snackbarTitle", "text", QString::fromUtf8("تنبيه"), 15000));  // "Warning"
  EXPECT_TRUE(app.waitFor("stripeContinue", 15000));
  EXPECT_EQ(requests("/api/make-payment/Stripe"), 0);
  // A card that asks for its bank's page: completed there, paid, reported once.
  waitLoaded(app, "stripeCardView");
  payWithCard(app, kStripeAuthenticates);
  EXPECT_TRUE(waitUntil([&] { return app.property("stripeCardView", "url").toString().contains("/v1/authenticate/"); }, 15000));
  waitLoaded(app, "stripeCardView");
  app.screenshot(artifactsDir() + "/payments-stripe-authentication.png");
  ASSERT_TRUE(app.key("Return"));  // "Complete authentication" has the focus
  EXPECT_TRUE(app.waitFor("stripeScreen", 20000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready"), 10000));
  EXPECT_EQ(requests("/api/make-payment/Stripe"), 1);
  expectNoCardKept(app);
  expectOnDashboard(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

// Each provider's page and the Stripe card form in English and dark, left by the page's back arrow (or the
// screen's back): nothing is reported, the payment screen stays usable for the next one. The new address's
// place pickers filter as the student types and Enter moves on.
TEST_F(PaymentsJourney, EveryProviderPageInEnglishAndDarkLeftByItsBackArrowReportsNothing) {
  Client& app = startAtHomeDark();
  signIn(app, "english@vellora.test");
  toCheckout(app);
  ASSERT_TRUE(app.waitFor("newAddressForm"));
  // The state by typing part of its name, without its accents; Enter takes it and moves on to the city.
  ASSERT_TRUE(waitUntil([&] { return !text(app, "countryPickerBox").isEmpty(); }, 10000));
  ASSERT_TRUE(app.type("countryPickerBox", "moroc"));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(waitForProperty(app, "statePickerBox", "text", "Casablanca-Settat", 10000));
  ASSERT_TRUE(app.type("statePickerBox", "sale"));
  ASSERT_TRUE(waitForProperty(app, "statePicker", "listShown", "true"));
  QThread::msleep(400);  // (the list fades in)
  app.screenshot(artifactsDir() + "/payments-place-filter-en-dark.png");
  ASSERT_TRUE(app.key("Return"));
  EXPECT_TRUE(waitForProperty(app, "statePickerBox", "text", QString::fromUtf8("Rabat-Salé-Kénitra")));
  EXPECT_TRUE(waitForProperty(app, "cityPickerBox", "text", "Rabat"));
  EXPECT_EQ(app.focused().value("name").toString(), "cityPickerBox");
  ASSERT_TRUE(app.type("addressField", "4 Park Row"));
  app.screenshot(artifactsDir() + "/payments-new-address-en-dark.png");
  toPaymentScreen(app, "createOrder");
  ASSERT_FALSE(HasFatalFailure());
  QThread::msleep(500);  // (the screen slides in)
  app.screenshot(artifactsDir() + "/payments-gateways-en-dark.png");

  // A provider page that does not come: the page waits with its indicator, and its back arrow still leaves it.
  server->admin("POST", "/__admin/faults", R"({"path":"paystack:/checkout","delay_ms":15000})");
  chooseGateway(app, "PayStack");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app.click("continuePayment"));
  ASSERT_TRUE(app.waitFor("providerPage", 10000));
  QThread::msleep(1500);
  EXPECT_EQ(app.property("providerPageWaiting", "running").toBool(), true);
  ASSERT_TRUE(app.click("providerPageBack"));
  EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  ASSERT_TRUE(app.waitFor("snackbar", 12000, /*shown=*/false));

  for (const char* gateway : {"PayStack", "Sslcommerz", "PayPal", "RazorPay", "Instamojo", "PayTM"}) {
    SCOPED_TRACE(gateway);
    chooseGateway(app, gateway);
    ASSERT_FALSE(HasFatalFailure());
    openProviderPage(app);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app.property("providerPageHost", "text").toString().startsWith("127.0.0.1:"));
    app.screenshot(artifactsDir() + "/payments-" + QString::fromLatin1(gateway).toLower() + "-page-en-dark.png");
    ASSERT_TRUE(app.click("providerPageBack"));
    EXPECT_TRUE(app.waitFor("providerPage", 5000, /*shown=*/false));
    EXPECT_TRUE(app.waitFor("paymentScreen"));
    // (Paystack and Razorpay say the payment was cancelled.)
    ASSERT_TRUE(app.waitFor("snackbar", 12000, /*shown=*/false));
  }
  chooseGateway(app, "Stripe");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app.click("continuePayment"));
  ASSERT_TRUE(app.waitFor("stripeScreen", 10000));
  waitLoaded(app, "stripeCardView");
  EXPECT_TRUE(app.property("stripeCardView", "url").toString().contains("theme=night"));
  app.screenshot(artifactsDir() + "/payments-stripe-card-en-dark.png");
  // (A back step with a message showing closes the message first.)
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
  ASSERT_TRUE(app.click("headerBack"));
  EXPECT_TRUE(app.waitFor("stripeScreen", 5000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  for (const QString& path : server->requestedPaths()) EXPECT_FALSE(path.startsWith("/api/make-payment/")) << path.toStdString();
  EXPECT_EQ(app.closeAndWait(), 0);
}

// PayPal, Razorpay and Instamojo each pay for a course of their own: the provider's page with the test card,
// one report, the course on the dashboard. In Arabic and dark (pictures of the pages).
TEST_F(PaymentsJourney, PaypalRazorpayAndInstamojoEachPayForACourse) {
  Client& app = startAtHomeDark();
  signIn(app, "student@vellora.test");
  const struct {
    const char* gateway;
    const char* course;
    const char* report;
  } payments[] = {{"PayPal", "بايثون", "/api/make-payment/Paypal"},
                  {"RazorPay", "GitHub", "/api/make-payment/RazorPay"},
                  {"Instamojo", "Accounting", "/api/make-payment/Instamojo"}};
  int courses = 8;
  for (const auto& p : payments) {
    SCOPED_TRACE(p.gateway);
    if (courses > 8) {
      ASSERT_TRUE(app.click("tabHome"));
      ASSERT_TRUE(app.waitFor("featuredCard0"));
    }
    toGateway(app, p.gateway, QString::fromUtf8(p.course));
    ASSERT_FALSE(HasFatalFailure());
    openProviderPage(app);
    ASSERT_FALSE(HasFatalFailure());
    app.screenshot(artifactsDir() + "/payments-" + QString::fromLatin1(p.gateway).toLower() + "-page-ar-dark.png");
    payWithCard(app, kPays);
    EXPECT_TRUE(app.waitFor("providerPage", 20000, /*shown=*/false));
    EXPECT_TRUE(app.waitFor("paymentScreen", 20000, /*shown=*/false));
    EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready"), 15000));
    EXPECT_EQ(requests(p.report), 1);
    expectOnDashboard(app, ++courses);
    ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
  }
  expectNoCardKept(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}

// A new billing address entered from the keyboard (the places typed into, Enter from field to field), then the
// wallet pays: the order carries the places picked, and the course is the student's.
TEST_F(PaymentsJourney, ANewAddressTypedFromTheKeyboardThenTheWalletPays) {
  Client& app = startAtHome();
  signIn(app, "student@vellora.test");
  toCheckout(app);
  ASSERT_TRUE(app.waitFor("savedAddress1"));
  ASSERT_TRUE(app.click("toggleNewAddress"));
  ASSERT_TRUE(app.waitFor("newAddressForm"));
  ASSERT_TRUE(waitUntil([&] { return !text(app, "cityPickerBox").isEmpty(); }, 10000));
  ASSERT_TRUE(app.type("countryPickerBox", "tun"));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(waitForProperty(app, "statePickerBox", "text", "Tunis", 10000));
  ASSERT_TRUE(app.type("", "SFAX"));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(waitForProperty(app, "cityPickerBox", "text", "Sfax", 10000));
  ASSERT_TRUE(app.key("Return"));  // the city as it is; on to the street
  EXPECT_EQ(app.focused().value("name").toString(), "addressField");
  ASSERT_TRUE(app.type("", "7 Avenue Habib Bourguiba"));
  toPaymentScreen(app, "createOrder");
  ASSERT_FALSE(HasFatalFailure());
  const QJsonArray log = QJsonDocument::fromJson(server->admin("GET", "/__admin/requests")).array();
  QJsonObject order;
  for (const QJsonValue& r : log)
    if (r.toObject().value("path").toString() == "/api/make-order") order = r.toObject().value("form").toObject();
  EXPECT_EQ(order.value("country").toString(), "4");
  EXPECT_EQ(order.value("state").toString(), "11");
  EXPECT_EQ(order.value("city").toString(), "18");
  EXPECT_EQ(order.value("address1").toString(), "7 Avenue Habib Bourguiba");
  ASSERT_TRUE(app.click("continuePayment"));  // the wallet, chosen first
  EXPECT_TRUE(app.waitFor("paymentScreen", 15000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText(QString::fromUtf8("Payment successful, your courses are ready")));
  EXPECT_EQ(requests("/api/make-payment/Wallet"), 1);
  expectOnDashboard(app);
  EXPECT_EQ(app.closeAndWait(), 0);
}
