// The learning dashboard's tabs (courses, classes, quizzes) and its search field.
#pragma once

#include "LearningRules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ClassController;
class MyCourseController;
class QuizController;

// Each tab pairs a source controller, which holds the full list, with a filtered model kept here.
// The filtered model is refilled when the text changes, the tab is selected or the source list
// changes.
class CourseClassQuizTabController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(QStringList tabs READ tabs NOTIFY languageChanged)
  Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
  Q_PROPERTY(QString searchScope READ searchScope NOTIFY currentTabChanged)
  Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
  Q_PROPERTY(LearningListModel* filteredCourses READ filteredCourses CONSTANT)
  Q_PROPERTY(LearningListModel* filteredClasses READ filteredClasses CONSTANT)
  Q_PROPERTY(LearningListModel* filteredQuizzes READ filteredQuizzes CONSTANT)
  Q_PROPERTY(bool isSearchingCourses READ isSearchingCourses NOTIFY searchChanged)
  Q_PROPERTY(bool isSearchingClasses READ isSearchingClasses NOTIFY searchChanged)
  Q_PROPERTY(bool isSearchingQuizzes READ isSearchingQuizzes NOTIFY searchChanged)
 public:
  // The values index searching_, and selectTab rejects anything outside Courses to Quizzes, so the
  // numbering must stay contiguous from 0.
  enum Tab { Courses = 0, Classes = 1, Quizzes = 2 };
  Q_ENUM(Tab)
  explicit CourseClassQuizTabController(QObject* parent = nullptr);

  QStringList tabs() const;
  int currentTab() const { return currentTab_; }
  QString searchScope() const;
  QString searchText() const { return searchText_; }
  LearningListModel* filteredCourses() { return &filteredCourses_; }
  LearningListModel* filteredClasses() { return &filteredClasses_; }
  LearningListModel* filteredQuizzes() { return &filteredQuizzes_; }
  const MyCourseListModel& courseResults() const { return filteredCourses_; }
  const MyQuizListModel& quizResults() const { return filteredQuizzes_; }
  const MyClassListModel& classResults() const { return filteredClasses_; }
  // True with an empty filtered list means that nothing matched; false means that no search is in
  // force.
  bool isSearchingCourses() const { return searching_[Courses]; }
  bool isSearchingClasses() const { return searching_[Classes]; }
  bool isSearchingQuizzes() const { return searching_[Quizzes]; }

  // A tab chosen on the tab bar: its search word, the field's text applied to it, and its list reloaded.
  Q_INVOKABLE void selectTab(int tab);
  // Every change of the search field: the shown tab's list filtered.
  Q_INVOKABLE void onCourseSearchTextChanged(const QString& text);
  // F5 and pull-to-refresh: the shown tab's list again.
  Q_INVOKABLE void refresh();

 signals:
  void languageChanged();
  // Also emitted on a language change, because searchScope is translated but notifies through this
  // signal.
  void currentTabChanged();
  void searchTextChanged();
  void searchChanged();

 private:
  // Returns at once unless the tab is the current one, so currentTab_ must be set before the call.
  void search(int tab);
  void load(int tab);

  // These pointers turn null when a controller is destroyed, hence the tests before use.
  QPointer<MyCourseController> courses_;
  QPointer<ClassController> classes_;
  QPointer<QuizController> quizzes_;
  int currentTab_ = Courses;
  QString searchText_;
  // The state last applied to each tab, so searchChanged is emitted only when one flips.
  bool searching_[3] = {false, false, false};
  MyCourseListModel filteredCourses_;
  MyClassListModel filteredClasses_;
  MyQuizListModel filteredQuizzes_;
};
