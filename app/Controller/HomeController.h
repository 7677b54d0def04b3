// The catalogue controller: the home lists, the all-courses list and its filter, the course shown on the
// details page and the state of that page's actions. One shared instance for the whole run.
#pragma once

#include "LoadState.h"
#include "Model/Course/CourseMain.h"
#include "NewControllerAndModels/Category.h"
#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseKeys.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CartController;
class Navigation;

// The navigation service the screens use. The screens hand over the instance their engine gives them, so
// the controllers' steps (open a course, go back, select a tab) reach the stack the window shows.
namespace CatalogueNavigation {
void use(QObject* navigation);
Navigation* get();
}  // namespace CatalogueNavigation

// The catalogue's rules with a number or a condition; the screens only show their results.
namespace CatalogueRules {

// The card's currency text (a fixed text of the build, not the site's symbol).
QString cardCurrency();
// Amount text of a real: 100 -> "100.0", 99.5 -> "99.5".
QString amount(double value);

// The course card's price badge.
struct Badge {
  bool free = false;
  QString struck;  // struck-through price (discount branch only)
  QString text;
};
Badge priceBadge(double price, double discount, const QString& currency = cardCurrency());

enum class Star { Empty = 0, Half = 1, Full = 2 };
std::array<Star, 5> starStates(double rating);

// Minutes of a chapter: its lessons' durations (texts), skipping empty ones and those holding "H".
int chapterTotalMinutes(const std::vector<std::string>& durations);
// "01:15" for 75 minutes; "" below one minute.
QString chapterTotalText(int minutes);
// Lessons of a chapter: chapter_id and the chapter id, each read as an integer from its text form.
bool sameChapter(const nlohmann::json& chapterId, const nlohmann::json& lessonChapterId);

// Category tile colour by position.
QColor tileColor(int position);

// Search: title or instructor, upper-cased, contains the text upper-cased (an empty text matches nothing).
bool matchesSearch(const QString& title, const QString& instructor, const QString& text);
// The same on texts already upper-cased (a list searched keystroke after keystroke).
bool matchesSearchKey(const QString& upperTitle, const QString& upperInstructor, const QString& upperText);

// An amount of zero: the number 0 (0.0) or a text that reads as zero ("0", "0.0").
bool isZeroAmount(const nlohmann::json& value);
// The details page's action button.
enum class Action { None = 0, EnrollSignedOut = 1, EnrollFree = 2, ViewCart = 3, EnrollPaid = 4 };
Action actionButton(bool signedIn, bool owned, const nlohmann::json& price, bool inCart);
// Price text on the details page (the JSON values as they came, then the site's symbol).
QString detailsPriceText(const nlohmann::json& price, const nlohmann::json& discount, const QString& symbol);
// The header's rating: the average's text form read as a real, 0 when it does not read.
double ratingOf(const nlohmann::json& average);
// "(4.5) based on 3 review" with the two words given (translated by the caller).
QString ratingLine(const nlohmann::json& average, std::optional<std::size_t> reviews, const QString& basedOn,
                   const QString& review);

// Lessons.
enum class LessonOpen { None = 0, Video = 1, Pdf = 2 };
LessonOpen lessonOpen(const std::optional<std::string>& host);
// "lock", "quiz", "document" or "play".
QString lessonIcon(const Lesson& lesson);
QString lessonTitle(const Lesson& lesson);

// The review form's rating as sent: a real with a fractional part (5 -> "5.0").
QString ratingText(double rating);
// The star input: the rating under a pointer at x along a row of five stars `width` wide (counted from
// the right in a right-to-left layout), in half stars from 1 to 5; and one half-star step up or down.
double pickedRating(double x, double width, bool rightToLeft);
double steppedRating(double rating, int halfSteps);

}  // namespace CatalogueRules

// The rules as QML reaches them.
class CatalogueRulesObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CatalogueRules)
  QML_SINGLETON
 public:
  using QObject::QObject;
  // 0 empty, 1 half, 2 full, for the five stars.
  Q_INVOKABLE static QVariantList starStates(double rating);
  Q_INVOKABLE static QColor tileColor(int position) { return CatalogueRules::tileColor(position); }
  Q_INVOKABLE static double pickedRating(double x, double width, bool rightToLeft) {
    return CatalogueRules::pickedRating(x, width, rightToLeft);
  }
  Q_INVOKABLE static double steppedRating(double rating, int halfSteps) {
    return CatalogueRules::steppedRating(rating, halfSteps);
  }
};

// A list of short courses for the grids and strips; the badge texts are worked out per visible row.
class CourseListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a controller")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    CourseIdRole = Qt::UserRole + 1,
    TitleRole,
    ImageRole,
    InstructorRole,
    PriceRole,
    DiscountRole,
    BadgeFreeRole,
    BadgeStruckRole,
    BadgeTextRole,
  };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_->size()); }
  const std::vector<Course>& courses() const { return *rows_; }
  // The list shown (see CourseRows).
  CourseRows rows() const { return rows_; }
  // What a new list is read against: the list shown, with its search keys while a search uses them.
  CourseListBasis basis() const { return {rows_, keys_}; }
  // Shows a compared list; compared again here first if the list shown is no longer its basis. The list's
  // keys, when it brings them, replace those of the list shown before the views hear of the change. A list
  // let go, and its keys, are freed on the decoding thread.
  void apply(CourseListUpdate update);
  void apply(CourseListChange change) { apply(CourseListUpdate{std::move(change), nullptr}); }
  void setCourses(std::vector<Course> courses);
  void clear() { setCourses({}); }

  // The search keys of the list shown, for the searches over this model: upper-cased here on the first search,
  // afterwards brought by each new list. Kept while a search uses the model (useSearch), let go after.
  const std::vector<CourseKey>& searchKeys();
  void useSearch(bool use);

 signals:
  void countChanged();

 private:
  void setKeys(CourseKeys keys);
  CourseRows rows_ = std::make_shared<const std::vector<Course>>();
  CourseKeys keys_;  // null while the model is not searched
  int searches_ = 0;
};

// The all-courses screen's search: the matching courses of a list, or the whole list when none match.
class CourseSearch : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(CourseListModel* source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  // What the grid shows.
  Q_PROPERTY(CourseListModel* shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(int resultCount READ resultCount NOTIFY shownChanged)
 public:
  explicit CourseSearch(QObject* parent = nullptr);
  ~CourseSearch() override;
  CourseListModel* source() const { return source_; }
  void setSource(CourseListModel* source);
  QString text() const { return text_; }
  void setText(const QString& text);
  CourseListModel* shown() const;
  int resultCount() const { return results_.count(); }

 signals:
  void sourceChanged();
  void textChanged();
  void shownChanged();

 private:
  void run();
  QPointer<CourseListModel> source_;
  QString text_;
  CourseListModel results_;
};

// The filter drawer's state and its three reads (categories, levels, languages; only the categories are
// used). Lives with the drawer.
class FilterPanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesChanged)
  Q_PROPERTY(bool categoriesReady READ categoriesReady NOTIFY categoriesChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY selectionChanged)
  // The chosen entry of the category list, -1 until one is chosen (the field then shows its hint).
  Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectionChanged)
  Q_PROPERTY(QVariant selectedCategoryId READ selectedCategoryId NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedPrice READ selectedPrice NOTIFY selectionChanged)
  Q_PROPERTY(QStringList priceOptions READ priceOptions CONSTANT)
  Q_PROPERTY(QString categoryHint READ categoryHint NOTIFY hintsChanged)
  Q_PROPERTY(QString priceHint READ priceHint NOTIFY hintsChanged)
 public:
  explicit FilterPanel(QObject* parent = nullptr);
  QStringList categoryNames() const;
  bool categoriesReady() const { return categories_.has_value(); }
  QString selectedCategory() const { return selectedCategory_; }
  int selectedCategoryIndex() const { return selectedCategoryIndex_; }
  QVariant selectedCategoryId() const { return selectedCategoryId_; }
  QString selectedPrice() const { return selectedPrice_; }
  QStringList priceOptions() const { return {QStringLiteral("Paid"), QStringLiteral("Free")}; }
  QString categoryHint() const;
  QString priceHint() const;

  // The three reads; started when the drawer is first built and after "Reset".
  Q_INVOKABLE void load();
  Q_INVOKABLE void chooseCategory(const QString& name);
  // The list's entry at `index` (its name, then the id of the first category with that name).
  Q_INVOKABLE void chooseCategoryAt(int index);
  Q_INVOKABLE void choosePrice(const QString& label);
  // "Apply": the filter with the selected category id and price.
  Q_INVOKABLE void apply();
  // "Reset": the whole list again, then the reads again; the selections stay.
  Q_INVOKABLE void reset();

  void setCategories(std::vector<AllCategory> categories);

 signals:
  void categoriesChanged();
  void selectionChanged();
  void hintsChanged();

 private:
  QCoro::Task<void> readAll();
  std::optional<std::vector<AllCategory>> categories_;
  QString selectedCategory_;
  int selectedCategoryIndex_ = -1;
  QVariant selectedCategoryId_ = 0;
  QString selectedPrice_;
};

class HomeController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool listsBusy READ listsBusy NOTIFY listsBusyChanged)
  Q_PROPERTY(bool detailBusy READ detailBusy NOTIFY detailBusyChanged)
  Q_PROPERTY(bool inCart READ inCart NOTIFY inCartChanged)
  Q_PROPERTY(bool owned READ owned NOTIFY ownedChanged)
  Q_PROPERTY(QVariantList topCategories READ topCategoriesForQml NOTIFY topCategoriesChanged)
  Q_PROPERTY(CourseListModel* popularCourses READ popularCourses CONSTANT)
  Q_PROPERTY(CourseListModel* courseList READ courseList CONSTANT)
  Q_PROPERTY(int selectedCourseId READ selectedCourseId WRITE setSelectedCourseId NOTIFY selectedCourseIdChanged)
  Q_PROPERTY(QString listHeading READ listHeading WRITE setListHeading NOTIFY listHeadingChanged)
  Q_PROPERTY(bool filterOn READ filterOn WRITE setFilterOn NOTIFY filterOnChanged)
  Q_PROPERTY(QString reviewInput READ reviewInput WRITE setReviewInput NOTIFY reviewInputChanged)
  // The shown course, as the details page draws it.
  Q_PROPERTY(QVariant courseId READ courseId NOTIFY shownCourseChanged)
  Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY shownCourseChanged)
  Q_PROPERTY(QString courseImage READ courseImage NOTIFY shownCourseChanged)
  Q_PROPERTY(QString courseAbout READ courseAbout NOTIFY shownCourseChanged)
  Q_PROPERTY(double courseRating READ courseRating NOTIFY shownCourseChanged)
  Q_PROPERTY(QString courseRatingText READ courseRatingText NOTIFY shownCourseChanged)
  Q_PROPERTY(QString courseReviewCount READ courseReviewCount NOTIFY shownCourseChanged)
  Q_PROPERTY(QVariantList chapters READ chapters NOTIFY shownCourseChanged)
  Q_PROPERTY(QVariantList reviews READ reviews NOTIFY shownCourseChanged)
  Q_PROPERTY(bool reviewsListed READ reviewsListed NOTIFY shownCourseChanged)
  // The action button: CatalogueRules::Action, and the price text p.
  Q_PROPERTY(int actionKind READ actionKind NOTIFY actionChanged)
  // The action buttons work only on the course asked for, once it has loaded.
  Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY actionChanged)
  // The outcomes of the loads the screens show.
  // A review is on its way (the sheet's button is off meanwhile).
  Q_PROPERTY(bool reviewRunning READ reviewRunning NOTIFY reviewRunningChanged)
  Q_PROPERTY(LoadState* topCategoriesState READ topCategoriesState CONSTANT)
  Q_PROPERTY(LoadState* popularState READ popularState CONSTANT)
  Q_PROPERTY(LoadState* courseListState READ courseListState CONSTANT)
  Q_PROPERTY(LoadState* detailState READ detailState CONSTANT)
  Q_PROPERTY(QString priceText READ priceText NOTIFY actionChanged)
 public:
  explicit HomeController(QObject* parent = nullptr);

  bool listsBusy() const { return listsBusy_; }
  bool detailBusy() const { return detailBusy_; }
  bool inCart() const { return inCart_; }
  bool owned() const { return owned_; }
  const std::vector<TopCategory>& topCategories() const { return topCategories_; }
  QVariantList topCategoriesForQml() const;
  CourseListModel* popularCourses() { return &popularCourses_; }
  CourseListModel* courseList() { return &courseList_; }
  const std::vector<Course>& popularClasses() const { return popularClasses_; }
  const std::vector<Course>& quizList() const { return quizList_; }
  int selectedCourseId() const { return selectedCourseId_; }
  void setSelectedCourseId(int id);
  QString listHeading() const { return listHeading_; }
  void setListHeading(const QString& heading);
  bool filterOn() const { return filterOn_; }
  void setFilterOn(bool on);
  QString reviewInput() const { return reviewInput_; }
  void setReviewInput(const QString& text);
  const CourseMain& shownCourse() const { return shownCourse_; }

  QVariant courseId() const;
  QString courseTitle() const;
  QString courseImage() const { return QString::fromStdString(shownCourse_.image); }
  QString courseAbout() const;
  double courseRating() const;
  QString courseRatingText() const;
  QString courseReviewCount() const;
  QVariantList chapters() const;
  QVariantList reviews() const;
  bool reviewsListed() const { return shownCourse_.reviews.has_value(); }
  int actionKind() const;
  QString priceText() const;
  bool actionsEnabled() const;
  bool reviewRunning() const { return reviewRunning_; }
  LoadState* topCategoriesState() { return &topCategoriesState_; }
  LoadState* popularState() { return &popularState_; }
  LoadState* courseListState() { return &courseListState_; }
  LoadState* detailState() { return &detailState_; }

  // Operations.
  void onInit();
  QCoro::Task<void> fetchTopCat();
  QCoro::Task<void> fetchPopularCourse();
  QCoro::Task<void> fetchAllClass();
  QCoro::Task<void> fetchAllCourse();
  QCoro::Task<void> fetchAllQuizzes();
  QCoro::Task<std::optional<CourseMain>> getCourseDetails();
  QCoro::Task<QString> addToCart();
  QCoro::Task<bool> buyNow(qint64 courseId);
  QCoro::Task<void> submitCourseReview(QVariant courseId, QString text, double rating);
  // Sends a review (POST /submit-review) and shows a refusal or a failure itself: the server's message when
  // it was accepted, else nothing.
  static QCoro::Task<std::optional<QString>> sendReview(QVariant courseId, QString text, double rating);
  QCoro::Task<void> filterCourse(QVariant categoryId, QString price);
  // The course-opening flow of every course card.
  QCoro::Task<void> openCourse(qint64 courseId);
  // The enrolled-course view shows another course than this page (owned is let go).
  void resetOwned() { setOwned(false); }
  // Opens a video or PDF lesson in its player; other lessons open nothing (false).
  static bool openPlayableLesson(const Lesson& lesson);

  // Starters for the screens.
  Q_INVOKABLE void refresh() { onInit(); }
  // The details of the selected course again (the details page's "Retry" and F5).
  Q_INVOKABLE void retryDetails();
  Q_INVOKABLE void useNavigation(QObject* navigation) { CatalogueNavigation::use(navigation); }
  Q_INVOKABLE void startOpenCourse(int courseId);
  Q_INVOKABLE void startFilter(const QVariant& categoryId, const QString& price);
  // The all-courses refresh and the filter's "Reset": back to the whole list.
  Q_INVOKABLE void resetCourseList();
  Q_INVOKABLE void startFetchAllCourse();
  // The action button.
  Q_INVOKABLE void pressAction();
  Q_INVOKABLE void openLesson(int chapter, int lesson);
  // "Rate the course": true when the sheet may open (signed in); otherwise the sign-in prompt shows.
  Q_INVOKABLE bool rateCourse();
  Q_INVOKABLE void startSubmitReview(double rating);
  // Every build of the all-courses screen.
  Q_INVOKABLE void showAllCoursesHeading();

  // Translation of a key phrase (the key itself without a table).
  static QString translate(const char* key);
  // A refused add-to-cart or enrolment: the server's message, or a general one, as an error.
  static void showRefusal(const QString& message);
  // A field of the signed-in student's record (id, email, image), null when unknown.
  static QVariant currentUserField(const char* name);

 signals:
  void listsBusyChanged();
  void detailBusyChanged();
  void inCartChanged();
  void ownedChanged();
  void topCategoriesChanged();
  void selectedCourseIdChanged();
  void listHeadingChanged();
  void filterOnChanged();
  void reviewInputChanged();
  void shownCourseChanged();
  void actionChanged();
  void reviewRunningChanged();
  // A review was accepted: the page closes its review sheet.
  void reviewAccepted();

 private:
  template <class Load, class Apply>
  QCoro::Task<void> loadList(LoadState* state, int shown, Load load, Apply apply);
  // A list that failed to refresh keeps what it showed, and says so.
  static void reportKept(int shown, FailureReason reason);
  void setListsBusy(bool busy);
  void setDetailBusy(bool busy);
  void setInCart(bool inCart);
  void setOwned(bool owned);
  void setShownCourse(CourseMain course);
  void setActionRunning(bool running);
  void setReviewRunning(bool running);
  CartController* cart() const;
  bool signedIn() const;

  bool listsBusy_ = false;
  bool detailBusy_ = false;
  bool inCart_ = false;
  bool owned_ = false;
  std::vector<TopCategory> topCategories_;
  CourseListModel popularCourses_;
  CourseListModel courseList_;
  std::vector<Course> popularClasses_;
  std::vector<Course> quizList_;
  CourseMain shownCourse_;
  int selectedCourseId_ = 1;
  QString listHeading_;
  bool filterOn_ = false;
  QString reviewInput_;
  bool actionRunning_ = false;
  bool reviewRunning_ = false;
  LoadState topCategoriesState_;
  LoadState popularState_;
  LoadState courseListState_;
  LoadState detailState_;
};
