/*
 * Runs the course catalogue: it loads the home lists, searches and filters them, gathers one
 * course's details, and carries out the enrol, cart, review and lesson steps. The rules at the top
 * turn prices, ratings, durations and lock flags into display values, and the model and controller
 * getters call them when the screen reads a property. Loads are coroutines; those with a LoadState
 * take a ticket when they begin and hand it back with the outcome. To open a course, the selected
 * id must be set before the details are read, because the read takes its id from there and the
 * action button compares against it. The filter drawer keeps only its own choices and reaches the
 * controller through the registry.
 */
#include "HomeController.h"
#include "MyCourseController.h"
#include "AnswerDecoder.h"
#include "utils/Async.h"
#include "utils/BenchMarks.h"

#include "CartController.h"
#include "CustomAlertBox.h"
#include "DashboardController.h"
#include "CustomSnackBar.h"
#include "LocalStore.h"
#include "Navigation.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"
#include "SiteSettings.h"
#include "Model/Cart/CartList.h"
#include "utils/MediaUtils.h"
#include "AppConfig.h"

#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <utility>

using nlohmann::json;

namespace {
// The start does not wait: an error ends in the log.
void startLogged(QCoro::Task<void> task) {
  // The lambda captures nothing and takes the task as a parameter. A coroutine keeps its
  // parameters in its own frame, while captures would stay in the lambda object, a temporary that
  // is gone as soon as this statement ends. Nobody awaits the outer task, so an error has to be
  // caught inside it to reach the log.
  [](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      logError(e);
    }
  }(std::move(task));
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Navigation

namespace CatalogueNavigation {
namespace {
// A function-local static, created at first use. The QPointer turns null when the Navigation
// object is destroyed, and get() then falls back to the shared instance.
QPointer<Navigation>& current() {
  static QPointer<Navigation> navigation;
  return navigation;
}
}  // namespace
// Null or an object of another type fails the cast and leaves the earlier navigation in place.
void use(QObject* navigation) {
  if (auto* n = qobject_cast<Navigation*>(navigation)) current() = n;
}
// Resolved anew at each call, so code that resumes after a wait gets the navigation in use at that
// moment.
Navigation* get() { return current() ? current().data() : Navigation::instance(); }
}  // namespace CatalogueNavigation

// ---------------------------------------------------------------------------------------------------------
// Rules

namespace CatalogueRules {

QString cardCurrency() { return QStringLiteral("دج"); }

QString amount(double value) { return QString::fromStdString(vk::amountText(value)); }

// The discount is the price to pay, not the amount taken off: price 1000 with discount 800 strikes
// 1000 and shows 800. With discount 0 only the price is shown, and with both at 0 the badge is
// marked free and its texts stay empty. The discount is tested first, so it is shown even when the
// price is 0.
Badge priceBadge(double price, double discount, const QString& currency) {
  Badge badge;
  if (discount != 0) {
    badge.struck = amount(price) + ' ' + currency;
    badge.text = amount(discount) + ' ' + currency;
  } else if (price > 0) {
    // Only this undiscounted text ends with a blank, which matters to code that compares or
    // measures it.
    badge.text = amount(price) + ' ' + currency + ' ';
  } else {
    badge.free = true;
  }
  return badge;
}

// Any fraction gives a half star: 3.1 and 3.9 both have whole part 3, so stars 0 to 2 are full,
// star 3 is half and star 4 is empty. A rating of 5 or more fills all five.
std::array<Star, 5> starStates(double rating) {
  std::array<Star, 5> stars{};
  const double whole = std::trunc(rating);
  const bool fraction = rating != whole;
  for (int i = 0; i < 5; ++i) {
    if (i < whole)
      stars[i] = Star::Full;
    else if (i == whole && fraction)
      stars[i] = Star::Half;
    else
      stars[i] = Star::Empty;
  }
  return stars;
}

// A duration with an "H" in it is left out of the sum rather than converted, as are empty and
// unreadable ones. Each value is truncated before it is added, so "10.9" and "5.9" make 15, not
// 16.
int chapterTotalMinutes(const std::vector<std::string>& durations) {
  long long total = 0;
  for (const std::string& d : durations) {
    if (d.empty() || d.find('H') != std::string::npos) continue;
    // The finite check has to come before the cast, since converting infinity or NaN to an integer
    // is undefined.
    if (auto value = vk::parseReal(d); value && std::isfinite(*value)) total += static_cast<long long>(std::trunc(*value));
  }
  return static_cast<int>(total);
}

// Hours and minutes, each padded to two digits: 125 gives 125 / 60 = 2 and 125 % 60 = 5, so
// "02:05". Less than a minute gives an empty text, and hours may grow past two digits (6000 gives
// "100:00").
QString chapterTotalText(int minutes) {
  if (minutes < 1) return {};
  return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
}

// Both ids go through their text form, so the number 7 and the text "7" are the same chapter. If
// either one is not an integer there is no match, even when both are equally unreadable.
bool sameChapter(const json& chapterId, const json& lessonChapterId) {
  const auto a = vk::parseInteger(vk::textForm(chapterId));
  const auto b = vk::parseInteger(vk::textForm(lessonChapterId));
  return a && b && *a == *b;
}

// The colours repeat after four tiles: position 5 takes colour 1. Adding 4 and taking the
// remainder again keeps a negative position inside the table, as -1 % 4 is -1 in C++ and becomes
// 3.
QColor tileColor(int position) {
  static const QRgb colours[4] = {0xFF569AFF, 0xFF6D55FF, 0xFFD764FF, 0xFFFF9800};
  return QColor::fromRgba(colours[((position % 4) + 4) % 4]);
}

// Upper-cases all three texts on every call. CourseSearch goes straight to matchesSearchKey with
// keys prepared once per list.
bool matchesSearch(const QString& title, const QString& instructor, const QString& text) {
  return matchesSearchKey(title.toUpper(), instructor.toUpper(), text.toUpper());
}

// The caller must have upper-cased all three texts, as the comparison itself is case-sensitive.
// The empty text is turned away first because contains() is true for an empty needle and would
// match every course.
bool matchesSearchKey(const QString& upperTitle, const QString& upperInstructor, const QString& upperText) {
  if (upperText.isEmpty()) return false;
  return upperTitle.contains(upperText) || upperInstructor.contains(upperText);
}

// Null and texts that are not numbers do not count as zero, so a caller for whom a missing amount
// means "none" has to test for null itself, as detailsPriceText does.
bool isZeroAmount(const json& value) {
  if (value.is_number()) return vk::isNumericZero(value);
  // Some servers write amounts as texts: "0" and "0.0" are zero too (a discount of "0" is no discount,
  // a price of "0" a free course).
  if (value.is_string()) {
    const auto amount = vk::parseReal(value.get<std::string>());
    return amount && *amount == 0.0;
  }
  return false;
}

// The order of the tests decides: signing in comes before ownership, ownership before price, and a
// free course offers free enrolment even when it is already in the cart.
Action actionButton(bool signedIn, bool owned, const json& price, bool inCart) {
  if (!signedIn) return Action::EnrollSignedOut;
  if (owned) return Action::None;
  if (isZeroAmount(price)) return Action::EnrollFree;
  return inCart ? Action::ViewCart : Action::EnrollPaid;
}

// A discount that is neither null nor zero replaces the price: price 1000 with discount 800 shows
// only 800 and the symbol. Without one the price is shown, and a missing or zero price gives an
// empty text. There is no struck price here, unlike in priceBadge.
QString detailsPriceText(const json& price, const json& discount, const QString& symbol) {
  if (discount.is_null() || isZeroAmount(discount)) {
    if (price.is_null() || isZeroAmount(price)) return {};
    return QString::fromStdString(vk::textForm(price)) + ' ' + symbol;
  }
  return QString::fromStdString(vk::textForm(discount)) + ' ' + symbol;
}

// A missing or unreadable average becomes 0, which starStates draws as five empty stars.
double ratingOf(const json& average) {
  if (average.is_null()) return 0;
  const auto value = vk::parseReal(vk::textForm(average));
  return value ? *value : 0;
}

// An average of 4.5 over 12 reviews gives "(4.5) based on 12 review". Without an average the
// brackets stay empty. An absent review list leaves the count blank, while a list that is present
// but empty shows 0.
QString ratingLine(const json& average, std::optional<std::size_t> reviews, const QString& basedOn,
                   const QString& review) {
  const QString avg = average.is_null() ? QString() : QString::fromStdString(vk::textForm(average));
  const QString count = reviews ? QString::number(*reviews) : QString();
  return '(' + avg + QStringLiteral(") ") + basedOn + ' ' + count + ' ' + review;
}

// The host names are compared exactly, including case. An unlisted or missing host yields None,
// for which openPlayableLesson opens no page.
LessonOpen lessonOpen(const std::optional<std::string>& host) {
  if (!host) return LessonOpen::None;
  if (*host == "Youtube" || *host == "VdoCipher") return LessonOpen::Video;
  if (*host == "PDF") return LessonOpen::Pdf;
  return LessonOpen::None;
}

// The first match wins: a locked quiz shows the lock, and a quiz whose host is a file type still
// shows the quiz icon.
QString lessonIcon(const Lesson& lesson) {
  if (lesson.isLock == 1) return QStringLiteral("lock");
  if (lesson.isQuiz == 1) return QStringLiteral("quiz");
  if (lesson.host && MediaUtils::isFile(QString::fromStdString(*lesson.host))) return QStringLiteral("document");
  return QStringLiteral("play");
}

QString lessonTitle(const Lesson& lesson) {
  const QString name = QString::fromStdString(lesson.name.value_or(""));
  if (lesson.isQuiz != 1) return name;
  // A quiz lesson shows its quiz's title; without one, the lesson's own name.
  if (lesson.quiz && !lesson.quiz->empty() && lesson.quiz->front().title)
    return QString::fromStdString(*lesson.quiz->front().title);
  return name;
}

QString ratingText(double rating) { return amount(rating); }

// Rounds up to the half star under the pointer. With width 200 a star is 40 wide, so x = 130 gives
// 130 / 40 * 2 = 6.5, rounded up to 7, which is 3.5 stars. Right to left the same point counts as
// 70 and gives 2 stars. The result stays within 1 to 5. The negated test also catches a NaN width,
// and such unusable input yields 5.
double pickedRating(double x, double width, bool rightToLeft) {
  if (!(width > 0) || !std::isfinite(x)) return 5;
  const double along = rightToLeft ? width - x : x;
  return std::clamp(std::ceil(along / (width / 5) * 2) / 2, 1.0, 5.0);
}

// Works in half stars: 3.5 is 7 halves, one step up makes 8, so 4. A value between halves is first
// rounded to the nearest one (3.3 becomes 3.5), a non-finite rating counts as 5, and the result
// stays within 1 to 5.
double steppedRating(double rating, int halfSteps) {
  const double halves = std::round((std::isfinite(rating) ? rating : 5) * 2) + halfSteps;
  return std::clamp(halves / 2, 1.0, 5.0);
}

}  // namespace CatalogueRules

// The enum values cross to QML as plain integers, so renumbering Star would change what the views
// receive.
QVariantList CatalogueRulesObject::starStates(double rating) {
  QVariantList out;
  for (CatalogueRules::Star s : CatalogueRules::starStates(rating)) out << static_cast<int>(s);
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Course list model

int CourseListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: Qt asks with a valid parent for the children of a row, and rows have none.
  return parent.isValid() ? 0 : count();
}

QVariant CourseListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const Course& c = (*rows_)[static_cast<std::size_t>(index.row())];
  switch (role) {
    case CourseIdRole: return QVariant::fromValue(static_cast<int>(c.id));
    case TitleRole: return QString::fromStdString(c.title);
    case ImageRole: return QString::fromStdString(c.image);
    case InstructorRole: return QString::fromStdString(c.assignedInstructor);
    case PriceRole: return c.price;
    case DiscountRole: return c.discountPrice;
    // Each badge role works out the whole badge again from price and discount; nothing is cached,
    // so changed rows need no extra bookkeeping.
    case BadgeFreeRole: return CatalogueRules::priceBadge(c.price, c.discountPrice).free;
    case BadgeStruckRole: return CatalogueRules::priceBadge(c.price, c.discountPrice).struck;
    case BadgeTextRole: return CatalogueRules::priceBadge(c.price, c.discountPrice).text;
    default: return {};
  }
}

QHash<int, QByteArray> CourseListModel::roleNames() const {
  return {{CourseIdRole, "courseId"},       {TitleRole, "title"},           {ImageRole, "image"},
          {InstructorRole, "instructor"},   {PriceRole, "price"},           {DiscountRole, "discountPrice"},
          {BadgeFreeRole, "badgeFree"},     {BadgeStruckRole, "badgeStruck"}, {BadgeTextRole, "badgeText"}};
}

// Takes over a list that was already compared with an earlier one. Depending on the difference it
// keeps the present rows, announces a range of changed rows, or resets the model. Everything that
// replaces the rows should come through here, since this is also where the search keys are kept in
// step.
void CourseListModel::apply(CourseListUpdate update) {
  CourseListChange& change = update.change;
  // The difference was worked out against the basis, the list shown when the request started. If
  // the rows were replaced meanwhile, for instance cleared by a filter, it no longer applies and
  // is worked out again against the rows shown now.
  if (change.basis != rows_) change.difference = differenceOf(*rows_, *change.rows);
  AnswerDecoder::discard(std::move(change.basis));
  // A reload that brings the same courses keeps every delegate; one of the same length updates only the
  // rows that differ. Rebuilding a grid's delegates is what a refresh of a long list costs the UI thread.
  const CourseListDifference d = change.difference;
  // Returning here leaves the rows untouched and emits no signal, so neither the views nor a
  // CourseSearch over this model does any work.
  if (d.kind == CourseListDifference::None) {
    if (!keys_ && searches_ > 0) setKeys(std::move(update.keys));  // the same courses: the same keys
    AnswerDecoder::discard(std::move(update.keys));
    AnswerDecoder::discard(std::move(change.rows));
    return;
  }
  // The keys of the list shown before are not those of the new rows; a list that brings none (read before the
  // model was searched) is upper-cased by the next search.
  setKeys(searches_ > 0 ? std::move(update.keys) : nullptr);
  // The keys are settled before the rows are swapped and announced, because dataChanged and
  // modelReset make CourseSearch::run ask for searchKeys() at once. Old keys left in place for a
  // new list of the same length would pass the size check there and match the wrong courses.
  if (d.kind == CourseListDifference::SomeRows) {
    std::swap(rows_, change.rows);
    // One range from the first to the last differing row is announced. The count has not changed
    // in this case, so countChanged is not sent.
    emit dataChanged(index(static_cast<int>(d.first)), index(static_cast<int>(d.last)));
  } else {
    // The swap has to sit between begin and end of the reset: views must not see the new rows
    // before the model says the old indexes are void.
    beginResetModel();
    std::swap(rows_, change.rows);
    endResetModel();
    emit countChanged();
  }
  AnswerDecoder::discard(std::move(change.rows));  // the list shown before
  AnswerDecoder::discard(std::move(update.keys));
}

// Compares with the rows shown now, on the calling thread, and then follows the same path as a
// list that arrives already compared, so equal courses cause no redraw here either.
void CourseListModel::setCourses(std::vector<Course> courses) { apply(compareCourses(basis(), std::move(courses))); }

void CourseListModel::setKeys(CourseKeys keys) {
  CourseKeys before = std::exchange(keys_, std::move(keys));
  AnswerDecoder::discard(std::move(before));
}

// The size check only notices a list of another length, so apply() must drop or replace the keys
// whenever the content changes. The returned reference holds until the keys are next set, so use
// it at once and do not keep it.
const std::vector<CourseKey>& CourseListModel::searchKeys() {
  // Built on the first search over the model rather than with every load: most lists are never searched.
  if (!keys_ || keys_->size() != rows_->size()) setKeys(keysOf(*rows_));
  return *keys_;
}

// Counts the searches attached to this model. CourseSearch adds one when it takes a source and
// gives it back when it changes source or is destroyed; the calls must stay paired, or keys are
// kept for nobody or dropped under a running search.
void CourseListModel::useSearch(bool use) {
  searches_ += use ? 1 : -1;
  if (searches_ <= 0) {
    searches_ = 0;
    setKeys(nullptr);  // no search left: the next lists bring no keys
  }
}

// ---------------------------------------------------------------------------------------------------------
// Search

CourseSearch::CourseSearch(QObject* parent) : QObject(parent) {}

// Gives the use back, so the model stops holding keys for a search that no longer exists.
CourseSearch::~CourseSearch() {
  if (source_) source_->useSearch(false);
}

void CourseSearch::setSource(CourseListModel* source) {
  if (source_ == source) return;
  // The old source is released completely: without the disconnect its changes would still run this
  // search, and without useSearch(false) it would go on keeping keys.
  if (source_) {
    disconnect(source_, nullptr, this, nullptr);
    source_->useSearch(false);
  }
  source_ = source;
  if (source_) {
    source_->useSearch(true);
    // A new list brings its keys with it (see CourseListModel::searchKeys).
    connect(source_, &QAbstractItemModel::modelReset, this, &CourseSearch::run);
    connect(source_, &QAbstractItemModel::dataChanged, this, &CourseSearch::run);
  }
  emit sourceChanged();
  run();
  // run() returns early when there is nothing found before or after, yet shown() may now answer
  // another model. The signal is therefore sent here in either case.
  emit shownChanged();
}

void CourseSearch::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  emit textChanged();
  run();
}

// With no results the source itself is shown, so an empty text and a text that matches nothing
// both display the full list. The cast is needed because this getter is const while its callers
// expect a model they can use without const.
CourseListModel* CourseSearch::shown() const {
  if (results_.count() > 0) return const_cast<CourseListModel*>(&results_);
  return source_;
}

// Filters the source into results_, keeping the source's order. With an empty text or no source
// nothing is found, the results are emptied and shown() falls back to the source.
void CourseSearch::run() {
  CourseListModel* before = shown();
  std::vector<Course> found;
  if (source_ && !text_.isEmpty()) {
    const std::vector<CourseKey>& keys = source_->searchKeys();
    // The keys are in upper case, so the typed text is brought to the same form, once for the
    // whole loop.
    const QString needle = text_.toUpper();
    const std::vector<Course>& all = source_->courses();
    // Keys and courses are walked side by side: the key at position i belongs to the course at
    // position i.
    for (std::size_t i = 0; i < all.size() && i < keys.size(); ++i)
      if (CatalogueRules::matchesSearchKey(keys[i].title, keys[i].instructor, needle)) found.push_back(all[i]);
  }
  // Nothing found now and nothing shown before: skipping the rest spares the views a needless
  // shownChanged.
  if (found.empty() && results_.count() == 0 && before == shown()) return;
  results_.setCourses(std::move(found));
  emit shownChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Controller

HomeController::HomeController(QObject* parent)
    : QObject(parent),
      listHeading_(translate("All Courses")),
      topCategoriesState_([this] { startLogged(fetchTopCat()); }, this),
      popularState_([this] { startLogged(fetchPopularCourse()); }, this),
      courseListState_([this] { startFetchAllCourse(); }, this),
      detailState_([this] { retryDetails(); }, this) {
  // actionsEnabled() depends on whether the details are loaded, so each change of that state has
  // to be announced as a change of the action too.
  connect(&detailState_, &LoadState::changed, this, &HomeController::actionChanged);
  // The cart and the session controllers, created if absent.
  cart();
  if (auto* session = Registry::find<DashboardController>())
    connect(session, &DashboardController::signedInChanged, this, &HomeController::actionChanged);
  connect(SiteSettings::instance(), &SiteSettings::currencySymbolChanged, this, &HomeController::actionChanged);
}

// Without a site controller the key itself is returned, so keys must be readable English texts.
QString HomeController::translate(const char* key) {
  if (auto* site = Registry::find<SiteController>()) return site->lookup(QString::fromUtf8(key));
  return QString::fromUtf8(key);
}

// An invalid QVariant stands for no session, an absent id or e-mail, or an unknown field name.
// Callers test for that before comparing, as getCourseDetails does with the id.
QVariant HomeController::currentUserField(const char* name) {
  auto* session = Registry::find<DashboardController>();
  if (!session) return {};
  const User& user = session->currentUser();
  const std::string field(name);
  if (field == "id") return user.id ? QVariant::fromValue(static_cast<qint64>(*user.id)) : QVariant();
  if (field == "email") return user.email ? QVariant(QString::fromStdString(*user.email)) : QVariant();
  if (field == "image") return QString::fromStdString(user.image);
  return {};
}

CartController* HomeController::cart() const { return Registry::find<CartController>(); }

bool HomeController::signedIn() const {
  auto* session = Registry::find<DashboardController>();
  return session && session->signedIn();
}

void HomeController::setListsBusy(bool busy) {
  if (listsBusy_ == busy) return;
  listsBusy_ = busy;
  emit listsBusyChanged();
}
void HomeController::setDetailBusy(bool busy) {
  if (detailBusy_ == busy) return;
  detailBusy_ = busy;
  emit detailBusyChanged();
}
// The cart state is part of what actionKind() computes, so both signals are needed; the same goes
// for setOwned below.
void HomeController::setInCart(bool inCart) {
  if (inCart_ == inCart) return;
  inCart_ = inCart;
  emit inCartChanged();
  emit actionChanged();
}
void HomeController::setOwned(bool owned) {
  if (owned_ == owned) return;
  owned_ = owned;
  emit ownedChanged();
  emit actionChanged();
}
// actionsEnabled() compares this id with the shown course, so the button goes off as soon as
// another course is selected and comes back once that course has loaded.
void HomeController::setSelectedCourseId(int id) {
  if (selectedCourseId_ == id) return;
  selectedCourseId_ = id;
  emit selectedCourseIdChanged();
  emit actionChanged();
}
void HomeController::setListHeading(const QString& heading) {
  if (listHeading_ == heading) return;
  listHeading_ = heading;
  emit listHeadingChanged();
}
void HomeController::setFilterOn(bool on) {
  if (filterOn_ == on) return;
  filterOn_ = on;
  emit filterOnChanged();
}
void HomeController::setReviewInput(const QString& text) {
  if (reviewInput_ == text) return;
  reviewInput_ = text;
  emit reviewInputChanged();
}
// Unlike the setters above it makes no comparison and signals every time: the details, chapters
// and reviews may differ although the course is the same.
void HomeController::setShownCourse(CourseMain course) {
  shownCourse_ = std::move(course);
  emit shownCourseChanged();
  emit actionChanged();
}

QVariantList HomeController::topCategoriesForQml() const {
  QVariantList out;
  int position = 0;
  for (const TopCategory& c : topCategories_) {
    QVariantMap m;
    // An id that is not an integer goes to QML as an invalid value.
    m["categoryId"] = c.id.is_number_integer() ? QVariant::fromValue(c.id.get<qint64>()) : QVariant();
    m["name"] = QString::fromStdString(c.name.value_or(""));
    m["countText"] = QString::fromStdString(vk::textForm(c.courseCount));
    m["color"] = CatalogueRules::tileColor(position++);
    out.push_back(m);
  }
  return out;
}

// An integer id stays a number, any other id becomes its text form, and a missing one is an
// invalid QVariant, which startSubmitReview takes as "no course to review".
QVariant HomeController::courseId() const {
  if (shownCourse_.id.is_number_integer()) return QVariant::fromValue(shownCourse_.id.get<qint64>());
  if (shownCourse_.id.is_null()) return {};
  return QString::fromStdString(vk::textForm(shownCourse_.id));
}
QString HomeController::courseTitle() const { return QString::fromStdString(shownCourse_.title.value_or("")); }
QString HomeController::courseAbout() const {
  return shownCourse_.about.empty() ? QStringLiteral("NA") : QString::fromStdString(shownCourse_.about);
}
double HomeController::courseRating() const { return CatalogueRules::ratingOf(shownCourse_.review); }
QString HomeController::courseRatingText() const {
  std::optional<std::size_t> count;
  if (shownCourse_.reviews) count = shownCourse_.reviews->size();
  return CatalogueRules::ratingLine(shownCourse_.review, count, translate("based on"), translate("review"));
}
QString HomeController::courseReviewCount() const {
  return shownCourse_.reviews ? QString::number(shownCourse_.reviews->size()) : QString();
}

// Joins the two flat lists of the course: for each chapter all lessons are walked and those with
// its id are kept in their order. A lesson whose chapter id matches no chapter appears nowhere,
// and a chapter without lessons is listed with an empty total.
QVariantList HomeController::chapters() const {
  QVariantList out;
  if (!shownCourse_.chapters) return out;
  int position = 0;
  for (const Chapter& chapter : *shownCourse_.chapters) {
    QVariantList lessons;
    std::vector<std::string> durations;
    if (shownCourse_.lessons) {
      int index = 0;
      for (const Lesson& lesson : *shownCourse_.lessons) {
        // The position in the course's whole lesson list, counted before the chapter test so that
        // skipped lessons count too. If lessons 0 and 2 belong to this chapter, its rows carry 0
        // and 2; openLesson uses the number to look the lesson up again.
        const int lessonIndex = index++;
        if (!CatalogueRules::sameChapter(chapter.id, lesson.chapterId)) continue;
        durations.push_back(lesson.duration);
        QVariantMap row;
        row["index"] = lessonIndex;
        row["title"] = CatalogueRules::lessonTitle(lesson);
        row["icon"] = CatalogueRules::lessonIcon(lesson);
        row["locked"] = lesson.isLock == 1;
        lessons.push_back(row);
      }
    }
    QVariantMap m;
    m["position"] = ++position;
    m["name"] = QString::fromStdString(chapter.name.value_or(""));
    m["total"] = CatalogueRules::chapterTotalText(CatalogueRules::chapterTotalMinutes(durations));
    m["lessons"] = lessons;
    out.push_back(m);
  }
  return out;
}

QVariantList HomeController::reviews() const {
  QVariantList out;
  if (!shownCourse_.reviews) return out;
  for (const Review& r : *shownCourse_.reviews) {
    QVariantMap m;
    m["userImage"] = QString::fromStdString(r.userImage);
    m["userName"] = QString::fromStdString(r.userName.value_or(""));
    m["star"] = r.star;
    m["comment"] = QString::fromStdString(r.comment.value_or(""));
    out.push_back(m);
  }
  return out;
}

// Worked out afresh from the session, ownership, price and cart at each read, so whatever changes
// one of these has to emit actionChanged. pressAction casts the number back to the enum.
int HomeController::actionKind() const {
  return static_cast<int>(CatalogueRules::actionButton(signedIn(), owned_, shownCourse_.price, inCart_));
}

QString HomeController::priceText() const {
  return CatalogueRules::detailsPriceText(shownCourse_.price, shownCourse_.discountPrice,
                                          SiteSettings::instance()->currencySymbol());
}

// ---- list loads -------------------------------------------------------------------------------------------

template <class Load, class Apply>
QCoro::Task<void> HomeController::loadList(LoadState* state, int shown, Load load, Apply apply) {
  // The common course of a list load. `shown` is the number of entries before the load and decides
  // whether a failure is told in a snackbar. An empty result means the server refused; an
  // exception means that no usable answer came. A null state is for lists that report no load
  // state.
  setListsBusy(true);
  const int ticket = state ? state->begin() : 0;
  try {
    // `load` and `apply` are by-value parameters and so live in the coroutine's frame, which keeps
    // their captures valid across the wait.
    auto result = co_await load();
    if (result) {
      // The list is put in place before the state turns to loaded, so whoever reacts to that state
      // already finds the new entries.
      apply(std::move(*result));
      if (state) state->succeed(ticket);
      BenchMarks::atNextFrame(QStringLiteral("home-list-drawn"));
    } else if (state && state->fail(ticket, FailureReason::ServerError)) {
      reportKept(shown, FailureReason::ServerError);
    }
  } catch (const std::exception& e) {
    setListsBusy(false);
    if (state && state->fail(ticket, e)) reportKept(shown, Failure::of(e));
    // Passed on so that startLogged writes it to the log; the busy flag and the state are settled
    // before that.
    throw;
  }
  setListsBusy(false);
}

void HomeController::reportKept(int shown, FailureReason reason) {
  // An empty list shows the failure in its place; a list with content stays and the snackbar says why it
  // did not refresh.
  if (shown > 0) CustomSnackBar::instance()->snackBarError(Failure::text(reason));
}

// Five independent loads, none waiting for another, each with its own error handling, so one that
// fails does not hold up the rest.
void HomeController::onInit() {
  startLogged(fetchTopCat());
  startLogged(fetchPopularCourse());
  startLogged(fetchAllClass());
  startLogged(fetchAllCourse());
  startLogged(fetchAllQuizzes());
}

QCoro::Task<void> HomeController::fetchTopCat() {
  return loadList(&topCategoriesState_, static_cast<int>(topCategories_.size()), [] { return RemoteServices::fetchTopCat(); },
                  [this](std::vector<TopCategory> list) {
                    topCategories_ = std::move(list);
                    emit topCategoriesChanged();
                  });
}

QCoro::Task<void> HomeController::fetchPopularCourse() {
  return loadList(&popularState_, popularCourses_.count(), [] { return RemoteServices::fetchpopularCat(); },
                  [this](std::vector<Course> list) { popularCourses_.setCourses(std::move(list)); });
}

// Runs without a LoadState: a refusal quietly keeps the earlier list, and an error ends in the
// log.
QCoro::Task<void> HomeController::fetchAllClass() {
  return loadList(nullptr, 0, [] { return RemoteServices::fetchPopularClasses(); },
                  [this](std::vector<Course> list) { popularClasses_ = std::move(list); });
}

// The rows shown at the start of the request go along as the basis for the comparison. Should they
// change before the answer comes, CourseListModel::apply notices and compares again.
QCoro::Task<void> HomeController::fetchAllCourse() {
  return loadList(&courseListState_, courseList_.count(),
                  [this] { return RemoteServices::fetchallCourse(courseList_.basis()); },
                  [this](CourseListUpdate update) { courseList_.apply(std::move(update)); });
}

QCoro::Task<void> HomeController::fetchAllQuizzes() {
  return loadList(nullptr, 0, [] { return RemoteServices::fetchAllQuizzes(); },
                  [this](std::vector<Course> list) { quizList_ = std::move(list); });
}

// The list is cleared before the request, so a filter that fails shows its reason in the empty
// place instead of leaving unfiltered courses there. The parameters are taken by value because the
// coroutine still needs them after its caller has returned.
QCoro::Task<void> HomeController::filterCourse(QVariant categoryId, QString price) {
  setListsBusy(true);
  courseList_.clear();
  const int ticket = courseListState_.begin();
  // The filter's own retry repeats this filter; the whole list comes back with "Reset".
  courseListState_.setRetry([this, categoryId, price] { startFilter(categoryId, price); });
  // No chosen category is sent as the word "null", not as an empty text.
  const QString category = categoryId.isNull() || !categoryId.isValid() ? QStringLiteral("null") : categoryId.toString();
  try {
    auto result = co_await RemoteServices::filterCourse(category, price, courseList_.basis());
    if (result) {
      setFilterOn(true);
      // The heading needs the number of courses found, so it has to be read before the next line
      // moves the result into the model.
      setListHeading(QString::number(result->change.rows->size()) + ' ' + translate("Course found"));
      courseList_.apply(std::move(*result));
      courseListState_.succeed(ticket);
    } else {
      courseListState_.fail(ticket, FailureReason::ServerError);
    }
  } catch (const std::exception& e) {
    courseListState_.fail(ticket, e);
    setListsBusy(false);
    throw;
  }
  setListsBusy(false);
}

void HomeController::startFilter(const QVariant& categoryId, const QString& price) {
  startLogged(filterCourse(categoryId, price));
}

void HomeController::resetCourseList() {
  // A filter result must not stand as the whole list. The whole list itself stays while it reloads (the grid
  // is hidden behind the activity indicator meanwhile): a reload that brings the same courses then redraws
  // nothing, and one that fails keeps the courses and says so.
  if (filterOn_) courseList_.clear();
  setListHeading(translate("All Courses"));
  setFilterOn(false);
  startFetchAllCourse();
}

void HomeController::startFetchAllCourse() {
  // A filter leaves its own retry behind; setting it again here makes "Retry" reload the whole
  // list from now on.
  courseListState_.setRetry([this] { startFetchAllCourse(); });
  startLogged(fetchAllCourse());
}

void HomeController::showAllCoursesHeading() { setListHeading(translate("All Courses")); }

// ---- details ----------------------------------------------------------------------------------------------

QCoro::Task<std::optional<CourseMain>> HomeController::getCourseDetails() {
  // The page shows the course asked for, or says why it cannot: never the course shown before, nor a
  // blank course with live buttons. An answer that arrives after another course was asked for is dropped.
  setDetailBusy(true);
  // Kept in a local because another course may be selected during the waits; the answer is checked
  // against the id that was asked for.
  const qint64 id = selectedCourseId_;
  const int ticket = detailState_.begin();
  try {
    std::optional<CourseMain> course = co_await RemoteServices::getCourseDetails(id);
    // A later read has taken over. The busy flag is deliberately not touched on this way out,
    // since it now belongs to that later read.
    if (!detailState_.current(ticket)) co_return std::nullopt;
    // The id is accepted as a number or as text, so 12 and "12" both answer a request for 12. The
    // exception lands in the catch below and shows as a failed load.
    if (course && !(course->id.is_number_integer() && course->id.get<qint64>() == id) &&
        vk::textForm(course->id) != std::to_string(id))
      throw UnreadableAnswer("the answer is about another course than " + std::to_string(id));
    bool inCart = false;
    // A cart that yields no lines counts as not containing the course. An exception from reading
    // it goes to the catch below and fails the details as a whole.
    if (CartController* c = cart()) {
      auto lines = co_await c->getCartList();
      // Checked again after this second wait, since another course may have been asked for in the
      // meantime.
      if (!detailState_.current(ticket)) co_return std::nullopt;
      if (lines) {
        const std::string wanted = std::to_string(id);
        for (const CartList& line : *lines)
          if (line.courseId && std::to_string(*line.courseId) == wanted) inCart = true;
      }
    }
    setInCart(inCart);
    if (course && course->enrolls) {
      // The ids are compared as texts. Without a signed-in user's id no enrolment can match.
      const QVariant userId = currentUserField("id");
      bool mine = false;
      for (const Enroll& e : *course->enrolls)
        if (userId.isValid() && !userId.isNull() && userId.toString() == QString::number(e.userId)) mine = true;
      setOwned(mine);
    }
    if (course) {
      // The course is set before the state succeeds: that change re-evaluates actionsEnabled(),
      // which needs the new course's id to be in place.
      setShownCourse(std::move(*course));
      detailState_.succeed(ticket);
    } else {
      setShownCourse(CourseMain{});
      detailState_.fail(ticket, FailureReason::ServerError);
    }
  } catch (const std::exception& e) {
    logError(e);
    // A late error of an outdated read is only logged; it must not blank the page of the course
    // asked for since.
    if (!detailState_.current(ticket)) co_return std::nullopt;
    setShownCourse(CourseMain{});
    detailState_.fail(ticket, e);
    setDetailBusy(false);
    co_return std::nullopt;
  }
  setDetailBusy(false);
  if (!detailState_.loaded()) co_return std::nullopt;
  // A copy: the task's result must not take the shown course away.
  co_return std::optional<CourseMain>(shownCourse_);
}

// startLogged takes a task without a result, so the details task is wrapped in one. `self` is a
// parameter rather than a capture, so it lives in the coroutine's frame.
void HomeController::retryDetails() { startLogged([](HomeController* self) -> QCoro::Task<void> { co_await self->getCourseDetails(); }(this)); }

void HomeController::setActionRunning(bool running) {
  if (actionRunning_ == running) return;
  actionRunning_ = running;
  emit actionChanged();
}

// The button works only while no press is in progress, the details are loaded, and the shown
// course has an integer id equal to the selected one. pressAction asks again before it enrols or
// adds to the cart.
bool HomeController::actionsEnabled() const {
  return !actionRunning_ && detailState_.loaded() && shownCourse_.id.is_number_integer() && shownCourse_.id.get<qint64>() == selectedCourseId_;
}

QCoro::Task<void> HomeController::openCourse(qint64 courseId) {
  CatalogueNavigation::get()->setLoading(true);
  try {
    // Must come before the details are read, because getCourseDetails takes the id from this
    // member.
    setSelectedCourseId(static_cast<int>(courseId));
    co_await getCourseDetails();
    // A course that did not load opens the details page, which says why and offers "Retry".
    if (detailState_.loaded() && owned_) {
      // The enrolled-course view, through its own opening steps (the overlay stays up until it shows).
      co_await MyCourseController::obtain()->openCourse(courseId);
    } else {
      CatalogueNavigation::get()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/Home/CourseDetailsPage.qml")));
    }
  } catch (const std::exception& e) {
    logError(e);
  }
  // Placed after the try block so that the overlay goes away on success and on error alike.
  CatalogueNavigation::get()->setLoading(false);
}

void HomeController::startOpenCourse(int courseId) { startLogged(openCourse(courseId)); }

// Shows its failures to the student itself and then returns "failed"; on success it returns the
// server's message.
QCoro::Task<QString> HomeController::addToCart() {
  CartController* c = cart();
  RemoteServices::Reply reply;
  try {
    reply = co_await RemoteServices::addToCart(selectedCourseId_);
  } catch (const std::exception& e) {
    // No answer, or one cut short: the press still gets one.
    logError(e);
    Failure::showPressFailure(Failure::of(e));
    co_return QStringLiteral("failed");
  }
  if (!reply.ok) {
    showRefusal(reply.message);
    co_return QStringLiteral("failed");
  }
  if (c) c->startLoad();
  if (shownCourse_.id.is_number_integer()) setSelectedCourseId(static_cast<int>(shownCourse_.id.get<qint64>()));
  // Reads the details again so that the cart check turns the button into "view cart". It is not
  // awaited, so the result below may be returned before the page is up to date. getCourseDetails
  // catches its own errors, so no logging wrapper is needed.
  [](HomeController* self) -> QCoro::Task<void> { co_await self->getCourseDetails(); }(this);
  co_return reply.message;
}

void HomeController::showRefusal(const QString& message) {
  // A refused purchase step must not pass in silence: the student pressed a button and waits for it.
  CustomSnackBar::instance()->snackBarError(message.isEmpty() ? translate("Something went wrong") : message);
}

// Returns true only once the purchase is accepted and the student's list has been read again.
// Exceptions are not caught here: pressAction turns them into a message and enables the button
// again.
QCoro::Task<bool> HomeController::buyNow(qint64 courseId) {
  const auto [reply, body] = co_await RemoteServices::buyNow(courseId);
  if (!reply.ok) {
    showRefusal(reply.message);
    co_return false;
  }
  std::cerr << body.dump() << std::endl;
  CustomSnackBar::instance()->snackBarSuccess(reply.message);
  // The student's own course list, emptied and loaded again before the answer.
  MyCourseController* mine = MyCourseController::obtain();
  mine->clearCourses();
  co_await mine->fetchMyCourse();
  co_return true;
}

// Yields the server's message when the review was accepted, and nothing when it was not; in that
// case the reason has already been shown, so the caller stays silent.
QCoro::Task<std::optional<QString>> HomeController::sendReview(QVariant courseId, QString text, double rating) {
  try {
    const HttpAnswer answer = co_await RemoteServices::submitReview(courseId.toString(), text,
                                                                    CatalogueRules::ratingText(rating));
    const json body = RemoteServices::parseLenient(answer.body);
    // Checked before any field is read, as the lines below rely on the body being a JSON object.
    if (body.is_discarded() || !body.is_object()) {
      std::cerr << "error : the review answer is not JSON" << std::endl;
      Failure::showPressFailure(FailureReason::Unreadable);
      co_return std::nullopt;
    }
    const QString message = RemoteServices::messageOf(body);
    // Only an explicit `success: false` is a refusal; an answer without that field counts as
    // accepted.
    if (body.contains("success") && body["success"] == false) {
      CustomSnackBar::instance()->snackBarError(Failure::pressMessage(FailureReason::ServerError, message));
      co_return std::nullopt;
    }
    std::cerr << answer.status << std::endl;
    co_return message;
  } catch (const std::exception& e) {
    logError(e);
    Failure::showPressFailure(Failure::of(e));
  }
  co_return std::nullopt;
}

QCoro::Task<void> HomeController::submitCourseReview(QVariant courseId, QString text, double rating) {
  // The controller may be destroyed while the review is on its way, so after the wait its members
  // may be touched only if this pointer is still set.
  QPointer<HomeController> self(this);
  setReviewRunning(true);
  const std::optional<QString> accepted = co_await sendReview(courseId, text, rating);
  if (!self) co_return;
  setReviewRunning(false);
  if (!accepted) co_return;
  emit reviewAccepted();
  CustomSnackBar::instance()->snackBarSuccess(*accepted);
  [](HomeController* self) -> QCoro::Task<void> { co_await self->getCourseDetails(); }(this);
  // Reached only after acceptance: a refused review keeps its text, so the student can send it
  // again without retyping.
  setReviewInput(QString());
}

void HomeController::setReviewRunning(bool running) {
  if (reviewRunning_ == running) return;
  reviewRunning_ = running;
  emit reviewRunningChanged();
}

void HomeController::startSubmitReview(double rating) {
  // The running flag stops a second press from sending the same review twice, and without a shown
  // course there is nothing to rate.
  if (courseId().isNull() || !courseId().isValid() || reviewRunning_) return;
  submitCourseReview(courseId(), reviewInput_, rating);
}

bool HomeController::rateCourse() {
  // Cleared in both cases, so the form does not open with the text left from an earlier attempt.
  setReviewInput(QString());
  if (!LocalStore::instance().token()) {
    CustomAlertBox::instance()->showLoginAlertDialog(translate("Login"), translate("You are not Logged In"), translate("Login"));
    return false;
  }
  return true;
}

// Acts on the kind of action that holds at the moment of the press. The two enrolling branches
// start a request and block further presses through the running flag; the others only navigate.
void HomeController::pressAction() {
  using CatalogueRules::Action;
  Navigation* nav = CatalogueNavigation::get();
  switch (static_cast<Action>(actionKind())) {
    case Action::None: break;
    case Action::EnrollSignedOut:
      nav->back();
      nav->back();
      nav->selectTab(1);  // the shell passes the index on to the session's changeTabIndex
      break;
    case Action::EnrollFree: {
      if (!shownCourse_.id.is_number_integer() || !actionsEnabled()) break;
      // Copied before the coroutine starts, since the shown course may be replaced while the
      // purchase runs.
      const qint64 id = shownCourse_.id.get<qint64>();
      setActionRunning(true);
      [](HomeController* self, qint64 courseId) -> QCoro::Task<void> {
        QPointer<HomeController> guard(self);
        try {
          const bool enrolled = co_await self->buyNow(courseId);
          // Cleared as soon as the purchase is answered, not after the five-second pause below.
          // The guard is needed because the controller may be gone by then.
          if (guard) self->setActionRunning(false);
          if (enrolled) {
            // From here on only the navigation is used and no member of the controller, so the
            // guard need not be asked again.
            co_await QCoro::sleepFor(std::chrono::seconds(5));
            // The page closes; the shell stays on the tab it shows (its tab index is the visible tab here,
            // so the learning tab is not selected behind the student's back).
            CatalogueNavigation::get()->back();
          }
        } catch (const std::exception& e) {
          logError(e);
          if (guard) self->setActionRunning(false);
          Failure::showPressFailure(Failure::of(e));
        }
      }(this, id);
      break;
    }
    case Action::ViewCart:
      nav->back();
      nav->selectTab(1);  // the shell passes the index on to the session's changeTabIndex
      nav->back();
      break;
    case Action::EnrollPaid:
      if (!actionsEnabled()) break;
      setActionRunning(true);
      [](HomeController* self) -> QCoro::Task<void> {
        QPointer<HomeController> guard(self);
        try {
          // A failed cart request is reported inside addToCart; the catch below covers an error in
          // the steps around it. The returned text is not needed here.
          co_await self->addToCart();
        } catch (const std::exception& e) {
          logError(e);
          Failure::showPressFailure(Failure::of(e));
        }
        // Stands after the try block, so the button is released however the request ended.
        if (guard) self->setActionRunning(false);
      }(this);
      break;
  }
}

// `lesson` is the index that chapters() put into the row, a position in the whole lesson list and
// not within the chapter, which is why the chapter is not needed. The range check covers a row
// whose course has since been replaced by one with fewer lessons.
void HomeController::openLesson(int chapter, int lesson) {
  Q_UNUSED(chapter);
  if (!shownCourse_.lessons || lesson < 0 || lesson >= static_cast<int>(shownCourse_.lessons->size())) return;
  const Lesson& l = (*shownCourse_.lessons)[static_cast<std::size_t>(lesson)];
  if (l.isLock == 1) {
    CustomSnackBar::instance()->snackBarWarning(translate("This lesson is locked. Purchase this course to get full access"));
    return;
  }
  openPlayableLesson(l);
}

// Returns whether a page was opened. It does not look at the lock, so a caller has to test that
// first, as openLesson does.
bool HomeController::openPlayableLesson(const Lesson& l) {
  const QString address = QString::fromStdString(l.videoUrl.value_or(""));
  const QString title = QString::fromStdString(l.name.value_or(""));
  switch (CatalogueRules::lessonOpen(l.host)) {
    case CatalogueRules::LessonOpen::Video: {
      QString watermark = currentUserField("email").toString();
      if (watermark.isEmpty()) watermark = QStringLiteral("فيلورا");
      CatalogueNavigation::get()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/VideoView/YQPlayer.qml")),
                                   {{QStringLiteral("address"), address},
                                    {QStringLiteral("lessonTitle"), title},
                                    {QStringLiteral("watermark"), watermark},
                                    {QStringLiteral("language"), QStringLiteral("ar")}});
      return true;
    }
    case CatalogueRules::LessonOpen::Pdf:
      // A document's address is a path on the server and gets the origin in front; a video's
      // address above is handed over as it is.
      CatalogueNavigation::get()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/VideoView/PDFViewPage.qml")),
                                   {{QStringLiteral("address"), app_config::serverOrigin() + '/' + address},
                                    {QStringLiteral("lessonTitle"), title}});
      return true;
    case CatalogueRules::LessonOpen::None: break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// Filter drawer

FilterPanel::FilterPanel(QObject* parent) : QObject(parent) {
  // The hints are looked up at each read, so after a language change it is enough to announce
  // them.
  if (auto* site = Registry::find<SiteController>())
    connect(site, &SiteController::langChanged, this, &FilterPanel::hintsChanged);
}

// Keeps one entry per category, an empty text for a nameless one, so that a position in this list
// is also the position in categories_.
QStringList FilterPanel::categoryNames() const {
  QStringList names;
  if (categories_)
    for (const AllCategory& c : *categories_) names << QString::fromStdString(c.name.value_or(""));
  return names;
}

namespace {
// The key is looked up only when the language has it. Otherwise the given fallback is shown and
// not the key, so a missing "Price" reads "Select Price".
QString translatedOr(const char* key, const char* fallback) {
  auto* site = Registry::find<SiteController>();
  if (site && site->lang().contains(QString::fromUtf8(key))) return site->lookup(QString::fromUtf8(key));
  return QString::fromUtf8(fallback);
}
}  // namespace

QString FilterPanel::categoryHint() const { return translatedOr("Select Category", "Select Catetory"); }
QString FilterPanel::priceHint() const { return translatedOr("Price", "Select Price"); }

void FilterPanel::setCategories(std::vector<AllCategory> categories) {
  categories_ = std::move(categories);
  emit categoriesChanged();
}

// Three reads, one after another, each in its own try block so that a failure does not keep the
// next from running. Only the categories are stored; of the levels and languages just a refusal is
// reported.
QCoro::Task<void> FilterPanel::readAll() {
  QPointer<FilterPanel> self(this);
  auto refused = [](const RemoteServices::Reply& read) {
    if (!read.ok) CustomSnackBar::instance()->bottom(HomeController::translate("Error"), read.message, /*success=*/false);
  };
  try {
    auto [status, list] = co_await RemoteServices::fetchCategories();
    refused(status);
    // The drawer may have been destroyed during the wait, hence the check. A refusal empties the
    // categories rather than keeping old ones.
    if (self) setCategories(list ? list->categories : std::vector<AllCategory>{});
  } catch (const std::exception& e) {
    logError(e);
  }
  try {
    refused(co_await RemoteServices::fetchLevels());
  } catch (const std::exception& e) {
    logError(e);
  }
  try {
    refused(co_await RemoteServices::fetchLanguagesForFilter());
  } catch (const std::exception& e) {
    logError(e);
  }
}

void FilterPanel::load() { readAll(); }

void FilterPanel::chooseCategoryAt(int index) {
  const QStringList names = categoryNames();
  if (index < 0 || index >= names.size()) return;
  chooseCategory(names[index]);
  // Set once more after chooseCategory, which finds the position by name and would answer the
  // first of two equal names.
  selectedCategoryIndex_ = index;
  emit selectionChanged();
}

void FilterPanel::chooseCategory(const QString& name) {
  selectedCategory_ = name;
  selectedCategoryIndex_ = static_cast<int>(categoryNames().indexOf(name));
  // Reset first, so that a name not in the list, or a category without an id, leaves no earlier id
  // behind; filterCourse then sends "null" as the category.
  selectedCategoryId_ = QVariant();
  if (categories_) {
    for (const AllCategory& c : *categories_) {
      if (QString::fromStdString(c.name.value_or("")) == name) {
        selectedCategoryId_ = c.id ? QVariant::fromValue(*c.id) : QVariant();
        break;
      }
    }
  }
  std::cerr << "User select category " << name.toStdString() << " == "
            << (selectedCategoryId_.isNull() ? std::string("null") : selectedCategoryId_.toString().toStdString())
            << std::endl;
  emit selectionChanged();
}

void FilterPanel::choosePrice(const QString& label) {
  selectedPrice_ = label;
  emit selectionChanged();
}

// The drawer does not wait for the result: the controller runs the filter and shows its outcome in
// the course list.
void FilterPanel::apply() {
  if (auto* home = Registry::find<HomeController>()) home->startFilter(selectedCategoryId_, selectedPrice_);
}

void FilterPanel::reset() {
  if (auto* home = Registry::find<HomeController>()) home->resetCourseList();
  load();
}
