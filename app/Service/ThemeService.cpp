#include "ThemeService.h"

#include "LocalStore.h"

namespace {
constexpr const char* kDarkKey = "isDarkMode";
}

ThemeService::ThemeService(QObject* parent) : QObject(parent) {
  connect(&LocalStore::instance(), &LocalStore::changed, this, [this](const QString& key) {
    if (key == QLatin1String(kDarkKey)) emit darkChanged();
  });
}

bool ThemeService::dark() const { return LocalStore::instance().value(kDarkKey).toBool(); }

void ThemeService::switchTheme() { LocalStore::instance().setValue(kDarkKey, !dark()); }
