/*
 * Carries an order from the address step to a reported payment. A checkout stores the amount and
 * the cart's tracking, the order goes out with a new or saved address, and a reply for a paid
 * order leads to the gateway list. The chosen method then opens a provider page, opens the Stripe
 * screen or, for the wallet, reports at once; payments that went through meet in makePayment. The
 * free functions build requests and read replies without touching controller state. One busy flag
 * guards orders and reports; the page flow and the Stripe ticket drop late answers.
 */
#include "PaymentController.h"

#include "AppConfig.h"
#include "CartController.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "Model/Cart/PayTMResponseModel.h"
#include "Model/Cart/StripeIntentResponse.h"
#include "ProviderHttp.h"
#include "Navigation.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"
#include "SnackBarAction.h"
#include "utils/Async.h"

#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QDateTime>
#include <QVariantMap>

#include <qcoro/qcorotimer.h>

#include <cmath>
#include <iostream>

using nlohmann::json;

namespace PaymentRules {

namespace {
// Writes one value for mapText and calls it back for a nested object, so the two recurse together
// down to plain values. Strings go out bare, without quotes or escapes: the array ["a", null, "b"]
// becomes [a, null, b].
std::string valueText(const PaymentData& value) {
  if (value.is_null()) return "null";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object()) return mapText(value).toStdString();
  if (value.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + valueText(value[i]);
    return out + "]";
  }
  return vk::textForm(json(value));
}
}  // namespace

// The text makePayment sends as the payment's details. It looks like JSON but has no quotes: an
// amount of "10" and a tracking of "T1" give {amount: 10, tracking: T1}. Data that is not an
// object gives {}, the same as an empty object.
QString mapText(const PaymentData& data) {
  std::string out = "{";
  bool first = true;
  if (data.is_object())
    for (const auto& [key, value] : data.items()) {
      out += (first ? "" : ", ") + key + ": " + valueText(value);
      first = false;
    }
  return QString::fromStdString(out + "}");
}

// Splits at the last space, so "Ann Mary Lee" gives "Ann Mary" and "Lee". A single word gives two
// empty strings, which leaves both name fields for the student to type.
std::pair<QString, QString> splitName(const QString& name) {
  const QStringList parts = name.trimmed().split(QLatin1Char(' '));
  if (parts.size() < 2) return {};
  return {parts.mid(0, parts.size() - 1).join(QLatin1Char(' ')), parts.last()};
}

// The amount in hundredths, as the Stripe, PayStack and Razorpay requests carry it. Text that does
// not read as a finite number gives nothing, and callers must check for that before building a
// request.
std::optional<qint64> minorUnits(const QString& amount) {
  const auto value = vk::parseReal(amount.trimmed().toStdString());
  if (!value || !std::isfinite(*value)) return std::nullopt;
  // Rounded, not cut: 19.99 * 100 is slightly below 1999 in binary floating point, and a plain
  // cast would charge 1998.
  return std::llround(*value * 100.0);
}

// The amount with exactly two decimals, for providers that take main units. It goes through
// minorUnits so that both forms agree on the rounding: "12.5" becomes 1250 and then "12.50", and
// "0.05" becomes 5 and then "0.05".
std::optional<QString> mainUnitText(const QString& amount) {
  const auto minor = minorUnits(amount);
  if (!minor) return std::nullopt;
  // The remainder of a negative number is negative, so its absolute value is taken. The sign
  // normally comes with the whole part (-325 gives -3 and 25), but -50 has a whole part of 0,
  // which prints no sign; the "-" is then added by hand to give "-0.50".
  const qint64 whole = *minor / 100, cents = std::llabs(*minor % 100);
  return QStringLiteral("%1%2.%3")
      .arg(*minor < 0 && whole == 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(cents, 2, 10, QLatin1Char('0'));
}

// Maps a gateway's method name to its flow and the text announced while it starts. The comparison
// is exact, case included, so a name spelled differently from the table falls through to
// Flow::None. `translated` tells continuePayment whether to look the title up or show it as it
// stands.
Dispatch dispatch(const QString& method) {
  static const struct {
    const char* method;
    Flow flow;
    const char* title;
    bool translated;
  } table[] = {
      {"Wallet", Flow::Wallet, "Processing Wallet Payment", true},
      {"RazorPay", Flow::RazorPay, "Processing RazorPay Payment", true},
      {"PayStack", Flow::PayStack, "Processing PayStack Payment", true},
      {"Stripe", Flow::Stripe, "جاري معالجة دفع Stripe", false},
      {"PayPal", Flow::PayPal, "Processing Paypal Payment", true},
      {"Instamojo", Flow::Instamojo, "Processing Instamojo Payment", false},
      {"Sslcommerz", Flow::Sslcommerz, "Processing SSL Payment", false},
      {"PayTM", Flow::PayTM, "Processing PayTM Payment", true},
  };
  for (const auto& row : table)
    if (method == QString::fromUtf8(row.method)) return {row.flow, QString::fromUtf8(row.title), row.translated};
  // Reached with no method selected too, as when the gateway list came back empty; the title then
  // serves as the hint to choose one.
  return {Flow::None, QStringLiteral("Select a payment method"), true};
}

// The gateway name used in the payment report. It is not the same as the selection name in each
// case: dispatch matches "PayPal" while the report says "Paypal", so the two spellings must not be
// merged.
QString reportName(Flow flow) {
  switch (flow) {
    case Flow::Wallet: return QStringLiteral("Wallet");
    case Flow::RazorPay: return QStringLiteral("RazorPay");
    case Flow::PayStack: return QStringLiteral("PayStack");
    case Flow::Stripe: return QStringLiteral("Stripe");
    case Flow::PayPal: return QStringLiteral("Paypal");
    case Flow::Instamojo: return QStringLiteral("Instamojo");
    case Flow::Sslcommerz: return QStringLiteral("Sslcommerz");
    case Flow::PayTM: return QStringLiteral("PayTM");
    case Flow::None: break;
  }
  return {};
}

// Whether a navigation has arrived at a given address. Query and fragment are ignored, because
// providers append their answer there; scheme, host, port and path must match.
bool reaches(const QUrl& url, const QUrl& target) {
  if (!url.isValid() || !target.isValid()) return false;
  // An address without a path and one ending in a bare "/" name the same place, so the empty path
  // is written as "/" before comparing.
  auto path = [](const QUrl& u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
  // A missing port is filled in from the scheme, so an https address with 443 written out matches
  // the same address without it. Paths are compared with case, scheme and host without.
  return url.scheme().compare(target.scheme(), Qt::CaseInsensitive) == 0 &&
         url.host().compare(target.host(), Qt::CaseInsensitive) == 0 &&
         url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
             target.port(target.scheme() == QLatin1String("https") ? 443 : 80) &&
         path(url) == path(target);
}

// The addresses a web view may show: http, https and the blank page. It also vets addresses that
// come back in provider replies before they are put on screen, so an empty or malformed one is
// turned down there.
bool loadsInView(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("https") || scheme == QLatin1String("http") || url.toString() == QLatin1String("about:blank");
}

// The reference that ties a PayStack checkout to its return. The milliseconds keep two attempts
// apart: 1000 gives "LMS-Android_1000".
QString paymentReference(qint64 msSinceEpoch) {
  return QStringLiteral("LMS-") + QStringLiteral("Android") + QStringLiteral("_") + QString::number(msSinceEpoch);
}

// The position of the first end address the navigation has reached, or -1. Callers give meaning to
// the position, so the order in which they list the ends is part of their contract with
// endProviderPage.
int endReached(const QUrl& url, const QList<QUrl>& ends) {
  for (int i = 0; i < ends.size(); ++i)
    if (reaches(url, ends[i])) return i;
  return -1;
}

// Builds the hosted checkout's address. An empty URL means it cannot be opened: the amount is
// unreadable, zero or negative, the key or currency is missing, or one of the two addresses is
// unusable.
QUrl paystackCheckout(const PaystackSettings& settings, const QString& amount, const QString& email,
                      const QString& reference) {
  const auto minor = minorUnits(amount);
  if (!minor || *minor <= 0 || settings.publicKey.isEmpty() || settings.currency.isEmpty() ||
      !Deployment::providerAddressUsable(settings.checkoutUrl) || !Deployment::providerAddressUsable(settings.callbackUrl))
    return {};
  QUrl url(settings.checkoutUrl);
  // Starts from the query already in the configured address, so parameters set there survive.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("key"), settings.publicKey);
  query.addQueryItem(QStringLiteral("email"), email);
  query.addQueryItem(QStringLiteral("amount"), QString::number(*minor));
  query.addQueryItem(QStringLiteral("currency"), settings.currency);
  query.addQueryItem(QStringLiteral("reference"), reference);
  query.addQueryItem(QStringLiteral("callback_url"), settings.callbackUrl);
  // Every value percent-encoded, "+" and "&" included.
  QString encoded;
  // The query is rebuilt by hand because QUrlQuery leaves a "+" as it is, and form decoding reads
  // that as a space. An e-mail with "a+b" in it goes out as "a%2Bb" and arrives intact.
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    encoded += (encoded.isEmpty() ? "" : "&") + key + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
  url.setQuery(encoded, QUrl::StrictMode);
  return url;
}

// A return counts as paid when it says "success" and names the reference this checkout was started
// with. An empty reference fails at once; otherwise a return without one would match it.
bool paystackSucceeded(const QUrl& url, const QString& reference) {
  const QUrlQuery query(url);
  return !reference.isEmpty() && query.queryItemValue(QStringLiteral("status")) == QLatin1String("success") &&
         query.queryItemValue(QStringLiteral("reference"), QUrl::FullyDecoded) == reference;
}

// Needed before any Stripe step: both keys and the four addresses. stripeCardForm checks it and
// returns an empty URL when something is missing, which continuePayment takes as "not configured".
bool StripeSettings::usable() const {
  return !publishableKey.isEmpty() && !secretKey.isEmpty() && Deployment::providerAddressUsable(apiUrl) &&
         Deployment::providerAddressUsable(cardFormUrl) && Deployment::providerAddressUsable(cardReturnUrl) &&
         Deployment::providerAddressUsable(serverOrigin);
}

StripeSettings stripeSettings() {
  return {app_config::paymentSetting("stripe_api_url"),       app_config::paymentSetting("stripe_publishable_key"),
          app_config::paymentSetting("stripe_secret_key"),    app_config::paymentSetting("stripe_card_form_url"),
          app_config::paymentSetting("stripe_card_return_url"), app_config::serverOrigin()};
}

// The page where the card is typed, given the publishable key and the address to return to. Both
// values are percent-encoded so that the return address's own "?" or "&" cannot break the outer
// query.
QUrl stripeCardForm(const StripeSettings& settings) {
  if (!settings.usable()) return {};
  QUrl url(settings.cardFormUrl);
  url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(settings.publishableKey)) +
                   QStringLiteral("&return_url=") + QString::fromLatin1(QUrl::toPercentEncoding(settings.cardReturnUrl)),
               QUrl::StrictMode);
  return url;
}

// Reads the card form's return: either a payment method id or a problem to show, with the other
// half empty. The problem is a translation key, which stripeCardReturned looks up.
StripeCard stripeCardResult(const QUrl& url) {
  const QUrlQuery query(url);
  const QString error = query.queryItemValue(QStringLiteral("error"));
  if (error == QLatin1String("invalid_cvc")) return {{}, QStringLiteral("CVC not valid")};
  if (error == QLatin1String("invalid_expiry")) return {{}, QStringLiteral("Date not valid")};
  // Any other error code is put down to the card number, and so is a return that carries neither
  // an error nor a payment method.
  if (!error.isEmpty()) return {{}, QStringLiteral("Number not valid")};
  const QString method = query.queryItemValue(QStringLiteral("payment_method"), QUrl::FullyDecoded);
  if (method.isEmpty()) return {{}, QStringLiteral("Number not valid")};
  return {method, {}};
}

// The fields that create a payment intent, with the amount in cents ("19.99" gives "1999").
// "confirm" is true, so one request both creates the intent and tries to charge it; stripeFollow
// deals with whatever status results. Nothing is returned when the amount is unreadable.
std::optional<QList<QPair<QString, QString>>> stripeIntentFields(const QString& amount, const QString& paymentMethod,
                                                                 const QString& returnUrl, const QString& email) {
  const auto cents = minorUnits(amount);
  if (!cents) return std::nullopt;
  return QList<QPair<QString, QString>>{
      {QStringLiteral("amount"), QString::number(*cents)},
      {QStringLiteral("currency"), QStringLiteral("USD")},
      {QStringLiteral("payment_method"), paymentMethod},
      {QStringLiteral("automatic_payment_methods[enabled]"), QStringLiteral("true")},
      {QStringLiteral("return_url"), returnUrl},
      {QStringLiteral("confirm"), QStringLiteral("true")},
      {QStringLiteral("receipt_email"), email},
  };
}

// Form body with keys encoded as well as values: "automatic_payment_methods[enabled]" becomes
// "automatic_payment_methods%5Benabled%5D". A space becomes %20, and the pairs keep the order of
// the list.
QByteArray formEncoded(const QList<QPair<QString, QString>>& fields) {
  QByteArray out;
  for (const auto& [key, value] : fields)
    out += (out.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  return out;
}

// Turns a reply into the few fields the Stripe flow uses. Fields the reply left out become empty
// strings, so callers test for emptiness; a body the model cannot read gives nothing.
std::optional<StripeIntent> stripeIntentFromJson(const QByteArray& body) {
  PaymentIntent read;
  try {
    read = stripeIntentResponseFromJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))
               .paymentIntent;
  } catch (const std::exception&) {
    return std::nullopt;  // an error object, or not a payment intent
  }
  auto text = [](const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); };
  StripeIntent intent{text(read.id), text(read.status), text(read.clientSecret), text(read.paymentMethod), {}};
  // Set when the provider wants the payer on another page. Each level is checked before it is
  // read, and otherwise authenticationPage stays empty, which stripeFollow takes as "no page to
  // show".
  if (read.nextAction.is_object()) {
    const json redirect = read.nextAction.value("redirect_to_url", json());
    if (redirect.is_object() && redirect.contains("url") && redirect["url"].is_string())
      intent.authenticationPage = QUrl(QString::fromStdString(redirect["url"].get<std::string>()));
  }
  return intent;
}

// The intent's id is the part of the client secret before "_secret_": "pi_1_secret_2" gives
// "pi_1". Without the marker, or with nothing in front of it, the result is empty and stripeBuy
// stops.
QString stripeIntentId(const QString& clientSecret) {
  const qsizetype at = clientSecret.indexOf(QLatin1String("_secret_"));
  return at > 0 ? clientSecret.left(at) : QString();
}

// Sorts the provider's statuses into three moves. Both waiting statuses lead to a confirmation; a
// status not named here, an empty one included, stops the payment.
StripeNext stripeNext(const QString& status) {
  if (status == QLatin1String("succeeded")) return StripeNext::Succeeded;
  if (status == QLatin1String("requires_action") || status == QLatin1String("requires_confirmation"))
    return StripeNext::Confirm;
  return StripeNext::Stop;
}

bool RazorpaySettings::usable() const {
  return !keyId.isEmpty() && !keySecret.isEmpty() && Deployment::providerAddressUsable(apiUrl) &&
         Deployment::providerAddressUsable(checkoutUrl) && Deployment::providerAddressUsable(callbackUrl);
}

RazorpaySettings razorpaySettings() {
  return {app_config::paymentSetting("razorpay_api_url"), app_config::paymentSetting("razorpay_key_id"),
          app_config::paymentSetting("razorpay_key_secret"), app_config::paymentSetting("razorpay_checkout_url"),
          app_config::paymentSetting("razorpay_callback_url")};
}

// The request that opens a Razorpay order. The amount is a whole number of paise ("250.50" gives
// 25050) and the receipt is the order's tracking. An unreadable amount gives nothing.
std::optional<QByteArray> razorpayOrderBody(const QString& amount, const QString& receipt) {
  const auto paise = minorUnits(amount);
  if (!paise) return std::nullopt;
  // The ordered type keeps the keys in the order they are set here; the plain json type would sort
  // them.
  nlohmann::ordered_json body;
  body["amount"] = *paise;
  body["currency"] = "INR";
  body["receipt"] = receipt.toStdString();
  return QByteArray::fromStdString(body.dump());
}

// HTTP Basic credentials: the key id and secret joined by ":" and encoded in Base64.
QByteArray razorpayAuthorization(const RazorpaySettings& settings) {
  return "Basic " + (settings.keyId + ':' + settings.keySecret).toUtf8().toBase64();
}

// The hosted checkout for an order already opened. An empty order id gives an empty URL, so
// startRazorpay can treat a refused order and missing settings alike.
QUrl razorpayCheckout(const RazorpaySettings& settings, qint64 amount, const QString& orderId) {
  if (!settings.usable() || orderId.isEmpty()) return {};
  QUrl url(settings.checkoutUrl);
  const QList<QPair<QString, QString>> items = {
      {QStringLiteral("key_id"), settings.keyId},          {QStringLiteral("amount"), QString::number(amount)},
      {QStringLiteral("order_id"), orderId},               {QStringLiteral("name"), QStringLiteral("فيلورا")},
      {QStringLiteral("description"), orderId},            {QStringLiteral("callback_url"), settings.callbackUrl},
  };
  url.setQuery(QString::fromLatin1(formEncoded(items)), QUrl::StrictMode);
  return url;
}

// Reads the checkout's return address. The result holds either the payment, order and signature
// together or an error text, and never a mix.
RazorpayOutcome razorpayOutcome(const QUrl& url) {
  // Keys compared decoded ("error%5Bdescription%5D" is "error[description]").
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  auto value = [&](const char* key) {
    for (const auto& [k, v] : items)
      if (k == QLatin1String(key)) return v;
    return QString();
  };
  RazorpayOutcome out{value("razorpay_payment_id"), value("razorpay_order_id"), value("razorpay_signature"), {}};
  // All three are needed for the report. If one is missing the others are dropped, so a test of
  // paymentId alone tells success from failure. The default URL passed when the payer leaves has
  // no items and ends in the "cancelled" text.
  if (out.paymentId.isEmpty() || out.orderId.isEmpty() || out.signature.isEmpty()) {
    out = {};
    out.error = value("error[description]");
    if (out.error.isEmpty()) out.error = QStringLiteral("Payment processing cancelled by user");
  }
  return out;
}

bool PaypalSettings::usable() const {
  return !clientId.isEmpty() && !clientSecret.isEmpty() && Deployment::providerAddressUsable(apiUrl) &&
         Deployment::providerAddressUsable(returnUrl) && Deployment::providerAddressUsable(cancelUrl);
}

PaypalSettings paypalSettings() {
  return {app_config::paymentSetting("paypal_api_url"), app_config::paymentSetting("paypal_client_id"),
          app_config::paymentSetting("paypal_client_secret"), app_config::paymentSetting("paypal_return_url"),
          app_config::paymentSetting("paypal_cancel_url")};
}

// The body that creates a PayPal payment. Total and subtotal carry the same two-decimal text,
// since no tax or shipping is added; "12.5" gives "12.50" in both. The two redirect addresses must
// be the ones startPaypal lists as the page's ends.
std::optional<nlohmann::ordered_json> paypalOrderParams(const QString& amount, const PaypalSettings& settings) {
  const auto total = mainUnitText(amount);
  if (!total) return std::nullopt;
  using oj = nlohmann::ordered_json;
  const std::string t = total->toStdString();
  oj transaction;
  transaction["amount"] = oj{{"total", t}, {"currency", "USD"}, {"details", oj{{"subtotal", t}}}};
  transaction["description"] = "The payment transaction description.";
  transaction["payment_options"] = oj{{"allowed_payment_method", "INSTANT_FUNDING_SOURCE"}};
  oj body;
  body["intent"] = "sale";
  body["payer"] = oj{{"payment_method", "paypal"}};
  body["transactions"] = oj::array({transaction});
  body["note_to_payer"] = "Contact us for any questions on your order.";
  body["redirect_urls"] = oj{{"return_url", settings.returnUrl.toStdString()}, {"cancel_url", settings.cancelUrl.toStdString()}};
  return body;
}

// Picks two addresses out of the created payment: the page where the payer approves and the one
// that executes the payment afterwards. No usable list gives nothing; a list without one of them
// leaves that field empty, which the callers check before use.
std::optional<PaypalLinks> paypalLinks(const QByteArray& reply) {
  const json j = json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  if (!j.is_object() || !j.contains("links") || !j["links"].is_array() || j["links"].empty()) return std::nullopt;
  PaypalLinks links;
  for (const auto& link : j["links"]) {
    // An entry without a text address is passed over rather than failing the whole reply.
    if (!link.is_object() || !link.contains("href") || !link["href"].is_string()) continue;
    const QString href = QString::fromStdString(link["href"].get<std::string>());
    const std::string rel = link.value("rel", "");
    if (rel == "approval_url") links.approvalUrl = href;
    if (rel == "execute") links.executeUrl = href;
  }
  return links;
}

// The sale's id from an executed payment, found in the first transaction's first related resource.
// If any step of that path is absent the result is empty, and executePaypal then shows a failure
// instead of reporting.
QString paypalSaleId(const QByteArray& reply) {
  const json j = json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  const json::json_pointer at("/transactions/0/related_resources/0/sale/id");
  if (!j.is_object() || !j.contains(at) || !j[at].is_string()) return {};
  return QString::fromStdString(j[at].get<std::string>());
}

bool InstamojoSettings::usable() const {
  return !apiKey.isEmpty() && !authToken.isEmpty() && Deployment::providerAddressUsable(apiUrl) &&
         Deployment::providerAddressUsable(serverOrigin);
}

InstamojoSettings instamojoSettings() {
  return {app_config::paymentSetting("instamojo_api_url"), app_config::paymentSetting("instamojo_api_key"),
          app_config::paymentSetting("instamojo_auth_token"), app_config::serverOrigin()};
}

// The fields of a payment request, with the amount in main units at two decimals. First and last
// name are joined without a space between them. Nothing is returned when the amount is unreadable.
std::optional<QList<QPair<QString, QString>>> instamojoRequestFields(const QString& amount, const QString& first,
                                                                     const QString& last, const QString& email,
                                                                     const QString& returnUrl) {
  const auto rupees = mainUnitText(amount);
  if (!rupees) return std::nullopt;
  return QList<QPair<QString, QString>>{
      {QStringLiteral("amount"), *rupees},
      {QStringLiteral("purpose"), QStringLiteral("Order")},
      {QStringLiteral("buyer_name"), first + last},
      {QStringLiteral("email"), email},
      {QStringLiteral("allow_repeated_payments"), QStringLiteral("true")},
      {QStringLiteral("send_email"), QStringLiteral("false")},
      {QStringLiteral("send_sms"), QStringLiteral("false")},
      {QStringLiteral("redirect_url"), returnUrl},
  };
}

// The payment page's address from the provider's reply, with the parameter that asks for its
// embedded form. An empty URL stands for any reply that does not report success or carries no
// address.
QUrl instamojoPage(const QByteArray& reply) {
  const json j = json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  const json::json_pointer at("/payment_request/longurl");
  if (!j.is_object() || j.value("success", false) != true || !j.contains(at) || !j[at].is_string()) return {};
  return QUrl(QString::fromStdString(j[at].get<std::string>()) + QStringLiteral("?embed=form"));
}

// Decides from the provider's own record how a payment went, and fills either the payment id or
// the problem. A refused lookup and a payment that was not credited get different texts.
InstamojoVerdict instamojoVerdict(const QByteArray& reply) {
  const json j = json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  if (!j.is_object() || j.value("success", false) != true) return {{}, QStringLiteral("PAYMENT STATUS FAILED")};
  const json::json_pointer status("/payment/status"), id("/payment/payment_id");
  // Both conditions count: a "Credit" status without a payment id is still a failure, because the
  // report needs the id as its transaction.
  if (j.contains(status) && j[status] == "Credit" && j.contains(id) && j[id].is_string())
    return {QString::fromStdString(j[id].get<std::string>()), {}};
  return {{}, QStringLiteral("Payment cancelled/failed. Please try again.")};
}

// The callback address must end in "?" because paytmCallback appends "ORDER_ID=" straight to it.
bool PaytmSettings::usable() const {
  return !mid.isEmpty() && callbackUrl.endsWith('?') && Deployment::providerAddressUsable(callbackUrl) &&
         Deployment::providerAddressUsable(gatewayUrl);
}

// The last field is true unless the setting is exactly "false", so a missing setting means
// staging.
PaytmSettings paytmSettings() {
  return {app_config::paymentSetting("paytm_mid"), app_config::paymentSetting("paytm_callback_url"),
          app_config::paymentSetting("paytm_gateway_url"),
          app_config::paymentSetting("paytm_staging") != QStringLiteral("false")};
}

// Reads the server's answer to the token request. A status other than 200 gives the server's
// message as a refusal to show; a 200 that cannot be read gives an empty token and no refusal.
PaytmToken paytmToken(int status, const QByteArray& reply) {
  if (status != 200) return {{}, RemoteServices::messageText(RemoteServices::parseLenient(reply))};
  const json j = json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
  if (!j.is_object()) return {};
  try {
    return {QString::fromStdString(PayTMResponseModel::fromJson(j).txnToken()), std::nullopt};
  } catch (const std::exception&) {
    return {};
  }
}

// The address the transaction's answer is posted to, with the order in the query. reaches ignores
// the query, so scheme, host, port and path are what identify it in the view.
QUrl paytmCallback(const PaytmSettings& settings, const QString& orderId) {
  return QUrl(settings.callbackUrl + QStringLiteral("ORDER_ID=") + QString::fromLatin1(QUrl::toPercentEncoding(orderId)));
}

QUrl paytmPage(const PaytmSettings& settings, const QString& orderId, const QString& token) {
  const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
  return QUrl(settings.gatewayUrl + QStringLiteral("/theia/api/v1/showPaymentPage?mid=") + encoded(settings.mid) +
              QStringLiteral("&orderId=") + encoded(orderId) + QStringLiteral("&txnToken=") + encoded(token));
}

// Finds the transaction's answer among the forms read off the page. The text is expected to be a
// list of objects with an "action" and a "fields" list of name and value pairs. The first form
// aimed at the end address wins; without one the result is nothing, which differs from a matching
// form with no fields.
std::optional<PaymentData> postedFields(const QString& formsJson, const QUrl& end) {
  const std::string text = formsJson.toStdString();
  const json forms = json::parse(text, nullptr, false);
  if (!forms.is_array()) return std::nullopt;
  for (const json& form : forms) {
    // Forms of another shape are skipped one by one, so one odd form does not hide the right one
    // behind it.
    if (!form.is_object() || !form.contains("action") || !form["action"].is_string() || !form.contains("fields") ||
        !form["fields"].is_array())
      continue;
    if (!reaches(QUrl(QString::fromStdString(form["action"].get<std::string>())), end)) continue;
    PaymentData data = PaymentData::object();
    // Pairs that are not two strings are left out. When a name occurs twice the later value
    // replaces the earlier.
    for (const json& field : form["fields"])
      if (field.is_array() && field.size() == 2 && field[0].is_string() && field[1].is_string())
        data[field[0].get<std::string>()] = field[1].get<std::string>();
    return data;
  }
  return std::nullopt;
}

// The provider's own id for a payment, looked up in the data about to be reported. makePayment
// uses it to tell a failed report after money was taken from one where nothing is known to have
// been charged.
QString providerReference(const PaymentData& data) {
  if (!data.is_object()) return {};
  // Paytm's posted fields are reported whatever their result, so its id counts only together with
  // the success status.
  if (data.contains("STATUS") && data["STATUS"] == "TXN_SUCCESS" && data.contains("TXNID") && data["TXNID"].is_string())
    return QString::fromStdString(data["TXNID"].get<std::string>());
  // The flows store the id under different keys: PayStack, Stripe and Instamojo use
  // "transaction_id", PayPal "transection_id", and Razorpay its own. Both spellings must stay in
  // step with the code that fills the data.
  for (const char* key : {"transaction_id", "transection_id", "razorpay_payment_id"})
    if (data.contains(key) && data[key].is_string() && !data[key].get<std::string>().empty())
      return QString::fromStdString(data[key].get<std::string>());
  return {};
}

// Trimmed so that an address with just one of the two names shows no stray space.
QString addressTitle(const MyAddress& address) {
  return (QString::fromStdString(address.firstName.value_or("")) + ' ' +
          QString::fromStdString(address.lastName.value_or("")))
      .trimmed();
}

}  // namespace PaymentRules

namespace {

// Looks a text up in the site's current language. Before the site controller exists the key itself
// is shown, so the keys are written as readable English.
QString tr_(const char* key) {
  const QString k = QString::fromUtf8(key);
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(k) : k;
}
// For keys known at run time, such as a dispatch title or the problem with a card.
QString tr_(const QString& key) {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(key) : key;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

Navigation* nav() { return CatalogueNavigation::get(); }

const QUrl kPaymentScreen(QStringLiteral("qrc:/Vellora/Views/Cart/PaymentScreen.qml"));
const QUrl kCheckoutPage(QStringLiteral("qrc:/Vellora/Views/Cart/CheckoutPage.qml"));
const QUrl kProviderPage(QStringLiteral("qrc:/Vellora/Views/Cart/ProviderPage.qml"));
const QUrl kStripeScreen(QStringLiteral("qrc:/Vellora/Views/Cart/StripePaymentScreen.qml"));

// Empties and reloads one of the student's lists when its controller is in use.
void reloadList(const char* controller) {
  // The controller is found and called by name, so nothing checks the spelling at build time:
  // "refresh" has to remain invokable through the meta-object and take no arguments. An
  // unregistered controller is passed over.
  if (QObject* c = Registry::isRegistered(QString::fromUtf8(controller)) ? Registry::find(QString::fromUtf8(controller))
                                                                         : nullptr)
    QMetaObject::invokeMethod(c, "refresh");
}

}  // namespace

// Each load state receives the action that repeats its load, so a retry takes the same path as the
// first attempt, busy flag and messages included.
PaymentController::PaymentController(QObject* parent)
    : QObject(parent),
      addressState_([this] { runLogged(getMyAddress()); }, this),
      gatewayState_([this] { startGetPaymentList(); }, this) {}

void PaymentController::setCheckoutAmount(const QString& amount) {
  if (amount == checkoutAmount_) return;
  checkoutAmount_ = amount;
  emit checkoutAmountChanged();
}

QString PaymentController::checkoutAmountText() const { return checkoutAmount_ + ' ' + CartRules::symbol(); }

void PaymentController::setCartTracking(const QString& tracking) {
  if (tracking == cartTracking_) return;
  cartTracking_ = tracking;
  emit cartTrackingChanged();
}

// The shared flag for address loading, orders, reports and opening a Razorpay order. While it is
// set, makeOrderNew, makeOrderOld and makePayment return without doing anything, so a flow that
// ends in a report must clear it first.
void PaymentController::setBusy(bool busy) {
  if (busy == checkoutBusy_) return;
  checkoutBusy_ = busy;
  emit checkoutBusyChanged();
}

// Rows keep the order of savedAddresses_, because the screen hands a row's position back to
// chooseAddress.
QVariantList PaymentController::savedAddressesForQml() const {
  QVariantList out;
  for (const MyAddress& a : savedAddresses_)
    out.push_back(QVariantMap{{QStringLiteral("title"), PaymentRules::addressTitle(a)},
                              {QStringLiteral("subtitle"), text(a.address1)},
                              {QStringLiteral("id"), QVariant::fromValue(static_cast<qint64>(a.id))}});
  return out;
}

// Same order as gateways_, since chooseGateway takes a position in this list.
QVariantList PaymentController::gatewaysForQml() const {
  QVariantList out;
  for (const PaymentListModel& g : gateways_)
    out.push_back(QVariantMap{{QStringLiteral("method"), text(g.method)}, {QStringLiteral("logo"), text(g.logo)}});
  return out;
}

// Shared by the country, state and city pickers. createOrder turns the picked position back into
// an id through the same vectors.
QVariantList PaymentController::placesForQml(const std::vector<AllCountry>& places) {
  QVariantList out;
  for (const AllCountry& p : places)
    out.push_back(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(static_cast<qint64>(p.id))},
                              {QStringLiteral("name"), text(p.name)}});
  return out;
}

// The method is kept as the server spells it. dispatch compares it exactly, and the snack bars for
// a checkout that cannot start show it as their text.
void PaymentController::setSelectedMethod(const QString& method) {
  if (method == selectedMethod_) return;
  selectedMethod_ = method;
  emit selectedMethodChanged();
}

// The button's text, for example "Continue Stripe Payment"; the method's name itself is not
// translated.
QString PaymentController::continueLabel() const {
  return tr_("Continue") + ' ' + selectedMethod_ + ' ' + tr_("Payment");
}

void PaymentController::setNewAddress(bool on) {
  if (on == newAddress_) return;
  newAddress_ = on;
  emit newAddressChanged();
}

// Replaces the five typed fields together and signals once, so a listener does not see a
// half-changed form.
void PaymentController::setForm(QString first, QString last, QString address, QString email, QString phone) {
  firstName_ = std::move(first);
  lastName_ = std::move(last);
  address_ = std::move(address);
  email_ = std::move(email);
  phone_ = std::move(phone);
  emit formChanged();
}

// Makes a saved address the billing address: its id for the order request, and its name and e-mail
// for the provider pages.
void PaymentController::useAddress(int index) {
  // This also covers an empty list: openCheckout asks for position 0 before anything may have
  // loaded, and the values already held then stay.
  if (index < 0 || index >= static_cast<int>(savedAddresses_.size())) return;
  const MyAddress& a = savedAddresses_[static_cast<std::size_t>(index)];
  chosenAddress_ = index;
  oldAddressId_ = a.id;
  // A starting value; once the order is accepted, handleOrderReply replaces it with the cart's
  // tracking.
  billingTracking_ = text(a.trackingId);
  billingFirstName_ = text(a.firstName);
  billingLastName_ = text(a.lastName);
  billingEmail_ = text(a.email);
  emit billingChanged();
}

// ---- addresses and gateways ----

QCoro::Task<std::optional<std::vector<MyAddress>>> PaymentController::getMyAddress() {
  setBusy(true);
  // The ticket ties the answer to this load. The list below is replaced only if the load state
  // accepts it.
  const int ticket = addressState_.begin();
  std::pair<RemoteServices::Reply, std::optional<std::vector<MyAddress>>> answer;
  try {
    answer = co_await RemoteServices::getMyAddress();
  } catch (const std::exception& e) {
    addressState_.fail(ticket, e);
    // Said, not only kept: the saved addresses shown (or the new-address form, when none had arrived yet)
    // are not what the server holds.
    CustomSnackBar::instance()->bottom(tr_("Error"), Failure::pressMessage(Failure::of(e)), /*success=*/false);
    setBusy(false);
    // Passed on after the message so that an awaiting caller also learns of it; the starters hand
    // the task to runLogged.
    throw;
  }
  if (!answer.second) {
    addressState_.fail(ticket, FailureReason::ServerError);
    const QString& message = answer.first.message;
    CustomSnackBar::instance()->bottom(
        tr_("Error"), message.isEmpty() ? Failure::pressMessage(FailureReason::ServerError) : message, /*success=*/false);
    setBusy(false);
    co_return std::nullopt;
  }
  if (addressState_.succeed(ticket)) {
    savedAddresses_ = *answer.second;
    emit savedAddressesChanged();
    // A fresh list selects its first address, because the position chosen earlier may now belong
    // to another one.
    useAddress(0);
  }
  setBusy(false);
  co_return answer.second;
}

// Loads the gateways and selects the first of them. The loading flag has to be cleared on each way
// out, hence the small closing function below, which also runs before an exception is passed on.
QCoro::Task<void> PaymentController::getPaymentList() {
  gatewaysLoading_ = true;
  emit gatewaysLoadingChanged();
  const int ticket = gatewayState_.begin();
  auto done = [this] {
    gatewaysLoading_ = false;
    emit gatewaysLoadingChanged();
  };
  std::optional<std::vector<PaymentListModel>> list;
  try {
    list = co_await RemoteServices::getPaymentList();
  } catch (const std::exception& e) {
    gatewayState_.fail(ticket, e);
    done();
    throw;
  }
  if (!list) {
    gatewayState_.fail(ticket, FailureReason::ServerError);
  } else if (gatewayState_.succeed(ticket)) {
    gateways_ = *list;
    emit gatewaysChanged();
    // Nothing to choose from leaves nothing chosen: Continue then asks for a method.
    setSelectedMethod(gateways_.empty() ? QString() : text(gateways_.front().method));
  }
  done();
}

// Fills the new-address form from the signed-in student's profile. The street address is passed
// back unchanged, since it is not taken from the profile; without a session the form stays as it
// is.
void PaymentController::setProfileData() {
  auto* session = Registry::find<DashboardController>();
  if (!session) return;
  const User& user = session->currentUser();
  const auto [first, last] = PaymentRules::splitName(text(user.name));
  setForm(first, last, address_, text(user.email), text(user.phone));
}

// ---- orders ----

QCoro::Task<void> PaymentController::makeOrderNew() {
  // A second press while an order is on its way ends here, so it does not place the order twice.
  if (checkoutBusy_) co_return;
  setBusy(true);
  // Copied before the request, as are the names further down: the form can be edited or cleared
  // while waiting, and the billing details must be those the order was sent with.
  const QString typedEmail = email_;
  // The place ids are read from the members, so createOrder must have resolved them from the
  // pickers before this runs.
  const QList<QPair<QString, QString>> fields = {
      {QStringLiteral("tracking_id"), cartTracking_},
      {QStringLiteral("billing_address"), QStringLiteral("new")},
      {QStringLiteral("old_billing"), QStringLiteral("0")},
      {QStringLiteral("first_name"), firstName_},
      {QStringLiteral("last_name"), lastName_},
      {QStringLiteral("country"), QString::number(countryId_)},
      {QStringLiteral("city"), QString::number(cityId_)},
      {QStringLiteral("state"), QString::number(stateId_)},
      {QStringLiteral("address1"), address_},
      {QStringLiteral("phone"), phone_},
      {QStringLiteral("email"), email_},
  };
  const QString first = firstName_, last = lastName_;
  HttpAnswer answer;
  try {
    answer = co_await RemoteServices::makeOrder(fields);
  } catch (const std::exception& e) {
    logError(e);
    Failure::showPressFailure(Failure::of(e));
    setBusy(false);
    co_return;
  }
  // Set before handleOrderReply moves on to payment, because the provider requests take the
  // payer's name and e-mail from the billing fields.
  if (answer.status == 200) {
    billingFirstName_ = first;
    billingLastName_ = last;
    billingEmail_ = typedEmail;
  }
  // The busy flag is still set here; handleOrderReply clears it on each of its ways out while the
  // controller lives.
  co_await handleOrderReply(answer.status, answer.body);
}

// Orders with a saved address: its id alone stands for the name and address, which useAddress
// stored in oldAddressId_.
QCoro::Task<void> PaymentController::makeOrderOld() {
  if (checkoutBusy_) co_return;
  setBusy(true);
  // The order is the cart's: its tracking, not the one the saved address was first used with.
  const QList<QPair<QString, QString>> fields = {
      {QStringLiteral("tracking_id"), cartTracking_},
      {QStringLiteral("billing_address"), QStringLiteral("previous")},
      {QStringLiteral("old_billing"), QString::number(oldAddressId_)},
  };
  HttpAnswer answer;
  try {
    answer = co_await RemoteServices::makeOrder(fields);
  } catch (const std::exception& e) {
    logError(e);
    Failure::showPressFailure(Failure::of(e));
    setBusy(false);
    co_return;
  }
  co_await handleOrderReply(answer.status, answer.body);
}

// The common end of both order requests. A failure is shown and the student stays on the page; a
// free order finishes here; any other order goes on to the choice of gateway.
QCoro::Task<void> PaymentController::handleOrderReply(int status, QByteArray body) {
  const json reply = RemoteServices::parseLenient(body);
  const QString message = RemoteServices::messageText(reply);
  // Two failures are told apart: a 200 whose body cannot be parsed is reported as unreadable,
  // while another status shows the server's message when it has one.
  if (status != 200 || reply.is_discarded()) {
    if (status == 200)
      Failure::showPressFailure(FailureReason::Unreadable);
    else
      CustomSnackBar::instance()->bottom(tr_("Failed"), message.isEmpty() ? Failure::pressMessage(FailureReason::ServerError) : message,
                                         /*success=*/false);
    setBusy(false);
    co_return;
  }
  // The payment report names the order: the cart's tracking.
  billingTracking_ = cartTracking_;
  emit billingChanged();
  // The controller may be destroyed during the waits below. The guarded pointer lives in the
  // coroutine and turns null, so it is tested after each wait before a member is touched. The
  // other tasks here follow the same pattern.
  QPointer<PaymentController> self(this);
  // The server marks an order that costs nothing with the type "Free". No payment step follows, so
  // the cart is emptied and the courses are reloaded right away.
  const bool free = reply.is_object() && reply.contains("type") && reply["type"] == "Free";
  if (free) {
    if (auto* cart = Registry::find<CartController>()) {
      cart->clearCartItems();
      cart->startLoad();
    }
    reloadList("MyCourseController");
    reloadList("ClassController");
    // Leaves the message or progress on view for a moment before the screen changes; the busy flag
    // stays on so nothing can be pressed twice.
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    if (!self) co_return;
    nav()->back();
    nav()->selectTab(2);
    CustomSnackBar::instance()->bottomPrimary(tr_("Done"), message);
    reloadAfterOrder();
    setBusy(false);
    co_return;
  }
  CustomSnackBar::instance()->bottomPrimary(tr_("Done"), message);
  co_await QCoro::sleepFor(std::chrono::seconds(4));
  if (!self) co_return;
  // Started before the screen is pushed, so the payment screen opens with its list already
  // loading.
  startGetPaymentList();
  nav()->push(kPaymentScreen);
  setBusy(false);
}

// The lists that a new enrolment can change. Those whose controller is not in use are skipped by
// reloadList.
void PaymentController::reloadAfterOrder() {
  reloadList("MyCourseController");
  reloadList("ClassController");
  reloadList("QuizController");
}

// ---- the payment report ----

QCoro::Task<void> PaymentController::makePayment(QString gateway, PaymentRules::PaymentData data) {
  // This guard also stops a report while another task holds the flag, which is why the flows
  // release it before coming here.
  if (checkoutBusy_) co_return;
  setBusy(true);
  QPointer<PaymentController> self(this);
  HttpAnswer answer;
  // Remembers that the request threw, since the handling below runs the same way for a thrown
  // error and a bad answer. It stays empty when an HTTP answer of any status arrived.
  std::optional<FailureReason> failure;
  try {
    answer = co_await RemoteServices::makePayment(gateway, PaymentRules::mapText(data));
  } catch (const std::exception& e) {
    logError(e);
    failure = Failure::of(e);
  }
  if (!self) co_return;
  // The screen on top closes whatever the outcome; success closes two more further down.
  nav()->back();
  const json reply = failure ? json() : RemoteServices::parseLenient(answer.body);
  const QString message = RemoteServices::messageText(reply);
  // Strict on purpose of meaning: a 200 alone is not enough, and "success" must be the JSON value
  // true, so the text "true" or the number 1 does not pass.
  const bool success =
      !failure && answer.status == 200 && reply.is_object() && reply.contains("success") && reply["success"] == true;
  if (!success) {
    if (!failure) failure = answer.status == 200 ? FailureReason::Unreadable : FailureReason::ServerError;
    const QString reference = PaymentRules::providerReference(data);
    // Status 0 is what the answer holds when no response came. With a real response its message is
    // worth showing; without one the text comes from the kind of failure.
    const bool refused = answer.status != 0;
    // Cleared before the retry is offered, or the repeated makePayment would return at its first
    // line.
    setBusy(false);
    // No reference from a provider, as with the wallet, means no outside charge is known of, so an
    // ordinary failure message is enough.
    if (reference.isEmpty()) {
      if (refused)
        CustomSnackBar::instance()->bottom(tr_("Failed"), message.isEmpty() ? Failure::pressMessage(*failure) : message,
                                           /*success=*/false);
      else
        Failure::showPressFailure(*failure);
      co_return;
    }
    // The provider has taken the money: the student keeps its reference and can send the report again.
    const QString why = refused && !message.isEmpty() ? message : Failure::pressMessage(*failure);
    CustomSnackBar::instance()->bottom(tr_("Failed"),
                                       why + '\n' + tr_("Reference at the payment provider") + QStringLiteral(": ") + reference,
                                       /*success=*/false, 10000);
    // Gateway and data are captured by value, because this coroutine is over by the time the
    // button is pressed. The retry sends the same data again and so the same reference.
    SnackBarAction::instance()->offer(tr_("Try again"), [self, gateway, data] {
      if (self) runLogged(self->makePayment(gateway, data));
    });
    co_return;
  }
  // The cart is emptied only once the server has confirmed the payment; a failed report leaves it
  // untouched.
  if (auto* cart = Registry::find<CartController>()) {
    cart->clearCartItems();
    cart->startLoad();
  }
  co_await QCoro::sleepFor(std::chrono::seconds(2));
  if (!self) co_return;
  // Two more screens after the one closed when the answer arrived, and then the tab change that a
  // free order also ends with.
  nav()->back();
  nav()->back();
  nav()->selectTab(2);
  CustomSnackBar::instance()->bottomPrimary(tr_("Done"), message);
  reloadAfterOrder();
  setBusy(false);
}

// Ends an Sslcommerz checkout by its outcome name, which endProviderPage derives from the address
// reached. Success is reported with an empty object, sent as {}; failure and cancelling share one
// message, and another name does nothing.
QCoro::Task<void> PaymentController::getCadList(QString outcome) {
  if (outcome == QLatin1String("success")) {
    CustomSnackBar::instance()->bottomPrimary(QStringLiteral("Thank you"), QStringLiteral("Payment success"), 5000);
    co_await makePayment(QStringLiteral("Sslcommerz"), PaymentRules::PaymentData::object());
  } else if (outcome == QLatin1String("failed") || outcome == QLatin1String("cancel")) {
    CustomSnackBar::instance()->bottomPrimary(QStringLiteral("Oops"), QStringLiteral("Payment failed"), 5000);
  }
}

// ---- starters ----

void PaymentController::startLoadAddresses() { runLogged(getMyAddress()); }

// Begins a checkout from the cart. The amount and tracking kept here feed the order request and
// the provider flows later on, so this has to come before openCheckout leads the student further.
void PaymentController::startCheckout(const QString& amount, const QString& tracking) {
  startLoadAddresses();
  setCheckoutAmount(amount);
  setCartTracking(tracking);
}

// Starts the page from a known state: saved addresses rather than the form, and the first of them
// chosen, whatever was picked on an earlier visit.
void PaymentController::openCheckout() {
  chosenAddress_ = 0;
  setNewAddress(false);
  useAddress(0);
  nav()->push(kCheckoutPage);
}

void PaymentController::chooseAddress(int index) { useAddress(index); }

void PaymentController::toggleNewAddress() {
  // Cleared first: a form drawn for the first time on this screen is then filled from the profile.
  setForm({}, {}, {}, {}, {});
  setNewAddress(!newAddress_);
}

// Checks the typed form, turns the picked places into ids and sends the order with a new address.
void PaymentController::createOrder() {
  if (checkoutBusy_) return;
  // The first empty field ends the attempt, with one message for all five.
  for (const QString* field : {&firstName_, &lastName_, &address_, &email_, &phone_})
    if (field->isEmpty()) {
      CustomSnackBar::instance()->bottom(tr_("Error"), tr_("Please fill-up all the fields"), /*success=*/false);
      return;
    }
  // A picker position becomes the id of that row. A position outside the list, such as -1 for
  // nothing picked or one left from a longer list, is sent as 0.
  countryId_ = countryIndex_ >= 0 && countryIndex_ < static_cast<int>(countries_.size()) ? countries_[countryIndex_].id : 0;
  stateId_ = stateIndex_ >= 0 && stateIndex_ < static_cast<int>(states_.size()) ? states_[stateIndex_].id : 0;
  cityId_ = cityIndex_ >= 0 && cityIndex_ < static_cast<int>(cities_.size()) ? cities_[cityIndex_].id : 0;
  runLogged(makeOrderNew());
}

// The saved-address counterpart of createOrder; there is no form to check.
void PaymentController::proceedToPayment() {
  if (checkoutBusy_) return;
  runLogged(makeOrderOld());
}

void PaymentController::startGetPaymentList() { runLogged(getPaymentList()); }

void PaymentController::chooseGateway(int index) {
  if (index < 0 || index >= static_cast<int>(gateways_.size())) return;
  setSelectedMethod(text(gateways_[static_cast<std::size_t>(index)].method));
}

// Starts the flow for the selected method after announcing it. The wallet reports at once and each
// of the others opens its own checkout; they reach makePayment when the provider's answer says so.
void PaymentController::continuePayment() {
  if (checkoutBusy_) return;
  const PaymentRules::Dispatch d = PaymentRules::dispatch(selectedMethod_);
  const QString title = d.translated ? tr_(d.title) : d.title;
  if (d.flow == PaymentRules::Flow::None) {
    CustomSnackBar::instance()->bottomPrimary(title, tr_("Error"), 5000);
    return;
  }
  CustomSnackBar::instance()->bottomPrimary(title, tr_("Please wait") + QStringLiteral("..."), 5000);
  PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
  switch (d.flow) {
    // No outside page: the server takes the amount from the student's balance when the report
    // reaches it, so the amount and the order's tracking are all it needs.
    case PaymentRules::Flow::Wallet:
      data["amount"] = checkoutAmount_.toStdString();
      data["tracking"] = billingTracking_.toStdString();
      runLogged(makePayment(PaymentRules::reportName(d.flow), data));
      return;
    case PaymentRules::Flow::PayStack:
      startPaystack();
      return;
    case PaymentRules::Flow::Sslcommerz:
      runLogged(startSslcommerz());
      return;
    case PaymentRules::Flow::RazorPay:
      runLogged(startRazorpay());
      return;
    case PaymentRules::Flow::PayPal:
      runLogged(startPaypal());
      return;
    case PaymentRules::Flow::Instamojo:
      runLogged(startInstamojo());
      return;
    case PaymentRules::Flow::PayTM:
      runLogged(startPaytm());
      return;
    case PaymentRules::Flow::Stripe:
      // Kept as members because the later steps, from the card form's return to the confirmation,
      // all need the same settings.
      stripe_ = PaymentRules::stripeSettings();
      stripeCardForm_ = PaymentRules::stripeCardForm(stripe_);
      if (stripeCardForm_.isEmpty()) {
        std::cerr << "error : the Stripe checkout is not configured" << std::endl;
        CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
        return;
      }
      // Amount and e-mail are copied for the length of this checkout, so the intent and the report
      // at the end agree even if checkoutAmount_ changes meanwhile.
      stripeAmount_ = checkoutAmount_;
      stripeEmail_ = billingEmail_;
      stripeAuthPage_.clear();
      // Set before the screen is pushed: stripePageMayLoad refuses each address while this is
      // false, the card form's included.
      stripeOpen_ = true;
      // A new number makes any reply still awaited from an earlier Stripe checkout stale.
      ++stripeTicket_;
      setStripeBusy(false);
      emit stripeChanged();
      nav()->push(kStripeScreen);
      return;
    default:
      // The providers' own checkouts do not run in this program yet: the student is told, nothing is sent.
      std::cerr << "error : the " << selectedMethod_.toStdString() << " checkout is not available here" << std::endl;
      CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
      return;
  }
}

// Entry for a report built in QML. Each value is turned into text first, so a number 5 is sent the
// same way as "5".
void PaymentController::reportPayment(const QString& gateway, const QVariantMap& data) {
  PaymentRules::PaymentData d = PaymentRules::PaymentData::object();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) d[it.key().toStdString()] = it.value().toString().toStdString();
  runLogged(makePayment(gateway, d));
}

// ---- the provider pages ----

void PaymentController::openProviderPage(PageFlow flow, const QString& title, const QUrl& page, QList<QUrl> ends) {
  // The flow, page and end addresses are set before the push, because the new screen starts asking
  // pageMayLoad about them. An empty page is allowed: the screen then shows progress until
  // providerPage_ is filled in.
  pageFlow_ = flow;
  readingPostedFields_ = false;
  providerTitle_ = title;
  providerPage_ = page;
  providerEnds_ = std::move(ends);
  emit providerPageChanged();
  nav()->push(kProviderPage);
}

// The host shown to the payer, so they can see whose page they are on. The port appears only when
// the address writes one out, as in "host:8443"; the blank page gives nothing.
QString PaymentController::pageHost(const QUrl& url) {
  if (!PaymentRules::loadsInView(url) || url.host().isEmpty()) return {};
  return url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
}

// Asked for each navigation of the provider page. Reaching an end address is refused and taken as
// the provider's answer; other addresses load if the view may show them.
bool PaymentController::pageMayLoad(const QUrl& url) {
  if (pageFlow_ == PageFlow::None) return false;
  if (const int end = PaymentRules::endReached(url, providerEnds_); end >= 0) {
    if (pageFlow_ == PageFlow::PayTM) {
      // Paytm's page is posting the transaction's answer to the callback: the post is stopped and the fields
      // are read off the page, which closes once they are.
      if (!std::exchange(readingPostedFields_, true))
        QMetaObject::invokeMethod(this, [this] { emit postedFieldsWanted(); }, Qt::QueuedConnection);
      return false;
    }
    // Ended after the page's own navigation has been refused, not inside it.
    QMetaObject::invokeMethod(this, [this, url, end] { endProviderPage(url, end); }, Qt::QueuedConnection);
    return false;
  }
  return PaymentRules::loadsInView(url);
}

// The back arrow. An open flow ends with position -1, meaning no answer, and closes the screen
// itself; with no flow left that function returns early, so the screen is closed here.
void PaymentController::leaveProviderPage() {
  const PageFlow flow = pageFlow_;
  endProviderPage({}, -1);
  if (flow == PageFlow::None) nav()->closeScreen();
}

// The single exit of the provider pages. `end` is the position of the address reached, or -1 when
// the payer left or the page could not start; the flow decides what either means.
void PaymentController::endProviderPage(QUrl url, int end) {
  const PageFlow flow = pageFlow_;
  if (flow == PageFlow::None) return;
  // Cleared before anything else, so a second queued end or a back press arriving now returns at
  // the check above and one checkout cannot be reported twice. Requests still waiting also see
  // that their page is gone.
  pageFlow_ = PageFlow::None;
  providerPage_.clear();
  providerEnds_.clear();
  emit providerPageChanged();
  nav()->closeScreen();
  if (flow == PageFlow::PayStack) {
    // Taken out of the member so that it serves one return; an empty reference does not pass
    // paystackSucceeded.
    const QString reference = std::exchange(paystackReference_, QString());
    if (end >= 0 && PaymentRules::paystackSucceeded(url, reference)) {
      PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
      data["amount"] = checkoutAmount_.toStdString();
      data["payment_method"] = "PayStack";
      data["transaction_id"] = reference.toStdString();
      runLogged(makePayment(QStringLiteral("PayStack"), data));
    } else {
      CustomSnackBar::instance()->bottom(tr_("Payment cancelled"), QStringLiteral("..."), /*success=*/false, 5000);
    }
    return;
  }
  if (flow == PageFlow::PayTM) {
    // The transaction's answer as the page posted it; without one (the back arrow, a page that did not
    // answer) nothing is reported.
    auto answer = std::exchange(paytmAnswer_, std::nullopt);
    if (end >= 0 && answer)
      runLogged(makePayment(QStringLiteral("PayTM"), *answer));
    else
      std::cerr << "error : the PayTM transaction ended without an answer" << std::endl;
    return;
  }
  if (flow == PageFlow::Instamojo) {
    // Back on the return address: the provider is asked how the payment went. The back arrow: nothing.
    if (end == 0)
      runLogged(checkInstamojo(QUrlQuery(url).queryItemValue(QStringLiteral("payment_id"), QUrl::FullyDecoded)));
    return;
  }
  if (flow == PageFlow::PayPal) {
    // The return address: the payer approved; the cancel address or the back arrow: no report.
    if (end == 0) runLogged(executePaypal(url));
    return;
  }
  if (flow == PageFlow::RazorPay) {
    // The checkout's events: a payment (its id shown, then reported with the order and the signature), or an
    // error with its description (leaving by the back arrow is the payer cancelling).
    const PaymentRules::RazorpayOutcome outcome = PaymentRules::razorpayOutcome(end >= 0 ? url : QUrl());
    // razorpayOutcome fills the id only when all three values are there, so this one test covers
    // the order and signature too.
    if (outcome.paymentId.isEmpty()) {
      CustomSnackBar::instance()->bottomColored(tr_("Error"), outcome.error, QColor(0xFFF95555), 5000);
      return;
    }
    CustomSnackBar::instance()->bottomPrimary(tr_("Order Completed"), QStringLiteral("Payment ID: ") + outcome.paymentId,
                                              10000);
    PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
    data["amount"] = checkoutAmount_.toStdString();
    data["tracking"] = billingTracking_.toStdString();
    data["razorpay_payment_id"] = outcome.paymentId.toStdString();
    data["razorpay_order_id"] = outcome.orderId.toStdString();
    data["razorpay_signature"] = outcome.signature.toStdString();
    runLogged(makePayment(QStringLiteral("RazorPay"), data));
    return;
  }
  // SSLCommerz: its success, fail and cancel addresses, in this order; left by the back arrow: no outcome.
  static const char* const outcomes[] = {"success", "failed", "cancel"};
  // The positions match the order in which startSslcommerz lists its settings: 0 success, 1 fail,
  // 2 cancel. Reordering either list alone would swap the outcomes.
  if (end >= 0 && end < 3) runLogged(getCadList(QString::fromLatin1(outcomes[end])));
}

// Opens PayStack's hosted page. No request is needed first, as the whole payment is described in
// the address; the reference is stored before that so the return can be compared with it.
void PaymentController::startPaystack() {
  paystackReference_ = PaymentRules::paymentReference(QDateTime::currentMSecsSinceEpoch());
  const PaymentRules::PaystackSettings settings{
      app_config::paymentSetting("paystack_checkout_url"), app_config::paymentSetting("paystack_public_key"),
      app_config::paymentSetting("paystack_currency"), app_config::paymentSetting("paystack_callback_url")};
  const QUrl page = PaymentRules::paystackCheckout(settings, checkoutAmount_, billingEmail_, paystackReference_);
  if (page.isEmpty()) {
    std::cerr << "error : the PayStack checkout is not configured" << std::endl;
    CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
    return;
  }
  openProviderPage(PageFlow::PayStack, QStringLiteral("Paystack"), page, {QUrl(settings.callbackUrl)});
}

// Opens the page first and fills it when the server has created the session. All three end
// addresses are checked beforehand, so nothing is opened that could not report how it ended.
QCoro::Task<void> PaymentController::startSslcommerz() {
  QList<QUrl> ends;
  for (const char* key : {"sslcommerz_success_url", "sslcommerz_fail_url", "sslcommerz_cancel_url"}) {
    const QString address = app_config::paymentSetting(key);
    if (!Deployment::providerAddressUsable(address)) {
      std::cerr << "error : the Sslcommerz checkout is not configured" << std::endl;
      CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
      co_return;
    }
    ends << QUrl(address);
  }
  // The page shows its progress indicator while the server opens the payment session.
  openProviderPage(PageFlow::Sslcommerz, QStringLiteral("SSLCommerz"), QUrl(), ends);
  QPointer<PaymentController> self(this);
  QString address;
  try {
    const HttpAnswer answer = co_await RemoteServices::makeOrderSsl(billingTracking_);
    const json reply = RemoteServices::parseLenient(answer.body);
    if (answer.status == 200 && reply.is_object() && reply.value("success", false) && reply.contains("data") &&
        reply["data"].is_string())
      address = QString::fromStdString(reply["data"].get<std::string>());
    else
      std::cerr << "error : the SSLCommerz session was refused (" << answer.status << ")" << std::endl;
  } catch (const std::exception& e) {
    logError(e);
  }
  // The payer may have left while the server was answering. The flow is then no longer this one,
  // and setting a page now would disturb whatever replaced it.
  if (!self || pageFlow_ != PageFlow::Sslcommerz) co_return;
  if (address.isEmpty() || !PaymentRules::loadsInView(QUrl(address))) {
    // No session: the page closes without an outcome.
    endProviderPage({}, -1);
    co_return;
  }
  providerPage_ = QUrl(address);
  emit providerPageChanged();
}

// ---- Stripe ----

void PaymentController::setStripeBusy(bool busy) {
  // One signal covers all Stripe state, so it is sent only on a real change of the flag.
  if (busy == stripeBusy_) return;
  stripeBusy_ = busy;
  emit stripeChanged();
}

// The gatekeeper for the Stripe screen's view. It watches for two returns, from the card form and
// from the bank's page, refuses both and handles them afterwards through the event queue, outside
// the view's own navigation.
bool PaymentController::stripePageMayLoad(const QUrl& url) {
  if (!stripeOpen_) return false;
  if (PaymentRules::reaches(url, QUrl(stripe_.cardReturnUrl))) {
    QMetaObject::invokeMethod(this, [this, url] { stripeCardReturned(url); }, Qt::QueuedConnection);
    return false;
  }
  // The server's origin counts as the bank's return only while a bank page is on show; at other
  // times it is an ordinary address.
  if (!stripeAuthPage_.isEmpty() && PaymentRules::reaches(url, QUrl(stripe_.serverOrigin))) {
    QMetaObject::invokeMethod(this, [this] { runLogged(stripeAuthenticated()); }, Qt::QueuedConnection);
    return false;
  }
  return PaymentRules::loadsInView(url);
}

// The screen has gone. The ticket moves on, so a request still waiting finds its number out of
// date and stops without a message. After a paid checkout stripeEnd has already cleared the open
// flag, and this does nothing.
void PaymentController::stripeClosed() {
  if (!stripeOpen_) return;
  stripeOpen_ = false;
  ++stripeTicket_;
  stripeAuthPage_.clear();
  stripeBusy_ = false;
  emit stripeChanged();
}

// Ignored while a payment is being made, so submitting the card form again cannot create a second
// intent. A card problem is shown and the form stays for another try.
void PaymentController::stripeCardReturned(const QUrl& url) {
  if (!stripeOpen_ || stripeBusy_) return;
  const PaymentRules::StripeCard card = PaymentRules::stripeCardResult(url);
  if (!card.problem.isEmpty()) {
    emit stripeAlert(tr_("Error"), tr_(card.problem));
    return;
  }
  runLogged(stripeBuy(card.paymentMethod));
}

// Brings the screen back to the card form after a failed step, so the payer can try again. The
// signal is sent even if the busy flag did not change, because the bank page's address may have.
void PaymentController::stripeFailed() {
  setStripeBusy(false);
  stripeAuthPage_.clear();
  emit stripeChanged();
  emit stripeAlert(tr_("Error"), tr_("Something went wrong"));
}

// One call to the provider's interface: with the secret key (creating the intent) or the publishable key
// (reading and confirming it by its client secret). Any failure or a reply that is not an intent: nothing.
QCoro::Task<std::optional<PaymentRules::StripeIntent>> PaymentController::stripeRequest(QString url, QByteArray verb,
                                                                                       bool secret, QByteArray body) {
  QList<QPair<QByteArray, QByteArray>> headers;
  // The secret key is used where `secret` is true, which is the creation of the intent; the
  // publishable key serves the calls that also carry the client secret.
  headers.append(qMakePair(QByteArray("Authorization"),
                           "Bearer " + (secret ? stripe_.secretKey : stripe_.publishableKey).toUtf8()));
  headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
  if (!body.isEmpty()) headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
  try {
    const HttpAnswer answer = co_await Http::send(url, verb, headers, body);
    if (answer.status == 200) co_return PaymentRules::stripeIntentFromJson(answer.body);
    std::cerr << "error : Stripe answered " << answer.status << std::endl;
  } catch (const std::exception& e) {
    logError(e);
  }
  co_return std::nullopt;
}

// Creates the intent for the card, reads it back and hands it to stripeFollow. Each reply is
// dropped if the screen closed in the meantime.
QCoro::Task<void> PaymentController::stripeBuy(QString paymentMethod) {
  if (!stripeOpen_ || stripeBusy_) co_return;
  const auto fields =
      PaymentRules::stripeIntentFields(stripeAmount_, paymentMethod, stripe_.serverOrigin, stripeEmail_);
  if (!fields) {
    stripeFailed();
    co_return;
  }
  setStripeBusy(true);
  // Taken before the first request and compared after each one. It differs once the screen was
  // closed or a new checkout began, and then this task must not touch the state.
  const int ticket = stripeTicket_;
  // Kept for stripeFollow, which has to name the same method when it confirms.
  stripeMethod_ = paymentMethod;
  QPointer<PaymentController> self(this);
  const QString base = stripe_.apiUrl + QStringLiteral("/v1/payment_intents");
  const QByteArray intentBody = PaymentRules::formEncoded(*fields);
  const auto created = co_await stripeRequest(base, QByteArray("POST"), true, intentBody);
  if (!self || ticket != stripeTicket_) co_return;
  // A failed creation and a reply without a usable client secret both end as an empty id, so one
  // check covers them.
  const QString id = created ? PaymentRules::stripeIntentId(created->clientSecret) : QString();
  if (id.isEmpty()) {
    stripeFailed();
    co_return;
  }
  stripeSecret_ = created->clientSecret;
  // Read again with the publishable key; the client secret in the query is what gives access to
  // this one intent.
  const QString readUrl = base + '/' + id + QString::fromLatin1("?client_secret=") + Http::encode(stripeSecret_);
  const auto read = co_await stripeRequest(readUrl, QByteArray("GET"), false, QByteArray());
  if (!self || ticket != stripeTicket_) co_return;
  if (!read) {
    stripeFailed();
    co_return;
  }
  co_await stripeFollow(*read, ticket, false);
}

// By the intent's status: paid, or confirmed once more (a card may send the payer to its bank's page first),
// or stopped.
QCoro::Task<void> PaymentController::stripeFollow(PaymentRules::StripeIntent intent, int ticket, bool confirmed) {
  QPointer<PaymentController> self(this);
  // Example: "requires_confirmation" is confirmed; if that answers "requires_action" with a page,
  // the page is shown and the task ends. After the payer returns, stripeAuthenticated calls this
  // again with `confirmed` set, and "succeeded" leads to the report.
  switch (PaymentRules::stripeNext(intent.status)) {
    case PaymentRules::StripeNext::Succeeded:
      co_await stripeEnd(intent, ticket);
      co_return;
    case PaymentRules::StripeNext::Stop:
      co_await stripeEnd(intent, ticket);
      co_return;
    case PaymentRules::StripeNext::Confirm:
      break;
  }
  // The flag limits a checkout to one confirmation. Without it an intent that keeps asking for one
  // would make this function call itself without end.
  if (confirmed) {
    // Still waiting after its confirmation: the payment stops here.
    setStripeBusy(false);
    co_return;
  }
  const QString url = stripe_.apiUrl + QStringLiteral("/v1/payment_intents/") + intent.id + QStringLiteral("/confirm");
  const QByteArray confirmBody = PaymentRules::formEncoded({{QString::fromLatin1("client_secret"), stripeSecret_},
                                                            {QString::fromLatin1("payment_method"), stripeMethod_},
                                                            {QString::fromLatin1("return_url"), stripe_.serverOrigin}});
  const auto after = co_await stripeRequest(url, QByteArray("POST"), false, confirmBody);
  if (!self || ticket != stripeTicket_) co_return;
  if (!after) {
    stripeFailed();
    co_return;
  }
  // The busy flag stays on while the bank's page is shown. Without a page that can be loaded, the
  // status is followed once more below and stops there if it is still waiting.
  if (after->status == QLatin1String("requires_action") && PaymentRules::loadsInView(after->authenticationPage)) {
    // The bank's page in the screen's view; its return reads the intent again.
    stripeAuthPage_ = after->authenticationPage;
    emit stripeChanged();
    co_return;
  }
  co_await stripeFollow(*after, ticket, true);
}

// The payer is back from the bank. The return address is not taken as proof of payment: the intent
// is read again and its status decides.
QCoro::Task<void> PaymentController::stripeAuthenticated() {
  if (!stripeOpen_ || stripeAuthPage_.isEmpty()) co_return;
  // Cleared at once, which also makes a second return from the same page stop at the check above.
  stripeAuthPage_.clear();
  emit stripeChanged();
  const int ticket = stripeTicket_;
  QPointer<PaymentController> self(this);
  const QString id = PaymentRules::stripeIntentId(stripeSecret_);
  const QString readUrl = stripe_.apiUrl + QString::fromLatin1("/v1/payment_intents/") + id +
                          QString::fromLatin1("?client_secret=") + Http::encode(stripeSecret_);
  const auto read = co_await stripeRequest(readUrl, QByteArray("GET"), false, QByteArray());
  if (!self || ticket != stripeTicket_) co_return;
  if (!read) {
    stripeFailed();
    co_return;
  }
  // Passed as already confirmed, so an intent that still waits is not sent to the bank again.
  co_await stripeFollow(*read, ticket, true);
}

// Shows the result, waits four seconds so it can be read, and reports a payment that succeeded. A
// payment that was stopped leaves the screen open for another attempt.
QCoro::Task<void> PaymentController::stripeEnd(PaymentRules::StripeIntent intent, int ticket) {
  QPointer<PaymentController> self(this);
  const bool paid = PaymentRules::stripeNext(intent.status) == PaymentRules::StripeNext::Succeeded;
  if (paid)
    CustomSnackBar::instance()->snackBarSuccessBottom(tr_("Success! Thanks for buying."));
  else
    CustomSnackBar::instance()->snackBarWarning(tr_("Warning! Canceled Transaction."));
  co_await QCoro::sleepFor(std::chrono::seconds(4));
  if (!self || ticket != stripeTicket_) co_return;
  setStripeBusy(false);
  if (!paid) co_return;
  PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
  // The amount copied when the checkout opened, the same one the intent was created with.
  data["amount"] = stripeAmount_.toStdString();
  data["payment_method"] = "Stripe";
  data["transaction_id"] = intent.id.toStdString();
  runLogged(makePayment(QStringLiteral("Stripe"), data));
  // The screen closes; the report goes on without it.
  stripeOpen_ = false;
  ++stripeTicket_;
  nav()->back();
}

// ---- Razorpay ----

QCoro::Task<void> PaymentController::startRazorpay() {
  // Razorpay needs an order before its page can open, so the provider is asked for one first. The
  // amount is checked before the settings and before anything is sent.
  const PaymentRules::RazorpaySettings settings = PaymentRules::razorpaySettings();
  const auto body = PaymentRules::razorpayOrderBody(checkoutAmount_, billingTracking_);
  if (!body) {
    std::cerr << "error : the checkout amount does not read as a number" << std::endl;
    co_return;
  }
  if (!settings.usable()) {
    std::cerr << "error : the RazorPay checkout is not configured" << std::endl;
    CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
    co_return;
  }
  if (checkoutBusy_) co_return;
  // Holds the buttons while the order is created. It is released before the page opens, since the
  // report after the payment would otherwise be turned away by makePayment.
  setBusy(true);
  QPointer<PaymentController> self(this);
  QString orderId;
  try {
    // (Built before the request: a braced list inside a co_await expression does not compile with GCC 12.)
    QList<QPair<QByteArray, QByteArray>> headers;
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    headers.append(qMakePair(QByteArray("authorization"), PaymentRules::razorpayAuthorization(settings)));
    const QString url = settings.apiUrl + QString::fromLatin1("/v1/orders");
    const HttpAnswer answer = co_await Http::send(url, QByteArray("POST"), headers, *body);
    const json reply = RemoteServices::parseLenient(answer.body);
    if (reply.is_object() && reply.contains("id") && reply["id"].is_string())
      orderId = QString::fromStdString(reply["id"].get<std::string>());
    else
      std::cerr << "error : the Razorpay order was refused (" << answer.status << ")" << std::endl;
  } catch (const std::exception& e) {
    logError(e);
  }
  // Nothing below may run without the controller; the caught error above also comes through here,
  // with orderId still empty.
  if (!self) co_return;
  setBusy(false);
  const QUrl page = PaymentRules::razorpayCheckout(settings, *PaymentRules::minorUnits(checkoutAmount_), orderId);
  if (page.isEmpty()) {
    // Without an order there is nothing the checkout could take a payment for.
    CustomSnackBar::instance()->bottom(tr_("Error"), tr_("Something went wrong"), /*success=*/false, 5000);
    co_return;
  }
  QList<QUrl> ends;
  ends << QUrl(settings.callbackUrl);
  openProviderPage(PageFlow::RazorPay, QStringLiteral("Razorpay"), page, ends);
}

// ---- PayPal ----

QList<QPair<QByteArray, QByteArray>> PaymentController::paypalHeaders() const {
  // For calls made after startPaypal has stored an access token. Creating and executing the
  // payment both use it.
  QList<QPair<QByteArray, QByteArray>> headers;
  headers.append(qMakePair(QByteArray("content-type"), QByteArray("application/json")));
  headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + paypalToken_.toUtf8()));
  return headers;
}

// Shown without a title for ten seconds. The "Close" action has nothing to do beyond being
// pressed.
void PaymentController::paypalFailed(const QString& text) {
  CustomSnackBar::instance()->bottom(QString(), text, /*success=*/false, 10000);
  SnackBarAction::instance()->offer(tr_("Close"), [] {});
}

QCoro::Task<void> PaymentController::startPaypal() {
  // The page opens at once, then three steps fill it: an access token, the payment, and the
  // address where the payer approves. executePaypal finishes after the return.
  paypal_ = PaymentRules::paypalSettings();
  const auto body = PaymentRules::paypalOrderParams(checkoutAmount_, paypal_);
  if (!paypal_.usable() || !body) {
    std::cerr << "error : the PayPal checkout is not configured" << std::endl;
    CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
    co_return;
  }
  // The page shows its progress indicator while the payment is created.
  QList<QUrl> ends;
  // The order matters to endProviderPage, where position 0 is approval and 1 is cancelling.
  ends << QUrl(paypal_.returnUrl) << QUrl(paypal_.cancelUrl);
  openProviderPage(PageFlow::PayPal, QStringLiteral("PayPal"), QUrl(), ends);
  QPointer<PaymentController> self(this);
  // Asked after each wait, before members are written: it fails when the controller is gone or the
  // payer left the page, and the task then ends quietly.
  auto stillOpen = [&] { return self && pageFlow_ == PageFlow::PayPal; };
  QString failure;
  std::optional<PaymentRules::PaypalLinks> links;
  try {
    const QByteArray basic = "Basic " + (paypal_.clientId + ':' + paypal_.clientSecret).toUtf8().toBase64();
    QList<QPair<QByteArray, QByteArray>> tokenHeaders;
    tokenHeaders.append(qMakePair(QByteArray("Authorization"), basic));
    const QString tokenUrl = paypal_.apiUrl + QString::fromLatin1("/v1/oauth2/token?grant_type=client_credentials");
    const HttpAnswer token = co_await Http::send(tokenUrl, QByteArray("POST"), tokenHeaders);
    if (!stillOpen()) co_return;
    const json t = RemoteServices::parseLenient(token.body);
    // Anything but a 200 with a text token leaves this empty, which also wipes a token from an
    // earlier checkout.
    paypalToken_ = token.status == 200 && t.is_object() && t.contains("access_token") && t["access_token"].is_string()
                       ? QString::fromStdString(t["access_token"].get<std::string>())
                       : QString();
    if (paypalToken_.isEmpty()) {
      failure = QStringLiteral("No access token");
    } else {
      const QString createUrl = paypal_.apiUrl + QString::fromLatin1("/v1/payments/payment");
      const QByteArray createBody = QByteArray::fromStdString(body->dump());
      const HttpAnswer created = co_await Http::send(createUrl, QByteArray("POST"), paypalHeaders(), createBody);
      if (!stillOpen()) co_return;
      // PayPal answers a created payment with 201, so a 200 here counts as a failure. If that
      // reply has no message, `links` is still unset and the check below shows the general text.
      if (created.status != 201)
        failure = RemoteServices::messageText(RemoteServices::parseLenient(created.body));
      else
        links = PaymentRules::paypalLinks(created.body);
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!stillOpen()) co_return;
    failure = Failure::pressMessage(Failure::of(e));
  }
  if (!failure.isEmpty() || !links || !PaymentRules::loadsInView(QUrl(links->approvalUrl))) {
    paypalFailed(failure.isEmpty() ? tr_("Something went wrong") : failure);
    co_return;
  }
  // Kept for executePaypal, which runs after the payer approved; the approval page is shown now.
  paypalExecute_ = links->executeUrl;
  providerPage_ = QUrl(links->approvalUrl);
  emit providerPageChanged();
}

// The payer approved on PayPal's page: the payment is executed for the payer, then reported with its sale.
QCoro::Task<void> PaymentController::executePaypal(QUrl back) {
  // The return address names the payer who approved. Without that id, or without a usable execute
  // address from the created payment, nothing is sent.
  const QString payer = QUrlQuery(back).queryItemValue(QStringLiteral("PayerID"), QUrl::FullyDecoded);
  if (payer.isEmpty() || !Deployment::providerAddressUsable(paypalExecute_)) {
    paypalFailed(tr_("Something went wrong"));
    co_return;
  }
  QPointer<PaymentController> self(this);
  QString sale, failure;
  try {
    nlohmann::ordered_json body;
    body["payer_id"] = payer.toStdString();
    // Taken out of the member, so the same payment is not executed a second time from here.
    const QString executeUrl = std::exchange(paypalExecute_, QString());
    const QByteArray executeBody = QByteArray::fromStdString(body.dump());
    const HttpAnswer answer = co_await Http::send(executeUrl, QByteArray("POST"), paypalHeaders(), executeBody);
    if (answer.status == 200)
      sale = PaymentRules::paypalSaleId(answer.body);
    else
      failure = RemoteServices::messageText(RemoteServices::parseLenient(answer.body));
  } catch (const std::exception& e) {
    logError(e);
    failure = Failure::pressMessage(Failure::of(e));
  }
  if (!self) co_return;
  // A 200 without a sale id is a failure as well: the report would have no transaction to name.
  if (sale.isEmpty()) {
    paypalFailed(failure.isEmpty() ? tr_("Something went wrong") : failure);
    co_return;
  }
  PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
  data["amount"] = checkoutAmount_.toStdString();
  data["tracking"] = billingTracking_.toStdString();
  // This spelling is the one the report uses for PayPal, and providerReference looks for it too;
  // changing it here alone would lose the reference when a report fails.
  data["transection_id"] = sale.toStdString();
  co_await makePayment(QStringLiteral("Paypal"), data);
}

// ---- Instamojo ----

QList<QPair<QByteArray, QByteArray>> PaymentController::instamojoHeaders() const {
  // Both credentials go in headers of their own. They come from instamojo_, so startInstamojo must
  // have read the settings before this is called.
  QList<QPair<QByteArray, QByteArray>> headers;
  headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
  headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
  headers.append(qMakePair(QByteArray("X-Api-Key"), instamojo_.apiKey.toUtf8()));
  headers.append(qMakePair(QByteArray("X-Auth-Token"), instamojo_.authToken.toUtf8()));
  return headers;
}

QCoro::Task<void> PaymentController::startInstamojo() {
  // Stored as a member because checkInstamojo uses the same address and credentials after the
  // payer returns.
  instamojo_ = PaymentRules::instamojoSettings();
  const auto fields = PaymentRules::instamojoRequestFields(checkoutAmount_, billingFirstName_, billingLastName_,
                                                           billingEmail_, instamojo_.returnUrl());
  if (!instamojo_.usable() || !fields) {
    std::cerr << "error : the Instamojo checkout is not configured" << std::endl;
    CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
    co_return;
  }
  QList<QUrl> ends;
  ends << QUrl(instamojo_.returnUrl());
  openProviderPage(PageFlow::Instamojo, QStringLiteral("Instamojo Payment"), QUrl(), ends);
  QPointer<PaymentController> self(this);
  QUrl page;
  QString message;
  try {
    const QString url = instamojo_.apiUrl + QString::fromLatin1("/payment-requests/");
    const QByteArray body = PaymentRules::formEncoded(*fields);
    const HttpAnswer answer = co_await Http::send(url, QByteArray("POST"), instamojoHeaders(), body);
    page = PaymentRules::instamojoPage(answer.body);
    // The provider's message explains a refusal; it is read only when no page address came.
    if (page.isEmpty()) message = RemoteServices::messageText(RemoteServices::parseLenient(answer.body));
  } catch (const std::exception& e) {
    logError(e);
    message = Failure::pressMessage(Failure::of(e));
  }
  // The payer may have gone back while the request was under way; the page belongs to this flow
  // only as long as the flow is still set.
  if (!self || pageFlow_ != PageFlow::Instamojo) co_return;
  if (page.isEmpty() || !PaymentRules::loadsInView(page)) {
    // The page keeps its indicator; the payer leaves by the back arrow.
    CustomSnackBar::instance()->snackBarError(message.isEmpty() ? tr_("Something went wrong") : message);
    co_return;
  }
  providerPage_ = page;
  emit providerPageChanged();
}

// Asks the provider about the payment named in the return address and reports it only if it was
// credited, so the return by itself decides nothing.
QCoro::Task<void> PaymentController::checkInstamojo(QString paymentId) {
  QPointer<PaymentController> self(this);
  // Starts as a failure and is replaced by a reply. A return without a payment id, or a request
  // that throws, therefore ends with this text.
  PaymentRules::InstamojoVerdict verdict{{}, QStringLiteral("PAYMENT STATUS FAILED")};
  if (!paymentId.isEmpty()) {
    try {
      const QString url = instamojo_.apiUrl + QString::fromLatin1("/payments/") + Http::encode(paymentId) + '/';
      const HttpAnswer answer = co_await Http::send(url, QByteArray("GET"), instamojoHeaders());
      verdict = PaymentRules::instamojoVerdict(answer.body);
    } catch (const std::exception& e) {
      logError(e);
    }
  }
  if (!self) co_return;
  if (verdict.paymentId.isEmpty()) {
    CustomSnackBar::instance()->snackBarError(tr_(verdict.problem));
    co_return;
  }
  PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
  data["amount"] = checkoutAmount_.toStdString();
  data["payment_method"] = "Instamojo";
  data["transaction_id"] = verdict.paymentId.toStdString();
  co_await makePayment(QStringLiteral("Instamojo"), data);
}

// ---- Paytm ----

QCoro::Task<void> PaymentController::startPaytm() {
  // The amount goes to the server as typed, so it is only checked here to be a number. The server
  // answers with a transaction token, and the provider's page is opened with it.
  bool number = false;
  checkoutAmount_.toDouble(&number);
  if (!number) {
    std::cerr << "error : the checkout amount is not a number" << std::endl;
    co_return;
  }
  const PaymentRules::PaytmSettings settings = PaymentRules::paytmSettings();
  if (!settings.usable()) {
    std::cerr << "error : the PayTM checkout is not configured" << std::endl;
    CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
    co_return;
  }
  // The cart's tracking serves as the order id in the token request, the page's address and the
  // callback, and must be the same in all three.
  const QString orderId = cartTracking_;
  // Stays empty when no student is signed in or the profile has no id; the token is then requested
  // without one.
  QString userId;
  if (auto* session = Registry::find<DashboardController>(); session && session->currentUser().id)
    userId = QString::number(*session->currentUser().id);
  QPointer<PaymentController> self(this);
  QString token;
  try {
    const HttpAnswer answer = co_await RemoteServices::getPayTMTxnToken(checkoutAmount_, orderId, userId);
    const PaymentRules::PaytmToken got = PaymentRules::paytmToken(answer.status, answer.body);
    token = got.token;
    if (got.refusal && self) CustomSnackBar::instance()->bottom(QStringLiteral("Failed to create TXN Token"), *got.refusal, false);
  } catch (const std::exception& e) {
    logError(e);
  }
  if (!self) co_return;
  // The transaction runs on the provider's payment page (started with the token even when there is none); it
  // answers by posting its fields to the callback address.
  openProviderPage(PageFlow::PayTM, QStringLiteral("Paytm"), PaymentRules::paytmPage(settings, orderId, token),
                   {PaymentRules::paytmCallback(settings, orderId)});
}

// Receives the forms the screen read after postedFieldsWanted. A call that was not asked for, or
// one that comes after the flow ended, is ignored, and the flag is cleared so one answer is taken.
void PaymentController::postedFieldsRead(const QString& formsJson) {
  if (pageFlow_ != PageFlow::PayTM || !readingPostedFields_) return;
  readingPostedFields_ = false;
  // Must be stored before endProviderPage, which takes it from the member and clears the end
  // addresses used here. No matching form gives -1, and then nothing is reported.
  paytmAnswer_ = PaymentRules::postedFields(formsJson, providerEnds_.value(0));
  endProviderPage({}, paytmAnswer_ ? 0 : -1);
}
