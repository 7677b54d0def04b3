/*
 * Fetches the translation table and the language list, keeps them in memory and sets the
 * application's default locale and layout direction to match. getLanguage is the main path: it
 * fills lang_, rtl_ and the current code, switches the locale and records the outcome in
 * tableState_, which retryIfFailed consults. setLanguage posts a choice and then runs getLanguage
 * to bring in its effects. Both raise the session's busy flag and hold that controller by
 * QPointer, as it may go away during a wait.
 */
#include "SiteController.h"

#include "DashboardController.h"
#include "Http.h"
#include "LoadState.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "utils/Async.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <iostream>


SiteController::SiteController(QObject* parent)
    : QObject(parent), tableState_([this] { runLogged(getLanguage()); }, this) {
  // The session controller exists as soon as any text is looked up.
  (void)session();
}

DashboardController* SiteController::session() const { return Registry::find<DashboardController>(); }

QString SiteController::lookup(const QString& key) const {
  auto it = lang_.constFind(key);
  return it == lang_.constEnd() ? key : *it;
}

// Only the part before the first "_" or "-" counts: "ar_EG" is read as "ar", and "iw-IL" becomes
// "he"; both are right-to-left.
bool SiteController::isRtlLanguage(const QString& code) {
  QString language = code.section(QRegularExpression("[_-]"), 0, 0).toLower();
  if (language == "iw") language = "he";
  if (language == "ji") language = "yi";
  static const QStringList rtl = {"ar", "fa", "he", "ps", "ur"};
  return rtl.contains(language);
}

void SiteController::setCurrentCode(const QString& code) {
  if (currentCode_ == code) return;
  currentCode_ = code;
  emit currentCodeChanged();
}

// An empty code is ignored, so a refused table load, which clears currentCode_, leaves locale and
// direction as they were. localeCode_ is set before the signal because layoutRtl is computed from
// it.
void SiteController::switchLocale(const QString& code) {
  if (code.isEmpty() || localeCode_ == code) return;
  localeCode_ = code;
  QLocale::setDefault(QLocale(code));
  QGuiApplication::setLayoutDirection(isRtlLanguage(code) ? Qt::RightToLeft : Qt::LeftToRight);
  emit localeChanged();
}

void SiteController::setLanguages(QList<Language> languages) {
  languages_ = std::move(languages);
  emit languagesChanged();
}

// SettingsController uses positions in this list as its selection, so no entry may be skipped or
// reordered; a missing code or name becomes an empty string.
QVariantList SiteController::languagesForQml() const {
  QVariantList out;
  for (const Language& l : languages_)
    out.append(QVariantMap{{"code", QString::fromStdString(l.code.value_or(""))},
                           {"native", QString::fromStdString(l.native.value_or(""))}});
  return out;
}

QCoro::Task<void> SiteController::getLanguage() {
  // Whatever the answer, the busy flag ends (the shell is only a spinner while it is set), and an answer
  // that gives no usable table keeps the one in use (or the key phrases). A failed load is tried again on
  // the next tab change, on F5 and when the server answers again.
  QPointer<DashboardController> s = session();
  if (s) s->setBusy(true);
  const int ticket = tableState_.begin();
  try {
    const HttpAnswer answer = co_await Http::get("/get-lang?code=ar", HeaderGroup::WithToken);
    // A refusal clears the current code, while an exception below leaves it alone; in both cases
    // lang_ and rtl_ keep their values.
    if (answer.status != 200) {
      setCurrentCode({});
      tableState_.fail(ticket, FailureReason::ServerError);
    } else {
      const LanguageData data = RemoteServices::read(
          [&] { return LanguageData::fromJson(RemoteServices::dataOf(RemoteServices::decode(answer.body))); });
      // Thrown before any member changes, so an empty table counts as a failed load.
      if (data.lang.empty()) throw UnreadableAnswer("the translation table is empty");
      setCurrentCode(QString::fromStdString(data.code.value_or("")));
      QHash<QString, QString> table;
      for (const auto& [k, v] : data.lang) table.insert(QString::fromStdString(k), QString::fromStdString(v));
      lang_ = std::move(table);
      rtl_ = data.isRtl();
      // Emitted once lang_ and rtl_ are both in place, since the rtl property is notified by this
      // signal too.
      emit langChanged();
      switchLocale(currentCode_);
      tableState_.succeed(ticket);
    }
  } catch (const std::exception& e) {
    std::cerr << "error : the translation table did not load: " << e.what() << std::endl;
    tableState_.fail(ticket, e);
  }
  if (s) s->setBusy(false);
}

void SiteController::retryIfFailed() {
  if (tableState_.failed()) runLogged(getLanguage());
}

// A refusal or an unreadable record gives nullopt, but an exception from the request itself passes
// through to the caller; reloadLanguages catches it.
QCoro::Task<std::optional<LanguageList>> SiteController::getAllLanugages() {
  const HttpAnswer answer = co_await Http::get("/languages", HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  try {
    co_return LanguageList::fromJson(RemoteServices::dataOf(RemoteServices::decode(answer.body)));
  } catch (const vk::RecordError&) {
    // One element that does not read spoils the whole list: nothing.
    co_return std::nullopt;
  }
}

QCoro::Task<void> SiteController::setLanguage(QString code) {
  QPointer<DashboardController> s = session();
  if (s) s->setBusy(true);
  const nlohmann::ordered_json body = {{"lang", code.toStdString()}};
  HttpAnswer answer;
  try {
    answer = co_await Http::postJson("/set-lang", QByteArray::fromStdString(body.dump()), HeaderGroup::WithToken);
  } catch (const std::exception& e) {
    if (s) s->setBusy(false);
    Failure::showPressFailure(Failure::of(e));
    // Passed on after being shown, so that confirmLanguage can return false and keep its sheet
    // open.
    throw;
  }
  if (answer.status != 200) {
    if (s) s->setBusy(false);
    setCurrentCode({});
    co_return;
  }
  // The answer to the post is not read; the new code and table come from this reload, which
  // handles its own failures through tableState_.
  co_await getLanguage();
  switchLocale(currentCode_);
  if (s) s->setBusy(false);
}

void SiteController::onInit() {
  runLogged(getLanguage());
  // If no list arrives, languages_ is left as it was, unlike in reloadLanguages, which then sets
  // an empty one.
  runLogged([](SiteController* self) -> QCoro::Task<void> {
    if (auto list = co_await self->getAllLanugages())
      self->setLanguages(QList<Language>(list->languages.begin(), list->languages.end()));
  }(this));
}

void SiteController::startSetLanguage(const QString& code) {
  runLogged(setLanguage(code));
}
