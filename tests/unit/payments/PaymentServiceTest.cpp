// The checkout controller against a recording server on real sockets: what each request carries on the
// wire, and what each answer does to the controller's state and the messages.
#include "ServiceTest.h"

#include "CartController.h"
#include "ConnectivityMonitor.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "Http.h"
#include "LocalStore.h"
#include "PaymentController.h"
#include "Registry.h"
#include "SnackBarAction.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two saved addresses made to differ where it matters: the first, id 7, is complete apart from
// optional fields and carries its own tracking; the second, id 9, has null for tracking, first
// name, city, zip code, phone and e-mail. Tests that need an address in use load this list and
// rely on the first one's tracking TRK-OLD and its e-mail.
const char* kAddresses = R"({"success":true,"message":"","data":[
  {"id":7,"tracking_id":"TRK-OLD","user_id":1,"first_name":"Sara","last_name":"Benali","company_name":null,
   "country":{"id":1,"name":"Algeria","iso3":"DZA","iso2":"DZ","phonecode":"213","currency":"DZD","capital":"Algiers","active_status":1},
   "address1":"12 Rue A","address2":null,"city":3,"zip_code":"16000","phone":"+213","email":"sara@v.test","details":null,"payment_method":null},
  {"id":9,"tracking_id":null,"user_id":1,"first_name":null,"last_name":"Only","company_name":null,
   "country":{"id":2,"name":"Egypt","iso3":"EGY","iso2":"EG","phonecode":"20","currency":"EGP","capital":"Cairo","active_status":1},
   "address1":"5 Nile St","address2":null,"city":null,"zip_code":null,"phone":null,"email":null,"details":null,"payment_method":null}]})";

// Shared fixture for the payment tests. The recording server comes from the base fixture; the
// controllers, the snackbar, the token store and the deployment settings are reached through
// process-wide accessors, so what a test needs from them is set before it acts.
class PaymentTest : public ServiceTest {
 protected:
  // The base set-up runs first because the rest builds on it: the two controllers are registered
  // as factories, then the snackbar and token are put into a known state.
  void SetUp() override {
    ServiceTest::SetUp();
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<PaymentController>([] { return new PaymentController; }, true);
    // The snackbar is a single instance shared by the tests in this process. A title left from an
    // earlier test could satisfy a wait such as the one for "Done" before the new answer has
    // arrived.
    CustomSnackBar::instance()->dismiss();
    // This token is what later checks expect as "Bearer tok-pay-1", so changing it means changing
    // those expectations as well.
    LocalStore::instance().setToken("tok-pay-1");
  }
  void TearDown() override {
    // A test may end with a request still in flight, and its continuation would then run during
    // the next test's set-up. Up to 8 s are given for both the checkout and the gateway list to
    // finish.
    QTest::qWaitFor([&] { return !pay().checkoutBusy() && !pay().gatewaysLoading(); }, 8000);
    // The flags can fall before the last queued events are delivered, so the event loop turns a
    // little longer.
    QTest::qWait(50);
  }
  // Looked up on each call, so the tests talk to the controller held by the registry and not to a
  // copy of their own.
  PaymentController& pay() { return *Registry::find<PaymentController>(); }
  CustomSnackBar& bar() { return *CustomSnackBar::instance(); }
  // A complete form. Its first name and e-mail differ from those of the saved address, which lets
  // a test tell whether a value came from the form or from the saved list.
  void fillForm() { pay().setForm("Sara Amel", "Benali", "12 Rue A", "typed@v.test", "+213555"); }
};

}  // namespace

TEST_F(PaymentTest, SavedAddressesLoadWithTheFirstInUse) {
  server.answer("/api/my-billing-address", 200, kAddresses);
  // waitFor turns an event loop until the coroutine ends, so the server's answer can be received
  // while the test stands at this line.
  const auto list = QCoro::waitFor(pay().getMyAddress());
  ASSERT_TRUE(list);
  EXPECT_EQ(pay().savedCount(), 2);
  EXPECT_FALSE(pay().checkoutBusy());
  EXPECT_EQ(pay().oldAddressId(), 7);
  EXPECT_EQ(pay().billingTracking(), "TRK-OLD");
  EXPECT_EQ(pay().billingEmail(), "sara@v.test");
  const auto sent = server.requestsTo("/api/my-billing-address");
  // The fatal check comes before sent[0] is read: with an empty record the index would be out of
  // range, and a non-fatal check would carry on into it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-pay-1");
  // Choosing the second: missing texts become "".
  pay().chooseAddress(1);
  // The argument is a zero-based position in the saved list, not an id: position 1 is the address
  // with id 9.
  EXPECT_EQ(pay().oldAddressId(), 9);
  EXPECT_EQ(pay().billingTracking(), "");
  EXPECT_EQ(pay().billingFirstName(), "");
  EXPECT_EQ(pay().billingLastName(), "Only");
  EXPECT_EQ(pay().savedAddressesForQml()[1].toMap()["subtitle"].toString(), "5 Nile St");

  // Refused: the "Error" snackbar with the server's message; the list stays.
  server.answer("/api/my-billing-address", 401, R"({"success":false,"message":"Unauthenticated."})");
  // A refusal is a normal return that converts to false, while the unreadable body further down
  // throws. Callers have to deal with both outcomes.
  EXPECT_FALSE(QCoro::waitFor(pay().getMyAddress()));
  EXPECT_TRUE(bar().visible());
  EXPECT_EQ(bar().message(), "Unauthenticated.");
  EXPECT_EQ(pay().savedCount(), 2);
  EXPECT_TRUE(pay().addressState()->failed());
  // An address without a country: the whole list does not read; busy ends, the list stays.
  server.answer("/api/my-billing-address", 200, R"({"data":[{"id":1,"first_name":"A"}]})");
  EXPECT_TRUE(throws<UnreadableAnswer>(pay().getMyAddress()));
  // The exception leaves the coroutine early, so this guards the clean-up on that path. A busy
  // flag left set would also make the fixture's tear-down wait out its full time.
  EXPECT_FALSE(pay().checkoutBusy());
  EXPECT_EQ(pay().savedCount(), 2);
}

TEST_F(PaymentTest, GatewaysAreWhitelistedAndTheFirstChosen) {
  // The rows are steps on one controller, not independent cases. The second row expects exactly
  // what the first one left behind, so reordering them or adding one in between changes what the
  // later rows must expect.
  const struct {
    int status;
    const char* body;
    std::vector<std::string> methods;
    const char* selected;
  } rows[] = {
      {200, R"({"data":[{"method":"Bkash","logo":null},{"method":"PayPal","logo":"http://x/p.png"},{"method":"paypal","logo":null},
                        {"method":"Wallet","logo":null}]})",
       {"PayPal", "Wallet"}, "PayPal"},
      // Refused: the list and the choice stay.
      {500, R"({"message":"down"})", {"PayPal", "Wallet"}, "PayPal"},
      // Nothing this client knows: nothing is left chosen.
      {200, R"({"data":[{"method":"Bkash","logo":null}]})", {}, ""},
  };
  // In the first row four gateways come in and two remain: "Bkash" goes, "PayPal" and "Wallet"
  // stay in the server's order, and the lower-case "paypal" adds no entry. The first one left,
  // "PayPal", becomes the choice.
  for (const auto& row : rows) {
    server.answer("/api/payment-gateways", row.status, row.body);
    QCoro::waitFor(pay().getPaymentList());
    std::vector<std::string> methods;
    // The method is optional in the parsed gateway. An absent one becomes "?", which matches no
    // expected list and so shows up as a mismatch.
    for (const auto& g : pay().gateways()) methods.push_back(g.method.value_or("?"));
    EXPECT_EQ(methods, row.methods) << row.body;
    EXPECT_EQ(pay().selectedMethod().toStdString(), row.selected) << row.body;
    EXPECT_FALSE(pay().gatewaysLoading());
  }
  // The gateway request carries the literal text "null" in place of a token even though the
  // fixture stored one. The other shop requests checked here carry the stored token.
  EXPECT_EQ(server.requestsTo("/api/payment-gateways")[0].header("Authorization"), "Bearer null");
}

TEST_F(PaymentTest, OrdersCarryTheCartTrackingAndTheirFieldsInOrder) {
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  // Deliberately different from the saved address's TRK-OLD, so the checks below can tell which of
  // the two trackings went into the order.
  pay().setCartTracking("TRK-CART");
  pay().setCheckoutAmount("150.5");
  server.answer("/api/make-order", 200, R"({"success":true,"type":"Paid","message":"Order created"})");

  QCoro::waitFor(pay().makeOrderOld());
  auto sent = server.requestsTo("/api/make-order");
  ASSERT_EQ(sent.size(), 1u);
  // The recorder keeps the multipart fields in the order they arrived, and the comparison is
  // exact: an added, missing or moved field fails it.
  EXPECT_EQ(sent[0].fieldOrder, (std::vector<std::string>{"tracking_id", "billing_address", "old_billing"}));
  EXPECT_EQ(sent[0].fields["tracking_id"], "TRK-CART");
  EXPECT_EQ(sent[0].fields["billing_address"], "previous");
  // The id of the address in use, the first of the loaded list, sent as text because every part of
  // the form is text.
  EXPECT_EQ(sent[0].fields["old_billing"], "7");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-pay-1");
  EXPECT_EQ(sent[0].header("ApiKey"), "TESTKEYABC");
  // rfind with position 0 can only match at the start, so a result of 0 means "begins with". The
  // boundary after the prefix is left open.
  EXPECT_EQ(sent[0].header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_EQ(bar().title(), "Done");
  EXPECT_EQ(bar().message(), "Order created");
  // The report names the order's tracking, and the address's names and e-mail.
  EXPECT_EQ(pay().billingTracking(), "TRK-CART");
  EXPECT_EQ(pay().billingEmail(), "sara@v.test");
  EXPECT_FALSE(pay().checkoutBusy());

  fillForm();
  // Drops the order recorded above, so the count of one below covers the new-address order alone.
  server.clear();
  QCoro::waitFor(pay().makeOrderNew());
  sent = server.requestsTo("/api/make-order");
  ASSERT_EQ(sent.size(), 1u);
  // The new-address order starts with the same three fields and adds the typed address. Here
  // old_billing is "0", because no saved address is meant, and country is "0", because this test
  // never loads the countries.
  EXPECT_EQ(sent[0].fieldOrder,
            (std::vector<std::string>{"tracking_id", "billing_address", "old_billing", "first_name", "last_name", "country",
                                      "city", "state", "address1", "phone", "email"}));
  EXPECT_EQ(sent[0].fields["billing_address"], "new");
  EXPECT_EQ(sent[0].fields["old_billing"], "0");
  EXPECT_EQ(sent[0].fields["first_name"], "Sara Amel");
  EXPECT_EQ(sent[0].fields["country"], "0");
  // The e-mail now comes from the form. The saved address still holds another one, so a controller
  // that kept reading the saved list would fail here.
  EXPECT_EQ(pay().billingEmail(), "typed@v.test");
  EXPECT_EQ(pay().billingFirstName(), "Sara Amel");
  EXPECT_EQ(pay().billingTracking(), "TRK-CART");
}

TEST_F(PaymentTest, AnOrderPressSendsOneRequestAndEmptyFieldsSendNone) {
  pay().setCartTracking("TRK-CART");
  server.answer("/api/make-order", 422, R"({"success":false,"message":"The selected country is invalid."})");
  // Only the phone is empty, which is enough to stop the order before anything is sent.
  pay().setForm("Sara", "Benali", "12 Rue A", "s@v.test", "");
  pay().createOrder();
  // That nothing was sent cannot be waited for as a condition, so a fixed time passes in which a
  // stray request would have reached the server.
  QTest::qWait(300);
  EXPECT_TRUE(server.requestsTo("/api/make-order").empty());
  EXPECT_EQ(bar().title(), "Error");
  EXPECT_EQ(bar().message(), "Please fill-up all the fields");

  fillForm();
  // Three presses in a row without returning to the event loop, so no answer can arrive between
  // them. The first sets the busy flag before it returns, and the other two, including the one
  // through proceedToPayment, must add no request.
  pay().createOrder();
  pay().createOrder();
  pay().proceedToPayment();
  EXPECT_TRUE(pay().checkoutBusy());
  QTest::qWaitFor([&] { return !pay().checkoutBusy(); }, 5000);
  EXPECT_EQ(server.requestsTo("/api/make-order").size(), 1u);
  EXPECT_EQ(bar().title(), "Failed");
  EXPECT_EQ(bar().message(), "The selected country is invalid.");
}

TEST_F(PaymentTest, PaymentReportsTheMapTextOnceAndSaysWhenRefused) {
  pay().setCheckoutAmount("150.0");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  server.answer("/api/make-payment/Wallet", 422, R"({"success":false,"message":"Insufficient wallet balance"})");
  pay().setSelectedMethod("Wallet");
  pay().continuePayment();
  pay().continuePayment();
  // Both conditions are needed: the server records the request before its answer has been handled,
  // and the snackbar texts checked below exist only after that handling.
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/Wallet").empty() && !pay().checkoutBusy(); }, 5000);
  const auto sent = server.requestsTo("/api/make-payment/Wallet");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fieldOrder, std::vector<std::string>{"response"});
  // The report is one field holding the map as plain text: no quotes, keys in a fixed order, and
  // the amount exactly as it was set. "150.0" therefore stays "150.0" and is not shortened to 150.
  EXPECT_EQ(sent[0].fields.at("response"), "{amount: 150.0, tracking: TRK-OLD}");
  EXPECT_EQ(bar().title(), "Failed");
  EXPECT_EQ(bar().message(), "Insufficient wallet balance");

  // An unknown method asks for one and sends nothing.
  server.clear();
  // A method name the controller has no way to pay with. The prompt appears as the snackbar's
  // title and "Error" as its message, and the wait that follows gives a stray request time to
  // show.
  pay().setSelectedMethod("FlutterWave");
  pay().continuePayment();
  EXPECT_EQ(bar().title(), "Select a payment method");
  EXPECT_EQ(bar().message(), "Error");
  QTest::qWait(200);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(PaymentTest, AcceptedPaymentReloadsTheCartAndSaysDone) {
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  server.answer("/api/make-payment/Wallet", 200, R"({"success":true,"message":"Payment successful"})");
  PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
  data["amount"] = "150.0";
  data["tracking"] = "TRK-1";
  // makePayment is called directly with its data, so neither an address nor a chosen method is
  // needed. The cart answer is set beforehand because an accepted payment asks for the cart again.
  QCoro::waitFor(pay().makePayment("Wallet", data));
  EXPECT_FALSE(pay().checkoutBusy());
  EXPECT_EQ(bar().title(), "Done");
  EXPECT_EQ(bar().message(), "Payment successful");
  // At least one request is asked for, not exactly one: the point is that the cart is reloaded,
  // not how often it is read.
  EXPECT_GE(server.requestsTo("/api/cart-list").size(), 1u);
}

TEST_F(PaymentTest, PickersChainAndDropALateListForAnEarlierPick) {
  // Egypt's id is sent as the string "2" while the others are numbers. Both forms must be read,
  // since the states are then asked for at the path ending in 2.
  server.answer("/api/countries", 200, R"({"data":[{"id":1,"name":"Algeria"},{"id":"2","name":"Egypt"},{"id":6,"name":"Monaco"}]})");
  server.answer("/api/states/1", 200, R"({"data":[{"id":11,"name":"Algiers"}]})");
  server.answer("/api/states/2", 200, R"({"data":[{"id":21,"name":"Cairo"},{"id":22,"name":"Giza"}]})");
  server.answer("/api/states/6", 200, R"({"data":[]})");
  server.answer("/api/cities/11", 200, R"({"data":[{"id":111,"name":"Bab Ezzouar"}]})");
  server.answer("/api/cities/21", 200, R"({"data":[{"id":211,"name":"Nasr City"}]})");
  server.answer("/api/cities/22", 404, R"({"message":"No cities"})");
  // The 800 ms delay holds back only Algeria's states, so they arrive after Egypt's and make a
  // late answer to an earlier pick.
  server.delay("/api/states/1", 800);
  // Algeria is picked first and its states are slow; Egypt is picked before they arrive.
  pay().startLoadPlaces();
  // Egypt may be picked only once the server has seen the request for Algeria's states. Picking
  // sooner could mean that request was never sent, and no late answer would exist to test.
  QTest::qWaitFor([&] { return !server.requestsTo("/api/states/1").empty(); }, 3000);
  // Pickers take positions in their list, not ids: position 1 is Egypt with id 2. Its states
  // arrive, the first one (21) is taken by itself, and its cities are loaded next.
  pay().startPickCountry(1);
  QTest::qWaitFor([&] { return pay().cityIndex() == 0 && !pay().statesLoading() && !pay().citiesLoading(); }, 3000);
  // Longer than the 800 ms delay, so Algeria's list has certainly had time to arrive before the
  // checks. Without this wait they would pass even if the late list replaced Egypt's.
  QTest::qWait(1200);
  ASSERT_EQ(pay().statesForQml().size(), 2);
  EXPECT_EQ(pay().statesForQml()[0].toMap()["name"].toString(), "Cairo");
  EXPECT_EQ(pay().citiesForQml()[0].toMap()["name"].toString(), "Nasr City");
  EXPECT_TRUE(server.requestsTo("/api/cities/11").empty()) << "the late list asked for nothing more";
  EXPECT_EQ(server.requestsTo("/api/countries")[0].header("Authorization"), "Bearer tok-pay-1");

  // A refused city list: "Error" with the message, and the placeholder.
  QCoro::waitFor(pay().pickState(1));
  EXPECT_EQ(bar().title(), "Error");
  EXPECT_EQ(bar().message(), "No cities");
  EXPECT_EQ(pay().citiesForQml()[0].toMap()["name"].toString(), "Null");
  // A country without states: "Null" for both, and ids 0 in the order.
  QCoro::waitFor(pay().pickCountry(2));
  EXPECT_EQ(pay().statesForQml()[0].toMap()["name"].toString(), "Null");
  EXPECT_EQ(pay().citiesForQml()[0].toMap()["name"].toString(), "Null");
  EXPECT_EQ(pay().stateIndex(), 0);
  EXPECT_EQ(pay().cityIndex(), 0);
  // The placeholder stands for id 0, and no cities may be requested for it.
  EXPECT_TRUE(server.requestsTo("/api/cities/0").empty());
  pay().setCartTracking("TRK-CART");
  // The order's outcome does not matter here, only the fields it carried, so a refusal serves as
  // well as a success.
  server.answer("/api/make-order", 500, R"({"message":"later"})");
  fillForm();
  // The placeholder ids do not count as empty fields: the order goes out with country 6 and with
  // state and city 0.
  pay().createOrder();
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-order").empty() && !pay().checkoutBusy(); }, 5000);
  const auto order = server.requestsTo("/api/make-order");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].fields.at("country"), "6");
  EXPECT_EQ(order[0].fields.at("state"), "0");
  EXPECT_EQ(order[0].fields.at("city"), "0");

  // A place id that is not a number: the list does not read, and nothing stays loading.
  server.answer("/api/states/1", 200, R"({"data":[{"id":"x","name":"Nowhere"}]})");
  server.delay("/api/states/1", 0);
  // Where "2" was read as a number above, "x" cannot be and makes the whole list unreadable. The
  // delay was set back to 0 first, as position 0 asks for the very address that was slow before.
  EXPECT_TRUE(throws<UnreadableAnswer>(pay().pickCountry(0)));
  EXPECT_FALSE(pay().statesLoading());
}

// The tests written below this function run too: TEST_F registers each test during static
// initialisation, before main starts.
int main(int argc, char** argv) {
  // Must come before the application object, which chooses its platform plugin while it is
  // constructed. With "offscreen" the tests need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The sockets, timers and waits in these tests depend on an event loop, and that needs an
  // application object which lives until the last test has ended.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

TEST_F(PaymentTest, ProviderPagesComeFromTheSettingsAndEndAtTheirAddresses) {
  pay().setCheckoutAmount("150.0");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  // Without settings: "Payment failed", nothing opened or sent.
  pay().setSelectedMethod("PayStack");
  pay().continuePayment();
  EXPECT_EQ(bar().title(), "Payment failed");
  EXPECT_TRUE(pay().providerPage().isEmpty());

  // The settings are copied, changed and set as a whole. The payments object is replaced, not
  // merged, so a provider key not listed here is absent for the rest of the test.
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  d.payments = QJsonObject{{"paystack_checkout_url", "http://127.0.0.1:9/checkout"},
                           {"paystack_public_key", "pk_test_1"},
                           {"paystack_currency", "ZAR"},
                           {"paystack_callback_url", origin + "/payments/paystack/return"},
                           {"sslcommerz_success_url", origin + "/payments/sslcommerz/success"},
                           {"sslcommerz_fail_url", origin + "/payments/sslcommerz/fail"},
                           {"sslcommerz_cancel_url", origin + "/payments/sslcommerz/cancel"}};
  Deployment::setCurrent(d);
  // Asking whether an end address may load is also what ends the flow: the answer is no, and the
  // outcome is read from the address's query. The short wait lets that outcome be handled before
  // the checks after each call.
  auto end = [&](const QString& url) {
    EXPECT_FALSE(pay().pageMayLoad(QUrl(url)));  // an end address never loads
    QTest::qWait(50);
  };

  // Paystack: the charge in the page's address; pages other than web pages never load.
  pay().continuePayment();
  // The charge travels in the page's query. The amount is in hundredths, so 150.0 becomes 15000,
  // while the report to the shop further down still says 150.0.
  const QUrlQuery charge(pay().providerPage());
  EXPECT_EQ(pay().providerPage().path(), "/checkout");
  EXPECT_EQ(charge.queryItemValue("amount"), "15000");
  EXPECT_EQ(charge.queryItemValue("email", QUrl::FullyDecoded), "sara@v.test");
  const QString reference = charge.queryItemValue("reference");
  // Only the prefix is fixed. The rest is read back from the page, because the return address and
  // the report have to name this same reference.
  EXPECT_TRUE(reference.startsWith("LMS-Android_"));
  EXPECT_TRUE(pay().pageMayLoad(QUrl("http://127.0.0.1:9/checkout/charge")));
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "chrome://settings"})
    EXPECT_FALSE(pay().pageMayLoad(QUrl(refused))) << refused;
  // Cancelled on the provider's side: "Payment cancelled", no report.
  end(origin + "/payments/paystack/return?reference=" + reference + "&status=cancelled");
  EXPECT_EQ(bar().title(), "Payment cancelled");
  EXPECT_TRUE(pay().providerPage().isEmpty());
  EXPECT_TRUE(server.requestsTo("/api/make-payment/PayStack").empty());
  // Paid: the report names the reference.
  server.answer("/api/make-payment/PayStack", 200, R"({"success":true,"message":"Paid"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  // A new flow after the cancelled one. Its reference is read again from the new page, since the
  // report must name the reference of the payment that went through.
  pay().continuePayment();
  const QString second = QUrlQuery(pay().providerPage()).queryItemValue("reference");
  end(origin + "/payments/paystack/return?trxref=" + second + "&reference=" + second + "&status=success");
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/PayStack").empty() && !pay().checkoutBusy(); }, 5000);
  const auto reported = server.requestsTo("/api/make-payment/PayStack");
  ASSERT_EQ(reported.size(), 1u);
  // This report names the method and the transaction but not the tracking, unlike the wallet's,
  // which has only amount and tracking.
  EXPECT_EQ(reported[0].fields.at("response"),
            "{amount: 150.0, payment_method: PayStack, transaction_id: " + second.toStdString() + "}");
  QTest::qWaitFor([&] { return bar().title() == "Done"; }, 5000);

  // SSLCommerz: the session for the billing tracking, its page, and its fail address.
  server.answer("/api/make-order-ssl", 200, R"({"success":true,"message":"","data":"http://127.0.0.1:9/EasyCheckOut/ab12"})");
  pay().setSelectedMethod("Sslcommerz");
  pay().continuePayment();
  // The page address is not known up front: the session is requested first, and the page appears
  // once the answer's "data" has supplied it.
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 5000);
  EXPECT_EQ(pay().providerPage(), QUrl("http://127.0.0.1:9/EasyCheckOut/ab12"));
  const auto session = server.requestsTo("/api/make-order-ssl");
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(session[0].header("Authorization"), "Bearer tok-pay-1");
  EXPECT_EQ(nlohmann::json::parse(session[0].body)["tracking_id"], "TRK-OLD");
  end(origin + "/payments/sslcommerz/fail?tran_id=TRK-OLD&status=FAILED");
  EXPECT_EQ(bar().title(), "Oops");
  EXPECT_EQ(bar().message(), "Payment failed");
  EXPECT_TRUE(server.requestsTo("/api/make-payment/Sslcommerz").empty());
  // A refused session: the page closes without a word.
  bar().dismiss();
  server.answer("/api/make-order-ssl", 502, R"({"success":false,"message":"SSLCommerz refused"})");
  pay().continuePayment();
  // The first session is still in the record, so the second request makes two. The record grows
  // before the answer is handled, hence the further 100 ms before checking that no page is open.
  QTest::qWaitFor([&] { return server.requestsTo("/api/make-order-ssl").size() == 2; }, 5000);
  QTest::qWait(100);
  EXPECT_TRUE(pay().providerPage().isEmpty());
  EXPECT_FALSE(pay().pageMayLoad(QUrl("http://127.0.0.1:9/EasyCheckOut/ab12")));  // no flow: nothing loads
  EXPECT_TRUE(server.requestsTo("/api/make-payment/Sslcommerz").empty());
}

namespace {
// Builds a card payment intent whose secret follows from its id: "pi_2" gives "pi_2_secret_s1".
// The last argument is spliced in as raw JSON, so it is either null or a complete object, never a
// bare string.
std::string intentJson(const std::string& id, const std::string& status, const std::string& next = "null") {
  return R"({"id":")" + id + R"(","object":"payment_intent","amount":15000,"client_secret":")" + id +
         R"(_secret_s1","payment_method":"pm_1","payment_method_options":{"card":{}},"payment_method_types":["card"],"status":")" +
         status + R"(","next_action":)" + next + "}";
}
}  // namespace

// The steps build on each other: the card form returns a payment method, an intent is created with
// it, then read and confirmed if it needs authentication, and read once more after that page. The
// request counts run on through the whole test because the record is never cleared.
TEST_F(PaymentTest, StripeCardIntentAuthenticationAndTheirOutcomes) {
  pay().setCheckoutAmount("150.0");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  pay().setSelectedMethod("Stripe");
  pay().continuePayment();
  EXPECT_EQ(bar().title(), "Payment failed");  // no settings: nothing opens
  EXPECT_TRUE(pay().stripeCardForm().isEmpty());

  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  // The shop and the provider's API are both the recording server here, so one record shows the
  // requests to either, told apart by their paths.
  d.serverOrigin = origin;
  d.payments = QJsonObject{{"stripe_api_url", origin},
                           {"stripe_publishable_key", "pk_test_9"},
                           {"stripe_secret_key", "sk_test_9"},
                           {"stripe_card_form_url", origin + "/v1/elements/card"},
                           {"stripe_card_return_url", origin + "/payments/stripe/card"}};
  Deployment::setCurrent(d);
  // Attached after the attempt without settings, so its count starts at 0 for the card form.
  // Argument 1 of the signal is the text shown to the user.
  QSignalSpy alerts(&pay(), &PaymentController::stripeAlert);
  pay().continuePayment();
  EXPECT_EQ(QUrlQuery(pay().stripeCardForm()).queryItemValue("key"), "pk_test_9");
  // The card form's returns never load; a failed check says which, and nothing is sent.
  EXPECT_FALSE(pay().stripePageMayLoad(QUrl(origin + "/payments/stripe/card?error=invalid_cvc")));
  QTest::qWaitFor([&] { return alerts.size() == 1; }, 2000);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0][1].toString(), "CVC not valid");
  EXPECT_TRUE(pay().stripePageMayLoad(QUrl(origin + "/v1/elements/card")));
  EXPECT_FALSE(pay().stripePageMayLoad(QUrl("javascript:alert(1)")));

  // The provider refuses the intent: "Something went wrong", busy ends.
  server.answer("/v1/payment_intents", 402, R"({"error":{"type":"card_error","message":"declined"}})");
  pay().stripeCardReturned(QUrl(origin + "/payments/stripe/card?payment_method=pm_1"));
  QTest::qWaitFor([&] { return alerts.size() == 2; }, 3000);
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_EQ(alerts[1][1].toString(), "Something went wrong");
  EXPECT_FALSE(pay().stripeBusy());
  const auto sent = server.requestsTo("/v1/payment_intents");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk_test_9");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // The body is compared as exact text, so field order and percent-encoding count. The amount is
  // 150.0 in hundredths, the currency is USD although the settings above name none, and the
  // receipt goes to the saved address's e-mail.
  EXPECT_EQ(sent[0].body, "amount=15000&currency=USD&payment_method=pm_1&automatic_payment_methods%5Benabled%5D=true&"
                          "return_url=" + QUrl::toPercentEncoding(origin).toStdString() +
                          "&confirm=true&receipt_email=sara%40v.test");

  // A card with an authentication page: confirmed, the page shown, its return reads the intent again; still
  // unpaid: the warning, and no report.
  server.answer("/v1/payment_intents", 200, intentJson("pi_2", "requires_action"));
  server.answer("/v1/payment_intents/pi_2", 200, intentJson("pi_2", "requires_action"));
  server.answer("/v1/payment_intents/pi_2/confirm", 200,
                intentJson("pi_2", "requires_action",
                           R"({"type":"redirect_to_url","redirect_to_url":{"url":")" + server.origin() + R"(/v1/authenticate/pi_2"}})"));
  pay().stripeCardReturned(QUrl(origin + "/payments/stripe/card?payment_method=pm_1"));
  QTest::qWaitFor([&] { return !pay().stripeAuthPage().isEmpty(); }, 3000);
  EXPECT_EQ(pay().stripeAuthPage().path(), "/v1/authenticate/pi_2");
  // The payment stays busy while the customer is on the authentication page, so a second card
  // return cannot start another intent meanwhile.
  EXPECT_TRUE(pay().stripeBusy());
  const auto read = server.requestsTo("/v1/payment_intents/pi_2");
  ASSERT_EQ(read.size(), 1u);
  // Reading the intent uses the publishable key together with the intent's client secret, whereas
  // creating it used the secret key.
  EXPECT_EQ(read[0].header("Authorization"), "Bearer pk_test_9");
  // The recorder gives the query with an "&" after each pair, so a single parameter ends in one
  // too.
  EXPECT_EQ(read[0].query, "client_secret=pi_2_secret_s1&");
  const auto confirmed = server.requestsTo("/v1/payment_intents/pi_2/confirm");
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].body, "client_secret=pi_2_secret_s1&payment_method=pm_1&return_url=" +
                                   QUrl::toPercentEncoding(origin).toStdString());
  // Changed before the return is reported: the intent is read a second time at the same address,
  // and that read has to find it still unpaid.
  server.answer("/v1/payment_intents/pi_2", 200, intentJson("pi_2", "requires_payment_method"));
  EXPECT_FALSE(pay().stripePageMayLoad(QUrl(origin + "?payment_intent=pi_2&redirect_status=failed")));
  QTest::qWaitFor([&] { return bar().title() == "Warning"; }, 3000);
  EXPECT_EQ(bar().title(), "Warning");
  EXPECT_TRUE(pay().stripeAuthPage().isEmpty());
  QTest::qWaitFor([&] { return !pay().stripeBusy(); }, 6000);
  EXPECT_FALSE(pay().stripeBusy());
  EXPECT_TRUE(server.requestsTo("/api/make-payment/Stripe").empty());

  // Paid at once: the success snackbar, and 4 s later one report with the intent's id.
  server.answer("/v1/payment_intents", 200, intentJson("pi_3", "succeeded"));
  server.answer("/v1/payment_intents/pi_3", 200, intentJson("pi_3", "succeeded"));
  server.answer("/api/make-payment/Stripe", 200, R"({"success":true,"message":"Paid"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  pay().stripeCardReturned(QUrl(origin + "/payments/stripe/card?payment_method=pm_1"));
  QTest::qWaitFor([&] { return bar().title() == "Success"; }, 3000);
  EXPECT_EQ(bar().title(), "Success");
  // Sent while the first payment is still waiting to report. If it were not ignored, it would
  // create a fourth intent; the count of three below stands for the refused one, pi_2 and pi_3.
  pay().stripeCardReturned(QUrl(origin + "/payments/stripe/card?payment_method=pm_1"));  // busy: ignored
  // The limit has to stay well above the 4 s that pass between the success message and the report.
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/Stripe").empty(); }, 7000);
  const auto reported = server.requestsTo("/api/make-payment/Stripe");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].fields.at("response"), "{amount: 150.0, payment_method: Stripe, transaction_id: pi_3}");
  EXPECT_EQ(server.requestsTo("/v1/payment_intents").size(), 3u);
  QTest::qWaitFor([&] { return bar().title() == "Done"; }, 5000);
}

TEST_F(PaymentTest, RazorpayOrderAtTheProviderThenItsCheckoutsEvents) {
  pay().setCheckoutAmount("150.0");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  const QString callback = origin + "/payments/razorpay/return";
  d.payments = QJsonObject{{"razorpay_api_url", origin},
                           {"razorpay_key_id", "rzp_test_1"},
                           {"razorpay_key_secret", "k"},
                           {"razorpay_checkout_url", origin + "/v1/checkout/embedded"},
                           {"razorpay_callback_url", callback}};
  Deployment::setCurrent(d);
  pay().setSelectedMethod("RazorPay");

  // The order refused by the provider: "Error", no checkout.
  server.answer("/v1/orders", 401, R"({"error":{"code":"BAD_REQUEST_ERROR","description":"Authentication failed"}})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return bar().title() == "Error"; }, 3000);
  EXPECT_EQ(bar().title(), "Error");
  EXPECT_TRUE(pay().providerPage().isEmpty());
  EXPECT_FALSE(pay().checkoutBusy());
  const auto sent = server.requestsTo("/v1/orders");
  ASSERT_EQ(sent.size(), 1u);
  // The order is made in hundredths and INR: 150.0 becomes 15000. The receipt is the tracking of
  // the billing address in use, as no cart tracking is set in this test.
  EXPECT_EQ(sent[0].body, R"({"amount":15000,"currency":"INR","receipt":"TRK-OLD"})");
  // Basic authentication is the base64 of "key id:key secret".
  EXPECT_EQ(sent[0].header("authorization"), "Basic " + QByteArray("rzp_test_1:k").toBase64().toStdString());
  // The recorder's header lookup distinguishes case, so this proves the name's spelling on the
  // wire and not that the header is missing.
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));  // sent in lower case
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");

  // The order made: its checkout; a declined card comes back with the reason, nothing is reported.
  server.answer("/v1/orders", 200, R"({"id":"order_9","entity":"order","amount":15000})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  EXPECT_EQ(QUrlQuery(pay().providerPage()).queryItemValue("order_id"), "order_9");
  // The callback tells success from failure by its query. The keys here decode to error[code] and
  // error[description], and the description is what the customer sees.
  EXPECT_FALSE(pay().pageMayLoad(QUrl(callback + "?error%5Bcode%5D=BAD_REQUEST_ERROR&error%5Bdescription%5D=Declined")));
  QTest::qWaitFor([&] { return pay().providerPage().isEmpty(); }, 2000);
  EXPECT_EQ(bar().title(), "Error");
  EXPECT_EQ(bar().message(), "Declined");
  EXPECT_TRUE(server.requestsTo("/api/make-payment/RazorPay").empty());

  // Paid: the report with the order and the signature. The server refuses it at first: "Failed" keeps the
  // provider's reference, and "Try again" sends the same report once more.
  server.answer("/api/make-payment/RazorPay", 503, R"({"success":false,"message":"Try later"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  // A paid return carries payment id, order id and signature. All three go into the report after
  // amount and tracking, in that order.
  EXPECT_FALSE(pay().pageMayLoad(
      QUrl(callback + "?razorpay_payment_id=pay_1&razorpay_order_id=order_9&razorpay_signature=5ig")));
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/RazorPay").empty() && !pay().checkoutBusy(); }, 5000);
  QTest::qWaitFor([&] { return bar().title() == "Failed"; }, 2000);
  EXPECT_EQ(bar().title(), "Failed");
  // The message has two parts: the server's own text on the first line, then a line ending in the
  // provider's payment id. The money has already been taken at that point, so the customer keeps
  // something to refer to.
  EXPECT_TRUE(bar().message().startsWith("Try later\n"));
  EXPECT_TRUE(bar().message().endsWith(": pay_1"));
  EXPECT_EQ(SnackBarAction::instance()->label(), "Try again");
  // The new answer must be in place before the action runs, or the second report would be refused
  // like the first.
  server.answer("/api/make-payment/RazorPay", 200, R"({"success":true,"message":"Paid"})");
  SnackBarAction::instance()->run();
  // The label is empty as soon as the action has been started, before the second report is
  // answered, so the same press is not offered twice.
  EXPECT_EQ(SnackBarAction::instance()->label(), "");
  QTest::qWaitFor([&] { return bar().title() == "Done"; }, 5000);
  const auto reported = server.requestsTo("/api/make-payment/RazorPay");
  // One refused report and one accepted, and the loop below requires both to carry the same text.
  // The retry repeats the stored report and creates no new order or payment.
  ASSERT_EQ(reported.size(), 2u);
  for (const auto& r : reported)
    EXPECT_EQ(r.fields.at("response"),
              "{amount: 150.0, tracking: TRK-OLD, razorpay_payment_id: pay_1, razorpay_order_id: order_9, "
              "razorpay_signature: 5ig}");
  // A wallet report has no provider reference: refused, no action.
  server.answer("/api/make-payment/Wallet", 422, R"({"success":false,"message":"Insufficient wallet balance"})");
  pay().setSelectedMethod("Wallet");
  pay().continuePayment();
  // Waits for the message and not the title, because the wallet's refusal text cannot be left over
  // from the steps before it.
  QTest::qWaitFor([&] { return bar().message() == "Insufficient wallet balance"; }, 5000);
  EXPECT_EQ(SnackBarAction::instance()->label(), "");
}

TEST_F(PaymentTest, AProviderOutOfReachIsNotTheServerOutOfReach) {
  pay().setCheckoutAmount("150.0");
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  // Nothing listens on port 9.
  d.payments = QJsonObject{{"razorpay_api_url", "http://127.0.0.1:9"},
                           {"razorpay_key_id", "rzp_test_1"},
                           {"razorpay_key_secret", "k"},
                           {"razorpay_checkout_url", origin + "/v1/checkout/embedded"},
                           {"razorpay_callback_url", origin + "/payments/razorpay/return"}};
  Deployment::setCurrent(d);
  pay().setSelectedMethod("RazorPay");
  pay().continuePayment();
  // The refused connection leads to the same "Error" title as an order the provider turned down,
  // with a general message in place of a reason.
  QTest::qWaitFor([&] { return bar().title() == "Error"; }, 5000);
  EXPECT_EQ(bar().message(), "Something went wrong");
  // Time for a probe that must not come. The check on "/" would mean nothing if it ran at once.
  QTest::qWait(300);
  // The server is not probed for it (an answer from it would say nothing about the provider either).
  EXPECT_TRUE(server.requestsTo("/").empty());
  EXPECT_TRUE(ConnectivityMonitor::instance()->online());
}

TEST_F(PaymentTest, PaypalTokenPaymentApprovalExecuteAndCancel) {
  // Set without decimals to show the two forms it takes: PayPal is given the total "120.00", while
  // the report to the shop repeats "120" as it was set.
  pay().setCheckoutAmount("120");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  d.payments = QJsonObject{{"paypal_api_url", origin},
                           {"paypal_client_id", "cid"},
                           {"paypal_client_secret", "csecret"},
                           {"paypal_return_url", origin + "/payments/paypal/return"},
                           {"paypal_cancel_url", origin + "/payments/paypal/cancel"}};
  Deployment::setCurrent(d);
  pay().setSelectedMethod("PayPal");
  // The created payment carries two links, picked by their "rel": approval_url is the page to show
  // the customer, execute is the address to call after approval.
  const std::string created = R"({"id":"PAYID-1","links":[{"href":")" + server.origin() +
                              R"(/checkoutnow?token=EC-1","rel":"approval_url"},{"href":")" + server.origin() +
                              R"(/v1/payments/payment/PAYID-1/execute","rel":"execute"}]})";

  // No token: the bar says so with "Close", the page keeps waiting, nothing is created.
  server.answer("/v1/oauth2/token", 401, R"({"error":"invalid_client"})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return bar().message() == "No access token"; }, 3000);
  EXPECT_EQ(SnackBarAction::instance()->label(), "Close");
  // Payment creation needs the token from the step before, so a refused token must stop the flow
  // here.
  EXPECT_TRUE(server.requestsTo("/v1/payments/payment").empty());
  const auto asked = server.requestsTo("/v1/oauth2/token");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Basic " + QByteArray("cid:csecret").toBase64().toStdString());
  EXPECT_EQ(asked[0].query, "grant_type=client_credentials&");
  // After the token failure the flow is still open and waiting. It is left explicitly so that the
  // next attempt starts afresh.
  pay().leaveProviderPage();

  // Created for the checkout amount; cancelled on PayPal's page: closed, no report.
  server.answer("/v1/oauth2/token", 200, R"({"access_token":"A21AA-tok","token_type":"Bearer"})");
  server.answer("/v1/payments/payment", 201, created);
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  EXPECT_EQ(pay().providerPage().path(), "/checkoutnow");
  const auto made = server.requestsTo("/v1/payments/payment");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].header("Authorization"), "Bearer A21AA-tok");
  EXPECT_EQ(nlohmann::json::parse(made[0].body)["transactions"][0]["amount"]["total"], "120.00");
  // Cancelling ends the flow without calling the execute address, so PayPal has a created payment
  // that was never carried out.
  EXPECT_FALSE(pay().pageMayLoad(QUrl(origin + "/payments/paypal/cancel?token=EC-1")));
  QTest::qWaitFor([&] { return pay().providerPage().isEmpty(); }, 2000);
  EXPECT_TRUE(server.requestsTo("/v1/payments/payment/PAYID-1/execute").empty());

  // Approved: executed for the payer, reported with the sale.
  server.answer("/v1/payments/payment/PAYID-1/execute", 200,
                R"({"state":"approved","transactions":[{"related_resources":[{"sale":{"id":"4RR959"}}]}]})");
  // The report's address ends in "Paypal" while the selected method is "PayPal". The two spellings
  // are separate, and an answer set under the other one would not be used.
  server.answer("/api/make-payment/Paypal", 200, R"({"success":true,"message":"Paid"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  // Only PayerID from the return is sent on, as the body's payer_id, to the execute link of the
  // payment created in this flow.
  EXPECT_FALSE(pay().pageMayLoad(QUrl(origin + "/payments/paypal/return?paymentId=PAYID-1&token=EC-1&PayerID=P1")));
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/Paypal").empty() && !pay().checkoutBusy(); }, 5000);
  const auto executed = server.requestsTo("/v1/payments/payment/PAYID-1/execute");
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].body, R"({"payer_id":"P1"})");
  const auto reported = server.requestsTo("/api/make-payment/Paypal");
  ASSERT_EQ(reported.size(), 1u);
  // The transaction is the sale's id, dug out of the nested execute answer, not the payment id
  // PAYID-1. The key's spelling is part of the text sent and is compared exactly.
  EXPECT_EQ(reported[0].fields.at("response"), "{amount: 120, tracking: TRK-OLD, transection_id: 4RR959}");
}

TEST_F(PaymentTest, InstamojoRequestPageReturnAndStatusCheck) {
  pay().setCheckoutAmount("150.5");
  server.answer("/api/my-billing-address", 200, kAddresses);
  QCoro::waitFor(pay().getMyAddress());
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  d.serverOrigin = origin;
  d.payments = QJsonObject{{"instamojo_api_url", origin + "/api/1.1"},
                           {"instamojo_api_key", "test_key"},
                           {"instamojo_auth_token", "test_token"}};
  Deployment::setCurrent(d);
  pay().setSelectedMethod("Instamojo");
  server.answer("/api/1.1/payment-requests/", 201,
                R"({"success":true,"payment_request":{"id":"r1","longurl":")" + server.origin() + R"(/@vellora/r1"}})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  // The page is the answer's long address with "embed=form" added to it.
  EXPECT_EQ(pay().providerPage().toString(), origin + "/@vellora/r1?embed=form");
  const auto asked = server.requestsTo("/api/1.1/payment-requests/");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("X-Api-Key"), "test_key");
  EXPECT_EQ(asked[0].header("X-Auth-Token"), "test_token");
  EXPECT_EQ(asked[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // The first 48 characters are enough to show three things: the amount is padded to two decimals
  // (150.5 becomes 150.50), the purpose is fixed, and first and last name are joined with no space
  // between them.
  EXPECT_EQ(asked[0].body.substr(0, 48), "amount=150.50&purpose=Order&buyer_name=SaraBenal");
  // Only the return address itself ends the page, not an address that merely contains it.
  EXPECT_TRUE(pay().pageMayLoad(QUrl(origin + "/@vellora/r1/pay?next=" + origin + "/instamojo-payment/status")));
  // Back with a payment that did not go through: the fixed message, no report.
  server.answer("/api/1.1/payments/MOJO1/", 200, R"({"success":true,"payment":{"payment_id":"MOJO1","status":"Failed"}})");
  // The return supplies the payment id, and the payment is then looked up at the provider under
  // that id. That lookup is why an answer for MOJO1 had to be set first.
  EXPECT_FALSE(pay().pageMayLoad(QUrl(origin + "/instamojo-payment/status?payment_id=MOJO1&payment_status=Failed")));
  // (The error snackbar writes its message first-capital, as every standard snackbar does.)
  const QString failed = CustomSnackBar::firstCapital("Payment cancelled/failed. Please try again.");
  QTest::qWaitFor([&] { return bar().message() == failed; }, 3000);
  EXPECT_EQ(bar().message(), failed);
  EXPECT_TRUE(pay().providerPage().isEmpty());
  EXPECT_EQ(server.requestsTo("/api/1.1/payments/MOJO1/")[0].header("X-Api-Key"), "test_key");
  EXPECT_TRUE(server.requestsTo("/api/make-payment/Instamojo").empty());
  // Credited: reported with the payment's id.
  server.answer("/api/1.1/payments/MOJO2/", 200, R"({"success":true,"payment":{"payment_id":"MOJO2","status":"Credit"}})");
  server.answer("/api/make-payment/Instamojo", 200, R"({"success":true,"message":"Paid"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  EXPECT_FALSE(pay().pageMayLoad(QUrl(origin + "/instamojo-payment/status?payment_id=MOJO2&payment_status=Credit")));
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/Instamojo").empty() && !pay().checkoutBusy(); }, 5000);
  const auto reported = server.requestsTo("/api/make-payment/Instamojo");
  ASSERT_EQ(reported.size(), 1u);
  // The report keeps the amount as it was set, 150.5, although the provider was sent 150.50.
  EXPECT_EQ(reported[0].fields.at("response"), "{amount: 150.5, payment_method: Instamojo, transaction_id: MOJO2}");
}

TEST_F(PaymentTest, PaytmTokenOnTheWireThenThePagesPostedAnswerReported) {
  pay().setCheckoutAmount("150.5");
  pay().setCartTracking("TRK-CART");
  // The session's own profile load gives the same student as the one set here, whichever ends last.
  server.answer("/api/user", 200, R"({"success":true,"data":{"id":42,"name":"Sara Benali","email":"sara@v.test"}})");
  User me;
  me.id = 42;
  // The user's id becomes user_id in the token request. No saved address is loaded here, so the
  // order id comes from the cart's tracking.
  Registry::find<DashboardController>()->setCurrentUser(me);
  Deployment d = Deployment::current();
  const QString origin = QString::fromStdString(server.origin());
  d.payments = QJsonObject{{"paytm_mid", "VELLORA0123456789ABC"},
                           {"paytm_callback_url", origin + "/theia/paytmCallback?"},
                           {"paytm_gateway_url", origin},
                           {"paytm_staging", true}};
  Deployment::setCurrent(d);
  pay().setSelectedMethod("PayTM");
  // Refused: the fixed title with the server's message; the transaction still starts, with no token.
  server.answer("/api/paytm-order-generate", 500, R"({"success":false,"message":"Paytm is down"})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  EXPECT_EQ(bar().title(), "Failed to create TXN Token");
  EXPECT_EQ(bar().message(), "Paytm is down");
  // The page opens even without a token, so an open page is no sign that the token request
  // succeeded.
  EXPECT_EQ(QUrlQuery(pay().providerPage()).queryItemValue("txnToken"), "");
  const auto asked = server.requestsTo("/api/paytm-order-generate");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer tok-pay-1");
  EXPECT_EQ(asked[0].header("Accept"), "application/json");
  // This request leaves the ApiKey header without a value, unlike the order request, which carries
  // the key.
  EXPECT_EQ(asked[0].header("ApiKey"), "");
  EXPECT_EQ(asked[0].fieldOrder, (std::vector<std::string>{"user_id", "amount", "currency", "order_id"}));
  EXPECT_EQ(asked[0].fields.at("user_id"), "42");
  EXPECT_EQ(asked[0].fields.at("amount"), "150.5");
  EXPECT_EQ(asked[0].fields.at("currency"), "INR");
  EXPECT_EQ(asked[0].fields.at("order_id"), "TRK-CART");
  // The flow without a token is still open. Leaving it reports nothing and clears the page, so the
  // next wait for a page cannot be met by the old one.
  pay().leaveProviderPage();
  EXPECT_TRUE(server.requestsTo("/api/make-payment/PayTM").empty());

  server.answer("/api/paytm-order-generate", 200,
                R"({"success":true,"paytm":{"head":{"version":"v1"},"body":{"resultInfo":{"resultStatus":"S"},"txnToken":"tok 1"}}})");
  pay().continuePayment();
  QTest::qWaitFor([&] { return !pay().providerPage().isEmpty(); }, 3000);
  const QUrl page = pay().providerPage();
  EXPECT_EQ(page.path(), "/theia/api/v1/showPaymentPage");
  // The token contains a space on purpose: it has to be encoded in the page's address, and full
  // decoding must give the same text back.
  EXPECT_EQ(QUrlQuery(page).queryItemValue("txnToken", QUrl::FullyDecoded), "tok 1");
  EXPECT_EQ(QUrlQuery(page).queryItemValue("orderId"), "TRK-CART");
  // The page posts its answer to the callback: the post is stopped, the fields are read off the page.
  QSignalSpy wanted(&pay(), &PaymentController::postedFieldsWanted);
  EXPECT_FALSE(pay().pageMayLoad(QUrl(origin + "/theia/paytmCallback?ORDER_ID=TRK-CART")));
  QTest::qWaitFor([&] { return wanted.count() == 1; }, 2000);
  server.answer("/api/make-payment/PayTM", 200, R"({"success":true,"message":"Paid"})");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  // The text lists the page's forms with their actions and fields. Two are given so that the right
  // one must be chosen: the form posting to the callback is reported, while the card number in the
  // other form must not reach the shop.
  pay().postedFieldsRead(QStringLiteral(R"([{"action":"%1/theia/api/v1/processTransaction","fields":[["number","4084"]]},
      {"action":"%1/theia/paytmCallback?ORDER_ID=TRK-CART","fields":[["ORDERID","TRK-CART"],["STATUS","TXN_SUCCESS"],["TXNID","2026ab"]]}])")
                             .arg(origin));
  QTest::qWaitFor([&] { return !server.requestsTo("/api/make-payment/PayTM").empty() && !pay().checkoutBusy(); }, 5000);
  const auto reported = server.requestsTo("/api/make-payment/PayTM");
  ASSERT_EQ(reported.size(), 1u);
  // The report consists of the posted fields alone, in page order. Amount and tracking are not
  // added, as they are for a wallet payment.
  EXPECT_EQ(reported[0].fields.at("response"), "{ORDERID: TRK-CART, STATUS: TXN_SUCCESS, TXNID: 2026ab}");
  EXPECT_TRUE(pay().providerPage().isEmpty());
}
