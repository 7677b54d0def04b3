/*
 * Keeps the cart's entries, total and coupon state for the screens and runs the server calls that
 * change them. The start and remove methods launch coroutines through startLogged(), which await
 * RemoteServices and publish results through the private setters, each signalling only when
 * needed. The total is the sum of the entries unless a coupon is applied, in which case the
 * server's figure stands, so the coupon state must be cleared before new entries are set.
 */
#include "CartController.h"
#include "utils/Async.h"

#include "CustomSnackBar.h"
#include "HomeController.h"
#include "LoadState.h"
#include "Navigation.h"
#include "PaymentController.h"
#include "Registry.h"
#include "RemoteServices.h"

#include <QUrl>
#include <QVariantMap>

#include <iostream>

using nlohmann::json;

namespace CartRules {

QString symbol() { return QStringLiteral("دج"); }

QString priceText(double amount) { return QString::fromStdString(vk::amountText(amount)) + ' ' + symbol(); }

std::optional<double> couponTotal(const json& total) {
  // The total may arrive as a number or as text with thousands separators, so it is turned into
  // text and stripped of commas first: "1,250.50" is parsed as 1250.50.
  std::string text = vk::textForm(total);
  std::erase(text, ',');
  return vk::parseReal(text);
}

bool couponEnabled(const QString& code) { return !code.trimmed().isEmpty(); }

double sum(const std::vector<CartList>& entries) {
  double total = 0.0;
  for (const CartList& e : entries) total += e.price;
  return total;
}

}  // namespace CartRules

CartController::CartController(QObject* parent)
    : QObject(parent), cartState_([this] { startLoad(); }, this) {}

QVariantList CartController::cartItemsForQml() const {
  QVariantList out;
  for (const CartList& e : cartItems_) {
    QVariantMap m;
    m["entryId"] = QVariant::fromValue(static_cast<int>(e.id));
    // An entry may come without its course, or a course without an instructor; the row is still
    // listed, with empty texts.
    m["title"] = e.course ? QString::fromStdString(e.course->title.value_or("")) : QString();
    m["image"] = e.course ? QString::fromStdString(e.course->image) : QString();
    m["instructor"] = e.course && e.course->instructor ? QString::fromStdString(e.course->instructor->name.value_or(""))
                                                       : QString();
    m["priceText"] = CartRules::priceText(e.price);
    out.push_back(m);
  }
  return out;
}

void CartController::setItems(std::vector<CartList> items) {
  cartItems_ = std::move(items);
  emit cartItemsChanged();
  // With a coupon applied the discounted total is left alone. Callers that want the plain sum
  // clear the coupon first.
  if (!couponApplied_) setTotal(CartRules::sum(cartItems_));
}

void CartController::setLoading(bool loading) {
  if (cartLoading_ == loading) return;
  cartLoading_ = loading;
  emit cartLoadingChanged();
}

void CartController::setCoupon(bool applied, const QString& message) {
  if (couponApplied_ == applied && couponMessage_ == message) return;
  couponApplied_ = applied;
  couponMessage_ = message;
  emit couponChanged();
}

void CartController::setTotal(double total) {
  if (totalPrice_ == total) return;
  totalPrice_ = total;
  emit totalPriceChanged();
}

QCoro::Task<std::optional<std::vector<CartList>>> CartController::getCartList() {
  // The entries shown stay until the answer replaces them: a cart that fails to load is reported as
  // failed (never as "There are no items in Cart"), and one that fails to refresh keeps its entries.
  setLoading(true);
  // Cleared before the request, so that setItems() recomputes the total when the answer arrives.
  setCoupon(false, QString());
  const int ticket = cartState_.begin();
  std::optional<std::vector<CartList>> result;
  try {
    result = co_await RemoteServices::getCartList();
  } catch (const std::exception& e) {
    // The message pops up only when older entries are still on screen; with an empty cart the
    // failure is left to cartState_ alone.
    if (cartState_.fail(ticket, e) && !cartItems_.empty())
      CustomSnackBar::instance()->snackBarError(Failure::text(Failure::of(e)));
    setLoading(false);
    throw;
  }
  if (!result) {
    if (cartState_.fail(ticket, FailureReason::ServerError) && !cartItems_.empty())
      CustomSnackBar::instance()->snackBarError(Failure::text(FailureReason::ServerError));
    setLoading(false);
    co_return result;
  }
  // Entries are replaced only if cartState_ accepts this ticket, the one begin() gave for this
  // load.
  if (cartState_.succeed(ticket)) {
    setItems(*result);
    if (!cartItems_.empty()) {
      const QString tracking = QString::fromStdString(cartItems_.front().tracking.value_or(""));
      if (tracking != cartTracking_) {
        cartTracking_ = tracking;
        emit cartTrackingChanged();
      }
    }
  }
  setLoading(false);
  co_return result;
}

QString CartController::totalAmount() {
  // Drops the coupon but keeps its message, and the total falls back to the plain sum.
  // removeCoupon() clears the message beforehand, so nothing remains of it.
  setCoupon(false, couponMessage_);
  setTotal(CartRules::sum(cartItems_));
  return QString::fromStdString(vk::amountText(totalPrice_));
}

QCoro::Task<std::optional<json>> CartController::applyCoupon(QString code, double total) {
  setCouponRunning(true);
  std::optional<json> reply;
  try {
    reply = co_await RemoteServices::couponApply(code, QString::fromStdString(vk::amountText(total)));
  } catch (const std::exception& e) {
    // No answer, or one that does not read: the press still gets one.
    setCouponRunning(false);
    logError(e);
    Failure::showPressFailure(Failure::of(e));
    co_return std::nullopt;
  }
  setCouponRunning(false);
  if (!reply) {
    // Refused outright (a status other than 200): the press still gets an answer.
    Failure::showPressFailure(FailureReason::ServerError);
    co_return std::nullopt;
  }
  const json& body = *reply;
  // contains() has to come first, since reading a missing key of a const json object is undefined.
  // Only a real boolean true counts: 1 or "true" is treated as a refusal.
  const bool success = body.is_object() && body.contains("success") && body["success"] == true;
  const QString message = RemoteServices::messageOf(body);
  if (success) {
    const auto newTotal = CartRules::couponTotal(body.contains("total") ? body["total"] : json());
    setCoupon(true, message);
    // A total that does not parse leaves the displayed price unchanged, though the coupon is
    // marked as applied.
    if (newTotal) setTotal(*newTotal);
    co_return reply;
  }
  setCoupon(false, message);
  CustomSnackBar::instance()->bottom(Failure::pressMessage(FailureReason::ServerError, message), QString(),
                                     /*success=*/false);
  co_return std::nullopt;
}

void CartController::setCouponRunning(bool running) {
  if (couponRunning_ == running) return;
  couponRunning_ = running;
  emit couponRunningChanged();
}

void CartController::removeCoupon() {
  setCoupon(false, QString());
  totalAmount();
}

QCoro::Task<std::optional<QString>> CartController::removeToCart(qint64 id) {
  setLoading(true);
  std::optional<QString> message;
  try {
    message = co_await RemoteServices::remoteCartRemove(id);
    if (message) {
      // Has to precede setItems(): with the coupon gone, the empty list brings the total to 0. The
      // whole list is emptied, not just this entry, and removeEntry() loads it again.
      removeCoupon();
      setItems({});
    }
  } catch (...) {
    setLoading(false);
    throw;
  }
  setLoading(false);
  co_return message;
}

namespace {
template <class F>
void startLogged(F make) {
  // The callable is passed as a parameter, not captured, because a coroutine keeps its parameters
  // in its own frame. Captures would belong to the temporary lambda, which is gone after this
  // statement while the coroutine may still be suspended.
  [](F f) -> QCoro::Task<void> {
    try {
      co_await f();
    } catch (const std::exception& e) {
      logError(e);
    }
  }(std::move(make));
}
}  // namespace

void CartController::startLoad() {
  startLogged([this]() -> QCoro::Task<void> { co_await getCartList(); });
}

void CartController::clearCartItems() {
  setItems({});
  cartState_.clear();
}

void CartController::startApplyCoupon(const QString& code) {
  // applyCoupon() sets this flag before it first suspends, so a second press during the request is
  // ignored.
  if (couponRunning_) return;
  startLogged([this, code]() -> QCoro::Task<void> { co_await applyCoupon(code, totalPrice_); });
}

void CartController::removeEntry(int id) {
  if (cartLoading_) return;
  startLogged([this, id]() -> QCoro::Task<void> {
    // Caught here and not left to startLogged(), so the reload below runs after a failed removal
    // too and shows what the server really holds.
    try {
      co_await removeToCart(id);
    } catch (const std::exception& e) {
      logError(e);
      Failure::showPressFailure(Failure::of(e));
    }
    setItems({});
    co_await getCartList();
  });
}

void CartController::proceedToCheckout() {
  auto* payment = Registry::find<PaymentController>();
  // The empty check also protects front() below. Checkout waits for a running load to end, so the
  // amount and tracking belong to a settled list.
  if (!payment || cartLoading_ || cartItems_.empty()) return;
  // Passes the total as shown, coupon included, before the checkout screen opens.
  payment->startCheckout(QString::fromStdString(vk::amountText(totalPrice_)),
                         QString::fromStdString(cartItems_.front().tracking.value_or("")));
  payment->openCheckout();
}

void CartController::browseCourses() { CatalogueNavigation::get()->selectTab(0); }
