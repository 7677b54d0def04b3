// The public site settings the app reads at start: of them it keeps only the currency symbol.
#pragma once

#include "Model/Settings/Setting.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <qcoro/qcorotask.h>

#include <optional>

class SiteSettings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencySymbolChanged)
 public:
  static SiteSettings* instance();
  static SiteSettings* create(QQmlEngine*, QJSEngine*) { return instance(); }

  // GET /settings with only Content-Type and Accept; 200 -> the record, else nothing.
  static QCoro::Task<std::optional<Setting>> fetchSetting();
  // fetchSetting, then the symbol (empty when the answer was not 200 or carried none).
  static QCoro::Task<void> loadCurrencySymbol();

  QString currencySymbol() const { return currencySymbol_; }
  void setCurrencySymbol(const QString& symbol);

 signals:
  void currencySymbolChanged();

 private:
  // One instance only (QML reaches it through create()).
  explicit SiteSettings(QObject* parent = nullptr) : QObject(parent) {}
  QString currencySymbol_;
};
