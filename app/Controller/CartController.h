// The student's cart, kept for the whole run: the entries with their courses, the coupon state and the
// amount to pay.
#pragma once

#include "LoadState.h"
#include "Model/Cart/CartList.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace CartRules {
// The fixed symbol of the cart and payment screens.
QString symbol();
// Amount text, a blank and the symbol: 150 -> "150.0 دج".
QString priceText(double amount);
// The server's coupon total: its text form without commas, read as a decimal number.
std::optional<double> couponTotal(const nlohmann::json& total);
// The coupon button: at least one non-blank character.
bool couponEnabled(const QString& code);
// The sum of the entry prices in list order.
double sum(const std::vector<CartList>& entries);
}  // namespace CartRules

class CartController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(QVariantList cartItems READ cartItemsForQml NOTIFY cartItemsChanged)
  Q_PROPERTY(int count READ count NOTIFY cartItemsChanged)
  Q_PROPERTY(bool cartLoading READ cartLoading NOTIFY cartLoadingChanged)
  Q_PROPERTY(QString cartTracking READ cartTracking NOTIFY cartTrackingChanged)
  Q_PROPERTY(bool couponApplied READ couponApplied NOTIFY couponChanged)
  Q_PROPERTY(double totalPrice READ totalPrice NOTIFY totalPriceChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY totalPriceChanged)
  Q_PROPERTY(QString couponMessage READ couponMessage NOTIFY couponChanged)
  // The cart's load: loaded (maybe empty) or failed with its reason.
  Q_PROPERTY(LoadState* cartState READ cartState CONSTANT)
  // A coupon is being priced (the "Apply" button is off meanwhile).
  Q_PROPERTY(bool couponRunning READ couponRunning NOTIFY couponRunningChanged)
 public:
  explicit CartController(QObject* parent = nullptr);

  const std::vector<CartList>& cartItems() const { return cartItems_; }
  QVariantList cartItemsForQml() const;
  int count() const { return static_cast<int>(cartItems_.size()); }
  bool cartLoading() const { return cartLoading_; }
  QString cartTracking() const { return cartTracking_; }
  bool couponApplied() const { return couponApplied_; }
  double totalPrice() const { return totalPrice_; }
  QString totalText() const { return CartRules::priceText(totalPrice_); }
  QString couponMessage() const { return couponMessage_; }
  LoadState* cartState() { return &cartState_; }
  bool couponRunning() const { return couponRunning_; }

  QCoro::Task<std::optional<std::vector<CartList>>> getCartList();
  Q_INVOKABLE QString totalAmount();
  QCoro::Task<std::optional<nlohmann::json>> applyCoupon(QString code, double total);
  Q_INVOKABLE void removeCoupon();
  QCoro::Task<std::optional<QString>> removeToCart(qint64 id);

  // Starters for the screens.
  Q_INVOKABLE void startLoad();
  // The shell empties the list before the cart tab loads it again.
  Q_INVOKABLE void clearCartItems();
  Q_INVOKABLE void startGetCartList() { startLoad(); }
  Q_INVOKABLE void startApplyCoupon(const QString& code);
  Q_INVOKABLE static bool couponEnabled(const QString& code) { return CartRules::couponEnabled(code); }
  // The entry menu's "Remove": remove, then (whatever the answer) empty the list and load it again.
  Q_INVOKABLE void removeEntry(int id);
  Q_INVOKABLE void proceedToCheckout();
  Q_INVOKABLE void browseCourses();

 signals:
  void cartItemsChanged();
  void cartLoadingChanged();
  void cartTrackingChanged();
  void couponChanged();
  void totalPriceChanged();
  void couponRunningChanged();

 private:
  void setItems(std::vector<CartList> items);
  void setLoading(bool loading);
  void setCoupon(bool applied, const QString& message);
  void setTotal(double total);
  void setCouponRunning(bool running);

  std::vector<CartList> cartItems_;
  bool cartLoading_ = false;
  QString cartTracking_;
  bool couponApplied_ = false;
  double totalPrice_ = 0.0;
  QString couponMessage_;
  bool couponRunning_ = false;
  LoadState cartState_;
};
