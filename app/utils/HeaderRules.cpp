/*
 * Stateless rules for header size and placement; for example, the header is 114 high with the
 * search row and 56 without.
 */
#include "HeaderRules.h"

double HeaderRules::headerHeight(bool showSearch) { return showSearch ? 56 + 48 + 10 : 56; }

bool HeaderRules::filterAtLeft(const QString& localeCode) { return localeCode == QLatin1String("ar"); }

bool HeaderRules::collapsedTitleShown(bool insideHeader, double currentHeight, double minimumHeight) {
  return !insideHeader || currentHeight <= minimumHeight;
}
