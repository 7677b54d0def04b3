/*
 * Keeps the settings screen's choices in step with the local store and the shared SiteController.
 * A player choice changes only memory until confirmPlayer() writes it, while the language choice
 * is an index into the list SiteController holds, so that list has to be in place before an index
 * is chosen. The network work runs as coroutines that the start methods and open() launch through
 * runLogged. The screen may be destroyed while one of them waits, so each holds a QPointer to the
 * controller and tests it before touching members or emitting.
 */
#include "SettingsController.h"
#include "utils/Async.h"

#include "AppRuntime.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "EditProfileController.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"

#include <QPointer>

namespace {
constexpr const char* kPlayerKey = "selectedVideoPlayer";
}

// The list belongs to SiteController, so its change signal is passed on as this object's own.
// Without a registered SiteController at construction no relay is made.
SettingsController::SettingsController(QObject* parent) : QObject(parent), chosenPlayer_(storedPlayer()) {
  if (auto* site = Registry::find<SiteController>())
    connect(site, &SiteController::languagesChanged, this, &SettingsController::languagesChanged);
}

const QStringList& SettingsController::playerNames() {
  static const QStringList names = {QStringLiteral("مشغل 1"), QStringLiteral("مشغل 2"), QStringLiteral("مشغل 3")};
  return names;
}

const QStringList& SettingsController::playerDescriptions() {
  static const QStringList descriptions = {
      QStringLiteral("مشغل 1: مشغل سريع يقوم بضبط الجودة تلقائيًا"),
      QStringLiteral("مشغل 2: مشغل جيد مع إمكانية تغيير الجودة يدويًا."),
      QStringLiteral("مشغل 3: مشغل متقدم يتميز بجودة تشغيل عالية."),
  };
  return descriptions;
}

// The name itself is stored, not its index: altering an entry of playerNames() makes a choice
// saved under the old text fall back to the first player.
QString SettingsController::storedPlayer() {
  const QString stored = LocalStore::instance().value(kPlayerKey).toString();
  return playerNames().contains(stored) ? stored : playerNames().first();
}

// A language without a code compares as an empty text, so it matches only when the current code is
// empty too.
int SettingsController::languageIndexFor(const QList<Language>& languages, const QString& currentCode) {
  for (int i = 0; i < languages.size(); ++i)
    if (QString::fromStdString(languages[i].code.value_or("")) == currentCode) return i;
  return -1;
}

QVariantList SettingsController::languages() const {
  auto* site = Registry::find<SiteController>();
  return site ? site->languagesForQml() : QVariantList();
}

void SettingsController::setChosenPlayer(const QString& name) {
  if (chosenPlayer_ == name) return;
  chosenPlayer_ = name;
  emit chosenPlayerChanged();
}

void SettingsController::setLanguageBusy(bool busy) {
  if (languageBusy_ == busy) return;
  languageBusy_ = busy;
  emit languageBusyChanged();
  // canConfirmLanguage also depends on the busy flag but notifies through this signal; without it
  // the confirm button would keep its old state.
  emit selectedLanguageChanged();
}

void SettingsController::open() {
  setChosenPlayer(storedPlayer());
  runLogged(reloadLanguages());
}

QCoro::Task<void> SettingsController::reloadLanguages() {
  QPointer<SettingsController> self(this);
  auto* site = Registry::find<SiteController>();
  if (!site) co_return;
  std::optional<LanguageList> list;
  try {
    list = co_await site->getAllLanugages();
  } catch (const std::exception& e) {
    logError(e);
  }
  // Nothing arrived: the list is empty (and nothing is preselected).
  QList<Language> languages;
  if (list) languages = QList<Language>(list->languages.begin(), list->languages.end());
  // Set before the selection, because chooseLanguage() checks the index against this list. It is
  // also set when the screen has already closed, since the list is shared.
  site->setLanguages(languages);
  if (!self) co_return;
  chooseLanguage(languageIndexFor(languages, site->currentCode()));
}

void SettingsController::openPlayerChooser() { playerBeforeChooser_ = chosenPlayer_; }

void SettingsController::openLanguageChooser() {
  if (auto* site = Registry::find<SiteController>()) chooseLanguage(languageIndexFor(site->languages(), site->currentCode()));
}

void SettingsController::choosePlayer(int index) {
  setChosenPlayer(index >= 0 && index < playerNames().size() ? playerNames().at(index) : playerNames().first());
}

void SettingsController::confirmPlayer() {
  LocalStore::instance().setValue(kPlayerKey, chosenPlayer_);
  CustomSnackBar::instance()->bottom(QStringLiteral("تمت العملية بنجاح"), QStringLiteral("تم اختيار ") + chosenPlayer_,
                                     /*success=*/true);
}

void SettingsController::cancelPlayer() {
  // Empty means the chooser was never opened, so there is nothing to restore.
  if (!playerBeforeChooser_.isEmpty()) setChosenPlayer(playerBeforeChooser_);
}

void SettingsController::chooseLanguage(int index) {
  const int count = static_cast<int>(languages().size());
  // With 3 languages, 0 to 2 are kept, while 3 or -1 becomes -1, which disables confirming.
  const int chosen = index >= 0 && index < count ? index : -1;
  if (selectedLanguage_ == chosen) return;
  selectedLanguage_ = chosen;
  emit selectedLanguageChanged();
}

QCoro::Task<bool> SettingsController::confirmLanguage() {
  auto* site = Registry::find<SiteController>();
  const QVariantList list = languages();
  if (!site || languageBusy_ || selectedLanguage_ < 0 || selectedLanguage_ >= list.size()) co_return false;
  QPointer<SettingsController> self(this);
  // Raised before the first wait, so a second confirm meanwhile returns false at the check above.
  setLanguageBusy(true);
  // Copied before the wait, so a selection changed meanwhile does not alter what is sent.
  const QString code = list.at(selectedLanguage_).toMap().value("code").toString();
  try {
    co_await site->setLanguage(code);
  } catch (const std::exception& e) {
    // The failure has been shown; the sheet stays so the student can try again.
    logError(e);
    if (self) setLanguageBusy(false);
    co_return false;
  }
  if (self) setLanguageBusy(false);
  co_return true;
}

void SettingsController::startConfirmLanguage() {
  // The controller is passed as an argument, not captured: a coroutine's parameters live in its
  // frame, whereas the lambda's captures would be gone after the first suspension.
  runLogged([](SettingsController* s) -> QCoro::Task<void> {
    QPointer<SettingsController> self(s);
    if (!co_await s->confirmLanguage()) co_return;
    if (self) emit self->languageApplied();
    RestartApp::restartApp();
  }(this));
}

QCoro::Task<bool> SettingsController::submitDeletion() {
  auto* profile = Registry::find<EditProfileController>();
  // An empty password ends here without deletionRefused; that signal is kept for a deletion that
  // was tried and returned false.
  if (!profile || profile->deletePassword().isEmpty()) co_return false;
  QPointer<SettingsController> self(this);
  if (!co_await profile->deleteAccount()) {
    if (self) emit self->deletionRefused();
    co_return false;
  }
  // The account is gone: nothing of it stays on this computer, and the session ends now rather than at
  // the next tab change.
  LocalStore::instance().erase();
  if (auto* session = Registry::find<DashboardController>()) co_await session->checkToken();
  if (self) emit self->accountDeleted();
  co_return true;
}

void SettingsController::startSubmitDeletion() { runLogged(submitDeletion()); }
