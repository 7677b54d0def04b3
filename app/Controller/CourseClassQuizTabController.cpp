#include "CourseClassQuizTabController.h"

#include "ClassController.h"
#include "HomeController.h"
#include "LearningLoad.h"
#include "MyCourseController.h"
#include "QuizController.h"
#include "SiteController.h"
#include "Service/Registry.h"

namespace {

// The entries of `source` that the text matches, in list order; `titleOnly` for courses.
template <class R>
std::vector<R> matching(const RecordListModel<R>& source, const QString& upperText, bool titleOnly) {
  std::vector<R> found;
  const auto& items = source.items();
  for (int i = 0; i < source.count(); ++i) {
    const bool hit = titleOnly ? LearningRules::matchesTitle(source.upperTitle(i), upperText)
                               : LearningRules::matchesTitleOrInstructor(source.upperTitle(i),
                                                                         source.upperInstructor(i), upperText);
    if (hit) found.push_back(items[static_cast<std::size_t>(i)]);
  }
  return found;
}

}  // namespace

CourseClassQuizTabController::CourseClassQuizTabController(QObject* parent) : QObject(parent) {
  courses_ = MyCourseController::obtain();
  classes_ = ClassController::obtain();
  quizzes_ = QuizController::obtain();
  // A list that changes under a search in force is searched again, so the grid never stands stale.
  // The courses searched are the chip's, in the grid's order.
  connect(&courses_->shownCourseList(), &LearningListModel::listChanged, this, [this] { search(Courses); });
  connect(&classes_->classList(), &LearningListModel::listChanged, this, [this] { search(Classes); });
  connect(&quizzes_->quizList(), &LearningListModel::listChanged, this, [this] { search(Quizzes); });
  // A new session starts on the courses tab with an empty field.
  LearningLoad::clearOnSignOut(this, [this] {
    currentTab_ = Courses;
    emit currentTabChanged();
    searchText_.clear();
    emit searchTextChanged();
    for (int tab : {Quizzes, Classes, Courses}) {
      currentTab_ = tab;
      search(tab);
    }
  });
  if (auto* site = Registry::find<SiteController>()) {
    connect(site, &SiteController::langChanged, this, &CourseClassQuizTabController::languageChanged);
    connect(site, &SiteController::langChanged, this, &CourseClassQuizTabController::currentTabChanged);
  }
}

QStringList CourseClassQuizTabController::tabs() const {
  return {HomeController::translate("Courses"), HomeController::translate("Classes"), HomeController::translate("Quiz")};
}

QString CourseClassQuizTabController::searchScope() const {
  switch (currentTab_) {
    case Classes: return HomeController::translate("classes");
    case Quizzes: return HomeController::translate("quiz");
    default: return HomeController::translate("courses");
  }
}

void CourseClassQuizTabController::selectTab(int tab) {
  if (tab < Courses || tab > Quizzes) return;
  if (currentTab_ != tab) {
    currentTab_ = tab;
    emit currentTabChanged();
  }
  // The field's text stands for the tab now shown; its list is loaded again and searched on arrival.
  search(tab);
  load(tab);
}

void CourseClassQuizTabController::onCourseSearchTextChanged(const QString& text) {
  if (searchText_ != text) {
    searchText_ = text;
    emit searchTextChanged();
  }
  search(currentTab_);
}

void CourseClassQuizTabController::refresh() {
  switch (currentTab_) {
    case Classes: if (classes_) classes_->refresh(); break;
    case Quizzes: if (quizzes_) quizzes_->refresh(); break;
    default: if (courses_) courses_->refresh(); break;
  }
}

void CourseClassQuizTabController::load(int tab) {
  switch (tab) {
    case Classes: if (classes_) classes_->load(); break;
    case Quizzes: if (quizzes_) quizzes_->load(); break;
    default: if (courses_) courses_->load(); break;
  }
}

void CourseClassQuizTabController::search(int tab) {
  // Only the tab shown follows the field; the others keep what they had until they are shown again.
  if (tab != currentTab_) return;
  const QString upper = searchText_.toUpper();
  const bool searching = !searchText_.isEmpty();
  switch (tab) {
    case Courses:
      if (courses_) filteredCourses_.setItems(searching ? matching(courses_->shownCourseList(), upper, true) : std::vector<MyCourseModel>{});
      break;
    case Classes:
      if (classes_) filteredClasses_.setItems(searching ? matching(classes_->classList(), upper, false) : std::vector<MyClassModel>{});
      break;
    case Quizzes:
      if (quizzes_) filteredQuizzes_.setItems(searching ? matching(quizzes_->quizList(), upper, false) : std::vector<MyQuizModel>{});
      break;
  }
  if (searching_[tab] != searching) {
    searching_[tab] = searching;
    emit searchChanged();
  }
}
