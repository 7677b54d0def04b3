/*
 * Builds the named text styles as values, so a caller can alter its copy without touching another.
 * Two helpers do the work: style() starts from the app's font family with a given size, weight and
 * colour, and resized() derives a variant from an existing style. Styles whose bool parameter is
 * unnamed look the same in light and dark themes. The timer text and the dialog font choice stand
 * apart from these.
 */
#include "CustomText.h"

#include "Assets.h"
#include "ThemeService.h"

#include <QFontDatabase>

namespace {

TextStyle style(int pixelSize, QFont::Weight weight, const QColor& color) {
  TextStyle s;
  s.font.setFamily(Assets::fontFamily());
  s.font.setPixelSize(pixelSize);
  s.font.setWeight(weight);
  s.color = color;
  return s;
}

// Takes the style by value: family, colour and line settings carry over from the base, while size
// and weight are replaced.
TextStyle resized(TextStyle s, int pixelSize, QFont::Weight weight) {
  s.font.setPixelSize(pixelSize);
  s.font.setWeight(weight);
  return s;
}

}  // namespace

TextStyle CustomText::titleMedium(bool dark) { return style(16, QFont::Normal, AppStyles::text(dark)); }
TextStyle CustomText::titleSmall(bool dark) { return style(14, QFont::Normal, AppStyles::text(dark)); }

TextStyle CustomText::Texth1(bool dark) { return titleMedium(dark); }

// Starts from the 16 pixel title, so the theme's text colour is kept while the size drops to 14.
TextStyle CustomText::courseTitle(bool dark) {
  TextStyle s = resized(titleMedium(dark), 14, QFont::Medium);
  s.maxLines = 3;
  s.elide = true;
  return s;
}

TextStyle CustomText::courseTPublisher(bool) { return style(11, QFont::Medium, publisherColor); }

// titleSmall already has this size and weight, so the result equals it; a change to titleSmall's
// size or weight would not show here.
TextStyle CustomText::courseStructure(bool dark) { return resized(titleSmall(dark), 14, QFont::Normal); }

TextStyle CustomText::courseDescriptionTitle(bool) {
  TextStyle s = style(22, QFont::DemiBold, Qt::white);
  s.alignLeft = true;
  return s;
}

TextStyle CustomText::courseDescriptionPublisher(bool) { return style(16, QFont::Medium, Qt::white); }

TextStyle CustomText::CatTitle(bool) {
  TextStyle s = style(16, QFont::DemiBold, Qt::white);
  s.maxLines = 1;
  s.elide = true;
  return s;
}

TextStyle CustomText::CatSubTitle(bool) { return style(11, QFont::DemiBold, Qt::white); }

TextStyle CustomText::cartTitle(bool dark) { return resized(titleMedium(dark), 13, QFont::Normal); }

TextStyle CustomText::cartMoney(bool dark) {
  TextStyle s = resized(titleMedium(dark), 13, QFont::DemiBold);
  // Replaces the theme colour inherited from titleMedium, so amounts look alike in both themes.
  s.color = moneyColor;
  return s;
}

TextStyle CustomText::cartTotal(bool dark) { return resized(titleMedium(dark), 15, QFont::DemiBold); }

TextStyle CustomText::couponError(bool) { return style(13, QFont::DemiBold, couponErrorColor); }

TextStyle CustomText::couponTotal(bool) { return style(13, QFont::DemiBold, couponSuccessColor); }

TextStyle CustomText::sellAllText(bool dark) { return style(14, QFont::Normal, AppStyles::primary(dark)); }

QString CustomText::dialogTitleFamily() {
  // The font lookup runs once, on the first call, so a Montserrat font registered later is not
  // noticed until the next start.
  static const QString family = QFontDatabase::hasFamily(QStringLiteral("Montserrat")) ? QStringLiteral("Montserrat")
                                                                                         : QString();
  return family.isEmpty() ? Assets::fontFamily() : family;
}

QString CustomText::getTimeString(int seconds) {
  if (seconds < 0) seconds = 0;
  // Minutes are not split into hours and may exceed two digits: 3675 seconds give "61:15".
  return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
