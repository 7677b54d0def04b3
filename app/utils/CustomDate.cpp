/*
 * Turns minute counts and date-times into display text; the functions keep no state, and a missing
 * or invalid time gives an empty string.
 */
#include "CustomDate.h"

#include <QLocale>

QString CustomDate::durationToString(int minutes) {
  if (minutes < 0) minutes = 0;
  // The 2 is a minimum width, so hours may grow past two digits: 6000 minutes give "100:00", and a
  // negative count gives "00:00".
  return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString CustomDate::formattedHourOnly(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return {};
  const QLocale arabic(QLocale::Arabic);
  // "hh:mm a": twelve-hour clock with the day-period mark.
  QString text = arabic.toString(time->time(), QStringLiteral("hh:mm AP"));
  text.replace(QStringLiteral("ص"), QStringLiteral("صباحًا"));
  // The word put in by the first replacement has no م, so this second pass leaves a morning text
  // intact.
  text.replace(QStringLiteral("م"), QStringLiteral("مساءً"));
  // U+0660 to U+0669 are the Arabic-Indic digits; digits that are already Western pass through
  // unchanged.
  for (char16_t d = 0; d < 10; ++d) text.replace(QChar(char16_t(0x0660 + d)), QChar(char16_t(u'0' + d)));
  return text;
}

QString CustomDate::formattedHourOnly(const QVariant& time) {
  if (!time.isValid() || time.isNull()) return {};
  const QDateTime dt = time.toDateTime();
  return formattedHourOnly(dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt);
}

QString CustomDate::formattedDate(const QDateTime& time) {
  if (!time.isValid()) return {};
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(time.date(), QStringLiteral("MMM d, yyyy"));
}
