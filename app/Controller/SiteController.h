// The translation table the server supplies, the language list, and the interface language. Every text a
// screen shows is looked up here (QML: qsTr("key phrase"), through the installed translator).
#pragma once

#include "LoadState.h"
#include "Model/Settings/Language.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class DashboardController;

class SiteController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(QString currentCode READ currentCode NOTIFY currentCodeChanged)
  Q_PROPERTY(bool rtl READ rtl NOTIFY langChanged)
  Q_PROPERTY(bool layoutRtl READ layoutRtl NOTIFY localeChanged)
  Q_PROPERTY(QString localeCode READ localeCode NOTIFY localeChanged)
  Q_PROPERTY(QVariantList languages READ languagesForQml NOTIFY languagesChanged)
  // The translation table's load.
  Q_PROPERTY(LoadState* tableState READ tableState CONSTANT)
 public:
  explicit SiteController(QObject* parent = nullptr);

  // The text for a key phrase; a key the table lacks shows as the key itself, so no screen is ever blank.
  Q_INVOKABLE QString lookup(const QString& key) const;
  QString currentCode() const { return currentCode_; }
  bool rtl() const { return rtl_; }
  QString localeCode() const { return localeCode_; }
  bool layoutRtl() const { return isRtlLanguage(localeCode_); }
  const QHash<QString, QString>& lang() const { return lang_; }
  const QList<Language>& languages() const { return languages_; }
  void setLanguages(QList<Language> languages);
  QVariantList languagesForQml() const;

  // Right-to-left languages by their code ("iw" counts as "he", "ji" as "yi").
  static bool isRtlLanguage(const QString& code);

  // Starts the table and the language list, one after the other, without waiting for either.
  void onInit();
  QCoro::Task<void> getLanguage();
  QCoro::Task<std::optional<LanguageList>> getAllLanugages();
  QCoro::Task<void> setLanguage(QString code);
  Q_INVOKABLE void startSetLanguage(const QString& code);
  // Loads the table again when its last load failed (a tab change, F5).
  Q_INVOKABLE void retryIfFailed();
  LoadState* tableState() { return &tableState_; }

 signals:
  void currentCodeChanged();
  void langChanged();
  void localeChanged();
  void languagesChanged();

 private:
  void setCurrentCode(const QString& code);
  void switchLocale(const QString& code);
  DashboardController* session() const;

  QString currentCode_;
  QString localeCode_;
  QHash<QString, QString> lang_;
  bool rtl_ = false;
  QList<Language> languages_;
  LoadState tableState_;
};
