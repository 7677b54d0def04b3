// Checkout and payment: the saved billing addresses, the new-address form and its place pickers, the order,
// the gateway list with the choice of one, and the report of a finished payment. One instance for the run.
#pragma once

#include "LoadState.h"
#include "Model/Cart/Country.h"
#include "Model/Cart/MyAddress.h"
#include "Model/Cart/PaymentListModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace PaymentRules {

// The data of a payment report, in insertion order.
using PaymentData = nlohmann::ordered_json;

// The report's `response` text: {key: value, ...} in insertion order; texts without quotes, null for a
// missing value, nested maps alike, lists as [a, b].
QString mapText(const PaymentData& data);

// The profile's name split for the billing form: all words but the last, and the last (one word: both "").
std::pair<QString, QString> splitName(const QString& name);

// Amount in the currency's minor unit, rounded to the cent: 19.99 -> 1999, 150.75 -> 15075. Nothing for an
// amount that does not read as a number.
std::optional<qint64> minorUnits(const QString& amount);
// The amount in the main unit with two decimals: "150.5" -> "150.50" (PayPal's total, Instamojo's amount).
std::optional<QString> mainUnitText(const QString& amount);

// The payment screen's button, by exact comparison of the chosen method.
enum class Flow { None, Wallet, RazorPay, PayStack, Stripe, PayPal, Instamojo, Sslcommerz, PayTM };
struct Dispatch {
  Flow flow = Flow::None;
  QString title;        // key phrase to translate, or a fixed text
  bool translated = true;
};
Dispatch dispatch(const QString& method);
// The name of a flow in the payment report's path.
QString reportName(Flow flow);

// Whether `url` reaches `target`: the same scheme, host, port and path (the query does not matter).
bool reaches(const QUrl& url, const QUrl& target);
// Whether a payment page may load `url` in its own view: web pages only ("file", "chrome", "data",
// "javascript" and the rest never load there).
bool loadsInView(const QUrl& url);

// Paystack's reference: "LMS-Android_" and the time in milliseconds.
QString paymentReference(qint64 msSinceEpoch);

// Which of `ends` the address reaches (-1: none).
int endReached(const QUrl& url, const QList<QUrl>& ends);

// The settings of a provider page, as the deployment gives them.
struct PaystackSettings {
  QString checkoutUrl, publicKey, currency, callbackUrl;
};
// The Paystack checkout page of a charge: the checkout address with the public key, the e-mail, the amount
// in minor units, the currency, the reference and the address the page returns to. Empty when a setting is
// missing, an address may not be used (https, or http on this computer) or the amount does not read.
QUrl paystackCheckout(const PaystackSettings& settings, const QString& amount, const QString& email,
                      const QString& reference);
// The outcome of the page that ended at `url`: Paystack's return says whether the charge of `reference`
// succeeded.
bool paystackSucceeded(const QUrl& url, const QString& reference);

// Stripe: the card form (the provider's page that turns a card into a payment method and comes back to
// `returnUrl` with the method's id or the check that failed), the payment intent's fields, and the intent
// read from a reply.
struct StripeSettings {
  QString apiUrl, publishableKey, secretKey, cardFormUrl, cardReturnUrl, serverOrigin;
  bool usable() const;
};
StripeSettings stripeSettings();
QUrl stripeCardForm(const StripeSettings& settings);
// The card form came back: the payment method's id, or the message key of the check that failed ("CVC not
// valid", "Date not valid", "Number not valid"; CVC first).
struct StripeCard {
  QString paymentMethod;
  QString problem;
};
StripeCard stripeCardResult(const QUrl& url);
// The intent's form fields in order; nothing when the amount does not read.
std::optional<QList<QPair<QString, QString>>> stripeIntentFields(const QString& amount, const QString& paymentMethod,
                                                                 const QString& returnUrl, const QString& email);
QByteArray formEncoded(const QList<QPair<QString, QString>>& fields);
// A payment intent as the provider describes it (what this program uses of it). Nothing for a reply that is
// not a payment intent (an error object, a missing `payment_method_types` or `payment_method_options`, a key
// of the wrong type).
struct StripeIntent {
  QString id, status, clientSecret, paymentMethod;
  QUrl authenticationPage;  // next_action.redirect_to_url.url, when the card asks for it
};
std::optional<StripeIntent> stripeIntentFromJson(const QByteArray& body);
// "pi_123_secret_abc" -> "pi_123".
QString stripeIntentId(const QString& clientSecret);
enum class StripeNext { Succeeded, Confirm, Stop };
StripeNext stripeNext(const QString& status);

// Razorpay: the order (its JSON body: amount in paise, INR, the receipt), the hosted checkout of the order,
// and what the checkout's return says.
struct RazorpaySettings {
  QString apiUrl, keyId, keySecret, checkoutUrl, callbackUrl;
  bool usable() const;
};
RazorpaySettings razorpaySettings();
std::optional<QByteArray> razorpayOrderBody(const QString& amount, const QString& receipt);
QByteArray razorpayAuthorization(const RazorpaySettings& settings);
QUrl razorpayCheckout(const RazorpaySettings& settings, qint64 amount, const QString& orderId);
struct RazorpayOutcome {
  QString paymentId, orderId, signature;  // a payment went through
  QString error;                          // otherwise: the error's description
};
RazorpayOutcome razorpayOutcome(const QUrl& url);

// PayPal (REST v1 payments): the payment's body for the checkout amount (a coupon lowers it), the approval and
// execute links of a created payment, and the sale of an executed one.
struct PaypalSettings {
  QString apiUrl, clientId, clientSecret, returnUrl, cancelUrl;
  bool usable() const;
};
PaypalSettings paypalSettings();
std::optional<nlohmann::ordered_json> paypalOrderParams(const QString& amount, const PaypalSettings& settings);
struct PaypalLinks {
  QString approvalUrl, executeUrl;
};
// Nothing when the reply has no `links`.
std::optional<PaypalLinks> paypalLinks(const QByteArray& reply);
// transactions[0].related_resources[0].sale.id of an executed payment ("" when missing).
QString paypalSaleId(const QByteArray& reply);

// Instamojo (API 1.1): the payment request's form fields (the amount in rupees with two decimals, the buyer's
// names joined without a blank), the return address on the server's origin, and the status check's verdict.
struct InstamojoSettings {
  QString apiUrl, apiKey, authToken, serverOrigin;
  bool usable() const;
  QString returnUrl() const { return serverOrigin + QStringLiteral("/instamojo-payment/status"); }
};
InstamojoSettings instamojoSettings();
std::optional<QList<QPair<QString, QString>>> instamojoRequestFields(const QString& amount, const QString& first,
                                                                     const QString& last, const QString& email,
                                                                     const QString& returnUrl);
// The payment page of a created request ("" when the reply is not a success).
QUrl instamojoPage(const QByteArray& reply);
// The status check: the credited payment's id, or the message key to show.
struct InstamojoVerdict {
  QString paymentId;
  QString problem;
};
InstamojoVerdict instamojoVerdict(const QByteArray& reply);

// Paytm: the merchant id, Paytm's callback page (its address ends in "?", the order is appended), where its
// payment pages are, and whether it is the provider's staging service.
struct PaytmSettings {
  QString mid, callbackUrl, gatewayUrl;
  bool staging = true;
  bool usable() const;
};
PaytmSettings paytmSettings();
// The transaction token of a /paytm-order-generate answer: status 200 -> paytm.body.txnToken ("" when a part
// is missing); any other status -> "" and the server's message to show.
struct PaytmToken {
  QString token;
  std::optional<QString> refusal;
};
PaytmToken paytmToken(int status, const QByteArray& reply);
// The callback address of an order (the callback page followed by "ORDER_ID=" and the order's tracking).
QUrl paytmCallback(const PaytmSettings& settings, const QString& orderId);
// The transaction's payment page: the merchant id, the order and the token in its query.
QUrl paytmPage(const PaytmSettings& settings, const QString& orderId, const QString& token);
// The fields a page was posting to `end`, read off its forms (a JSON list of {action, fields}): those of the
// first form whose action reaches `end`, in the page's order; nothing when no form does.
std::optional<PaymentData> postedFields(const QString& formsJson, const QUrl& end);

// The provider's own reference of a payment in a report's data ("" for a payment the provider did not take:
// the wallet's, SSLCommerz's empty report).
QString providerReference(const PaymentData& data);

// The title and subtitle of a saved address as the checkout lists it.
QString addressTitle(const MyAddress& address);

// A place name as the pickers' filter compares it: case-folded; Latin accents, Arabic vowel marks, hamza
// seats and the tatweel dropped; the alef, yeh and teh marbuta forms made one; blanks collapsed.
QString placeKey(const QString& name);
// The places whose name holds what the student typed: those whose name starts with it first, then those
// with a word starting with it, then the rest, each group in the list's order; every place for a blank text.
QList<int> matchingPlaces(const QStringList& names, const QString& typed);

}  // namespace PaymentRules

class PaymentController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(QString checkoutAmount READ checkoutAmount WRITE setCheckoutAmount NOTIFY checkoutAmountChanged)
  Q_PROPERTY(QString checkoutAmountText READ checkoutAmountText NOTIFY checkoutAmountChanged)
  Q_PROPERTY(QString cartTracking READ cartTracking WRITE setCartTracking NOTIFY cartTrackingChanged)
  Q_PROPERTY(bool checkoutBusy READ checkoutBusy NOTIFY checkoutBusyChanged)
  Q_PROPERTY(QVariantList savedAddresses READ savedAddressesForQml NOTIFY savedAddressesChanged)
  Q_PROPERTY(int savedCount READ savedCount NOTIFY savedAddressesChanged)
  Q_PROPERTY(int chosenAddress READ chosenAddress NOTIFY billingChanged)
  Q_PROPERTY(qint64 oldAddressId READ oldAddressId NOTIFY billingChanged)
  Q_PROPERTY(QString billingTracking READ billingTracking NOTIFY billingChanged)
  Q_PROPERTY(QString billingFirstName READ billingFirstName NOTIFY billingChanged)
  Q_PROPERTY(QString billingLastName READ billingLastName NOTIFY billingChanged)
  Q_PROPERTY(QString billingEmail READ billingEmail NOTIFY billingChanged)
  Q_PROPERTY(QVariantList gateways READ gatewaysForQml NOTIFY gatewaysChanged)
  Q_PROPERTY(bool gatewaysLoading READ gatewaysLoading NOTIFY gatewaysLoadingChanged)
  Q_PROPERTY(QString selectedMethod READ selectedMethod WRITE setSelectedMethod NOTIFY selectedMethodChanged)
  Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY selectedMethodChanged)
  // The new-address form's five fields.
  Q_PROPERTY(QString firstName MEMBER firstName_ NOTIFY formChanged)
  Q_PROPERTY(QString lastName MEMBER lastName_ NOTIFY formChanged)
  Q_PROPERTY(QString address MEMBER address_ NOTIFY formChanged)
  Q_PROPERTY(QString email MEMBER email_ NOTIFY formChanged)
  Q_PROPERTY(QString phone MEMBER phone_ NOTIFY formChanged)
  Q_PROPERTY(bool newAddress READ newAddress WRITE setNewAddress NOTIFY newAddressChanged)
  // The pickers: the lists shown and the places picked (the "Null" placeholder has id 0).
  Q_PROPERTY(QVariantList countries READ countriesForQml NOTIFY placesChanged)
  Q_PROPERTY(QVariantList states READ statesForQml NOTIFY placesChanged)
  Q_PROPERTY(QVariantList cities READ citiesForQml NOTIFY placesChanged)
  Q_PROPERTY(int countryIndex READ countryIndex NOTIFY placesChanged)
  Q_PROPERTY(int stateIndex READ stateIndex NOTIFY placesChanged)
  Q_PROPERTY(int cityIndex READ cityIndex NOTIFY placesChanged)
  Q_PROPERTY(bool countriesLoading READ countriesLoading NOTIFY placesChanged)
  Q_PROPERTY(bool statesLoading READ statesLoading NOTIFY placesChanged)
  Q_PROPERTY(bool citiesLoading READ citiesLoading NOTIFY placesChanged)
  Q_PROPERTY(LoadState* addressState READ addressState CONSTANT)
  Q_PROPERTY(LoadState* gatewayState READ gatewayState CONSTANT)
  // The Stripe screen: its card form, the bank's authentication page while one is shown, and its busy flag.
  Q_PROPERTY(QUrl stripeCardForm READ stripeCardForm NOTIFY stripeChanged)
  Q_PROPERTY(QUrl stripeAuthPage READ stripeAuthPage NOTIFY stripeChanged)
  Q_PROPERTY(bool stripeBusy READ stripeBusy NOTIFY stripeChanged)
  // The provider page on top of the payment screen: its address ("" while it is being asked for) and title.
  Q_PROPERTY(QUrl providerPage READ providerPage NOTIFY providerPageChanged)
  Q_PROPERTY(QString providerTitle READ providerTitle NOTIFY providerPageChanged)
 public:
  explicit PaymentController(QObject* parent = nullptr);

  QString checkoutAmount() const { return checkoutAmount_; }
  void setCheckoutAmount(const QString& amount);
  QString checkoutAmountText() const;
  QString cartTracking() const { return cartTracking_; }
  void setCartTracking(const QString& tracking);
  bool checkoutBusy() const { return checkoutBusy_; }
  const std::vector<MyAddress>& savedAddresses() const { return savedAddresses_; }
  QVariantList savedAddressesForQml() const;
  int savedCount() const { return static_cast<int>(savedAddresses_.size()); }
  int chosenAddress() const { return chosenAddress_; }
  qint64 oldAddressId() const { return oldAddressId_; }
  QString billingTracking() const { return billingTracking_; }
  QString billingFirstName() const { return billingFirstName_; }
  QString billingLastName() const { return billingLastName_; }
  QString billingEmail() const { return billingEmail_; }
  const std::vector<PaymentListModel>& gateways() const { return gateways_; }
  QVariantList gatewaysForQml() const;
  bool gatewaysLoading() const { return gatewaysLoading_; }
  QString selectedMethod() const { return selectedMethod_; }
  void setSelectedMethod(const QString& method);
  QString continueLabel() const;
  bool newAddress() const { return newAddress_; }
  void setNewAddress(bool on);
  QVariantList countriesForQml() const { return placesForQml(countries_); }
  QVariantList statesForQml() const { return placesForQml(states_); }
  QVariantList citiesForQml() const { return placesForQml(cities_); }
  int countryIndex() const { return countryIndex_; }
  int stateIndex() const { return stateIndex_; }
  int cityIndex() const { return cityIndex_; }
  bool countriesLoading() const { return countriesLoading_; }
  bool statesLoading() const { return statesLoading_; }
  bool citiesLoading() const { return citiesLoading_; }
  qint64 countryId() const { return countryId_; }
  qint64 stateId() const { return stateId_; }
  qint64 cityId() const { return cityId_; }
  LoadState* addressState() { return &addressState_; }
  LoadState* gatewayState() { return &gatewayState_; }
  QUrl providerPage() const { return providerPage_; }
  QString providerTitle() const { return providerTitle_; }
  QUrl stripeCardForm() const { return stripeCardForm_; }
  QUrl stripeAuthPage() const { return stripeAuthPage_; }
  bool stripeBusy() const { return stripeBusy_; }

  void setForm(QString first, QString last, QString address, QString email, QString phone);

  QCoro::Task<std::optional<std::vector<MyAddress>>> getMyAddress();
  QCoro::Task<void> getPaymentList();
  Q_INVOKABLE void setProfileData();
  QCoro::Task<void> makeOrderNew();
  QCoro::Task<void> makeOrderOld();
  QCoro::Task<void> makePayment(QString gateway, PaymentRules::PaymentData data);
  QCoro::Task<void> getCadList(QString outcome);

  // The pickers: the countries of the screen just opened, then a country's states, a state's cities.
  QCoro::Task<void> loadCountries();
  QCoro::Task<void> pickCountry(int index);
  QCoro::Task<void> pickState(int index);
  Q_INVOKABLE void pickCity(int index);
  // A picker's list as it filters while the student types: the places of `places` (as the pickers get them)
  // that match `typed`, each with its `index` in `places`.
  Q_INVOKABLE static QVariantList placeMatches(const QVariantList& places, const QString& typed);

  // Starters for the screens.
  Q_INVOKABLE void startLoadAddresses();
  Q_INVOKABLE void startCheckout(const QString& amount, const QString& tracking);
  Q_INVOKABLE void openCheckout();
  Q_INVOKABLE void startLoadPlaces();
  Q_INVOKABLE void startPickCountry(int index);
  Q_INVOKABLE void startPickState(int index);
  Q_INVOKABLE void chooseAddress(int index);
  Q_INVOKABLE void toggleNewAddress();
  // "Create Order": every field filled, then the order with the new address.
  Q_INVOKABLE void createOrder();
  Q_INVOKABLE void proceedToPayment();
  Q_INVOKABLE void startGetPaymentList();
  Q_INVOKABLE void chooseGateway(int index);
  // The payment screen's button.
  Q_INVOKABLE void continuePayment();
  // A gateway's flow reports its payment.
  Q_INVOKABLE void reportPayment(const QString& gateway, const QVariantMap& data);
  // The provider page asks before it loads an address: false for what must not load in it, and for an end
  // address of the flow, which ends the flow (the page closes).
  Q_INVOKABLE bool pageMayLoad(const QUrl& url);
  // The provider page's title row: the host of the page shown, and whether its connection is private.
  Q_INVOKABLE static QString pageHost(const QUrl& url);
  Q_INVOKABLE static bool pageSecure(const QUrl& url) { return url.scheme() == QLatin1String("https"); }
  // The payer left the provider page by its back arrow.
  Q_INVOKABLE void leaveProviderPage();
  // The forms of the provider's page, read when it asked for them (postedFieldsWanted): a JSON list of
  // {action, fields: [[name, value], ...]}.
  Q_INVOKABLE void postedFieldsRead(const QString& formsJson);
  // The Stripe screen's pages ask before they load an address: the card form's and the authentication page's
  // returns never load, they move the payment on.
  Q_INVOKABLE bool stripePageMayLoad(const QUrl& url);
  // The Stripe screen closed (a back step): whatever is still running for it is dropped.
  Q_INVOKABLE void stripeClosed();
  // The card form came back (a payment method, or a check that failed); the intent is created and followed.
  Q_INVOKABLE void stripeCardReturned(const QUrl& url);
  // The bank's authentication page came back: the intent is read again.
  QCoro::Task<void> stripeAuthenticated();
  QCoro::Task<void> stripeBuy(QString paymentMethod);

  // The reloads after a paid or free order: the cart, and the student's courses, classes and quizzes.
  static void reloadAfterOrder();

 signals:
  void checkoutAmountChanged();
  void cartTrackingChanged();
  void checkoutBusyChanged();
  void savedAddressesChanged();
  void billingChanged();
  void gatewaysChanged();
  void gatewaysLoadingChanged();
  void selectedMethodChanged();
  void formChanged();
  void newAddressChanged();
  void placesChanged();
  void providerPageChanged();
  void stripeChanged();
  // The Stripe screen's alert ("Error" and the reason), with a single "OK".
  void stripeAlert(const QString& title, const QString& text);
  // The provider's page is posting its answer: the page reads its forms back (postedFieldsRead).
  void postedFieldsWanted();

 private:
  enum class PageFlow { None, PayStack, Sslcommerz, RazorPay, PayPal, Instamojo, PayTM };
  void openProviderPage(PageFlow flow, const QString& title, const QUrl& page, QList<QUrl> ends);
  void endProviderPage(QUrl url, int end);
  void startPaystack();
  QCoro::Task<void> startSslcommerz();
  QCoro::Task<void> startRazorpay();
  QCoro::Task<void> startPaypal();
  QCoro::Task<void> startInstamojo();
  QCoro::Task<void> checkInstamojo(QString paymentId);
  QCoro::Task<void> startPaytm();
  QList<QPair<QByteArray, QByteArray>> instamojoHeaders() const;
  QCoro::Task<void> executePaypal(QUrl back);
  // A PayPal step failed: its text in a bar with "Close" for 10 seconds; the page keeps waiting.
  void paypalFailed(const QString& text);
  QList<QPair<QByteArray, QByteArray>> paypalHeaders() const;
  static QVariantList placesForQml(const std::vector<AllCountry>& places);
  void setBusy(bool busy);
  void useAddress(int index);
  QCoro::Task<void> handleOrderReply(int status, QByteArray body);
  QCoro::Task<void> loadStates(qint64 countryId);
  QCoro::Task<void> loadCities(qint64 stateId);

  QString checkoutAmount_;
  QString cartTracking_;
  bool checkoutBusy_ = false;
  std::vector<MyAddress> savedAddresses_;
  int chosenAddress_ = 0;
  qint64 oldAddressId_ = 0;
  QString billingTracking_;
  QString billingFirstName_;
  QString billingLastName_;
  QString billingEmail_;
  std::vector<PaymentListModel> gateways_;
  bool gatewaysLoading_ = false;
  QString selectedMethod_;
  QString firstName_, lastName_, address_, email_, phone_;
  bool newAddress_ = false;
  std::vector<AllCountry> countries_, states_, cities_;
  int countryIndex_ = -1, stateIndex_ = -1, cityIndex_ = -1;
  bool countriesLoading_ = false, statesLoading_ = false, citiesLoading_ = false;
  // Which pick a state or city list answers: a list for an earlier pick arrives late and is dropped.
  int statesTicket_ = 0, citiesTicket_ = 0;
  qint64 countryId_ = 0, stateId_ = 0, cityId_ = 0;
  LoadState addressState_;
  LoadState gatewayState_;
  PageFlow pageFlow_ = PageFlow::None;
  QUrl providerPage_;
  QString providerTitle_;
  QList<QUrl> providerEnds_;
  QString paystackReference_;
  PaymentRules::PaypalSettings paypal_;
  QString paypalToken_, paypalExecute_;
  PaymentRules::InstamojoSettings instamojo_;
  // Paytm: its page is posting its answer to the callback and the page is asked for the fields; what it read.
  bool readingPostedFields_ = false;
  std::optional<PaymentRules::PaymentData> paytmAnswer_;
  // Stripe: the screen's data (amount, e-mail), its pages, the method of the card entered, and which opening
  // of the screen a running step belongs to.
  void setStripeBusy(bool busy);
  QCoro::Task<std::optional<PaymentRules::StripeIntent>> stripeRequest(QString url, QByteArray verb, bool secret,
                                                                      QByteArray body);
  QCoro::Task<void> stripeFollow(PaymentRules::StripeIntent intent, int ticket, bool confirmed);
  QCoro::Task<void> stripeEnd(PaymentRules::StripeIntent intent, int ticket);
  void stripeFailed();
  PaymentRules::StripeSettings stripe_;
  QString stripeAmount_, stripeEmail_, stripeMethod_, stripeSecret_;
  QUrl stripeCardForm_, stripeAuthPage_;
  bool stripeOpen_ = false, stripeBusy_ = false;
  int stripeTicket_ = 0;
};
