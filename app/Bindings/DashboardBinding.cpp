#include "DashboardBinding.h"

#include "AccountController.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "CartController.h"
#include "ClassController.h"
#include "CourseClassQuizTabController.h"
#include "MyCourseController.h"
#include "QuizController.h"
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
  Registry::lazyPut<CourseClassQuizTabController>([] { return new CourseClassQuizTabController; }, /*permanent=*/true);
  // ---- end learning dashboard ----
  // ---- session controllers ----
  Registry::lazyPut<AccountController>([] { return new AccountController; });
  // ---- end session controllers ----
  Registry::lazyPut<SiteController>(
      [] {
        auto* site = new SiteController;
        site->onInit();
        return site;
      },
      /*permanent=*/true);
}

}  // namespace DashboardBinding
