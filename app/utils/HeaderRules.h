// Layout rules of the header bar and of titles inside collapsing headers.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class HeaderRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // 20 % of the window with a search field, 10 % without.
  Q_INVOKABLE static double headerHeight(double windowHeight, bool showSearch);
  // The filter icon sits at the left end of the search field only for the locale "ar" itself.
  Q_INVOKABLE static bool filterAtLeft(const QString& localeCode);
  // A collapsed title shows once its header has shrunk to its minimum; outside such a header, always.
  Q_INVOKABLE static bool collapsedTitleShown(bool insideHeader, double currentHeight, double minimumHeight);
};
