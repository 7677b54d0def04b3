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
  // The height its content needs: one 56 high row, and the search row under it (48 and a margin) when shown.
  Q_INVOKABLE static double headerHeight(bool showSearch);
  // The filter icon sits at the left end of the search field only for the locale "ar" itself.
  Q_INVOKABLE static bool filterAtLeft(const QString& localeCode);
  // A collapsed title shows once its header has shrunk to its minimum; outside such a header, always.
  Q_INVOKABLE static bool collapsedTitleShown(bool insideHeader, double currentHeight, double minimumHeight);
};
