// The checkout's rules: the report's map text, the name split, minor units, the main-unit total, the
// payment button's dispatch, address matching, the schemes a payment page may load, the place filter, and no
// provider key in the program.
#include "PaymentController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrlQuery>

using PaymentRules::PaymentData;

// Keys go in out of alphabetical order (tracking before amount), so a map type that sorts its keys
// would fail the last row. Strings are written without quotes, nullptr becomes null, and nested
// objects and arrays follow the same rules inside their own brackets.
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

// Blanks around the name are dropped, the last word becomes the last name and everything before it
// the first name. A single word gives two empty parts: "Sara" lands in neither.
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
    // The names pass through fromUtf8 and back through toStdString because the Arabic row has to
    // compare as UTF-8 bytes with its literal.
    const auto [first, last] = PaymentRules::splitName(QString::fromUtf8(row.name));
    EXPECT_EQ(first.toStdString(), row.first) << row.name;
    EXPECT_EQ(last.toStdString(), row.last) << row.name;
  }
}

// The 19.99 row tells rounding from truncation: in binary floating point 19.99 * 100 falls just
// under 1999, and cutting it off would charge 1998. "nan" has its own row because Qt's own number
// parsing accepts that word, so a successful conversion alone does not make an amount.
TEST(PaymentRules, AmountsInMinorAndMainUnitsRoundToTheCent) {
  const struct {
    const char* amount;
    // An empty optional stands for text that is no amount, which keeps it apart from a readable
    // amount of zero.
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

// The method text is matched exactly, case included: "PayPal" starts a flow while "paypal" falls
// to Flow::None, as do an unlisted name and an empty choice. Flow::None still has a title, which
// asks for a method, but an empty report name.
TEST(PaymentRules, DispatchByExactMethod) {
  using PaymentRules::Flow;
  const struct {
    const char* method;
    Flow flow;
    const char* title;
    // The flag does not follow from the title's language: the English titles of Instamojo and
    // Sslcommerz carry false, just as Stripe's Arabic one does.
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
    // The report name is taken from the flow, not from the method text, and the two can differ:
    // the method "PayPal" reports as "Paypal". The fault test counts requests under
    // /api/make-payment/ by these same spellings.
    EXPECT_EQ(PaymentRules::reportName(d.flow).toStdString(), row.report) << row.method;
  }
}

// The address is compared part by part, not as text. A search for the target inside the text would
// accept the row that carries it in its query, and a prefix test would accept the one ending in
// /extra. Host case and an explicit :443 on https make no difference, while another scheme or port
// does.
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
  // "not an address" parses as a relative address without scheme or host, so it has to fail the
  // comparison like the others.
  for (const auto& row : rows)
    EXPECT_EQ(PaymentRules::reaches(QUrl(QString::fromUtf8(row.url)), target), row.reached) << row.url;
}

// The scheme alone does not decide: about:blank loads while about:config does not. Local files,
// inline data, scripts and app links such as upi: stay out of the view.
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

// The number is appended with all its digits. 1700000000123 does not fit in 32 bits, so a narrower
// type on the way would change the reference that paystackSucceeded later compares with the
// provider's return.
TEST(PaymentRules, PaystackReferenceCarriesTheTime) {
  EXPECT_EQ(PaymentRules::paymentReference(1700000000123).toStdString(), "LMS-Android_1700000000123");
}

TEST(PaymentRules, PaystackCheckoutCarriesTheChargeAndNeedsUsableSettings) {
  // These settings use plain http and are still usable because their host is this machine; the
  // refused rows below show the same scheme turned down for another host.
  const PaymentRules::PaystackSettings good{"http://127.0.0.1:4100/checkout", "pk_test_abc", "ZAR",
                                            "http://127.0.0.1:4200/payments/paystack/return"};
  // The amount goes in as the checkout's text and comes out in minor units, "19.99" as 1999. The
  // address has a "+" and an "@" to exercise the encoding of the query.
  const QUrl url = PaymentRules::paystackCheckout(good, "19.99", "sara+pay@vellora.test", "LMS-Android_7");
  ASSERT_FALSE(url.isEmpty());
  EXPECT_EQ(url.host(), "127.0.0.1");
  EXPECT_EQ(url.path(), "/checkout");
  const QUrlQuery q(url);
  EXPECT_EQ(q.queryItemValue("amount"), "1999");
  EXPECT_EQ(q.queryItemValue("currency"), "ZAR");
  EXPECT_EQ(q.queryItemValue("key"), "pk_test_abc");
  EXPECT_EQ(q.queryItemValue("reference"), "LMS-Android_7");
  // "+" and "&" reach the provider as they were typed.
  EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains("email=sara%2Bpay%40vellora.test"));
  // Full decoding is asked for because the default form may leave some characters of an address
  // percent-encoded, and the comparison would then fail on spelling alone.
  EXPECT_EQ(q.queryItemValue("callback_url", QUrl::FullyDecoded), good.callbackUrl);

  // Each row spoils one thing in an otherwise usable call, so a failure points at a single rule.
  // Refusal is an empty address, which a caller has to test for before showing a page.
  const struct {
    PaymentRules::PaystackSettings settings;
    QString amount;
  } refused[] = {
      {{"", "pk", "ZAR", good.callbackUrl}, "10"},                                   // no checkout address
      {{"http://pay.example.com/checkout", "pk", "ZAR", good.callbackUrl}, "10"},    // plain http off this machine
      {{"file:///tmp/checkout.html", "pk", "ZAR", good.callbackUrl}, "10"},          // not a web address
      {{good.checkoutUrl, "", "ZAR", good.callbackUrl}, "10"},                       // no public key
      {{good.checkoutUrl, "pk", "ZAR", "pay.example.com/return"}, "10"},             // a return without a scheme
      {good, "ten"},                                                                 // an amount that does not read
      {good, "0"},                                                                   // nothing to pay
  };
  for (const auto& row : refused)
    EXPECT_TRUE(PaymentRules::paystackCheckout(row.settings, row.amount, "a@b.c", "R").isEmpty())
        << row.settings.checkoutUrl.toStdString() << " " << row.amount.toStdString();
  // The counterpart of the plain http row: a host other than this machine is accepted once both
  // addresses are https, so it is the scheme that was refused there, not the host.
  EXPECT_FALSE(PaymentRules::paystackCheckout({"https://checkout.example.com/pay", "pk", "NGN",
                                               "https://lms.example.com/return"},
                                              "10", "a@b.c", "R")
                   .isEmpty());
}

TEST(PaymentRules, AProviderPageEndsAtTheFlowsAddresses) {
  // The order of this list matters, because endReached answers with the position of the address
  // reached: 0 for success, 1 for fail, 2 for cancel, and -1 while the page is still under way.
  const QList<QUrl> ends{QUrl("http://127.0.0.1:4200/payments/sslcommerz/success"),
                         QUrl("http://127.0.0.1:4200/payments/sslcommerz/fail"),
                         QUrl("http://127.0.0.1:4200/payments/sslcommerz/cancel")};
  const struct {
    const char* url;
    int end;
  } rows[] = {
      {"http://127.0.0.1:4200/payments/sslcommerz/success?tran_id=T&status=VALID", 0},
      {"http://127.0.0.1:4200/payments/sslcommerz/fail", 1},
      {"http://127.0.0.1:4200/payments/sslcommerz/cancel#top", 2},
      {"http://127.0.0.1:4201/payments/sslcommerz/success", -1},                // another port
      {"http://127.0.0.1:4200/payments/sslcommerz/success/extra", -1},          // a longer path
      {"http://127.0.0.1:4100/EasyCheckOut/ab12?next=http://127.0.0.1:4200/payments/sslcommerz/success", -1},
  };
  // The query and the fragment are left out of the match, so success?tran_id=T gives 0 and
  // cancel#top gives 2. For the same reason the last row gives -1: it only mentions the success
  // address in its query.
  for (const auto& row : rows) EXPECT_EQ(PaymentRules::endReached(QUrl(row.url), ends), row.end) << row.url;

  // Paystack's return: success only for the charge this flow started.
  EXPECT_TRUE(PaymentRules::paystackSucceeded(QUrl("http://h/r?trxref=R1&reference=R1&status=success"), "R1"));
  EXPECT_FALSE(PaymentRules::paystackSucceeded(QUrl("http://h/r?reference=R1&status=cancelled"), "R1"));
  // A success for another charge does not count: the returned reference R2 is not the R1 this flow
  // started.
  EXPECT_FALSE(PaymentRules::paystackSucceeded(QUrl("http://h/r?reference=R2&status=success"), "R1"));
  // Two empty references are equal as text, yet they must not make a success; otherwise a flow
  // without a reference would accept a return that names no charge.
  EXPECT_FALSE(PaymentRules::paystackSucceeded(QUrl("http://h/r?reference=&status=success"), ""));

  // The title row.
  EXPECT_EQ(PaymentController::pageHost(QUrl("https://checkout.example.com/pay?x=1")), "checkout.example.com");
  // The port is shown when the address names one, so two local pages on different ports can be
  // told apart in the title row.
  EXPECT_EQ(PaymentController::pageHost(QUrl("http://127.0.0.1:4100/checkout")), "127.0.0.1:4100");
  EXPECT_EQ(PaymentController::pageHost(QUrl("about:blank")), "");
  EXPECT_TRUE(PaymentController::pageSecure(QUrl("https://checkout.example.com/")));
  // This goes by the scheme: a loopback page over plain http may load in the view and is still not
  // shown as secure.
  EXPECT_FALSE(PaymentController::pageSecure(QUrl("http://127.0.0.1:4100/checkout")));
}

TEST(PaymentRules, StripeCardFormAndItsReturn) {
  PaymentRules::StripeSettings s{"http://127.0.0.1:9", "pk_test_A+B", "sk_test_1", "http://127.0.0.1:9/v1/elements/card",
                                 "http://127.0.0.1:8/payments/stripe/card", "http://127.0.0.1:8"};
  const QUrl form = PaymentRules::stripeCardForm(s);
  // The key contains a "+" on purpose. In a form query a bare "+" reads as a blank, so it has to
  // travel as %2B, which the next check looks for in the encoded address.
  EXPECT_EQ(QUrlQuery(form).queryItemValue("key", QUrl::FullyDecoded), "pk_test_A+B");
  EXPECT_EQ(form.toString(QUrl::FullyEncoded).contains("pk_test_A%2BB"), true);
  EXPECT_EQ(QUrlQuery(form).queryItemValue("return_url", QUrl::FullyDecoded), s.cardReturnUrl);
  // The loop walks over pointers to members, so one body can break a different setting each time.
  // The secret key is emptied; the two addresses become plain http on another host, which is
  // refused as for Paystack.
  for (auto broken : {&PaymentRules::StripeSettings::secretKey, &PaymentRules::StripeSettings::apiUrl,
                      &PaymentRules::StripeSettings::serverOrigin}) {
    // A fresh copy for each pass keeps the earlier breakage from adding up, so every refusal is
    // due to one setting.
    PaymentRules::StripeSettings b = s;
    b.*broken = broken == &PaymentRules::StripeSettings::secretKey ? QString() : QStringLiteral("http://pay.example.com");
    EXPECT_TRUE(PaymentRules::stripeCardForm(b).isEmpty());
  }
  const struct {
    const char* query;
    const char* method;
    const char* problem;
  } rows[] = {
      {"payment_method=pm_1", "pm_1", ""},
      {"error=invalid_cvc", "", "CVC not valid"},
      {"error=invalid_expiry", "", "Date not valid"},
      {"error=invalid_number", "", "Number not valid"},
      {"", "", "Number not valid"},
  };
  // A return gives either a payment method or a problem, never both in these rows. A return with
  // neither parameter is read as a wrong number, so the student still gets a message.
  for (const auto& r : rows) {
    const auto card = PaymentRules::stripeCardResult(QUrl(s.cardReturnUrl + "?" + r.query));
    EXPECT_EQ(card.paymentMethod, r.method) << r.query;
    EXPECT_EQ(card.problem, r.problem) << r.query;
  }
}

TEST(PaymentRules, StripeIntentFieldsInOrderWithTheAmountInCents) {
  // "150.75" becomes 15075 cents. The fields are an ordered list, not a map, because the encoded
  // text below is compared whole, and the brackets in a field name are percent-encoded like the
  // values.
  const auto fields = PaymentRules::stripeIntentFields("150.75", "pm_1", "http://127.0.0.1:8", "a+b@v.test");
  ASSERT_TRUE(fields);
  EXPECT_EQ(PaymentRules::formEncoded(*fields),
            "amount=15075&currency=USD&payment_method=pm_1&automatic_payment_methods%5Benabled%5D=true&"
            "return_url=http%3A%2F%2F127.0.0.1%3A8&confirm=true&receipt_email=a%2Bb%40v.test");
  // front() is the amount only because the fields keep their order with the amount first; 19.99
  // has to come out as 1999 here too.
  EXPECT_EQ(PaymentRules::stripeIntentFields("19.99", "pm", "", "")->front().second, "1999");
  EXPECT_FALSE(PaymentRules::stripeIntentFields("ten", "pm", "", ""));
}

TEST(PaymentRules, StripeIntentReadsOnlyAPaymentIntent) {
  const std::string good =
      R"({"id":"pi_1","object":"payment_intent","amount":15075,"client_secret":"pi_1_secret_x","created":1,
          "livemode":false,"payment_method":"pm_1","payment_method_options":{"card":{"request_three_d_secure":"automatic"}},
          "payment_method_types":["card"],"status":"requires_action",
          "next_action":{"type":"redirect_to_url","redirect_to_url":{"url":"http://127.0.0.1:9/v1/authenticate/pi_1"}}})";
  // The authentication page is read from next_action.redirect_to_url.url, three levels down, while
  // the id and the client secret sit at the top of the reply.
  const auto intent = PaymentRules::stripeIntentFromJson(QByteArray::fromStdString(good));
  ASSERT_TRUE(intent);
  EXPECT_EQ(intent->id, "pi_1");
  EXPECT_EQ(intent->clientSecret, "pi_1_secret_x");
  EXPECT_EQ(intent->authenticationPage, QUrl("http://127.0.0.1:9/v1/authenticate/pi_1"));
  // Being valid JSON is not enough. The rows cover a provider's error object, each of the two
  // payment method fields missing, and fields present with the wrong type: a number in the list of
  // types, an amount as text, an id as a number.
  for (const char* bad : {
           R"({"error":{"type":"card_error","message":"Your card was declined."}})",
           R"({"id":"pi_1","payment_method_options":{}})",
           R"({"id":"pi_1","payment_method_types":["card"]})",
           R"({"id":"pi_1","payment_method_types":[1],"payment_method_options":{}})",
           R"({"id":"pi_1","amount":"150","payment_method_types":[],"payment_method_options":{}})",
           R"({"id":7,"payment_method_types":[],"payment_method_options":{}})",
           "not json",
       })
    EXPECT_FALSE(PaymentRules::stripeIntentFromJson(bad)) << bad;
  // The intent's id is the part of the client secret before "_secret_"; text without that mark
  // gives an empty id instead of the whole text.
  EXPECT_EQ(PaymentRules::stripeIntentId("pi_1_secret_x"), "pi_1");
  EXPECT_EQ(PaymentRules::stripeIntentId("nothing"), "");
  using PaymentRules::StripeNext;
  // Two statuses lead to Confirm. A status that needs a new payment method stops the flow, and so
  // does an empty one, so a reply without a status is not taken for a payment.
  EXPECT_EQ(PaymentRules::stripeNext("succeeded"), StripeNext::Succeeded);
  EXPECT_EQ(PaymentRules::stripeNext("requires_action"), StripeNext::Confirm);
  EXPECT_EQ(PaymentRules::stripeNext("requires_confirmation"), StripeNext::Confirm);
  EXPECT_EQ(PaymentRules::stripeNext("requires_payment_method"), StripeNext::Stop);
  EXPECT_EQ(PaymentRules::stripeNext(""), StripeNext::Stop);
}

TEST(PaymentRules, RazorpayOrderCheckoutAndItsReturn) {
  // The whole body is compared as text, key order included. "150.75" is sent as the whole number
  // 15075; an empty receipt is allowed, but an amount that does not read gives no body at all.
  EXPECT_EQ(*PaymentRules::razorpayOrderBody("150.75", "TRK-1"), R"({"amount":15075,"currency":"INR","receipt":"TRK-1"})");
  EXPECT_EQ(*PaymentRules::razorpayOrderBody("19.99", ""), R"({"amount":1999,"currency":"INR","receipt":""})");
  EXPECT_FALSE(PaymentRules::razorpayOrderBody("ten", "TRK-1"));
  PaymentRules::RazorpaySettings s{"http://127.0.0.1:9", "rzp_test_abc", "s3cret", "http://127.0.0.1:9/v1/checkout/embedded",
                                   "http://127.0.0.1:8/payments/razorpay/return"};
  // HTTP Basic authentication: the key id and the secret are joined by a colon and then encoded in
  // Base64, after the word Basic and a blank.
  EXPECT_EQ(PaymentRules::razorpayAuthorization(s), "Basic " + QByteArray("rzp_test_abc:s3cret").toBase64());
  // Unlike the order body, the checkout takes an amount already in minor units: 15075 goes into
  // the page unchanged, without a second conversion.
  const QUrlQuery page(PaymentRules::razorpayCheckout(s, 15075, "order_1"));
  EXPECT_EQ(page.queryItemValue("key_id"), "rzp_test_abc");
  EXPECT_EQ(page.queryItemValue("amount"), "15075");
  EXPECT_EQ(page.queryItemValue("order_id"), "order_1");
  EXPECT_EQ(page.queryItemValue("name", QUrl::FullyDecoded), QString::fromUtf8("فيلورا"));
  EXPECT_EQ(page.queryItemValue("callback_url", QUrl::FullyDecoded), s.callbackUrl);
  EXPECT_TRUE(PaymentRules::razorpayCheckout(s, 15075, "").isEmpty());  // no order, no checkout
  s.checkoutUrl = "http://pay.example.com/checkout";
  EXPECT_TRUE(PaymentRules::razorpayCheckout(s, 15075, "order_1").isEmpty());

  const struct {
    const char* query;
    const char* payment;
    const char* error;
  } rows[] = {
      {"razorpay_payment_id=pay_1&razorpay_order_id=order_1&razorpay_signature=ab12", "pay_1", ""},
      {"error%5Bcode%5D=BAD_REQUEST_ERROR&error%5Bdescription%5D=Declined%20by%20bank", "", "Declined by bank"},
      {"razorpay_payment_id=pay_1&razorpay_order_id=order_1", "", "Payment processing cancelled by user"},
      {"", "", "Payment processing cancelled by user"},
  };
  // A payment id counts only when the order id and the signature come with it: the row without a
  // signature ends as cancelled, the same as an empty return. The provider's own description is
  // preferred when it sends one, in the bracketed error fields.
  for (const auto& r : rows) {
    const auto outcome = PaymentRules::razorpayOutcome(QUrl(s.callbackUrl + "?" + r.query));
    EXPECT_EQ(outcome.paymentId, r.payment) << r.query;
    EXPECT_EQ(outcome.error, r.error) << r.query;
  }
}

TEST(PaymentRules, PaypalPaymentForTheCheckoutAmountAndItsLinks) {
  const PaymentRules::PaypalSettings s{"http://127.0.0.1:9", "id", "secret", "http://127.0.0.1:8/payments/paypal/return",
                                       "http://127.0.0.1:8/payments/paypal/cancel"};
  // The checkout amount (after a coupon), with two decimals.
  EXPECT_EQ(PaymentRules::paypalOrderParams("120", s)->dump(),
            R"({"intent":"sale","payer":{"payment_method":"paypal"},"transactions":[{"amount":{"total":"120.00",)"
            R"("currency":"USD","details":{"subtotal":"120.00"}},"description":"The payment transaction description.",)"
            R"("payment_options":{"allowed_payment_method":"INSTANT_FUNDING_SOURCE"}}],)"
            R"("note_to_payer":"Contact us for any questions on your order.","redirect_urls":)"
            R"({"return_url":"http://127.0.0.1:8/payments/paypal/return","cancel_url":"http://127.0.0.1:8/payments/paypal/cancel"}})");
  EXPECT_EQ((*PaymentRules::paypalOrderParams("150.5", s))["transactions"][0]["amount"]["total"], "150.50");
  EXPECT_FALSE(PaymentRules::paypalOrderParams("x", s));

  // The links are found by their rel and not by their position; "self" stands first here so that
  // taking the first link would fail.
  const auto links = PaymentRules::paypalLinks(
      R"({"id":"PAYID-1","links":[{"href":"http://p/self","rel":"self"},{"href":"http://p/approve","rel":"approval_url"},)"
      R"({"href":"http://p/execute","rel":"execute"}]})");
  ASSERT_TRUE(links);
  EXPECT_EQ(links->approvalUrl, "http://p/approve");
  EXPECT_EQ(links->executeUrl, "http://p/execute");
  // A list without an approval link still gives a result, with an empty approvalUrl, so a caller
  // must check the address as well as the optional. An empty or absent list gives no result.
  EXPECT_EQ(PaymentRules::paypalLinks(R"({"links":[{"href":"http://p/self","rel":"self"}]})")->approvalUrl, "");
  EXPECT_FALSE(PaymentRules::paypalLinks(R"({"links":[]})"));
  EXPECT_FALSE(PaymentRules::paypalLinks(R"({"id":"PAYID-1"})"));
  // The sale's id lies under the first transaction's first related resource; an empty list on the
  // way gives an empty id and no error.
  EXPECT_EQ(PaymentRules::paypalSaleId(R"({"transactions":[{"related_resources":[{"sale":{"id":"4RR959"}}]}]})"), "4RR959");
  EXPECT_EQ(PaymentRules::paypalSaleId(R"({"transactions":[]})"), "");
  // The key is spelled "transection_id" in the report data, and the lookup depends on that
  // spelling.
  EXPECT_EQ(PaymentRules::providerReference({{"amount", "1"}, {"transection_id", "4RR959"}}), "4RR959");
  EXPECT_EQ(PaymentRules::providerReference({{"amount", "1"}, {"tracking", "T"}}), "");
}

TEST(PaymentRules, InstamojoRequestPageAndStatusVerdict) {
  const auto fields = PaymentRules::instamojoRequestFields("150.5", "Sara Amel", "Benali", "s@v.test",
                                                           "http://127.0.0.1:8/instamojo-payment/status");
  ASSERT_TRUE(fields);
  EXPECT_EQ(PaymentRules::formEncoded(*fields),
            "amount=150.50&purpose=Order&buyer_name=Sara%20AmelBenali&email=s%40v.test&allow_repeated_payments=true&"
            "send_email=false&send_sms=false&redirect_url=http%3A%2F%2F127.0.0.1%3A8%2Finstamojo-payment%2Fstatus");
  // Instamojo takes the amount in main units, so 19.99 stays "19.99" where Stripe's first field is
  // 1999.
  EXPECT_EQ(PaymentRules::instamojoRequestFields("19.99", "", "", "", "")->front().second, "19.99");
  EXPECT_FALSE(PaymentRules::instamojoRequestFields("", "", "", "", ""));
  // The page is the reply's longurl with embed=form added as its query; a refusal gives an empty
  // address.
  EXPECT_EQ(PaymentRules::instamojoPage(R"({"success":true,"payment_request":{"longurl":"http://m/@v/ab"}})"),
            QUrl("http://m/@v/ab?embed=form"));
  EXPECT_TRUE(PaymentRules::instamojoPage(R"({"success":false,"message":"Invalid token."})").isEmpty());
  const struct {
    const char* reply;
    const char* payment;
    const char* problem;
  } rows[] = {
      {R"({"success":true,"payment":{"payment_id":"MOJO1","status":"Credit"}})", "MOJO1", ""},
      {R"({"success":true,"payment":{"payment_id":"MOJO1","status":"Failed"}})", "", "Payment cancelled/failed. Please try again."},
      {R"({"success":false,"message":"Not found."})", "", "PAYMENT STATUS FAILED"},
      {"<html>", "", "PAYMENT STATUS FAILED"},
  };
  // Both success and the status Credit are needed for a payment id. A payment that failed and a
  // check that could not be read carry different messages; the fault test expects the second one
  // for cut, dropped and 404 replies.
  for (const auto& r : rows) {
    const auto verdict = PaymentRules::instamojoVerdict(r.reply);
    EXPECT_EQ(verdict.paymentId, r.payment) << r.reply;
    EXPECT_EQ(verdict.problem, r.problem) << r.reply;
  }
}

TEST(PaymentRules, PaytmTokenPageCallbackAndPostedAnswer) {
  const struct {
    int status;
    const char* reply;
    const char* token;
    // This separates three outcomes: a token, a 200 reply without a usable token (no refusal), and
    // an error status, which is a refusal even when its body cannot be read and the message stays
    // empty.
    const char* refusal;  // nullptr: not refused
  } rows[] = {
      {200, R"({"success":true,"paytm":{"head":{"version":"v1"},"body":{"resultInfo":{"resultStatus":"S"},"txnToken":"abc"}}})", "abc", nullptr},
      {200, R"({"success":true,"paytm":{"head":{"version":"v1"}}})", "", nullptr},
      {200, "<html>", "", nullptr},
      {500, R"({"success":false,"message":"Paytm is down"})", "", "Paytm is down"},
      {502, "cut", "", ""},
  };
  for (const auto& r : rows) {
    const auto got = PaymentRules::paytmToken(r.status, r.reply);
    EXPECT_EQ(got.token, r.token) << r.reply;
    EXPECT_EQ(got.refusal.has_value(), r.refusal != nullptr) << r.reply;
    // The texts are compared only when both sides hold one; a mismatch in presence is already
    // reported by the line above, and reading an empty optional would be undefined.
    if (r.refusal && got.refusal) EXPECT_EQ(*got.refusal, r.refusal) << r.reply;
  }
  // The callback has to end in "?" because paytmCallback appends ORDER_ID straight to it; the same
  // address without the mark is refused two lines below.
  const PaymentRules::PaytmSettings s{"VELLORA0123456789ABC", "http://127.0.0.1:9/theia/paytmCallback?", "http://127.0.0.1:9", true};
  EXPECT_TRUE(s.usable());
  EXPECT_FALSE((PaymentRules::PaytmSettings{"M", "http://127.0.0.1:9/theia/paytmCallback", "http://127.0.0.1:9", true}.usable()));
  EXPECT_FALSE((PaymentRules::PaytmSettings{"M", "http://pay.example/cb?", "http://127.0.0.1:9", true}.usable()));
  EXPECT_FALSE((PaymentRules::PaytmSettings{"", "http://127.0.0.1:9/cb?", "http://127.0.0.1:9", true}.usable()));
  // The order id holds a blank and an "&" so that the encoding shows: unescaped, the "&x" would
  // begin a second parameter and cut the id short.
  const QUrl end = PaymentRules::paytmCallback(s, "TRK 1&x");
  EXPECT_EQ(end.toString(QUrl::FullyEncoded), "http://127.0.0.1:9/theia/paytmCallback?ORDER_ID=TRK%201%26x");
  EXPECT_EQ(PaymentRules::paytmPage(s, "TRK 1", "t+k").toString(QUrl::FullyEncoded),
            "http://127.0.0.1:9/theia/api/v1/showPaymentPage?mid=VELLORA0123456789ABC&orderId=TRK%201&txnToken=t%2Bk");
  // The answer is the form posting to the callback (its query aside), in the page's order; no form, nothing.
  const auto fields = PaymentRules::postedFields(
      R"([{"action":"http://127.0.0.1:9/theia/api/v1/processTransaction?mid=M","fields":[["number","4084"]]},
          {"action":"http://127.0.0.1:9/theia/paytmCallback?ORDER_ID=TRK","fields":[["STATUS","TXN_SUCCESS"],["ORDERID","TRK"],["TXNID","20261"]]}])",
      end);
  ASSERT_TRUE(fields);
  EXPECT_EQ(PaymentRules::mapText(*fields), "{STATUS: TXN_SUCCESS, ORDERID: TRK, TXNID: 20261}");
  EXPECT_EQ(PaymentRules::providerReference(*fields), "20261");
  // None of these holds a form for the callback: a longer path, another port, an empty list, empty
  // text and a JSON null. Each gives no result, which differs from a matching form with no fields.
  for (const char* page : {R"([{"action":"http://127.0.0.1:9/theia/paytmCallbackX","fields":[]}])",
                           R"([{"action":"http://127.0.0.1:8/theia/paytmCallback","fields":[]}])", "[]", "", "null"})
    EXPECT_FALSE(PaymentRules::postedFields(page, end)) << page;
  // A transaction id is not enough for a reference: TXNID counts beside TXN_SUCCESS, as above, but
  // not beside TXN_FAILURE.
  EXPECT_EQ(PaymentRules::providerReference({{"STATUS", "TXN_FAILURE"}, {"TXNID", "20262"}}), "");
}

TEST(PaymentRules, PlacesFilterAsTypedWithoutCaseAccentsOrArabicMarks) {
  // The expected numbers below are positions in this list, so a name added anywhere but at the end
  // shifts them, and the rows for blank text list every position.
  const QStringList names = {QString::fromUtf8("Rabat-Salé-Kénitra"), "Casablanca-Settat", QString::fromUtf8("Salé"),
                             "Tizi Ouzou", QString::fromUtf8("São Paulo"), QString::fromUtf8("Łódź"),
                             QString::fromUtf8("الإسكندرية"), QString::fromUtf8("القاهرة"),
                             QString::fromUtf8("أسيوط"), QString::fromUtf8("مرسى مطروح"), "New York"};
  const struct {
    const char* typed;
    std::vector<int> matches;
  } rows[] = {
      // A blank text lists everything, in the list's order.
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"   ", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The name's start, then a word's start (after a blank or a hyphen), then anywhere.
      {"sale", {2, 0}},
      {"SET", {1}},
      {"sa", {2, 4, 0, 1}},
      {"ouz", {3}},
      {"zou", {3}},
      {"sao", {4}},
      {"SÃO p", {4}},
      {"lodz", {5}},
      {"new  york", {10}},
      {"york", {10}},
      {"x", {}},
      // Arabic: the hamza seats, vowel marks, tatweel, teh marbuta and alef maqsura are not told apart.
      {"الاسكندريه", {6}},
      {"الإسْكَنْدَرِيَّة", {6}},
      {"القاهـــرة", {7}},
      {"اسيوط", {8}},
      {"مرسي", {9}},
      {"مطروح", {9}},
      {"ﺍﻟﻘﺎﻫﺮﺓ", {7}},  // presentation forms
  };
  // Matches come in three groups, each in list order. For "sa", Salé (2) and São Paulo (4) start
  // with it, Rabat-Salé-Kénitra (0) has a word starting with it, and Casablanca-Settat (1) only
  // contains it, which gives 2, 4, 0, 1.
  for (const auto& row : rows) {
    const QList<int> got = PaymentRules::matchingPlaces(names, QString::fromUtf8(row.typed));
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), row.matches) << row.typed;
  }
  // The key trims and lowers the text and drops accents but keeps the hyphens.
  EXPECT_EQ(PaymentRules::placeKey(QString::fromUtf8("  Rabat-Salé  ")).toStdString(), "rabat-sale");
  // Removing accents does not cover every letter: "ß" has no mark to strip and has to become "ss",
  // just as "Ł" in Łódź has no Unicode decomposition and needs its own mapping to "l".
  EXPECT_EQ(PaymentRules::placeKey(QString::fromUtf8("Straße")).toStdString(), "strasse");
}

// Provider keys are deployment settings: none in the program's sources, nor in the program as built (its
// binaries, plug-ins and data folder). The prefixes are those of the providers' published key forms.
TEST(PaymentRules, NoProviderKeyInTheSourcesOrTheProgram) {
  // These prefixes appear in this very test file, so the folders searched below must not include
  // the tests.
  const QList<QByteArray> prefixes = {"pk_test_", "sk_test_", "rk_test_", "pk_live_", "sk_live_", "rk_live_",
                                      "rzp_test_", "rzp_live_"};
  QStringList roots;
  for (const char* folder : {"app", "engine", "host", "plugins"}) roots << QStringLiteral(VELLORA_SOURCE_DIR "/") + folder;
  roots << QStringLiteral(VELLORA_BIN_DIR "/data");
  QStringList files;
  for (const QString& root : roots) {
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
  }
  // This search stays at the top of the build folder and takes only the program and its shared
  // libraries; the data folder beside them was already walked with its subfolders.
  QDirIterator program(QStringLiteral(VELLORA_BIN_DIR), {"vellora_mobile", "lib*.so*"}, QDir::Files);
  while (program.hasNext()) files << program.next();
  // A folder that is missing or empty yields no files and no error, so a wrong path would let the
  // test pass without reading anything. The minimum count and the check for app.so guard against
  // that.
  ASSERT_GT(files.size(), 100);
  EXPECT_TRUE(files.contains(QStringLiteral(VELLORA_BIN_DIR "/data/app.so")));
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The file is read as raw bytes, so a key held as plain text inside a binary is found in the
    // same way as one in a source file.
    const QByteArray bytes = file.readAll();
    for (const QByteArray& prefix : prefixes) EXPECT_FALSE(bytes.contains(prefix)) << path.toStdString() << ": " << prefix.constData();
  }
}
