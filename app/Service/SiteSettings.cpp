/*
 * Fetches the site's settings and hands the currency symbol to the one shared object that QML
 * reads. loadCurrencySymbol awaits fetchSetting and then goes through setCurrencySymbol, which
 * signals the change.
 */
#include "SiteSettings.h"

#include "AnswerDecoder.h"
#include "AppConfig.h"
#include "Http.h"
#include "RemoteServices.h"

#include <QQmlEngine>

#include <iostream>

SiteSettings* SiteSettings::instance() {
  static SiteSettings* settings = [] {
    auto* s = new SiteSettings;
    // Without this the QML engine would take the object over from create() and delete it, while
    // instance() still hands out the pointer.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
  }();
  return settings;
}

QCoro::Task<std::optional<Setting>> SiteSettings::fetchSetting() {
  const QString url = app_config::baseUrl() + "/settings";
  std::cerr << "Fetching settings from: " << url.toStdString() << std::endl;
  const HttpAnswer answer = co_await Http::get("/settings", HeaderGroup::Min);
  if (answer.status != 200) co_return std::nullopt;
  AnswerDecoder::Reading<Setting> reading;
  co_await AnswerDecoder::run(reading, [&] {
    return RemoteServices::read([&] { return Setting::fromJson(RemoteServices::decode(answer.body)); });
  });
  co_return reading.take();
}

QCoro::Task<void> SiteSettings::loadCurrencySymbol() {
  const std::optional<Setting> setting = co_await fetchSetting();
  // A failed fetch also clears a symbol that was set earlier.
  instance()->setCurrencySymbol(setting ? QString::fromStdString(setting->currencySymbol()) : QString());
}

void SiteSettings::setCurrencySymbol(const QString& symbol) {
  // An equal symbol raises no signal, so bindings are not evaluated again for nothing.
  if (currencySymbol_ == symbol) return;
  currencySymbol_ = symbol;
  emit currencySymbolChanged();
}
