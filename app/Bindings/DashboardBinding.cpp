#include "DashboardBinding.h"

#include "DashboardController.h"
#include "Registry.h"
#include "SiteController.h"

namespace DashboardBinding {

void dependencies() {
  // In this order: the session controller, then home, cart and account.
  Registry::lazyPut<DashboardController>([] { return new DashboardController; }, /*permanent=*/true);
  // ---- catalogue and cart controllers ----
  // ---- end catalogue and cart controllers ----
  // ---- session controllers ----
  // ---- end session controllers ----
  Registry::lazyPut<SiteController>(
      [] {
        auto* site = new SiteController;
        // Its initialisation starts both loads without waiting for either.
        QMetaObject::invokeMethod(site, [site] {
          [](SiteController* s) -> QCoro::Task<void> {
            try {
              co_await s->getLanguage();
            } catch (const std::exception& e) {
              qWarning("error : %s", e.what());
            }
          }(site);
          [](SiteController* s) -> QCoro::Task<void> {
            try {
              if (auto list = co_await s->getAllLanugages()) s->setLanguages(QList<Language>(list->languages.begin(), list->languages.end()));
            } catch (const std::exception& e) {
              qWarning("error : %s", e.what());
            }
          }(site);
        }, Qt::QueuedConnection);
        return site;
      },
      /*permanent=*/true);
}

}  // namespace DashboardBinding
