/*
 * Reads the theme choice from the local store at each call and keeps no copy. switchTheme only
 * writes the store; darkChanged follows when the store reports that key. The contrast helpers
 * below stand apart from this.
 */
#include "ThemeService.h"

#include "LocalStore.h"

#include <algorithm>
#include <cmath>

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

namespace {
// The relative luminance of a colour (sRGB, by the usual formula).
double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

double AppStyles::contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // White on black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1. Ordering the two
  // makes the arguments interchangeable.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
