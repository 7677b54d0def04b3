// The catalogue and cart controllers' operations against a recording server on real sockets: what goes out
// on the wire and what each answer branch does to the controllers' state.
#include "ServiceTest.h"

#include "AppConfig.h"
#include "CartController.h"
#include "CourseByCategoryIdNewController.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "Http.h"
#include "HomeController.h"
#include "LoadState.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// One paid course whose fields mix numbers and strings on purpose. The enrolment names user "7" as
// text while the profile id is the number 7. The two lessons give their chapter as "1" and 1, and
// their durations as 30 and "45", which add up to 75, the "01:15" the detail test expects. The
// discount of 80 under a price of 100 gives the price text "80 ".
const char* kDetails5 = R"({"success":true,"message":"","data":{"id":5,"title":"Qt Basics","price":100,
  "discount_price":80,"image":"http://x/p.png","reveiw":4.5,"instructors":{"id":9,"name":"Sara"},
  "enrolls":[{"id":1,"user_id":"7","created_at":"2024-01-01 10:00:00","updated_at":"2024-01-01 10:00:00"}],
  "reviews":[{"id":1,"star":4.5,"comment":"Good","created_at":"2024-01-01T10:00:00Z","userName":"Ali"}],
  "chapters":[{"id":1,"name":"Start"}],
  "lessons":[{"id":1,"chapter_id":"1","name":"A","duration":30,"is_lock":0,"is_quiz":0,"host":"Youtube"},
             {"id":2,"chapter_id":1,"name":"B","duration":"45","is_lock":1,"is_quiz":0,"host":"PDF"}]}})";

// Builds a course answer with ids 1 to n, so the course with id i stands in row i - 1. The prefix
// goes into the JSON text as it is, so it must hold no quote or backslash. With n = 0 the loop
// adds nothing and the data is an empty list.
std::string courses(int n, const std::string& prefix = "Course") {
  std::string out = R"({"success":true,"message":"","data":[)";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ",";
    out += R"({"id":)" + std::to_string(i) + R"(,"title":")" + prefix + " " + std::to_string(i) +
           R"(","price":100,"discount_price":0,"assigned_instructor":"Sara"})";
  }
  return out + "]}";
}

// Whether the task ends with an unreadable answer.
template <class T>
bool endsUnreadable(QCoro::Task<T> task) {
  // A task that finishes normally, or ends with some other exception, gives false here, because
  // throws() reports true just for the type it was asked about.
  return throws<UnreadableAnswer>(std::move(task));
}

// Adds the cart and home controllers to the session and site controllers of the base fixture. The
// server and the folder are members, so each test gets its own, while the registry, the deployment
// and the snack bar are shared by the whole process and have to be put back to a known state in
// SetUp.
class CatalogueTest : public ServiceTest {
 protected:
  void SetUp() override {
    // The base goes first because it resets the registry; the two controllers below are registered
    // into the registry it leaves behind. It also opens the store and points the deployment at
    // this test's server before a controller can be created.
    ServiceTest::SetUp();
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<HomeController>([] { return new HomeController; }, true);
    // The snack bar is one object for the whole process, so a message left by the test before
    // would make the visible() checks of this one pass or fail for the wrong reason.
    CustomSnackBar::instance()->dismiss();
  }
  // Operations started without waiting finish before the controllers go.
  void TearDown() override {
    // The result of the wait is not checked: after five seconds the teardown goes on and the test
    // does not fail for it. The short wait that follows keeps the event loop running a little
    // longer, for work that none of the three flags covers.
    QTest::qWaitFor([&] { return !home().detailBusy() && !home().listsBusy() && !cart().cartLoading(); }, 5000);
    QTest::qWait(50);
  }
  HomeController& home() { return *Registry::find<HomeController>(); }
  CartController& cart() { return *Registry::find<CartController>(); }
  std::vector<RecordedRequest> requestsTo(const std::string& path) { return server.requestsTo(path); }
  // Writes the token straight into the store, with no login request. Tests that leave this out see
  // "Bearer null" where a token would stand.
  void signIn(const QString& token = "tok-abc-123") { LocalStore::instance().setToken(token); }
};

}  // namespace

TEST_F(CatalogueTest, HomeListsReplaceOnlyWhenAListArrives) {
  server.answer("/api/get-popular-courses", 200, courses(2));
  QCoro::waitFor(home().fetchPopularCourse());
  EXPECT_EQ(home().popularCourses()->count(), 2);
  EXPECT_FALSE(home().listsBusy());
  const auto sent = requestsTo("/api/get-popular-courses");
  ASSERT_EQ(sent.size(), 1u);
  // With no token stored the header is still sent, with the word null in place of the token.
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer null");
  EXPECT_EQ(sent[0].header("ApiKey"), "TESTKEYABC");

  // The refused answer carries five readable courses, so a count that stays at 2 shows that the
  // status alone keeps the body out of the list.
  server.answer("/api/get-popular-courses", 500, courses(5));
  QCoro::waitFor(home().fetchPopularCourse());
  EXPECT_EQ(home().popularCourses()->count(), 2) << "a refused answer keeps the list";

  // Here the status is fine but the entry has its price as text and no title. The error reaches
  // the caller as an exception, and the busy flag must come down on that path too, or the screen
  // would go on showing a load that has ended.
  server.answer("/api/get-popular-courses", 200, R"({"success":true,"data":[{"id":1,"price":"100"}]})");
  EXPECT_TRUE(endsUnreadable(home().fetchPopularCourse()));
  EXPECT_FALSE(home().listsBusy());
  EXPECT_EQ(home().popularCourses()->count(), 2);

  server.answer("/api/get-popular-courses", 200, R"({"success":true,"data":[]})");
  QCoro::waitFor(home().fetchPopularCourse());
  EXPECT_EQ(home().popularCourses()->count(), 0) << "an empty list is a list";

  // Six categories give four tiles. The numeric zeros 0 and 0.0 are left out, while the text "0"
  // counts as a value and stays. What remains is A, D, E and the one with a null name, so tiles[1]
  // is D with "0", tiles[2] is E with 2, and tiles[3] has an empty name.
  server.answer("/api/top-categories", 200,
                R"({"data":[{"id":1,"name":"A","course_count":3},{"id":2,"name":"B","course_count":0},
                    {"id":3,"name":"C","course_count":0.0},{"id":4,"name":"D","course_count":"0"},
                    {"id":5,"name":"E","course_count":2},{"id":6,"name":null,"course_count":1}]})");
  QCoro::waitFor(home().fetchTopCat());
  const QVariantList tiles = home().topCategoriesForQml();
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_EQ(tiles[1].toMap()["countText"].toString(), "0");
  EXPECT_EQ(tiles[2].toMap()["countText"].toString() + " " + tiles[2].toMap()["name"].toString(), "2 E");
  EXPECT_EQ(tiles[3].toMap()["name"].toString(), "");
  // QColor::rgba() puts alpha in the top byte, so the leading FF says opaque and D764FF is the
  // red, green and blue.
  EXPECT_EQ(tiles[2].toMap()["color"].value<QColor>().rgba(), 0xFFD764FFu);
}

TEST_F(CatalogueTest, QuizListErrorsAreCaughtAndLogged) {
  server.answer("/api/get-all-quizzes", 200, courses(3));
  QCoro::waitFor(home().fetchAllQuizzes());
  EXPECT_EQ(home().quizList().size(), 3u);
  server.answer("/api/get-all-quizzes", 200, "not json");
  // The capture has to open before the call and be read right after it, since Google Test holds
  // one stderr capture at a time. Unlike the popular courses, an unreadable quiz list does not
  // throw to the caller: the error is written to stderr and the three quizzes stay.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(QCoro::waitFor(home().fetchAllQuizzes()));
  // rfind with position 0 can match at the very start or not at all, so a result of 0 means the
  // log begins with this text.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error : ", 0), 0u);
  EXPECT_EQ(home().quizList().size(), 3u);
}

TEST_F(CatalogueTest, FilterQueryHeadingAndReset) {
  server.answer("/api/filter-course", 200, courses(3, "Free"));
  // Category 0 is a value and goes out as 0, whereas the empty QVariant further down goes out as
  // the word null. Language and level are 0 while nothing is chosen for them, and an empty price
  // leaves its parameter in the query with no value.
  QCoro::waitFor(home().filterCourse(QVariant(0), ""));
  auto sent = requestsTo("/api/filter-course");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "category=0&language=0&level=0&price=&");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer null");
  EXPECT_TRUE(home().filterOn());
  EXPECT_EQ(home().listHeading(), "3 Course found");
  EXPECT_EQ(home().courseList()->count(), 3);

  QCoro::waitFor(home().filterCourse(QVariant(), "Free"));
  // The recorded requests are fetched again because sent is a copy taken earlier; back() is then
  // the newest one.
  sent = requestsTo("/api/filter-course");
  EXPECT_EQ(sent.back().query, "category=null&language=0&level=0&price=Free&");

  server.answer("/api/filter-course", 404, "{}");
  // A heading of its own makes a change visible: had the refused filter rewritten the heading, for
  // example with a count of 0, this text would be gone.
  home().setListHeading("kept");
  QCoro::waitFor(home().filterCourse(QVariant(qint64(4)), "Paid"));
  EXPECT_EQ(home().courseList()->count(), 0) << "a refused filter leaves the list empty";
  EXPECT_EQ(home().listHeading(), "kept");

  // The server still answers 404 here, yet the filter counts as on. That is the state the reset
  // below starts from.
  QCoro::waitFor(home().filterCourse(QVariant(), "Free"));
  ASSERT_TRUE(home().filterOn());
  server.answer("/api/get-all-courses", 200, courses(6));
  // The reset starts the reload and returns without waiting for it. No event loop runs between
  // this call and the next checks, so they see the list before the answer arrives: no rows, the
  // filter off and the plain heading. The six courses come in during the wait that follows.
  home().resetCourseList();
  EXPECT_EQ(home().courseList()->count(), 0) << "a filter result never stands as the whole list";
  EXPECT_FALSE(home().filterOn());
  EXPECT_EQ(home().listHeading(), "All Courses");
  EXPECT_TRUE(QTest::qWaitFor([&] { return home().courseList()->count() == 6; }, 5000));

  // The whole list stays while it reloads; a reload that fails keeps it and says why.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !home().listsBusy(); }, 5000));
  server.answer("/api/get-all-courses", 500, "{}");
  // The same call with the filter off: the six rows must still be there straight after it, before
  // any answer could have been read, and again after the 500. Waiting for the busy flag above
  // keeps this reload apart from the one before it.
  home().resetCourseList();
  EXPECT_EQ(home().courseList()->count(), 6);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !home().listsBusy(); }, 5000));
  EXPECT_EQ(home().courseList()->count(), 6);
  EXPECT_TRUE(CustomSnackBar::instance()->visible()) << "the kept list says it did not refresh";
}

TEST_F(CatalogueTest, SearchNarrowsTheListOrShowsItAll) {
  CourseListModel source;
  source.setCourses(coursesFromJson(nlohmann::json::parse(R"([
    {"id":1,"title":"Qt Basics","assigned_instructor":"Sara Ali"},
    {"id":2,"title":"Python","assigned_instructor":"Omar"},
    {"id":3,"title":"Advanced Qt","assigned_instructor":"Lina"}])")));
  CourseSearch search;
  // The spy is attached before the source is set, so that the signal sent by setSource is counted.
  QSignalSpy shownChanged(&search, &CourseSearch::shownChanged);
  search.setSource(&source);
  // With nothing to narrow, shown() hands out the source model itself and not a copy. That is why
  // the checks for "every course" compare addresses instead of contents.
  EXPECT_EQ(search.shown(), &source);
  EXPECT_GE(shownChanged.count(), 1) << "a new source is a new list to show";
  // Matching ignores case and looks inside the text: "qt" finds "Qt Basics" and "Advanced Qt", ids
  // 1 and 3, in the order of the source. "sara" is in no title and finds course 1 by its
  // instructor.
  search.setText("qt");
  ASSERT_EQ(search.shown()->count(), 2);
  EXPECT_EQ(search.shown()->courses()[1].id, 3);
  search.setText("sara");
  ASSERT_EQ(search.shown()->count(), 1);
  EXPECT_EQ(search.shown()->courses()[0].id, 1);
  search.setText("nothing matches");
  EXPECT_EQ(search.shown(), &source) << "no match shows every course";
  search.setText("");
  EXPECT_EQ(search.shown(), &source);

  // The list reloads under a typed search: the search runs over the new courses.
  search.setText("tar");
  EXPECT_EQ(search.shown(), &source);
  source.setCourses(coursesFromJson(nlohmann::json::parse(R"([
    {"id":7,"title":"Rust","assigned_instructor":"Qais Tariq"},
    {"id":8,"title":"Go","assigned_instructor":"Mona"}])")));
  ASSERT_EQ(search.shown()->count(), 1);
  EXPECT_EQ(search.shown()->courses()[0].id, 7) << "matched by instructor, upper-cased";
}

// A refresh that brings the same courses keeps the grid's rows; a changed course updates only its row, and a
// search typed over the list sees the change.
TEST_F(CatalogueTest, ARefreshKeepsTheRowsItDoesNotChange) {
  // Four courses of which just the second title varies, so two calls with the same title give
  // equal lists and two with different titles differ in row 1 alone.
  const auto list = [](const char* secondTitle) {
    return coursesFromJson(nlohmann::json::parse(std::string(R"([{"id":1,"title":"Qt Basics"},{"id":2,"title":")") +
                                                 secondTitle + R"("},{"id":3,"title":"Go"},{"id":4,"title":"C"}])"));
  };
  CourseListModel model;
  model.setCourses(list("Python"));
  CourseSearch search;
  search.setSource(&model);
  search.setText("rust");
  EXPECT_EQ(search.shown(), &model) << "nothing matches yet";
  // The spies come after the first fill, so that the reset or change it causes is not part of the
  // counts.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  model.setCourses(list("Python"));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 0) << "the same courses: nothing to redraw";

  model.setCourses(list("Rust"));
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(changes.count(), 1);
  // The first two arguments of dataChanged are the top left and the bottom right index. Both being
  // row 1 means the range covers that single row.
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 1) << "only the changed row";
  EXPECT_EQ(model.data(model.index(1), CourseListModel::TitleRole).toString(), "Rust");
  ASSERT_EQ(search.shown()->count(), 1) << "the search runs over the changed course";
  EXPECT_EQ(search.shown()->courses()[0].id, 2);

  // Dropping the last course takes the list from four to three. A different length is reported as
  // one model reset and not as row changes, which is why the reset count moves here for the first
  // time.
  std::vector<Course> shorter = list("Rust");
  shorter.pop_back();
  model.setCourses(std::move(shorter));
  EXPECT_EQ(resets.count(), 1) << "another length: the list is laid out anew";
  EXPECT_EQ(model.count(), 3);
}

// A reload of the whole list is compared with the list shown where it is read: the same courses keep the
// list as it is (the very rows shown), a changed course updates its row, another length lays the list out
// anew; a list that changed on screen while the reload was read is compared again before it is replaced.
TEST_F(CatalogueTest, AReloadOfTheWholeListShowsWhatChanged) {
  CourseListModel& model = *home().courseList();
  server.answer("/api/get-all-courses", 200, courses(6));
  QCoro::waitFor(home().fetchAllCourse());
  ASSERT_EQ(model.count(), 6);
  const CourseRows first = model.rows();
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  // The server still holds the same answer, so this is a full request and a full read whose
  // outcome equals what is shown. Neither signal may fire, or the grid would redraw and could lose
  // its place for nothing.
  QCoro::waitFor(home().fetchAllCourse());
  EXPECT_EQ(model.rows(), first) << "the same courses: the list shown stays";
  EXPECT_EQ(resets.count() + changes.count(), 0);

  std::string renamed = courses(6);
  // "Course 4" occurs once in a list of six, so the replacement hits course 4, which is row 3.
  // Both texts are eight characters long and the rest of the JSON is untouched.
  renamed.replace(renamed.find("Course 4"), 8, "Renamed!");
  server.answer("/api/get-all-courses", 200, renamed);
  QCoro::waitFor(home().fetchAllCourse());
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 3);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 3);
  EXPECT_EQ(model.data(model.index(3), CourseListModel::TitleRole).toString(), "Renamed!");
  EXPECT_EQ(resets.count(), 0);

  server.answer("/api/get-all-courses", 200, courses(7));
  QCoro::waitFor(home().fetchAllCourse());
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.count(), 7);

  // Read against the list of seven; meanwhile the list shown becomes another one.
  const CourseListChange same = compareCourses(model.rows(), model.courses());
  EXPECT_EQ(same.difference.kind, CourseListDifference::None);
  model.setCourses(coursesFromJson(nlohmann::json::parse(R"([{"id":9,"title":"Other"}])")));
  model.apply(same);
  EXPECT_EQ(model.count(), 7) << "the courses read, not the list they were compared with";
  EXPECT_EQ(model.data(model.index(6), CourseListModel::TitleRole).toString(), "Course 7");
}

namespace {
// An answer of courses with these titles and instructors, ids from 1 on unless given.
struct Row {
  int id;
  std::string title, instructor;
};
// Goes through the JSON library instead of joining text, so titles with quotes or accents are
// escaped as needed. The data starts as an explicit array, which makes an empty set of rows come
// out as [] and not as null.
std::string answerOf(const std::vector<Row>& rows) {
  nlohmann::json data = nlohmann::json::array();
  for (const Row& r : rows) data.push_back({{"id", r.id}, {"title", r.title}, {"assigned_instructor", r.instructor}});
  return nlohmann::json{{"success", true}, {"data", data}}.dump();
}
// The ids a search shows (the whole list when nothing matches).
std::vector<std::int64_t> idsShown(const CourseSearch& search) {
  // Keeps the order in which the courses are shown, so comparing two results checks the order as
  // well as the ids.
  std::vector<std::int64_t> ids;
  for (const Course& c : search.shown()->courses()) ids.push_back(c.id);
  return ids;
}
}  // namespace

// A list that changes under a typed search shows what a fresh search over the new list shows. The new list's
// keys are brought by its reading: a row that did not change keeps the very key it had (nothing upper-cased
// again for it), whatever the change around it; a list no search uses any more brings no keys.
TEST_F(CatalogueTest, ASearchOverAChangedListFindsWhatAFreshSearchFinds) {
  std::vector<Row> rows;
  // Every fifth course is taught by Ömer and the others by Sara. The accented name lets a later
  // step check that case is ignored outside ASCII too.
  for (int i = 1; i <= 30; ++i) rows.push_back({i, "Course " + std::to_string(i), i % 5 ? "Sara" : "Ömer"});
  CourseListModel& model = *home().courseList();
  server.answer("/api/get-all-courses", 200, answerOf(rows));
  QCoro::waitFor(home().fetchAllCourse());
  // Held by pointer so that the test can destroy the search in the middle and see what the model
  // does when no search is left.
  auto search = std::make_unique<CourseSearch>();
  search->setSource(&model);
  search->setText("course 1");
  ASSERT_EQ(search->resultCount(), 11) << "Course 1 and Course 10 to 19";

  // One change to the list and what it should cost. The steps build on each other: edit works on
  // the rows left by the step before, so the indexes and the counts hold just in this order, and a
  // new step in the middle shifts those after it.
  struct Step {
    const char* what;
    std::function<void(std::vector<Row>&)> edit;
    std::string text;  // typed before the list arrives
    int keptKeys;      // rows whose key is the one they had
  };
  // The counts follow the list's length. From 30 rows, a renamed title or a changed instructor
  // leaves 29 keys kept. Inserting one in front makes 31 rows with 30 kept, erasing one makes 30
  // with all kept, and adding two makes 32 with 30 kept. The step that changes the first row and
  // drops the last expects none of the 31 to be kept. After the empty list there are no earlier
  // keys to keep, so the last step expects 0.
  const Step steps[] = {
      {"the same courses", [](std::vector<Row>&) {}, "course 1", 30},
      {"a course renamed into the results", [](std::vector<Row>& r) { r[3].title = "Course 1 again"; }, "course 1", 29},
      {"an instructor that matches", [](std::vector<Row>& r) { r[20].instructor = "course 1 teacher"; }, "course 1", 29},
      {"a course first", [](std::vector<Row>& r) { r.insert(r.begin(), Row{99, "New course 1", "Lina"}); }, "course 1", 30},
      {"a course gone from the middle", [](std::vector<Row>& r) { r.erase(r.begin() + 12); }, "course 1", 30},
      {"two added at the end", [](std::vector<Row>& r) {
         r.push_back({100, "ÖMER's course 1", "x"});
         r.push_back({101, "Go", "y"});
       }, "ömer", 30},
      {"one renamed at the start, one gone from the end", [](std::vector<Row>& r) {
         r[0].title = "First";
         r.pop_back();
       }, "course 2", 0},
      {"nothing matches", [](std::vector<Row>& r) { r.pop_back(); }, "no such course", 30},
      {"the list empty", [](std::vector<Row>& r) { r.clear(); }, "course", 0},
      {"a list again", [](std::vector<Row>& r) { r = {{1, "Course 1", "Sara"}, {2, "Course 2", "Course 1"}}; }, "course 1", 0},
  };
  for (const Step& step : steps) {
    // Taken before the edit and read again after the reload. The old keys have to stay alive until
    // then, because the comparison goes by address and a freed string's address could be given to
    // a new one.
    const CourseKeys before = model.basis().keys;
    ASSERT_TRUE(before) << step.what;
    // The text is set before the new list arrives, so the results checked below come from the
    // search following the model, not from someone typing.
    search->setText(QString::fromStdString(step.text));
    step.edit(rows);
    server.answer("/api/get-all-courses", 200, answerOf(rows));
    QCoro::waitFor(home().fetchAllCourse());
    ASSERT_EQ(model.count(), static_cast<int>(rows.size())) << step.what;

    // The yardstick is a second model and a second search, built from scratch over the same
    // courses. Whatever the long-lived search shows after an update in place must match it in ids,
    // order and count.
    CourseListModel freshList;
    freshList.setCourses(model.courses());
    CourseSearch fresh;
    fresh.setSource(&freshList);
    fresh.setText(QString::fromStdString(step.text));
    EXPECT_EQ(idsShown(*search), idsShown(fresh)) << step.what;
    EXPECT_EQ(search->resultCount(), fresh.resultCount()) << step.what;

    const CourseKeys after = model.basis().keys;
    ASSERT_TRUE(after) << step.what;
    ASSERT_EQ(after->size(), rows.size()) << step.what;
    // QString shares its buffer between copies, so a key carried over still points at the same
    // characters, while a title upper-cased again gets a buffer of its own. Comparing the pointers
    // therefore tells reuse from rebuilding, which comparing the texts could not.
    std::set<const QChar*> had;
    for (const CourseKey& k : *before) had.insert(k.title.constData());
    int kept = 0;
    for (const CourseKey& k : *after) kept += had.count(k.title.constData()) ? 1 : 0;
    EXPECT_EQ(kept, step.keptKeys) << step.what;
  }

  // The fresh searches of the loop had their own models and are gone, so this was the last search
  // on the home list. The model must then drop its keys, and the next reload must not build new
  // ones.
  search.reset();
  EXPECT_FALSE(model.basis().keys) << "no search left: the keys are let go";
  rows.push_back({200, "Later", "z"});
  server.answer("/api/get-all-courses", 200, answerOf(rows));
  QCoro::waitFor(home().fetchAllCourse());
  EXPECT_FALSE(model.basis().keys) << "and a list read now brings none";
}

TEST_F(CatalogueTest, CourseDetailsFindTheCartAndTheOwner) {
  signIn();
  server.answer("/api/user", 200, R"({"success":true,"data":{"id":7,"name":"Student","email":"s@x"}})");
  // The profile is loaded before the course because ownership is told by setting the student's id
  // against the user ids of the enrolments: 7 here against "7" in the course.
  QCoro::waitFor(Registry::find<DashboardController>()->getProfileData());
  server.answer("/api/get-course-details/5", 200, kDetails5);
  // The cart entry refers to course 5 by course_id; its own id is 11. Being in the cart is a
  // matter of the former.
  server.answer("/api/cart-list", 200, R"({"data":[{"id":11,"course_id":5,"tracking":"T1","price":80}]})");
  home().setSelectedCourseId(5);
  auto shown = QCoro::waitFor(home().getCourseDetails());
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(home().inCart());
  EXPECT_TRUE(home().owned());
  EXPECT_FALSE(home().detailBusy());
  EXPECT_EQ(home().courseTitle(), "Qt Basics");
  EXPECT_EQ(home().courseRatingText(), "(4.5) based on 1 review");
  const QVariantList chapters = home().chapters();
  ASSERT_EQ(chapters.size(), 1);
  EXPECT_EQ(chapters[0].toMap()["total"].toString(), "01:15");
  EXPECT_EQ(chapters[0].toMap()["lessons"].toList().size(), 2);
  // Although the student is signed in, the course is requested with "Bearer null", while the cart
  // request carries the token.
  EXPECT_EQ(requestsTo("/api/get-course-details/5")[0].header("Authorization"), "Bearer null");
  EXPECT_EQ(requestsTo("/api/cart-list")[0].header("Authorization"), "Bearer tok-abc-123");

  // Someone else's enrolment: not owned. A course with no enrolment list keeps the flag.
  server.answer("/api/user", 200, R"({"success":true,"data":{"id":8,"name":"Other","email":"o@x"}})");
  QCoro::waitFor(Registry::find<DashboardController>()->getProfileData());
  // The course and the cart answers are unchanged; just the profile is now id 8, which matches no
  // enrolment, so the owned flag has to be taken back and not merely left as it was.
  QCoro::waitFor(home().getCourseDetails());
  EXPECT_FALSE(home().owned());

  EXPECT_TRUE(home().detailState()->loaded());
  EXPECT_TRUE(home().actionsEnabled());

  // Not found: an empty course, shown as a failure, its buttons off.
  server.answer("/api/get-course-details/5", 404, "{}");
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  QCoro::waitFor(home().getCourseDetails());
  EXPECT_EQ(home().courseTitle(), "");
  EXPECT_EQ(home().courseAbout(), "NA");
  EXPECT_FALSE(home().inCart());
  EXPECT_TRUE(home().detailState()->failed());
  EXPECT_FALSE(home().actionsEnabled());

  // Unreadable, or another course than the one asked for: logged, and never the previous course.
  for (const char* answer : {R"({"data":{"id":5,"lessons":[{"is_lock":1.0,"is_quiz":0}]}})",
                             R"({"data":{"id":6,"title":"Another","price":1}})"}) {
    // Each pass first brings the good course back. Without that the second pass would start from
    // the empty title the first one left, and could not show that its own answer cleared the
    // course.
    server.answer("/api/get-course-details/5", 200, kDetails5);
    QCoro::waitFor(home().getCourseDetails());
    ASSERT_EQ(home().courseTitle(), "Qt Basics");
    server.answer("/api/get-course-details/5", 200, answer);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QCoro::waitFor(home().getCourseDetails()).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error : ", 0), 0u);
    EXPECT_EQ(home().courseTitle(), "") << answer;
    EXPECT_EQ(home().detailState()->reason(), FailureReason::Unreadable);
    EXPECT_FALSE(home().actionsEnabled());
    EXPECT_FALSE(home().detailBusy());
  }

  // The answer for a course the student has left behind is dropped: the course asked for last is shown.
  server.answer("/api/get-course-details/5", 200, kDetails5);
  server.answer("/api/get-course-details/6", 200,
                R"({"data":{"id":6,"title":"Second","price":7,"discount_price":0}})");
  home().setSelectedCourseId(5);
  bool firstDone = false;
  // Starts the first load without waiting for it: a QCoro task runs at once up to its first
  // suspension, so the request belongs to course 5 before the selection moves to 6. The controller
  // and the flag are parameters and not captures, because the lambda is a temporary that is gone
  // while the coroutine still runs.
  [](HomeController* h, bool& done) -> QCoro::Task<void> {
    co_await h->getCourseDetails();
    done = true;
  }(&home(), firstDone);
  home().setSelectedCourseId(6);
  QCoro::waitFor(home().getCourseDetails());
  // Lets the older load finish before the checks, so that its answer has had its chance to
  // overwrite the newer course. It also keeps firstDone, a local the coroutine writes to by
  // reference, in scope until that write has happened.
  QTest::qWaitFor([&] { return firstDone; }, 5000);
  EXPECT_EQ(home().courseTitle(), "Second");
  // A discount price of 0 means no discount, so the full price 7 is shown, unlike the first course
  // where 80 replaces 100.
  EXPECT_EQ(home().priceText(), "7 ");
  EXPECT_TRUE(home().actionsEnabled());
}

TEST_F(CatalogueTest, AddToCartReloadsAndTurnsTheButton) {
  signIn();
  server.answer("/api/get-course-details/5", 200, kDetails5);
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  home().setSelectedCourseId(5);
  QCoro::waitFor(home().getCourseDetails());
  // No profile is loaded in this test, so the enrolment in the sample does not make the student an
  // owner. With a price to pay and an empty cart the button offers the paid enrolment.
  EXPECT_EQ(home().actionKind(), int(CatalogueRules::Action::EnrollPaid));
  EXPECT_EQ(home().priceText(), "80 ");

  // Refused: the server's message, or a general one when it gives none; the button stays.
  server.answer("/api/add-to-cart/5", 401, R"({"message":"Unauthenticated."})");
  EXPECT_EQ(QCoro::waitFor(home().addToCart()), "failed");
  EXPECT_TRUE(CustomSnackBar::instance()->visible());
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Unauthenticated.");
  // A body that is not JSON has no message to show and must not throw either, so the general text
  // stands in for it.
  server.answer("/api/add-to-cart/5", 500, "<html>oops</html>");
  EXPECT_EQ(QCoro::waitFor(home().addToCart()), "failed");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Something went wrong");
  EXPECT_EQ(home().actionKind(), int(CatalogueRules::Action::EnrollPaid));
  CustomSnackBar::instance()->dismiss();
  server.clear();
  server.answer("/api/add-to-cart/5", 200, R"({"success":true,"message":"Added to cart"})");
  // The cart answer is switched before the call because a successful add reloads the course's
  // state from the server; the button turns on what that cart says.
  server.answer("/api/cart-list", 200, R"({"data":[{"id":11,"course_id":5,"tracking":"T1","price":80}]})");
  EXPECT_EQ(QCoro::waitFor(home().addToCart()), "Added to cart");
  // The call returns the server's message before the reload need be over, so the test waits for
  // both the cart flag and the end of the load.
  EXPECT_TRUE(QTest::qWaitFor([&] { return home().inCart() && !home().detailBusy(); }, 5000));
  EXPECT_EQ(home().actionKind(), int(CatalogueRules::Action::ViewCart));
  EXPECT_EQ(requestsTo("/api/add-to-cart/5")[0].header("Authorization"), "Bearer tok-abc-123");
  EXPECT_FALSE(CustomSnackBar::instance()->visible()) << "no message on a successful add";
}

TEST_F(CatalogueTest, FreeEnrolment) {
  signIn();
  server.answer("/api/buy-now", 200, R"({"success":true,"message":"ENROLLED SUCCESSFULLY"})");
  EXPECT_TRUE(QCoro::waitFor(home().buyNow(2)));
  const auto sent = requestsTo("/api/buy-now");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The id goes out as the JSON number 2, not as text; comparing parsed values makes spacing in
  // the body irrelevant.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body), nlohmann::json({{"id", 2}}));
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-abc-123");
  // Server messages are shown with the first letter in upper case and the rest in lower case:
  // "ENROLLED SUCCESSFULLY" becomes "Enrolled successfully", and "not for you" below becomes "Not
  // for you".
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Enrolled successfully");

  CustomSnackBar::instance()->dismiss();
  server.answer("/api/buy-now", 403, R"({"success":false,"message":"not for you"})");
  EXPECT_FALSE(QCoro::waitFor(home().buyNow(2)));
  EXPECT_TRUE(CustomSnackBar::instance()->visible()) << "a refused enrolment says so";
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Not for you");
}

TEST_F(CatalogueTest, ReviewFormAndItsAnswers) {
  signIn();
  server.answer("/api/get-course-details/5", 200, kDetails5);
  server.answer("/api/cart-list", 200, R"({"data":[]})");
  QSignalSpy accepted(&home(), &HomeController::reviewAccepted);
  home().setReviewInput("Great course");
  // The status says failure and the body says success. For a review the body decides, so the form
  // is cleared and the signal sent.
  server.answer("/api/submit-review", 500, R"({"success":true,"message":"Thanks"})");
  QCoro::waitFor(home().submitCourseReview(QVariant(5), home().reviewInput(), 4.5));
  const auto sent = requestsTo("/api/submit-review");
  ASSERT_EQ(sent.size(), 1u);
  // The review is sent as form fields and not as JSON, so numbers arrive as text. The rating keeps
  // its decimal: 4.5 is sent as "4.5" and 5 as "5.0".
  EXPECT_EQ(sent[0].fields.at("course_id"), "5");
  EXPECT_EQ(sent[0].fields.at("review"), "Great course");
  EXPECT_EQ(sent[0].fields.at("rating"), "4.5");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-abc-123");
  EXPECT_EQ(accepted.count(), 1) << "success true counts whatever the status";
  EXPECT_EQ(home().reviewInput(), "");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Thanks");

  home().setReviewInput("again");
  server.answer("/api/submit-review", 200, R"({"success":false,"message":"ALREADY REVIEWED"})");
  QCoro::waitFor(home().submitCourseReview(QVariant(5), "again", 5));
  EXPECT_EQ(requestsTo("/api/submit-review").back().fields.at("rating"), "5.0");
  // Still 1 from the first submission: the refused review sends no signal.
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(home().reviewInput(), "again") << "the sheet keeps the text";
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Already reviewed");
}

TEST_F(CatalogueTest, CartLoadFetchesEachCourseInTurn) {
  signIn();
  // Three kinds of entry: one with a numeric price, one with its price as text, and one with no
  // course and a price that is not a number. They sum to 100 + 50.5 + 0 = 150.5, and the null
  // tracking of the last does not wipe the "TRK" of the others.
  server.answer("/api/cart-list", 200,
                R"({"data":[{"id":21,"course_id":5,"tracking":"TRK","price":100},
                            {"id":22,"course_id":6,"tracking":"TRK","price":"50.5"},
                            {"id":23,"course_id":null,"tracking":null,"price":"abc"}]})");
  server.answer("/api/get-course-details/5", 200, kDetails5);
  server.answer("/api/get-course-details/6", 404, "{}");
  auto list = QCoro::waitFor(cart().getCartList());
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(cart().count(), 3);
  EXPECT_EQ(cart().cartTracking(), "TRK");
  EXPECT_DOUBLE_EQ(cart().totalPrice(), 150.5);
  EXPECT_EQ(cart().totalText(), "150.5 دج");
  const QVariantList items = cart().cartItemsForQml();
  EXPECT_EQ(items[0].toMap()["title"].toString(), "Qt Basics");
  EXPECT_EQ(items[0].toMap()["instructor"].toString(), "Sara");
  EXPECT_EQ(items[1].toMap()["title"].toString(), "") << "no course record, no title";
  // The order of all requests shows that the courses are asked for one after the other, once the
  // cart has been read. The third entry has no course id and causes no request, and the 404 for
  // course 6 costs its title but not the load.
  std::vector<std::string> order;
  for (const auto& r : server.requests()) order.push_back(r.path);
  EXPECT_EQ(order, (std::vector<std::string>{"/api/cart-list", "/api/get-course-details/5", "/api/get-course-details/6"}));
  EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer null");

  // A cart of another shape does not read: the entries shown stay, the load is a failure.
  server.answer("/api/cart-list", 200, R"({"data":{"not":"a list"}})");
  // Two kinds of failure reach the caller differently: a body of the wrong shape throws, while a
  // refused status ends quietly with no value. The entries stay in both cases, and the load state
  // is what tells them apart from a good load.
  EXPECT_TRUE(endsUnreadable(cart().getCartList()));
  EXPECT_EQ(cart().count(), 3);
  EXPECT_TRUE(cart().cartState()->failed());
  server.answer("/api/cart-list", 500, "{}");
  EXPECT_FALSE(QCoro::waitFor(cart().getCartList()).has_value());
  EXPECT_EQ(cart().count(), 3) << "a failed refresh keeps what was shown";
  EXPECT_EQ(cart().cartState()->reason(), FailureReason::ServerError);
  EXPECT_FALSE(cart().cartLoading());
  // No list at all is an empty cart.
  server.answer("/api/cart-list", 200, R"({"data":null})");
  QCoro::waitFor(cart().getCartList());
  EXPECT_EQ(cart().count(), 0);
  EXPECT_TRUE(cart().cartState()->loaded());
  EXPECT_EQ(cart().cartTracking(), "TRK") << "an empty cart leaves the tracking";
}

TEST_F(CatalogueTest, CouponBranches) {
  signIn();
  // A null course id keeps the course requests out of this test; the price alone matters to the
  // coupon.
  server.answer("/api/cart-list", 200, R"({"data":[{"id":21,"course_id":null,"tracking":"T","price":2500}]})");
  QCoro::waitFor(cart().getCartList());
  // The new total comes as text with a thousands separator. It has to be read as 1250, not cut off
  // at the comma to 1.
  server.answer("/api/apply-coupon", 200, R"({"success":true,"message":"Coupon applied","total":"1,250.00"})");
  ASSERT_TRUE(QCoro::waitFor(cart().applyCoupon("HALF50", cart().totalPrice())).has_value());
  // The total is sent as text with one decimal, so 2500 goes out as "2500.0".
  EXPECT_EQ(nlohmann::json::parse(requestsTo("/api/apply-coupon")[0].body),
            nlohmann::json({{"code", "HALF50"}, {"total", "2500.0"}}));
  EXPECT_TRUE(cart().couponApplied());
  EXPECT_DOUBLE_EQ(cart().totalPrice(), 1250.0);
  EXPECT_EQ(cart().couponMessage(), "Coupon applied");

  // Taking the coupon off brings back the sum of the entries with no request set up for it; the
  // discounted total replaces that sum just while the coupon is applied.
  cart().removeCoupon();
  EXPECT_FALSE(cart().couponApplied());
  EXPECT_DOUBLE_EQ(cart().totalPrice(), 2500.0);

  server.answer("/api/apply-coupon", 200, R"({"success":false,"message":"Invalid coupon code"})");
  EXPECT_FALSE(QCoro::waitFor(cart().applyCoupon("NOPE", cart().totalPrice())).has_value());
  EXPECT_FALSE(cart().couponApplied());
  EXPECT_EQ(cart().couponMessage(), "Invalid coupon code");
  // A rejected coupon puts the server's text in the title and leaves the message empty, unlike the
  // other failures, where the text is the message.
  EXPECT_EQ(CustomSnackBar::instance()->title(), "Invalid coupon code");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "");
  EXPECT_EQ(CustomSnackBar::instance()->position(), CustomSnackBar::Bottom);
  EXPECT_DOUBLE_EQ(cart().totalPrice(), 2500.0);

  CustomSnackBar::instance()->dismiss();
  // Here the status is refused, so the body's own message "x" is ignored. The coupon line keeps
  // the text of the earlier attempt, and the general message goes to the snack bar.
  server.answer("/api/apply-coupon", 500, R"({"success":false,"message":"x"})");
  QCoro::waitFor(cart().applyCoupon("X", cart().totalPrice()));
  EXPECT_EQ(cart().couponMessage(), "Invalid coupon code") << "a refused request changes nothing";
  EXPECT_TRUE(CustomSnackBar::instance()->visible()) << "but the press gets an answer";
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Something went wrong");
  EXPECT_FALSE(cart().couponRunning());
}

TEST_F(CatalogueTest, RemovingAnEntryDropsTheCoupon) {
  signIn();
  server.answer("/api/cart-list", 200,
                R"({"data":[{"id":21,"course_id":null,"price":100},{"id":22,"course_id":null,"price":50}]})");
  QCoro::waitFor(cart().getCartList());
  server.answer("/api/apply-coupon", 200, R"({"success":true,"message":"ok","total":"75"})");
  QCoro::waitFor(cart().applyCoupon("HALF50", cart().totalPrice()));
  ASSERT_TRUE(cart().couponApplied());

  server.answer("/api/remove-to-cart/21", 200, R"({"success":true,"message":"Removed"})");
  // Set before the removal, which reloads the cart itself: this answer, with entry 21 gone, is the
  // one the reload must find.
  server.answer("/api/cart-list", 200, R"({"data":[{"id":22,"course_id":null,"price":50}]})");
  cart().removeEntry(21);
  // removeEntry returns at once, so the count has to be waited for. The busy flag is checked with
  // it because the test should look at the cart after the reload, not midway.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cart().cartLoading() && cart().count() == 1; }, 5000));
  EXPECT_FALSE(cart().couponApplied());
  // The plain price of the entry left. Keeping the coupon's total of 75 would charge for a cart
  // that no longer exists.
  EXPECT_DOUBLE_EQ(cart().totalPrice(), 50.0);
  EXPECT_EQ(requestsTo("/api/remove-to-cart/21")[0].header("Authorization"), "Bearer tok-abc-123");

  server.answer("/api/remove-to-cart/21", 200, R"({"success":true,"message":"Removed"})");
  // The value is the message as JSON text, so the quotes are part of it.
  EXPECT_EQ(QCoro::waitFor(cart().removeToCart(21)).value_or(""), "\"Removed\"");
  server.answer("/api/remove-to-cart/22", 404, "{}");
  EXPECT_FALSE(QCoro::waitFor(cart().removeToCart(22)).has_value());
  EXPECT_FALSE(cart().cartLoading());
}

TEST_F(CatalogueTest, CategoryScreenLoadsAndReportsFailures) {
  CourseByCategoryIdNewController category;
  // A new category controller counts as busy before anything is requested.
  EXPECT_TRUE(category.categoryBusy());
  server.answer("/api/get-all-courses", 200, courses(4));
  testing::internal::CaptureStderr();
  QCoro::waitFor(category.fetchCourses(3));
  std::string log = testing::internal::GetCapturedStderr();
  // The logged address ends in category=3 while the recorded query reads "category=3&": the
  // trailing ampersand in these expectations comes from the way the server writes queries down,
  // not from the request.
  EXPECT_NE(log.find("Fetching Courses from: " + server.origin() + "/api/get-all-courses?category=3\n"), std::string::npos);
  EXPECT_NE(log.find("Response Status Code: 200\n"), std::string::npos);
  EXPECT_NE(log.find("Response Body: {"), std::string::npos);
  EXPECT_EQ(category.categoryCourses()->count(), 4);
  EXPECT_FALSE(category.categoryBusy());
  const auto sent = requestsTo("/api/get-all-courses");
  EXPECT_EQ(sent[0].query, "category=3&");
  // This list is requested with neither header, unlike the home lists, which send both.
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));
  EXPECT_FALSE(sent[0].hasHeader("ApiKey"));

  // One answer and everything it should lead to. The log line is looked for as a part of the log,
  // so a short "Exception: " leaves the wording of the parser's error open.
  struct Case {
    int status;
    std::string body, title, message, logLine;
    FailureReason reason;
  };
  // A readable course inside answers that must fail. Were one of them shown by mistake, the count
  // would drop from 4 to 1.
  const std::string kept = R"("data":[{"id":1,"title":"Kept?"}])";
  // The value of success decides after the status. When it is given twice the last one counts, so
  // true followed by false is a refusal. The text "true" is not a boolean and is treated as
  // missing. A message that is a number is shown as its text, 42, and no message gives "null" in
  // the log but "Unknown error occurred" on screen. Text after the closing brace spoils the whole
  // answer, even when what comes before it is complete.
  const Case cases[] = {
      {200, R"({"success":false})", "Error", "Unknown error occurred", "API Error: null", FailureReason::ServerError},
      {200, R"({"success":false,"message":"No such category"})", "Error", "No such category", "API Error: No such category",
       FailureReason::ServerError},
      {200, R"({"success":false,"message":42,)" + kept + "}", "Error", "42", "API Error: 42", FailureReason::ServerError},
      {200, R"({"success":true,"success":false,)" + kept + "}", "Error", "Unknown error occurred", "API Error: null",
       FailureReason::ServerError},
      {404, R"({"x":1})", "Error", "Failed to load courses: Not Found", "Failed to load courses. Response: {\"x\":1}",
       FailureReason::ServerError},
      {500, R"({"success":true,)" + kept + "}", "Error", "Failed to load courses: Internal Server Error",
       "Failed to load courses. Response: {\"success\":true,", FailureReason::ServerError},
      {200, R"({"data":[]})", "Error", "Something went wrong", "Exception: success is missing", FailureReason::Unreadable},
      {200, R"({"success":"true",)" + kept + "}", "Error", "Something went wrong", "Exception: success is missing",
       FailureReason::Unreadable},
      {200, R"({"success":true,"data":[{"id":"1"}]})", "Error", "Something went wrong", "Exception: ", FailureReason::Unreadable},
      {200, R"({"success":true,"data":{}})", "Error", "Something went wrong", "Exception: ", FailureReason::Unreadable},
      {200, R"({"success":true,)" + kept + "} x", "Error", "Something went wrong", "Exception: ", FailureReason::Unreadable},
      {200, "garbage", "Error", "Something went wrong", "Exception: ", FailureReason::Unreadable},
  };
  for (const Case& c : cases) {
    // Clears the message of the case before, since several cases expect the same title and text.
    CustomSnackBar::instance()->dismiss();
    server.answer("/api/get-all-courses", c.status, c.body);
    testing::internal::CaptureStderr();
    QCoro::waitFor(category.fetchCourses(9));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.logLine), std::string::npos) << c.body << "\n" << log;
    EXPECT_EQ(CustomSnackBar::instance()->title().toStdString(), c.title) << c.body;
    EXPECT_EQ(CustomSnackBar::instance()->message().toStdString(), c.message) << c.body;
    EXPECT_EQ(category.categoryCourses()->count(), 4) << "a failed load keeps the earlier courses";
    EXPECT_TRUE(category.categoryState()->failed()) << c.body;
    EXPECT_EQ(category.categoryState()->reason(), c.reason) << c.body;
    EXPECT_FALSE(category.categoryBusy());
  }

  // No answer at all.
  const std::string origin = server.origin();
  // Nothing is expected to listen on this port, so the request fails before there is any status.
  // That is reported as Offline, apart from answers that came but were refused or could not be
  // read. The deployment is shared by the process, but the next SetUp sets its own, so it is not
  // put back here.
  Deployment unreachable;
  unreachable.serverOrigin = "http://127.0.0.1:1";
  unreachable.apiKey = "TESTKEYABC";
  Deployment::setCurrent(unreachable);
  testing::internal::CaptureStderr();
  QCoro::waitFor(category.fetchCourses(9));
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Exception: "), std::string::npos) << log;
  EXPECT_EQ(category.categoryState()->reason(), FailureReason::Offline);
  EXPECT_EQ(category.categoryCourses()->count(), 4);
  EXPECT_FALSE(category.categoryBusy());
}

// The category list comes as the other course lists do: unpacked and read where answers are decoded (the body
// written to the log there, as it was before it was packed), and set against the list shown, so that a reload
// redraws only what changed. `success` decides, wherever it stands and whatever the list.
TEST_F(CatalogueTest, TheCategoryListIsReadLikeTheOtherLists) {
  CourseByCategoryIdNewController category;
  // Three thousand courses with titles outside ASCII make the body large, and make a body cut
  // short or decoded wrongly show up in the log comparison below.
  const std::string big = courses(3000, "دورة");
  server.answer("/api/get-all-courses", 200, big);
  testing::internal::CaptureStderr();
  QCoro::waitFor(category.fetchCourses(5));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Response Body: " + big + "\n"), std::string::npos) << "the body as it was before it was packed";
  CourseListModel& model = *category.categoryCourses();
  ASSERT_EQ(model.count(), 3000);
  EXPECT_EQ(model.data(model.index(2999), CourseListModel::TitleRole).toString(), "دورة 3000");
  EXPECT_TRUE(category.categoryState()->loaded());

  const CourseRows first = model.rows();
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  // Captured to keep the large body, which is logged on each load, out of the test's output. Each
  // capture must be closed before the next is opened, so the text is fetched even where nobody
  // reads it.
  testing::internal::CaptureStderr();
  QCoro::waitFor(category.fetchCourses(5));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(model.rows(), first) << "the same courses: the very list shown stays";
  std::string renamed = big;
  // The closing quote in the search text pins the match to course 17 and rules out 170 to 179. The
  // length replaced is that of the title without the quote, counted in bytes of UTF-8, so the
  // quote stays and the JSON remains valid. Course 17 is row 16.
  renamed.replace(renamed.find("دورة 17\""), std::string("دورة 17").size(), "Renamed");
  server.answer("/api/get-all-courses", 200, renamed);
  testing::internal::CaptureStderr();
  QCoro::waitFor(category.fetchCourses(5));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 16);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 16);
  EXPECT_EQ(resets.count(), 0);

  // In the first body a false is overruled by the true after it; in the second, success stands
  // behind the courses and behind a message that is an object. Neither can be judged before the
  // whole answer has been read.
  const std::string two = R"("data":[{"id":1,"title":"A"},{"id":2,"title":"B"}])";
  for (const std::string& body : {R"({"success":false,"success":true,)" + two + "}",
                                  "{" + two + R"(,"message":{"a":1},"success":true})"}) {
    server.answer("/api/get-all-courses", 200, body);
    testing::internal::CaptureStderr();
    QCoro::waitFor(category.fetchCourses(5));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(model.count(), 2) << body;
    EXPECT_TRUE(category.categoryState()->loaded()) << body;
  }
}

TEST_F(CatalogueTest, FilterReplysAndChoices) {
  // Two categories share a name and one has none. The names offered keep all three in place, with
  // an empty text for the null, so positions still match the server's list.
  server.answer("/api/categories", 200, R"({"data":[{"id":1,"name":"Design"},{"id":2,"name":null},{"id":3,"name":"Design"}]})");
  server.answer("/api/levels", 200, R"({"data":[{"id":1,"title":"Beginner"}]})");
  server.answer("/api/languages", 500, R"({"success":false,"message":"Languages are off"})");
  FilterPanel panel;
  EXPECT_FALSE(panel.categoriesReady());
  panel.load();
  // load() gives nothing to wait on, so the test watches for its effects: first the request for
  // the languages, then the message their failure brings.
  EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/api/languages").size() == 1; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return CustomSnackBar::instance()->visible(); }, 5000));
  EXPECT_EQ(panel.categoryNames(), (QStringList{"Design", "", "Design"}));
  EXPECT_EQ(CustomSnackBar::instance()->title(), "Error");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Languages are off");
  EXPECT_FALSE(requestsTo("/api/categories")[0].hasHeader("ApiKey"));
  EXPECT_EQ(panel.categoryHint(), "Select Catetory") << "no table entry: the fixed hint";
  EXPECT_EQ(panel.priceHint(), "Select Price");

  testing::internal::CaptureStderr();
  // The choice is made by name. "Design" belongs to ids 1 and 3 and the first one is taken;
  // "Music" is not in the list, so the selection becomes null and does not stay at 1.
  panel.chooseCategory("Design");
  panel.chooseCategory("Music");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "User select category Design == 1\nUser select category Music == null\n");
  EXPECT_TRUE(panel.selectedCategoryId().isNull());
  panel.choosePrice("Free");

  server.answer("/api/filter-course", 200, courses(1));
  // Chosen again because the unknown name above cleared the category. The query then carries its
  // id 1 and the price chosen earlier, with 0 for the level and the language nobody picked.
  panel.chooseCategory("Design");
  testing::internal::CaptureStderr();
  panel.apply();
  EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("/api/filter-course").size() == 1; }, 5000));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(requestsTo("/api/filter-course")[0].query, "category=1&language=0&level=0&price=Free&");
}

int main(int argc, char** argv) {
  // Set before the application object is created, because Qt picks its platform plugin in that
  // constructor; the tests then run without a display. It replaces a value already in the
  // environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's event loop, which the sockets and the waits in these tests depend on, needs an
  // application object. It is created before the tests run and outlives them all, which is why the
  // file has its own main.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
