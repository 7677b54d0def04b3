// Paying for the cart with the real program against the demo server: a saved address and the wallet, a
// new address with a coupon that makes the order free, and a wallet too short to pay.
#include "support/Journey.h"

#include <QThread>

using namespace journey;

namespace {

QString text(Client& app, const QString& name) { return app.property(name, "text").toString(); }

class PaymentsJourney : public JourneyTest {
 protected:
  void signIn(Client& app, const QString& email) {
    ASSERT_TRUE(app.click("tabCart"));
    ASSERT_TRUE(app.waitFor("signInEmailInput"));
    ASSERT_TRUE(app.type("signInEmailInput", email));
    ASSERT_TRUE(app.type("signInPasswordInput", "student123"));
    ASSERT_TRUE(app.click("signInButton"));
    ASSERT_TRUE(app.waitFor("signInPage", 10000, /*shown=*/false));
    ASSERT_TRUE(app.waitFor("snackbar", 5000));
    ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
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
  // The Python course (2 500) into the cart, then the cart's checkout.
  void toCheckout(Client& app, const QString& coupon = {}) {
    openBySearch(app, QString::fromUtf8("بايثون"));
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
  // The shell shows the learning dashboard, where the bought course joins the student's eight.
  void expectOnDashboard(Client& app) {
    EXPECT_TRUE(app.waitFor("courseAndClass", 10000));
    EXPECT_TRUE(app.waitFor("myCourseCard8", 10000)) << "the new course is listed";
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
  ASSERT_TRUE(app.click("proceedToPayment"));
  app.click("proceedToPayment");
  ASSERT_TRUE(app.waitFor("paymentScreen", 10000));
  EXPECT_EQ(requests("/api/make-order"), 1);
  ASSERT_TRUE(app.waitFor("gateway_Wallet"));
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

TEST_F(PaymentsJourney, AWalletTooShortIsRefusedAndTheScreenStays) {
  Client& app = startAtHome();
  signIn(app, "english@vellora.test");
  toCheckout(app);
  // No saved address: the form at once, filled from the profile but for the street.
  ASSERT_TRUE(app.waitFor("newAddressForm"));
  EXPECT_EQ(text(app, "firstNameField"), "Adam");
  EXPECT_EQ(text(app, "lastNameField"), "Clarke");
  ASSERT_TRUE(app.type("addressField", "4 Park Row"));
  ASSERT_TRUE(app.click("createOrder"));
  ASSERT_TRUE(app.waitFor("paymentScreen", 10000));
  ASSERT_TRUE(app.waitFor("gateway_Wallet"));
  ASSERT_TRUE(app.click("continuePayment"));
  EXPECT_TRUE(app.waitForText("Insufficient wallet balance", 10000));
  app.screenshot(artifactsDir() + "/payments-refused.png");
  EXPECT_TRUE(app.waitFor("paymentScreen"));
  EXPECT_TRUE(app.waitFor("continuePayment"));
  EXPECT_EQ(app.closeAndWait(), 0);
}
