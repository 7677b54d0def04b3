#include "HeaderRules.h"

double HeaderRules::headerHeight(double windowHeight, bool showSearch) {
  return windowHeight * (showSearch ? 0.2 : 0.1);
}

bool HeaderRules::filterAtLeft(const QString& localeCode) { return localeCode == QLatin1String("ar"); }

bool HeaderRules::collapsedTitleShown(bool insideHeader, double currentHeight, double minimumHeight) {
  return !insideHeader || currentHeight <= minimumHeight;
}
