// The settings screen's state and rules: the video player chooser (chosen, stored, restored on cancel),
// the language chooser (the server's list, the preselected language, the change and the restart), and the
// account's deletion with what follows it. One per opening of the screen.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

struct Language;

class SettingsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList playerNames READ playerNames CONSTANT)
  Q_PROPERTY(QStringList playerDescriptions READ playerDescriptions CONSTANT)
  Q_PROPERTY(QString chosenPlayer READ chosenPlayer NOTIFY chosenPlayerChanged)
  Q_PROPERTY(int chosenPlayerIndex READ chosenPlayerIndex NOTIFY chosenPlayerChanged)
  Q_PROPERTY(QVariantList languages READ languages NOTIFY languagesChanged)
  Q_PROPERTY(int selectedLanguageIndex READ selectedLanguageIndex WRITE chooseLanguage NOTIFY selectedLanguageChanged)
  Q_PROPERTY(bool canConfirmLanguage READ canConfirmLanguage NOTIFY selectedLanguageChanged)
  Q_PROPERTY(bool languageBusy READ languageBusy NOTIFY languageBusyChanged)

 public:
  explicit SettingsController(QObject* parent = nullptr);

  static const QStringList& playerNames();
  static const QStringList& playerDescriptions();
  // The stored player, or the first when none (or something that is no player's name) is stored.
  static QString storedPlayer();
  // The first language whose code is the current one; -1 when none is.
  static int languageIndexFor(const QList<Language>& languages, const QString& currentCode);

  QString chosenPlayer() const { return chosenPlayer_; }
  int chosenPlayerIndex() const { return static_cast<int>(playerNames().indexOf(chosenPlayer_)); }
  QVariantList languages() const;
  int selectedLanguageIndex() const { return selectedLanguage_; }
  bool canConfirmLanguage() const { return selectedLanguage_ >= 0 && !languageBusy_; }
  bool languageBusy() const { return languageBusy_; }

  // The screen opens: the chosen player from the store, and the language list read again.
  Q_INVOKABLE void open();
  QCoro::Task<void> reloadLanguages();

  // The player chooser.
  Q_INVOKABLE void openPlayerChooser();
  // The language sheet opens on the current language (a choice left unconfirmed is forgotten).
  Q_INVOKABLE void openLanguageChooser();
  Q_INVOKABLE void choosePlayer(int index);
  Q_INVOKABLE void confirmPlayer();
  Q_INVOKABLE void cancelPlayer();

  // The language chooser.
  Q_INVOKABLE void chooseLanguage(int index);
  // Saves the selected language on the server and reloads the table; true when a language was sent.
  QCoro::Task<bool> confirmLanguage();
  // "Confirm": the change, then languageApplied (the sheet closes) and the screen tree starts anew.
  Q_INVOKABLE void startConfirmLanguage();

  // The deletion dialog's "Submit": true when the server confirmed; the store is then erased and the
  // session ends at once.
  QCoro::Task<bool> submitDeletion();
  Q_INVOKABLE void startSubmitDeletion();

 signals:
  void chosenPlayerChanged();
  void languagesChanged();
  void selectedLanguageChanged();
  void languageBusyChanged();
  void languageApplied();
  void accountDeleted();
  void deletionRefused();

 private:
  void setChosenPlayer(const QString& name);
  void setLanguageBusy(bool busy);

  QString chosenPlayer_;
  QString playerBeforeChooser_;
  int selectedLanguage_ = -1;
  bool languageBusy_ = false;
};
