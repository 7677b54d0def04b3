#include "PaymentController.h"

#include "AppConfig.h"
#include "CartController.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "Navigation.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"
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

std::pair<QString, QString> splitName(const QString& name) {
  const QStringList parts = name.trimmed().split(QLatin1Char(' '));
  if (parts.size() < 2) return {};
  return {parts.mid(0, parts.size() - 1).join(QLatin1Char(' ')), parts.last()};
}

std::optional<qint64> minorUnits(const QString& amount) {
  const auto value = vk::parseReal(amount.trimmed().toStdString());
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return std::llround(*value * 100.0);
}

std::optional<QString> mainUnitText(const QString& amount) {
  const auto minor = minorUnits(amount);
  if (!minor) return std::nullopt;
  const qint64 whole = *minor / 100, cents = std::llabs(*minor % 100);
  return QStringLiteral("%1%2.%3")
      .arg(*minor < 0 && whole == 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(cents, 2, 10, QLatin1Char('0'));
}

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
  return {Flow::None, QStringLiteral("Select a payment method"), true};
}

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

bool reaches(const QUrl& url, const QUrl& target) {
  if (!url.isValid() || !target.isValid()) return false;
  auto path = [](const QUrl& u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
  return url.scheme().compare(target.scheme(), Qt::CaseInsensitive) == 0 &&
         url.host().compare(target.host(), Qt::CaseInsensitive) == 0 &&
         url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
             target.port(target.scheme() == QLatin1String("https") ? 443 : 80) &&
         path(url) == path(target);
}

bool loadsInView(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("https") || scheme == QLatin1String("http") || url.toString() == QLatin1String("about:blank");
}

QString paymentReference(qint64 msSinceEpoch) {
  return QStringLiteral("LMS-") + QStringLiteral("Android") + QStringLiteral("_") + QString::number(msSinceEpoch);
}

int endReached(const QUrl& url, const QList<QUrl>& ends) {
  for (int i = 0; i < ends.size(); ++i)
    if (reaches(url, ends[i])) return i;
  return -1;
}

QUrl paystackCheckout(const PaystackSettings& settings, const QString& amount, const QString& email,
                      const QString& reference) {
  const auto minor = minorUnits(amount);
  if (!minor || *minor <= 0 || settings.publicKey.isEmpty() || settings.currency.isEmpty() ||
      !Deployment::providerAddressUsable(settings.checkoutUrl) || !Deployment::providerAddressUsable(settings.callbackUrl))
    return {};
  QUrl url(settings.checkoutUrl);
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("key"), settings.publicKey);
  query.addQueryItem(QStringLiteral("email"), email);
  query.addQueryItem(QStringLiteral("amount"), QString::number(*minor));
  query.addQueryItem(QStringLiteral("currency"), settings.currency);
  query.addQueryItem(QStringLiteral("reference"), reference);
  query.addQueryItem(QStringLiteral("callback_url"), settings.callbackUrl);
  // Every value percent-encoded, "+" and "&" included.
  QString encoded;
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    encoded += (encoded.isEmpty() ? "" : "&") + key + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
  url.setQuery(encoded, QUrl::StrictMode);
  return url;
}

bool paystackSucceeded(const QUrl& url, const QString& reference) {
  const QUrlQuery query(url);
  return !reference.isEmpty() && query.queryItemValue(QStringLiteral("status")) == QLatin1String("success") &&
         query.queryItemValue(QStringLiteral("reference"), QUrl::FullyDecoded) == reference;
}

QString addressTitle(const MyAddress& address) {
  return (QString::fromStdString(address.firstName.value_or("")) + ' ' +
          QString::fromStdString(address.lastName.value_or("")))
      .trimmed();
}

}  // namespace PaymentRules

namespace {

QString tr_(const char* key) {
  const QString k = QString::fromUtf8(key);
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(k) : k;
}
QString tr_(const QString& key) {
  auto* site = Registry::find<SiteController>();
  return site ? site->lookup(key) : key;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

Navigation* nav() { return CatalogueNavigation::get(); }

const QUrl kPaymentScreen(QStringLiteral("qrc:/Vellora/Views/Cart/PaymentScreen.qml"));
const QUrl kCheckoutPage(QStringLiteral("qrc:/Vellora/Views/Cart/CheckoutPage.qml"));
const QUrl kProviderPage(QStringLiteral("qrc:/Vellora/Views/Cart/ProviderPage.qml"));

// Empties and reloads one of the student's lists when its controller is in use.
void reloadList(const char* controller) {
  if (QObject* c = Registry::isRegistered(QString::fromUtf8(controller)) ? Registry::find(QString::fromUtf8(controller))
                                                                         : nullptr)
    QMetaObject::invokeMethod(c, "refresh");
}

}  // namespace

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

void PaymentController::setBusy(bool busy) {
  if (busy == checkoutBusy_) return;
  checkoutBusy_ = busy;
  emit checkoutBusyChanged();
}

QVariantList PaymentController::savedAddressesForQml() const {
  QVariantList out;
  for (const MyAddress& a : savedAddresses_)
    out.push_back(QVariantMap{{QStringLiteral("title"), PaymentRules::addressTitle(a)},
                              {QStringLiteral("subtitle"), text(a.address1)},
                              {QStringLiteral("id"), QVariant::fromValue(static_cast<qint64>(a.id))}});
  return out;
}

QVariantList PaymentController::gatewaysForQml() const {
  QVariantList out;
  for (const PaymentListModel& g : gateways_)
    out.push_back(QVariantMap{{QStringLiteral("method"), text(g.method)}, {QStringLiteral("logo"), text(g.logo)}});
  return out;
}

QVariantList PaymentController::placesForQml(const std::vector<AllCountry>& places) {
  QVariantList out;
  for (const AllCountry& p : places)
    out.push_back(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(static_cast<qint64>(p.id))},
                              {QStringLiteral("name"), text(p.name)}});
  return out;
}

void PaymentController::setSelectedMethod(const QString& method) {
  if (method == selectedMethod_) return;
  selectedMethod_ = method;
  emit selectedMethodChanged();
}

QString PaymentController::continueLabel() const {
  return tr_("Continue") + ' ' + selectedMethod_ + ' ' + tr_("Payment");
}

void PaymentController::setNewAddress(bool on) {
  if (on == newAddress_) return;
  newAddress_ = on;
  emit newAddressChanged();
}

void PaymentController::setForm(QString first, QString last, QString address, QString email, QString phone) {
  firstName_ = std::move(first);
  lastName_ = std::move(last);
  address_ = std::move(address);
  email_ = std::move(email);
  phone_ = std::move(phone);
  emit formChanged();
}

void PaymentController::useAddress(int index) {
  if (index < 0 || index >= static_cast<int>(savedAddresses_.size())) return;
  const MyAddress& a = savedAddresses_[static_cast<std::size_t>(index)];
  chosenAddress_ = index;
  oldAddressId_ = a.id;
  billingTracking_ = text(a.trackingId);
  billingFirstName_ = text(a.firstName);
  billingLastName_ = text(a.lastName);
  billingEmail_ = text(a.email);
  emit billingChanged();
}

// ---- addresses and gateways ----

QCoro::Task<std::optional<std::vector<MyAddress>>> PaymentController::getMyAddress() {
  setBusy(true);
  const int ticket = addressState_.begin();
  std::pair<RemoteServices::Reply, std::optional<std::vector<MyAddress>>> answer;
  try {
    answer = co_await RemoteServices::getMyAddress();
  } catch (const std::exception& e) {
    addressState_.fail(ticket, e);
    setBusy(false);
    throw;
  }
  if (!answer.second) {
    addressState_.fail(ticket, FailureReason::ServerError);
    CustomSnackBar::instance()->bottom(tr_("Error"), answer.first.message, /*success=*/false);
    setBusy(false);
    co_return std::nullopt;
  }
  if (addressState_.succeed(ticket)) {
    savedAddresses_ = *answer.second;
    emit savedAddressesChanged();
    useAddress(0);
  }
  setBusy(false);
  co_return answer.second;
}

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

void PaymentController::setProfileData() {
  auto* session = Registry::find<DashboardController>();
  if (!session) return;
  const User& user = session->currentUser();
  const auto [first, last] = PaymentRules::splitName(text(user.name));
  setForm(first, last, address_, text(user.email), text(user.phone));
}

// ---- orders ----

QCoro::Task<void> PaymentController::makeOrderNew() {
  if (checkoutBusy_) co_return;
  setBusy(true);
  const QString typedEmail = email_;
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
  if (answer.status == 200) {
    billingFirstName_ = first;
    billingLastName_ = last;
    billingEmail_ = typedEmail;
  }
  co_await handleOrderReply(answer.status, answer.body);
}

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

QCoro::Task<void> PaymentController::handleOrderReply(int status, QByteArray body) {
  const json reply = RemoteServices::parseLenient(body);
  const QString message = RemoteServices::messageText(reply);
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
  QPointer<PaymentController> self(this);
  const bool free = reply.is_object() && reply.contains("type") && reply["type"] == "Free";
  if (free) {
    if (auto* cart = Registry::find<CartController>()) {
      cart->clearCartItems();
      cart->startLoad();
    }
    reloadList("MyCourseController");
    reloadList("ClassController");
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
  startGetPaymentList();
  nav()->push(kPaymentScreen);
  setBusy(false);
}

void PaymentController::reloadAfterOrder() {
  reloadList("MyCourseController");
  reloadList("ClassController");
  reloadList("QuizController");
}

// ---- the payment report ----

QCoro::Task<void> PaymentController::makePayment(QString gateway, PaymentRules::PaymentData data) {
  if (checkoutBusy_) co_return;
  setBusy(true);
  QPointer<PaymentController> self(this);
  HttpAnswer answer;
  bool answered = true;
  try {
    answer = co_await RemoteServices::makePayment(gateway, PaymentRules::mapText(data));
  } catch (const std::exception& e) {
    logError(e);
    Failure::showPressFailure(Failure::of(e));
    answered = false;
  }
  if (!self) co_return;
  nav()->back();
  if (!answered) {
    setBusy(false);
    co_return;
  }
  const json reply = RemoteServices::parseLenient(answer.body);
  const QString message = RemoteServices::messageText(reply);
  const bool success = answer.status == 200 && reply.is_object() && reply.contains("success") && reply["success"] == true;
  if (!success) {
    CustomSnackBar::instance()->bottom(tr_("Failed"),
                                       message.isEmpty() ? Failure::pressMessage(answer.status == 200
                                                                                     ? FailureReason::Unreadable
                                                                                     : FailureReason::ServerError)
                                                         : message,
                                       /*success=*/false);
    setBusy(false);
    co_return;
  }
  if (auto* cart = Registry::find<CartController>()) {
    cart->clearCartItems();
    cart->startLoad();
  }
  co_await QCoro::sleepFor(std::chrono::seconds(2));
  if (!self) co_return;
  nav()->back();
  nav()->back();
  nav()->selectTab(2);
  CustomSnackBar::instance()->bottomPrimary(tr_("Done"), message);
  reloadAfterOrder();
  setBusy(false);
}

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

void PaymentController::startCheckout(const QString& amount, const QString& tracking) {
  startLoadAddresses();
  setCheckoutAmount(amount);
  setCartTracking(tracking);
}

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

void PaymentController::createOrder() {
  if (checkoutBusy_) return;
  for (const QString* field : {&firstName_, &lastName_, &address_, &email_, &phone_})
    if (field->isEmpty()) {
      CustomSnackBar::instance()->bottom(tr_("Error"), tr_("Please fill-up all the fields"), /*success=*/false);
      return;
    }
  countryId_ = countryIndex_ >= 0 && countryIndex_ < static_cast<int>(countries_.size()) ? countries_[countryIndex_].id : 0;
  stateId_ = stateIndex_ >= 0 && stateIndex_ < static_cast<int>(states_.size()) ? states_[stateIndex_].id : 0;
  cityId_ = cityIndex_ >= 0 && cityIndex_ < static_cast<int>(cities_.size()) ? cities_[cityIndex_].id : 0;
  runLogged(makeOrderNew());
}

void PaymentController::proceedToPayment() {
  if (checkoutBusy_) return;
  runLogged(makeOrderOld());
}

void PaymentController::startGetPaymentList() { runLogged(getPaymentList()); }

void PaymentController::chooseGateway(int index) {
  if (index < 0 || index >= static_cast<int>(gateways_.size())) return;
  setSelectedMethod(text(gateways_[static_cast<std::size_t>(index)].method));
}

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
    default:
      // The providers' own checkouts do not run in this program yet: the student is told, nothing is sent.
      std::cerr << "error : the " << selectedMethod_.toStdString() << " checkout is not available here" << std::endl;
      CustomSnackBar::instance()->bottom(tr_("Payment failed"), selectedMethod_, /*success=*/false, 5000);
      return;
  }
}

void PaymentController::reportPayment(const QString& gateway, const QVariantMap& data) {
  PaymentRules::PaymentData d = PaymentRules::PaymentData::object();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) d[it.key().toStdString()] = it.value().toString().toStdString();
  runLogged(makePayment(gateway, d));
}

// ---- the provider pages ----

void PaymentController::openProviderPage(PageFlow flow, const QString& title, const QUrl& page, QList<QUrl> ends) {
  pageFlow_ = flow;
  providerTitle_ = title;
  providerPage_ = page;
  providerEnds_ = std::move(ends);
  emit providerPageChanged();
  nav()->push(kProviderPage);
}

QString PaymentController::pageHost(const QUrl& url) {
  if (!PaymentRules::loadsInView(url) || url.host().isEmpty()) return {};
  return url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
}

bool PaymentController::pageMayLoad(const QUrl& url) {
  if (pageFlow_ == PageFlow::None) return false;
  if (const int end = PaymentRules::endReached(url, providerEnds_); end >= 0) {
    // Ended after the page's own navigation has been refused, not inside it.
    QMetaObject::invokeMethod(this, [this, url, end] { endProviderPage(url, end); }, Qt::QueuedConnection);
    return false;
  }
  return PaymentRules::loadsInView(url);
}

void PaymentController::leaveProviderPage() {
  const PageFlow flow = pageFlow_;
  endProviderPage({}, -1);
  if (flow == PageFlow::None) nav()->closeScreen();
}

void PaymentController::endProviderPage(QUrl url, int end) {
  const PageFlow flow = pageFlow_;
  if (flow == PageFlow::None) return;
  pageFlow_ = PageFlow::None;
  providerPage_.clear();
  providerEnds_.clear();
  emit providerPageChanged();
  nav()->closeScreen();
  if (flow == PageFlow::PayStack) {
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
  // SSLCommerz: its success, fail and cancel addresses, in this order; left by the back arrow: no outcome.
  static const char* const outcomes[] = {"success", "failed", "cancel"};
  if (end >= 0 && end < 3) runLogged(getCadList(QString::fromLatin1(outcomes[end])));
}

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
  if (!self || pageFlow_ != PageFlow::Sslcommerz) co_return;
  if (address.isEmpty() || !PaymentRules::loadsInView(QUrl(address))) {
    // No session: the page closes without an outcome.
    endProviderPage({}, -1);
    co_return;
  }
  providerPage_ = QUrl(address);
  emit providerPageChanged();
}
