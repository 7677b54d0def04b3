// Date and time texts of the schedules and lists.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <QtQml/qqmlregistration.h>

class CustomDate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // Minutes -> "hh:mm" (90 -> "01:30"; 1500 -> "25:00").
  Q_INVOKABLE static QString durationToString(int minutes);
  // The clock time in Arabic with a spelled-out morning/evening mark and Western digits
  // (21:05 -> "09:05 مساءً"); no time -> "".
  static QString formattedHourOnly(const std::optional<QDateTime>& time);
  Q_INVOKABLE static QString formattedHourOnly(const QVariant& time);
  // "Jan 5, 2024".
  Q_INVOKABLE static QString formattedDate(const QDateTime& time);
};
