// The learning controllers against a recording server on real sockets: what goes out on the wire and what
// each answer branch does to the lists, the enrolled course and the question being written.
#include "ServiceTest.h"

#include "CartController.h"
#include "ClassController.h"
#include "CourseClassQuizTabController.h"
#include "CustomSnackBar.h"
#include "HomeController.h"
#include "LearningCache.h"
#include "MyCourseController.h"
#include "QuizController.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each row is id, title, instructor and completion, written in the order given, which the list
// tests rely on. Titles and instructors go in unescaped, so a quote or backslash in one would
// break the JSON.
std::string myCourses(const std::vector<std::tuple<int, std::string, std::string, int>>& rows) {
  std::string out = R"({"success":true,"message":"","data":[)";
  bool first = true;
  for (const auto& [id, title, instructor, percent] : rows) {
    if (!first) out += ",";
    first = false;
    out += R"({"id":)" + std::to_string(id) + R"(,"title":")" + title + R"(","assigned_instructor":")" + instructor +
           R"(","totalCompletePercentage":)" + std::to_string(percent) + "}";
  }
  return out + "]}";
}

// The answer mixes the forms a field can take: chapter_id as text and as a number, durations as
// 30, "45", "1H" and "". The tests open lessons by position: 2 is lesson 13, a quiz that can
// start, and 3 is lesson 14, whose quiz id is not a number. Reordering the lessons would break
// them.
const char* kCourse5 = R"({"success":true,"data":{"id":5,"title":"Qt Basics","image":"","reveiw":4,
  "chapters":[{"id":3,"name":"Start"},{"id":4,"name":"Empty"}],
  "lessons":[{"id":11,"chapter_id":"3","name":"A","duration":30,"is_lock":0,"is_quiz":0,"host":"Youtube"},
             {"id":12,"chapter_id":3,"name":"B","duration":"45","is_lock":0,"is_quiz":0,"host":"PDF",
              "new_video_url":"uploads/b.pdf"},
             {"id":13,"chapter_id":3,"name":"C","duration":"1H","is_lock":0,"is_quiz":1,"quiz_id":21,
              "quiz":[{"id":21,"title":"Check","question_time":3,"question_time_type":0}]},
             {"id":14,"chapter_id":4,"name":"D","duration":"","is_lock":0,"is_quiz":1,"quiz_id":"x1","quiz":[]}],
  "files":[{"id":1,"fileName":"Summary.pdf","file":"uploads/s.pdf"}],
  "comments":[{"comment":"Hi","commentDate":"2024-01-02","user":{"id":3,"name":"Ali","image":"http://x/a.png"}},
              {"comment":"Anyone?","commentDate":"2024-01-03"}]}})";

class LearningTest : public ServiceTest {
 protected:
  // The controllers are registered as factories and fetched through Registry::find, by the tests
  // and by each other. The snackbar is one instance shared by all tests, so what an earlier test
  // left up is dismissed. The token set here is what the "Bearer tok-abc-123" checks expect.
  void SetUp() override {
    ServiceTest::SetUp();
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<HomeController>([] { return new HomeController; }, true);
    Registry::lazyPut<MyCourseController>([] { return new MyCourseController; }, true);
    Registry::lazyPut<ClassController>([] { return new ClassController; }, true);
    Registry::lazyPut<QuizController>([] { return new QuizController; }, true);
    CustomSnackBar::instance()->dismiss();
    LocalStore::instance().setToken("tok-abc-123");
  }
  // Some calls return while their request is still running. Waiting for the three flags, up to
  // five seconds, and then 50 ms more lets those finish here instead of during the next test.
  void TearDown() override {
    QTest::qWaitFor([&] { return !mine().isLoadingDetails() && !mine().isLoadingCourses() && !mine().isSubmittingComment(); },
                    5000);
    QTest::qWait(50);
  }
  MyCourseController& mine() { return *Registry::find<MyCourseController>(); }
  QuizController& quiz() { return *Registry::find<QuizController>(); }
  // Reads the full list, whatever chip is chosen; shownCourseList() is the one the chips and the
  // order act on.
  std::vector<std::int64_t> listed() {
    std::vector<std::int64_t> out;
    for (const auto& c : mine().courseList().items()) out.push_back(c.id);
    return out;
  }
  // Copies the current deployment and changes only its origin, so requests no longer reach the
  // test server. It stays that way until a test sets server.origin() back.
  void pointAtNothing() {
    Deployment d = Deployment::current();
    d.serverOrigin = "http://127.0.0.1:9";
    Deployment::setCurrent(d);
  }
  QString snackMessage() { return CustomSnackBar::instance()->message(); }
};

}  // namespace

// The steps build on each other: the list goes from 1, 2 to 1, 2, 3, stays so through the
// refusals, then becomes 2, empty and finally 4. Moving a step changes what the later ones expect.
TEST_F(LearningTest, MyCoursesMergeAndTheirFailures) {
  server.answer("/api/my-courses", 200, myCourses({{1, "A", "x", 10}, {2, "B", "y", 20}, {1, "A again", "x", 0}}));
  QCoro::waitFor(mine().fetchMyCourse());
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{1, 2}));
  const auto sent = server.requestsTo("/api/my-courses");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-abc-123");

  // A reload adds new ids only; listed courses keep what they had (a changed completion included).
  server.answer("/api/my-courses", 200, myCourses({{2, "B", "y", 99}, {3, "C", "z", 30}}));
  QCoro::waitFor(mine().fetchMyCourse());
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(mine().courseList().items()[1].totalCompletePercentage, 20);

  // Refused and unreadable answers keep the list and fail the load with their reason; the snackbar says
  // why the list shown did not refresh; the flag always ends.
  struct Refusal {
    int status;
    std::string body;
    FailureReason reason;
  };
  // Status 200 is not enough: JSON of the wrong shape and a body that is no JSON both end as
  // Unreadable. For the 500, the snackbar gives the text of the reason, not the server's "Server
  // busy".
  for (const Refusal& f : {Refusal{500, R"({"message":"Server busy"})", FailureReason::ServerError},
                           Refusal{200, R"({"data":[{"id":"7"}]})", FailureReason::Unreadable},
                           Refusal{200, "<html>", FailureReason::Unreadable}}) {
    // Two cases in a row expect the same text, so the last message is dismissed before each.
    CustomSnackBar::instance()->dismiss();
    server.answer("/api/my-courses", f.status, f.body);
    QCoro::waitFor(mine().fetchMyCourse());
    EXPECT_EQ(listed().size(), 3u) << f.body;
    EXPECT_TRUE(mine().coursesState()->failed()) << f.body;
    EXPECT_EQ(mine().coursesState()->reason(), f.reason) << f.body;
    EXPECT_EQ(snackMessage().compare(Failure::text(f.reason), Qt::CaseInsensitive), 0)  // the snackbar's capitals
        << snackMessage().toStdString() << " / " << f.body;
    EXPECT_FALSE(mine().isLoadingCourses());
  }

  // A refresh puts the answer in place, so the new completion shows.
  server.answer("/api/my-courses", 200, myCourses({{2, "B", "y", 99}}));
  // Without replace, id 2 would keep its 20 percent, and 1 and 3, which this answer lacks, would
  // stay listed.
  QCoro::waitFor(mine().fetchMyCourse(/*replace=*/true));
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(mine().courseList().items()[0].totalCompletePercentage, 99);
  EXPECT_TRUE(mine().coursesState()->loaded());

  // 200 with `data` null empties the list.
  server.answer("/api/my-courses", 200, R"({"success":true,"data":null})");
  // This is a plain fetch without replace, yet null clears the list; merging in nothing would have
  // left course 2.
  QCoro::waitFor(mine().fetchMyCourse());
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(mine().coursesState()->loaded()) << "an empty answer is a list, not a failure";

  // Unreachable over the empty list: the page shows the reason; "Retry" asks again.
  pointAtNothing();
  QCoro::waitFor(mine().fetchMyCourse());
  EXPECT_TRUE(mine().coursesState()->failed());
  EXPECT_EQ(mine().coursesState()->reason(), FailureReason::Offline);
  EXPECT_FALSE(mine().isLoadingCourses());
  // The origin has to be back before retry(), which asks again with the deployment of that moment.
  Deployment d = Deployment::current();
  d.serverOrigin = QString::fromStdString(server.origin());
  Deployment::setCurrent(d);
  server.answer("/api/my-courses", 200, myCourses({{4, "D", "w", 5}}));
  mine().coursesState()->retry();
  // retry() does not hand back something to wait on, unlike the fetches above, so the test polls
  // for the loaded state.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mine().coursesState()->loaded(); }, 5000));
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{4}));
}

// Both lists take each id once, as the course list does, so id 4 sent twice is one class.
TEST_F(LearningTest, ClassAndQuizListsMergeTheSameWay) {
  server.answer("/api/my-classes", 200, R"({"data":[{"id":4,"title":"Live"},{"id":4,"title":"Live"}]})");
  server.answer("/api/my-quizzes", 200, R"({"data":[{"id":8,"quiz_id":3,"title":"Q"}]})");
  auto& classes = *Registry::find<ClassController>();
  QCoro::waitFor(classes.fetchAllMyClass());
  QCoro::waitFor(quiz().fetchAllMyQuiz());
  EXPECT_EQ(classes.classList().count(), 1);
  EXPECT_EQ(quiz().quizList().count(), 1);
  EXPECT_EQ(server.requestsTo("/api/my-quizzes")[0].header("Authorization"), "Bearer tok-abc-123");
  // The body is valid JSON, but the status decides: 404 is a ServerError, and the class already
  // listed stays.
  server.answer("/api/my-classes", 404, "{}");
  QCoro::waitFor(classes.fetchAllMyClass());
  EXPECT_EQ(classes.classList().count(), 1);
  EXPECT_TRUE(classes.classesState()->failed());
  EXPECT_EQ(classes.classesState()->reason(), FailureReason::ServerError);
  EXPECT_FALSE(classes.classListBusy());
}

TEST_F(LearningTest, SearchFollowsTheShownTab) {
  server.answer("/api/my-courses", 200,
                myCourses({{1, "Calculus I: Applied Mathematics", "Nadia", 0}, {2, "Linear Algebra", "Mathilde Roy", 0},
                           {3, "Python", "Sara", 0}}));
  server.answer("/api/my-quizzes", 200,
                R"({"data":[{"id":8,"title":"Quick quiz","assigned_instructor":"Mathilde Roy"},
                            {"id":9,"title":"Maths test","assigned_instructor":"Nadia"},
                            {"id":10,"title":"Design","assigned_instructor":"Mariam"}]})");
  // Both lists are loaded before the tabs controller exists, so its first search already has rows
  // to work on.
  QCoro::waitFor(mine().fetchMyCourse());
  QCoro::waitFor(quiz().fetchAllMyQuiz());
  CourseClassQuizTabController tabs;
  // "math" is in the title of course 1; course 2 has it only in its instructor's name and is left
  // out.
  tabs.onCourseSearchTextChanged("math");
  EXPECT_TRUE(tabs.isSearchingCourses());
  ASSERT_EQ(tabs.courseResults().count(), 1) << "courses match on the title only";
  EXPECT_EQ(tabs.courseResults().items()[0].id, 1);

  // The field's text applies to the quizzes as soon as their tab shows, and again when their list arrives.
  tabs.selectTab(CourseClassQuizTabController::Quizzes);
  EXPECT_TRUE(tabs.isSearchingQuizzes());
  EXPECT_EQ(tabs.quizResults().count(), 2) << "quizzes match on the instructor too";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !quiz().isLoadingQuizzes(); }, 5000));
  // The reloaded list holds the same three quizzes, so the results must come out the same after it
  // arrives.
  EXPECT_EQ(tabs.quizResults().count(), 2);
  EXPECT_EQ(tabs.searchScope(), "quiz");
  // One request is the fetch at the start of the test, the other comes from the tab change.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("/api/my-quizzes").size() == 2; }, 5000))
      << "a tab change reloads its list";

  tabs.onCourseSearchTextChanged("");
  EXPECT_FALSE(tabs.isSearchingQuizzes());
  EXPECT_EQ(tabs.quizResults().count(), 0);
  // The text was cleared while the quizzes were showing, so the course search, started on the
  // other tab, has to end as well.
  tabs.selectTab(CourseClassQuizTabController::Courses);
  EXPECT_FALSE(tabs.isSearchingCourses()) << "the cleared field shows the whole grid on the courses tab too";
}

TEST_F(LearningTest, CourseDetailsOnTheWireAndTheirFailures) {
  server.answer("/api/get-course-details/5", 200, kCourse5);
  auto& home = *Registry::find<HomeController>();
  // getCourseDetails() takes no id: it loads whatever course was set as opened, so this call comes
  // first.
  mine().setOpenedCourseId(5);
  QCoro::waitFor(mine().getCourseDetails());
  const auto sent = server.requestsTo("/api/get-course-details/5");
  ASSERT_EQ(sent.size(), 1u);
  // A token is stored, yet the header carries the word null: this request does not send the
  // student's token while the course is not marked as owned.
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer null");
  EXPECT_FALSE(home.owned());
  EXPECT_EQ(mine().courseTitle(), "Qt Basics");
  const QVariantList chapters = mine().chapters();
  ASSERT_EQ(chapters.size(), 2);
  EXPECT_EQ(chapters[0].toMap()["total"].toString(), "01:15") << "30 + 45, the 1H lesson left out";
  EXPECT_EQ(chapters[0].toMap()["lessons"].toList().size(), 3) << "the chapter id given as text counts";
  // Chapter 4 has one lesson with an empty duration, so its total is an empty text rather than
  // 00:00.
  EXPECT_EQ(chapters[1].toMap()["total"].toString(), "");
  EXPECT_EQ(chapters[1].toMap()["lessons"].toList()[0].toMap()["title"].toString(), "") << "no quiz, no title";
  const QVariantList comments = mine().comments();
  ASSERT_EQ(comments.size(), 2);
  EXPECT_EQ(comments[0].toMap()["name"].toString(), "Ali");
  EXPECT_EQ(comments[1].toMap()["image"].toString(), "") << "without a user the default picture shows";
  EXPECT_EQ(mine().files().size(), 1);

  // An unreadable answer for the same course keeps it; for another course the view holds an empty record.
  server.answer("/api/get-course-details/5", 200, R"({"data":{"id":5,"lessons":[{"id":1}]}})");
  QCoro::waitFor(mine().getCourseDetails());
  EXPECT_EQ(mine().courseTitle(), "Qt Basics");
  EXPECT_TRUE(mine().hasCourse());
  EXPECT_EQ(mine().detailsState()->reason(), FailureReason::Unreadable);
  // What is kept must belong to the opened course. With 6 opened, holding on to the old record
  // would show course 5 under another id.
  mine().setOpenedCourseId(6);
  server.answer("/api/get-course-details/6", 200, R"({"data":{"id":6,"lessons":[{"id":1}]}})");
  QCoro::waitFor(mine().getCourseDetails());
  EXPECT_TRUE(mine().courseId().isNull());
  EXPECT_FALSE(mine().isLoadingDetails());

  // A refused answer gives the empty record too, with a reason to retry.
  server.answer("/api/get-course-details/6", 404, R"({"message":"gone"})");
  QCoro::waitFor(mine().getCourseDetails());
  EXPECT_EQ(mine().courseTitle(), "");
  EXPECT_FALSE(mine().hasCourse());
  EXPECT_EQ(mine().detailsState()->reason(), FailureReason::ServerError);
}

TEST_F(LearningTest, QuestionsAreSentAsTypedAndOnlyAcceptedOnesClear) {
  server.answer("/api/get-course-details/5", 200, kCourse5);
  // send() is given no course id; the "5" expected in the form comes from the course opened here.
  mine().setOpenedCourseId(5);
  QCoro::waitFor(mine().getCourseDetails());

  struct Case {
    int status;
    std::string body;
    bool accepted;
    QString message;
  };
  // A question counts as accepted only when the body says so: the first case has status 200 but
  // success false, and is refused. The server's message is shown where there is one; a body that
  // is not JSON falls back to the general text.
  const Case cases[] = {
      {200, R"({"success":false,"message":"The comment field is required."})", false, "The comment field is required."},
      {401, R"({"message":"Unauthenticated."})", false, "Unauthenticated."},
      {500, "<html>oops</html>", false, "Something went wrong"},
      {200, R"({"success":true,"message":"Comment submitted successfully"})", true, "Comment submitted successfully"},
  };
  for (const Case& c : cases) {
    // Clearing the recorded requests lets the count of one below speak for this pass alone.
    server.clear();
    server.answer("/api/comment", c.status, c.body);
    // The tab is put back to 0 each time, so that ending on 2 can only come from an accepted
    // question.
    mine().setDetailsTab(0);
    mine().setCommentText("Is there a break week? ");
    mine().send();
    mine().send();  // a second press while the first is on its way sends nothing
    // The flag is already up when send() returns, before the event loop has run. That is what
    // makes the second press above do nothing.
    EXPECT_TRUE(mine().isSubmittingComment());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mine().isSubmittingComment(); }, 5000));
    const auto sent = server.requestsTo("/api/comment");
    ASSERT_EQ(sent.size(), 1u) << c.body;
    EXPECT_EQ(sent[0].fields.at("course_id"), "5");
    EXPECT_EQ(sent[0].fields.at("comment"), "Is there a break week? ") << "sent as typed";
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-abc-123");
    EXPECT_EQ(CustomSnackBar::instance()->message(), CustomSnackBar::firstCapital(c.message)) << c.body;
    // The typed text is cleared only on success; after a refusal it stays in the field, to be sent
    // again.
    EXPECT_EQ(mine().commentText().isEmpty(), c.accepted) << c.body;
    EXPECT_EQ(mine().detailsTab(), c.accepted ? 2 : 0) << c.body;
  }
  // The last pass cleared the records, so the course load at the start of the test is not counted
  // and the one request is the reload.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsTo("/api/get-course-details/5").size() == 1; }, 5000))
      << "an accepted question reloads the course";

  server.clear();
  mine().setCommentText("  \n ");
  mine().send();
  // A request sent by mistake would need a moment to reach the server; checking at once could miss
  // it.
  QTest::qWait(100);
  EXPECT_TRUE(server.requestsTo("/api/comment").empty()) << "blanks are not sent";

  pointAtNothing();
  mine().setCommentText("Offline?");
  // submitComment() is awaited directly, so the result is there on return, without polling the
  // flag as after send().
  QCoro::waitFor(mine().submitComment("5", "Offline?"));
  EXPECT_EQ(mine().commentText(), "Offline?");
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Something went wrong");
}

TEST_F(LearningTest, QuizLessonStartPath) {
  server.answer("/api/get-course-details/5", 200, kCourse5);
  server.answer("/api/get-lesson-quiz-details/21", 200,
                R"({"data":{"id":5,"quiz":{"id":21,"title":"Check","question_time":3,"question_time_type":0}}})");
  mine().setOpenedCourseId(5);
  QCoro::waitFor(mine().getCourseDetails());
  QSignalSpy dialog(&mine(), &MyCourseController::quizDialogRequested);
  // Position 2 is lesson 13. Its quiz id, 21, goes into the details request, and the dialog is
  // asked for once.
  QCoro::waitFor(mine().openLesson(2));
  EXPECT_EQ(dialog.count(), 1);
  EXPECT_EQ(mine().selectedLessonId(), 13);
  EXPECT_EQ(quiz().lessonQuizId(), 21);
  // Two ids are kept: 21 from the lesson and 5 from the answer's outer id. Both are needed, as the
  // start path below is built as quiz-start/5/21.
  EXPECT_EQ(quiz().quizDetailsId(), 5);
  EXPECT_EQ(server.requestsTo("/api/get-lesson-quiz-details/21")[0].header("Authorization"), "Bearer null");
  // The time is 3 with type 0, so the line counts per question.
  EXPECT_EQ(quiz().quizTimeLine(), "Quiz Time: 3 minute(s) per question");

  server.answer("/api/quiz-start/5/21", 200, R"({"success":true,"data":{"id":77,"start_at":"2024-01-01 10:00:00"}})");
  EXPECT_TRUE(QCoro::waitFor(quiz().startQuizFromLesson()));
  EXPECT_EQ(server.requestsTo("/api/quiz-start/5/21")[0].method, "POST");
  EXPECT_EQ(server.requestsTo("/api/quiz-start/5/21")[0].header("Authorization"), "Bearer tok-abc-123");
  // A start is refused by the body as well as by the status: the first answer is a 200 with a
  // usable id but success false, the second a 500.
  for (const char* refused : {R"({"success":false,"data":{"id":1,"start_at":"2024-01-01"}})", "{}"}) {
    server.answer("/api/quiz-start/5/21", std::string(refused) == "{}" ? 500 : 200, refused);
    EXPECT_FALSE(QCoro::waitFor(quiz().startQuizFromLesson())) << refused;
    // The flag must drop after a refusal too, otherwise the quiz would look as if it were still
    // starting.
    EXPECT_FALSE(quiz().isStartingQuiz());
  }

  // A quiz lesson whose quiz id is not a whole number cannot start: the error, and nothing asked.
  server.clear();
  QCoro::waitFor(mine().openLesson(3));
  // The count is still the one from lesson 13: the dialog is not asked for again.
  EXPECT_EQ(dialog.count(), 1);
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Error Starting Quiz");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LearningTest, TheLastOpenedLessonIsKeptOnDiskAndTheChipsFollowIt) {
  server.answer("/api/my-courses", 200, myCourses({{6, "Done", "x", 100}, {7, "Half", "y", 40}, {5, "Qt Basics", "z", 0}}));
  QCoro::waitFor(mine().fetchMyCourse());
  auto shown = [&] {
    std::vector<std::int64_t> out;
    for (const auto& c : mine().shownCourseList().items()) out.push_back(c.id);
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{6, 7, 5}));
  // The chip is passed as a plain int, so the enum value is cast. Of the three courses only 7, at
  // 40 percent, lies between the limits.
  mine().setCourseFilter(static_cast<int>(LearningRules::CourseFilter::InProgress));
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{7})) << "course 5 is not started yet";
  EXPECT_EQ(mine().continueLine(5), "");

  // Opening a lesson of course 5 starts it: it names the lesson and passes the chip.
  server.answer("/api/get-course-details/5", 200, kCourse5);
  server.answer("/api/get-lesson-quiz-details/21", 200, R"({"data":{"id":5,"quiz":{"id":21,"title":"Check"}}})");
  mine().setOpenedCourseId(5);
  QCoro::waitFor(mine().getCourseDetails());
  QCoro::waitFor(mine().openLesson(2));
  // The line names the quiz, "Check", and not the lesson's own name "C", as lesson titles do for
  // quizzes.
  EXPECT_EQ(mine().continueLine(5), "Continue: Check");
  // Course 5 is still at 0 percent in the list; its opening alone lets it through, and it keeps
  // its place after 7.
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{7, 5}));
  mine().setRecentFirst(true);
  // Course 5 has an opening time and 7 has none, so 5 moves to the front.
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{5, 7}));
  mine().setCourseFilter(static_cast<int>(LearningRules::CourseFilter::Completed));
  EXPECT_EQ(shown(), (std::vector<std::int64_t>{6}));

  // The search works on the chip's courses.
  CourseClassQuizTabController tabs;
  tabs.onCourseSearchTextChanged("a");
  EXPECT_EQ(tabs.courseResults().count(), 0) << "Qt Basics and Half are not completed";
  // Changing the chip renews the results of a search already under way: the text "a" stays, and
  // the count goes from 0 to 2. "Done" has no "a" in it.
  mine().setCourseFilter(static_cast<int>(LearningRules::CourseFilter::All));
  EXPECT_EQ(tabs.courseResults().count(), 2) << "Qt Basics and Half";

  // On disk: another start of the program finds it.
  const QVariantMap stored = LocalStore::instance().value("lastOpenedLessons").toMap();
  // The map is keyed by the course id as text and holds the lesson's id, 13, not its position 2,
  // so the entry still fits if the lessons change order.
  EXPECT_EQ(stored.value("5").toMap().value("lesson").toLongLong(), 13);
  // This controller is built apart from the registered one and has loaded no course. It can still
  // name the lesson, so the title is kept along with the id.
  MyCourseController later;
  EXPECT_EQ(later.continueLine(5), "Continue: Check");
  EXPECT_EQ(later.lastLesson(5).value("lesson").toLongLong(), 13);
}

TEST_F(LearningTest, TheLastListAndCoursesAreSavedAndShownOutOfReach) {
  server.answer("/api/my-courses", 200, myCourses({{5, "Qt Basics", "z", 30}, {7, "Half", "y", 40}}));
  server.answer("/api/get-course-details/5", 200, kCourse5);
  QCoro::waitFor(mine().fetchMyCourse());
  mine().setOpenedCourseId(5);
  QCoro::waitFor(mine().getCourseDetails());
  // Both flags are false after answers from the server, although those answers have just been
  // written to disk.
  EXPECT_FALSE(mine().savedCopy());
  EXPECT_FALSE(mine().detailsSaved());
  // The copies are the student's: nobody else on the machine reads them.
  for (const QString& name : {QStringLiteral("my-courses.json"), QStringLiteral("course-5.json")}) {
    const QFileInfo saved(QDir(LearningCache::folder()).filePath(name));
    ASSERT_TRUE(saved.exists()) << name.toStdString();
    EXPECT_EQ(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{})
        << name.toStdString();
  }
  // On the folder the execute bit matters as well, since on Unix it is what lets others reach the
  // files inside.
  EXPECT_EQ(QFileInfo(LearningCache::folder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther),
            QFileDevice::Permissions{});

  // The next start of the program shows the saved list at once; the server out of reach, it stays, and
  // the course opens from its saved copy with what the view shows.
  pointAtNothing();
  // The saved list is read while the controller is built: the checks that follow come before any
  // fetch.
  MyCourseController later;
  EXPECT_TRUE(later.savedCopy());
  ASSERT_EQ(later.courseList().count(), 2);
  EXPECT_EQ(later.courseList().items()[1].totalCompletePercentage, 40);
  // The failed fetch sets the Offline reason but leaves the saved rows and their flag in place.
  QCoro::waitFor(later.fetchMyCourse());
  EXPECT_EQ(later.coursesState()->reason(), FailureReason::Offline);
  EXPECT_EQ(later.courseList().count(), 2);
  EXPECT_TRUE(later.savedCopy());
  later.setOpenedCourseId(5);
  QCoro::waitFor(later.getCourseDetails());
  EXPECT_TRUE(later.detailsSaved());
  EXPECT_EQ(later.courseTitle(), "Qt Basics");
  // mine() still holds course 5 as it came from the server, so these comparisons show that the
  // saved copy gives the view the same chapters, files and comments.
  EXPECT_EQ(later.chapters(), mine().chapters());
  EXPECT_EQ(later.files(), mine().files());
  EXPECT_EQ(later.comments(), mine().comments());
  later.setOpenedCourseId(6);
  QCoro::waitFor(later.getCourseDetails());
  EXPECT_FALSE(later.hasCourse()) << "a course never opened has no saved copy";
  EXPECT_FALSE(later.detailsSaved());

  // Back in reach: the answer replaces the saved list (a completion that moved shows at once).
  Deployment d = Deployment::current();
  d.serverOrigin = QString::fromStdString(server.origin());
  Deployment::setCurrent(d);
  server.answer("/api/my-courses", 200, myCourses({{5, "Qt Basics", "z", 90}, {7, "Half", "y", 40}}));
  // This fetch does not ask for replace, but a list that came from disk is replaced anyway. A
  // merge would have kept course 5 at the saved 30 percent instead of 90.
  QCoro::waitFor(later.fetchMyCourse());
  EXPECT_FALSE(later.savedCopy());
  EXPECT_EQ(later.courseList().items()[0].totalCompletePercentage, 90);
  // A refused course answer is not "out of reach": no saved copy stands in for it.
  server.answer("/api/get-course-details/5", 404, "{}");
  // Course 6 was opened last, so 5 is set again. Its saved file exists, which makes the refusal
  // the only reason not to use it.
  later.setOpenedCourseId(5);
  QCoro::waitFor(later.getCourseDetails());
  EXPECT_FALSE(later.detailsSaved());
}

TEST_F(LearningTest, FreeEnrolmentWaitsForTheReloadedCourseList) {
  server.answer("/api/my-courses", 200, myCourses({{1, "A", "x", 0}}));
  QCoro::waitFor(mine().fetchMyCourse());
  server.answer("/api/buy-now", 200, R"({"success":true,"message":"Enrolled"})");
  // The new list has to be ready before buyNow(), which reloads the courses as part of its own
  // run.
  server.answer("/api/my-courses", 200, myCourses({{2, "Free one", "x", 0}, {1, "A", "x", 0}}));
  auto& home = *Registry::find<HomeController>();
  // buyNow() finishes only after the reload, so the list can be checked straight away. Merging
  // into the old list would have given 1, 2; the order 2, 1 shows it was emptied first.
  EXPECT_TRUE(QCoro::waitFor(home.buyNow(2)));
  EXPECT_EQ(listed(), (std::vector<std::int64_t>{2, 1})) << "emptied, then the answer's order";
}

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is built, so the variable must be
  // set before it. With offscreen the tests need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object has to outlive the test run, as the sockets and the waits depend on its
  // event loop.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
