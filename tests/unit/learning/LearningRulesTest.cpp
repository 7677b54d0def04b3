// The learning dashboard's rules: list merge, search, lesson kinds, chapter totals, the quiz time line and
// the send rule.
#include "HomeController.h"
#include "LearningRules.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace LearningRules;

namespace {
// Only the id is needed to tell courses apart; the defaults let a test spell out just the fields
// it checks. Two courses built with the same id but another title or percentage stand for an old
// and a new copy of one course.
MyCourseModel course(std::int64_t id, const std::string& title, const std::string& instructor = "Sara", int percent = 0) {
  MyCourseModel c;
  c.id = id;
  c.title = title;
  c.assignedInstructor = instructor;
  c.totalCompletePercentage = percent;
  return c;
}
std::vector<std::int64_t> ids(const std::vector<MyCourseModel>& list) {
  std::vector<std::int64_t> out;
  for (const auto& c : list) out.push_back(c.id);
  return out;
}
// The lesson goes through Lesson::fromJson, so the rules see what parsing makes of each field. j
// is taken by value: filling in is_lock changes a copy, and the table row dumped in a failure
// message stays as written.
Lesson lesson(json j) {
  if (!j.contains("is_lock")) j["is_lock"] = 0;
  return Lesson::fromJson(j);
}
}  // namespace

// mergeById changes its first list in place: listed entries stay where they are, and ids new to
// the list are appended in the answer's order. With 1, 2 listed and 2, 3, 1, 4 answered, only 3
// and 4 are added.
TEST(LearningRules, MergeKeepsListedEntriesAndTakesEachIdOnce) {
  struct Case {
    std::vector<std::int64_t> listed, answer, merged;
  };
  // The third row repeats an id inside the answer itself: 5, 5, 6, 5 gives 5, 6, so entries just
  // added count as listed too. The last row shows that an empty answer removes nothing.
  const Case cases[] = {
      {{}, {3, 1, 2}, {3, 1, 2}},
      {{1, 2}, {2, 3, 1, 4}, {1, 2, 3, 4}},
      {{}, {5, 5, 6, 5}, {5, 6}},
      {{7}, {}, {7}},
  };
  for (const Case& c : cases) {
    std::vector<MyCourseModel> list, answer;
    // Listed copies carry 10 percent and answered ones 90, so the percentage tells which copy of a
    // shared id survived the merge.
    for (auto id : c.listed) list.push_back(course(id, "old", "Sara", 10));
    for (auto id : c.answer) answer.push_back(course(id, "new", "Sara", 90));
    mergeById(list, answer);
    EXPECT_EQ(ids(list), c.merged);
    for (const auto& entry : list)
      if (std::find(c.listed.begin(), c.listed.end(), entry.id) != c.listed.end())
        EXPECT_EQ(entry.totalCompletePercentage, 10) << "a listed course keeps its percentage";
  }
  // The first of each id stays and the order is not sorted: 2, 2, 1 becomes 2, 1.
  EXPECT_EQ(ids(uniqueById(std::vector<MyCourseModel>{course(2, "a"), course(2, "b"), course(1, "c")})),
            (std::vector<std::int64_t>{2, 1}));
}

TEST(LearningRules, SearchMatchesCoursesByTitleAndTheOthersByInstructorToo) {
  struct Case {
    const char* title;
    const char* instructor;
    const char* text;
    bool byTitle, byEither;
  };
  // The second row separates the two rules: MATH is found in MATHILDE ROY but not in LINEAR
  // ALGEBRA. The Arabic row matches inside a word, after its article. An empty text matches
  // nothing, though every string contains it, so an empty field is not a search.
  const Case cases[] = {
      {"Calculus I: Applied Mathematics", "Nadia", "math", true, true},
      {"Linear Algebra", "Mathilde Roy", "math", false, true},
      {"الرياضيات للمرحلة الثانوية", "نادية", "رياضيات", true, true},
      {"Python", "Sara", "", false, false},
      {"Python", "Sara", "PYTH", true, true},
      {"Python", "Sara", "java", false, false},
  };
  for (const Case& c : cases) {
    // Both sides are put in upper case before the call. The match functions are handed ready keys,
    // which is how "math" finds "Mathematics".
    const QString t = QString::fromUtf8(c.title).toUpper(), i = QString::fromUtf8(c.instructor).toUpper(),
                  x = QString::fromUtf8(c.text).toUpper();
    EXPECT_EQ(matchesTitle(t, x), c.byTitle) << c.title << " / " << c.text;
    EXPECT_EQ(matchesTitleOrInstructor(t, i, x), c.byEither) << c.title << " / " << c.text;
  }
}

TEST(LearningRules, LessonKindsIconsAndTitles) {
  struct Case {
    json lesson;
    LessonKind kind;
    const char* icon;
    const char* title;
  };
  // is_quiz is decided before the host: a quiz hosted on Youtube or as a PDF is still a Quiz.
  // Hosts compare with their exact case, so "youtube" falls to Other. A quiz takes its title from
  // its first quiz entry and, with an empty array, has none; it does not fall back to the lesson's
  // name "Q". A null name reads as an empty title.
  const Case cases[] = {
      {{{"name", "Intro"}, {"host", "Youtube"}, {"is_quiz", 0}}, LessonKind::Video, "play", "Intro"},
      {{{"name", "Lecture"}, {"host", "VdoCipher"}, {"is_quiz", 0}}, LessonKind::Video, "play", "Lecture"},
      {{{"name", "Notes"}, {"host", "PDF"}, {"is_quiz", 0}}, LessonKind::Pdf, "document", "Notes"},
      {{{"name", "Files"}, {"host", "Zip"}, {"is_quiz", 0}}, LessonKind::OtherFile, "document", "Files"},
      {{{"name", "Doc"}, {"host", "Word document"}, {"is_quiz", 0}}, LessonKind::OtherFile, "document", "Doc"},
      {{{"name", "Sheet"}, {"host", "Excel"}, {"is_quiz", 0}}, LessonKind::OtherFile, "document", "Sheet"},
      {{{"name", "Slides"}, {"host", "PowerPoint"}, {"is_quiz", 0}}, LessonKind::OtherFile, "document", "Slides"},
      {{{"name", "Words"}, {"host", "Text"}, {"is_quiz", 0}}, LessonKind::OtherFile, "document", "Words"},
      {{{"name", "Elsewhere"}, {"host", "Vimeo"}, {"is_quiz", 0}}, LessonKind::Other, "play", "Elsewhere"},
      {{{"name", "Lower"}, {"host", "youtube"}, {"is_quiz", 0}}, LessonKind::Other, "play", "Lower"},
      {{{"name", "Q"}, {"host", "Youtube"}, {"is_quiz", 1}, {"quiz", {{{"id", 4}, {"title", "Check"}}}}},
       LessonKind::Quiz, "quiz", "Check"},
      {{{"name", "Q"}, {"host", "PDF"}, {"is_quiz", 1}, {"quiz", json::array()}}, LessonKind::Quiz, "quiz", ""},
      {{{"name", nullptr}, {"is_quiz", 0}}, LessonKind::Other, "play", ""},
  };
  for (const Case& c : cases) {
    const Lesson l = lesson(c.lesson);
    EXPECT_EQ(lessonKind(l), c.kind) << c.lesson.dump();
    EXPECT_EQ(lessonIcon(l).toStdString(), c.icon) << c.lesson.dump();
    EXPECT_EQ(lessonTitle(l).toStdString(), c.title) << c.lesson.dump();
  }
}

// An id may arrive as a number or as text, but the whole text must be an integer: "8" gives 8,
// while "7a" is not cut down to 7 and 2.5 is not rounded.
TEST(LearningRules, QuizIdsChapterTotalsAndChapterIds) {
  EXPECT_EQ(lessonQuizId(json(7)), 7);
  EXPECT_EQ(lessonQuizId(json("8")), 8);
  for (const json& bad : {json("7a"), json(nullptr), json(2.5), json("")})
    EXPECT_FALSE(lessonQuizId(bad)) << bad.dump();

  struct Total {
    std::vector<std::string> durations;
    const char* text;
  };
  // A duration that is not a plain number adds nothing: 30 + 45 with "1H" is 75 minutes, 01:15.
  // Fractions do not push the total up, so 90.9 and 30 show 02:00. A total of zero gives an empty
  // text, not 00:00.
  const Total totals[] = {{{"30", "45", "1H"}, "01:15"}, {{"", ""}, ""}, {{"1H"}, ""},
                          {{"90.9", "30"}, "02:00"},      {{"0.5"}, ""},  {{"600"}, "10:00"}};
  for (const Total& t : totals)
    EXPECT_EQ(CatalogueRules::chapterTotalText(CatalogueRules::chapterTotalMinutes(t.durations)).toStdString(), t.text);
  // A chapter id matches across number and text, but as written: "3.0" is not chapter 3.
  EXPECT_TRUE(CatalogueRules::sameChapter(json(3), json("3")));
  EXPECT_FALSE(CatalogueRules::sameChapter(json(3), json("3.0")));
}

TEST(LearningRules, QuizTimeLine) {
  auto quiz = [](const json& j) { return std::optional<Quiz>(Quiz::fromJson(j)); };
  struct Case {
    std::optional<Quiz> quiz;
    const char* line;
  };
  // Type 0 picks the per-question unit, as a number or as text; type 1 or a missing type picks the
  // plain one. A missing time leaves its place empty, hence the two spaces in "T:  min". No quiz
  // at all reads the same as an empty one.
  const Case cases[] = {
      {quiz({{"question_time", 10}, {"question_time_type", 1}}), "T: 10 min"},
      {quiz({{"question_time", 2}, {"question_time_type", 0}}), "T: 2 min/q"},
      {quiz({{"question_time", "3"}, {"question_time_type", "0"}}), "T: 3 min/q"},
      {quiz({{"question_time_type", 0}}), "T:  min/q"},
      {quiz(json::object()), "T:  min"},
      {std::nullopt, "T:  min"},
  };
  for (const Case& c : cases) EXPECT_EQ(quizTimeLine(c.quiz, "T", "min", "min/q").toStdString(), c.line);
}

TEST(LearningRules, SendRule) {
  struct Case {
    const char* text;
    bool sending, send;
  };
  // The text needs one character that is not blank, and no send may be under way: "Why?" is
  // refused only because sending is true.
  const Case cases[] = {{"", false, false},   {"   \n\t", false, false}, {"Why? ", false, true},
                        {"Why?", true, false}, {" a ", false, true}};
  for (const Case& c : cases) EXPECT_EQ(canSend(QString::fromUtf8(c.text), c.sending), c.send) << c.text;
}

TEST(LearningRules, ChipsLetThroughByCompletionAndOpening) {
  struct Case {
    int percent;
    qint64 openedAt;
    bool all, inProgress, completed;
  };
  // The limits are 0 and 100. At 0 percent the opening time alone decides whether a course is in
  // progress; from 1 to 99 it no longer matters, and from 100 on the course is completed even if
  // it was opened again.
  const Case cases[] = {
      {0, 0, true, false, false},     // never started
      {0, 1700, true, true, false},   // a lesson opened here, no completion yet
      {1, 0, true, true, false},      {99, 1700, true, true, false},
      {100, 0, true, false, true},    {100, 1700, true, false, true},
      {130, 0, true, false, true},    // more than complete is complete
  };
  for (const Case& c : cases) {
    const CourseProgress p{c.percent, c.openedAt};
    EXPECT_EQ(passes(p, CourseFilter::All), c.all) << c.percent << " " << c.openedAt;
    EXPECT_EQ(passes(p, CourseFilter::InProgress), c.inProgress) << c.percent << " " << c.openedAt;
    EXPECT_EQ(passes(p, CourseFilter::Completed), c.completed) << c.percent << " " << c.openedAt;
  }
}

TEST(LearningRules, ArrangeKeepsListOrderOrPutsTheLastOpenedFirst) {
  // arrange returns positions in this list, not courses. Positions 1 and 5 share the time 300, and
  // 0, 2 and 4 were never opened, so ties must keep list order for the expected results to hold.
  const std::vector<CourseProgress> courses = {{10, 0}, {100, 300}, {0, 0}, {50, 900}, {100, 0}, {20, 300}};
  struct Case {
    CourseFilter filter;
    bool recentFirst;
    std::vector<std::size_t> shown;
  };
  const Case cases[] = {
      {CourseFilter::All, false, {0, 1, 2, 3, 4, 5}},
      {CourseFilter::All, true, {3, 1, 5, 0, 2, 4}},  // 900, then the two at 300 in list order, then the rest
      {CourseFilter::InProgress, false, {0, 3, 5}},
      {CourseFilter::InProgress, true, {3, 5, 0}},
      {CourseFilter::Completed, false, {1, 4}},
      {CourseFilter::Completed, true, {1, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arrange(courses, c.filter, c.recentFirst), c.shown)
        << static_cast<int>(c.filter) << " recent " << c.recentFirst;
  EXPECT_TRUE(arrange({}, CourseFilter::All, true).empty());
}

TEST(LearningRules, ContinueFindsTheLessonByIdAndNamesIt) {
  CourseMain course;
  course.lessons = std::vector<Lesson>(3);
  (*course.lessons)[0].id = 11;
  (*course.lessons)[1].id = "12";  // an id given as text is not the lesson 12 the card remembers
  (*course.lessons)[2].id = 13;
  EXPECT_EQ(lessonIndexOf(course, 13), 2);
  EXPECT_EQ(lessonIndexOf(course, 11), 0);
  EXPECT_EQ(lessonIndexOf(course, 12), std::nullopt);
  EXPECT_EQ(lessonIndexOf(course, 99), std::nullopt) << "a lesson gone from the course";
  // A course without any lesson list is also looked up without failing.
  EXPECT_EQ(lessonIndexOf(CourseMain{}, 11), std::nullopt);
  EXPECT_EQ(continueLine("Continue", "Limits"), "Continue: Limits");
  EXPECT_EQ(continueLine(QString::fromUtf8("متابعة"), "Limits"), QString::fromUtf8("متابعة: Limits"));
  // A blank title gives an empty line, so the label never stands with nothing after its colon.
  EXPECT_EQ(continueLine("Continue", ""), "");
  EXPECT_EQ(continueLine("Continue", "  "), "");
}

TEST(LearningRules, ListModelRowsAndSearchKeys) {
  MyCourseListModel model;
  model.setItems({course(1, "Calculus", "Nadia", 45), course(2, "Python", "Sara", 0)});
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(0), LearningListModel::PercentRole).toInt(), 45);
  EXPECT_EQ(model.data(model.index(1), LearningListModel::TitleRole).toString(), "Python");
  EXPECT_EQ(model.upperTitle(0), "CALCULUS");
  EXPECT_EQ(model.upperInstructor(1), "SARA");
  MyQuizListModel quizzes;
  MyQuizModel q;
  q.id = 9;
  quizzes.setItems({q});
  // -1 keeps "no completion" apart from a real 0, which the Python course above has.
  EXPECT_EQ(quizzes.data(quizzes.index(0), LearningListModel::PercentRole).toInt(), -1) << "quizzes carry no completion";
}
