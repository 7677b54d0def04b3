#include "DashboardBinding.h"

#include "AccountController.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "CartController.h"
#include "ClassController.h"
#include "CourseClassQuizTabController.h"
#include "MyCourseController.h"
#include "QuizController.h"
#include "PaymentController.h"
#include "ChangePasswordController.h"
#include "EditProfileController.h"
#include "DownloadController.h"
#include "QuestionController.h"
#include "Registry.h"
#include "SiteController.h"

namespace DashboardBinding {

void dependencies() {
  // In this order: the session controller, then home, cart and account.
  Registry::lazyPut<DashboardController>([] { return new DashboardController; }, /*permanent=*/true);
  // ---- catalogue and cart controllers ----
  Registry::lazyPut<HomeController>(
      [] {
        auto* home = new HomeController;
        QMetaObject::invokeMethod(home, [home] { home->onInit(); }, Qt::QueuedConnection);
        return home;
      },
      /*permanent=*/true);
  Registry::lazyPut<CartController>(
      [] {
        auto* cart = new CartController;
        QMetaObject::invokeMethod(cart, [cart] { cart->startLoad(); }, Qt::QueuedConnection);
        return cart;
      },
      /*permanent=*/true);
  // ---- end catalogue and cart controllers ----
  // ---- learning dashboard ----
  MyCourseController::registerLazily();
  ClassController::registerLazily();
  QuizController::registerLazily();
  QuestionController::registerLazily();
  Registry::lazyPut<CourseClassQuizTabController>([] { return new CourseClassQuizTabController; }, /*permanent=*/true);
  // ---- end learning dashboard ----
  // ---- downloads ----
  // Made when the Files tab is first drawn (it looks the controller up), then kept.
  Registry::lazyPut<DownloadController>([] { return new DownloadController; }, /*permanent=*/true);
  // ---- end downloads ----
  // ---- checkout ----
  // Made with the cart screen; its creation loads the saved billing addresses and the gateways.
  Registry::lazyPut<PaymentController>(
      [] {
        auto* payment = new PaymentController;
        QMetaObject::invokeMethod(
            payment,
            [payment] {
              payment->startLoadAddresses();
              payment->startGetPaymentList();
            },
            Qt::QueuedConnection);
        return payment;
      },
      /*permanent=*/true);
  // ---- end checkout ----
  // ---- session controllers ----
  Registry::lazyPut<AccountController>([] { return new AccountController; });
  // ---- end session controllers ----
  // ---- account controllers (registered for the screens that use them, released with the last) ----
  Registry::lazyPut<EditProfileController>([] {
    auto* profile = new EditProfileController;
    QMetaObject::invokeMethod(profile, [profile] { profile->startGetProfileData(); }, Qt::QueuedConnection);
    return profile;
  });
  Registry::lazyPut<ChangePasswordController>([] { return new ChangePasswordController; });
  // ---- end account controllers ----
  Registry::lazyPut<SiteController>(
      [] {
        auto* site = new SiteController;
        site->onInit();
        return site;
      },
      /*permanent=*/true);
}

}  // namespace DashboardBinding
