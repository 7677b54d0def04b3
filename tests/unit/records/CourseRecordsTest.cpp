/*
 * Checks the full course record with everything nested in it, and the short course used in lists.
 * CourseMain::fromJson hands chapters, lessons, quizzes, the class and the other parts to their
 * own readers, and an error in one of them stops the whole course. The reader and the writer use
 * different names for some keys, so output must be mapped back before it can be read again. Most
 * tests change one place in a small valid course, while the round trip uses a stored server
 * answer.
 */
#include <gtest/gtest.h>

#include "Model/Course/CourseMain.h"
#include "NewControllerAndModels/Course.h"
#include "TestSupport.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A small valid course with one of every nested record.
json baseCourse()
{
    // The rating and the teacher stand under the reader's keys, "reveiw" and "instructors"; the
    // writer calls them "review" and "user". Nested records carry the values their readers demand,
    // down to the option status inside a lesson's quiz, so the failure cases can take away one at
    // a time.
    return json::parse(R"({
      "id": 1, "title": "Course", "reveiw": 4, "instructors": {"id": 2, "name": "Ann"},
      "chapters": [{"id": 1, "name": "One"}],
      "lessons": [{"id": 1, "name": "L", "new_video_url": "https://v/1", "is_lock": 0, "is_quiz": 0,
                   "quiz": [{"id": 5, "assign": [{"id": 1, "question_bank": {"marks": 1, "question_mu": [{"id": 1, "status": 1}]}}]}]}],
      "files": [{"id": 1, "fileName": "f.pdf"}],
      "comments": [{"comment": "?", "user": {"id": 3}}],
      "enrolls": [{"user_id": 3, "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"}],
      "reviews": [{"star": 5, "created_at": "2024-01-01T00:00:00Z"}],
      "class": {"start_date": "2024-01-01", "end_date": "2024-02-01",
                "jitsi_meetings": [{"id": 1, "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z"}]},
      "quiz": {"id": 9},
      "course_level": {"id": 1, "title": "Beginner"}
    })");
}

// Works on a copy, so each case starts from the same course. A key the base lacks, such as
// /duration or /requirements, is added.
json with(json j, const char* pointer, json value)
{
    j[json::json_pointer(pointer)] = std::move(value);
    return j;
}

// The last part of the pointer is used as an object key, so this can remove members but not
// elements of an array.
json without(json j, const char* pointer)
{
    const json::json_pointer p(pointer);
    j[p.parent_pointer()].erase(p.back());
    return j;
}

TEST(RecordsCourse, WriterRenamesKeysAndEmitsTheFixedKeyOrder)
{
    // The output type matters: ordered_json keeps the order of insertion, while plain json would
    // sort the keys and hide what the writer did.
    const ordered_json out = CourseMain::fromJson(baseCourse()).toJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // Comparing the whole list catches a key that is missing, added or moved.
    const std::vector<std::string> expected = {"id", "category_id", "subcategory_id", "quiz_id", "class_id", "user_id",
        "lang_id", "title", "slug", "duration", "image", "thumbnail", "price", "discount_price", "publish", "status",
        "level", "review", "trailer_link", "host", "meta_keywords", "meta_description", "about", "special_commission",
        "total_enrolled", "type", "sumRev", "purchasePrice", "enrollCount", "user", "enrolls", "chapters", "lessons",
        "files", "comments", "reviews", "class", "quiz", "course_level", "iap_product_id"};
    EXPECT_EQ(keys, expected);
    // Read from "reveiw" and written under the corrected key.
    EXPECT_EQ(out["review"], 4);
    EXPECT_EQ(out["user"]["name"], "Ann");
    EXPECT_TRUE(out["level"].is_null());
    EXPECT_TRUE(out["iap_product_id"].is_null());
}

TEST(RecordsCourse, KeysReadButNotKeptAreCheckedAndDropped)
{
    // Two kinds of loss are covered. The first three keys vanish from the output altogether, while
    // level and iap_product_id keep their place but are written as null whatever was read.
    json j = baseCourse();
    j["requirements"] = "<p>PC</p>";
    j["outcomes"] = nullptr;
    j["totalCompletePercentage"] = "anything";
    j["level"] = 3;
    j["iap_product_id"] = "com.example.course";
    const ordered_json out = CourseMain::fromJson(j).toJson();
    EXPECT_FALSE(out.contains("requirements"));
    EXPECT_FALSE(out.contains("outcomes"));
    EXPECT_FALSE(out.contains("totalCompletePercentage"));
    EXPECT_TRUE(out["level"].is_null());
    EXPECT_TRUE(out["iap_product_id"].is_null());
    // Being dropped does not excuse a wrong type: these two keys may be text or null, as above,
    // but a number or a list fails the course.
    EXPECT_THROW(CourseMain::fromJson(with(baseCourse(), "/requirements", 1)), vk::RecordError);
    EXPECT_THROW(CourseMain::fromJson(with(baseCourse(), "/outcomes", json::array())), vk::RecordError);
}

TEST(RecordsCourse, DurationIsALenientReal)
{
    // Duration does not fail on a bad value, unlike most fields here. Text is parsed when it is
    // numeric, so "1.5" gives 1.5, and everything else counts as 0, even true.
    const struct {
        const char* jsonText;
        double value;
    } cases[] = {{"\"\"", 0}, {"null", 0}, {"\"abc\"", 0}, {"\"90\"", 90}, {"\"1.5\"", 1.5}, {"45", 45}, {"2.5", 2.5}, {"true", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CourseMain::fromJson(with(baseCourse(), "/duration", json::parse(c.jsonText))).duration, c.value)
            << c.jsonText;
    EXPECT_EQ(CourseMain::fromJson(baseCourse()).duration, 0);  // missing
    // The dump shows the real form; a plain comparison would accept 90 as well.
    EXPECT_EQ(CourseMain::fromJson(with(baseCourse(), "/duration", "90")).toJson()["duration"].dump(), "90.0");
}

TEST(RecordsCourse, DefaultsOfMissingValues)
{
    // No key is required at the top level, so an empty object is a valid course made of defaults.
    const CourseMain c = CourseMain::fromJson(json::object());
    EXPECT_EQ(c.discountPrice, json(0));
    // The price is held as a JSON number in the form it was given. Because 0 and 0.0 compare
    // equal, the integer type of the default needs its own check.
    EXPECT_TRUE(c.discountPrice.is_number_integer());
    EXPECT_EQ(CourseMain::fromJson(json{{"discount_price", nullptr}}).discountPrice, json(0));
    EXPECT_EQ(CourseMain::fromJson(json{{"discount_price", 99.5}}).discountPrice, json(99.5));
    EXPECT_EQ(c.image, "");
    EXPECT_EQ(c.thumbnail, "");
    EXPECT_EQ(c.about, "");
    EXPECT_FALSE(c.chapters.has_value());
    EXPECT_FALSE(c.instructor.has_value());
    const ordered_json out = c.toJson();
    // A missing list is written as [], a missing single record as null.
    EXPECT_EQ(out["chapters"], ordered_json::array());
    EXPECT_EQ(out["reviews"], ordered_json::array());
    EXPECT_TRUE(out["class"].is_null());
    EXPECT_TRUE(out["quiz"].is_null());
    EXPECT_TRUE(out["course_level"].is_null());
    EXPECT_TRUE(out["user"].is_null());
}

TEST(RecordsCourse, ClassMemberRule)
{
    // An array here means that there is no class, whatever it contains. The element in the next
    // case lacks the required dates and would fail if it were read as one.
    EXPECT_FALSE(CourseMain::fromJson(with(baseCourse(), "/class", json::array())).classData.has_value());
    EXPECT_FALSE(CourseMain::fromJson(with(baseCourse(), "/class", json::parse("[{\"id\": 1}]"))).classData.has_value());
    EXPECT_FALSE(CourseMain::fromJson(with(baseCourse(), "/class", nullptr)).classData.has_value());
    EXPECT_TRUE(CourseMain::fromJson(baseCourse()).classData.has_value());
    // Only an object, an array or null is accepted; other values fail instead of counting as no
    // class.
    for (const char* bad : {"\"none\"", "0", "false"})
        EXPECT_THROW(CourseMain::fromJson(with(baseCourse(), "/class", json::parse(bad))), vk::RecordError) << bad;
}

TEST(RecordsCourse, AnyFailureInANestedRecordFailsTheWholeCourse)
{
    // Each case spoils one value at a different depth. The label is printed when the expected
    // error does not come, since the changed JSON alone would be hard to tell apart.
    const struct {
        const char* what;
        json course;
    } cases[] = {
        {"lesson is_lock real", with(baseCourse(), "/lessons/0/is_lock", 1.0)},
        {"lesson is_lock missing", without(baseCourse(), "/lessons/0/is_lock")},
        {"lesson is_quiz missing", without(baseCourse(), "/lessons/0/is_quiz")},
        {"lesson is_lock letters", with(baseCourse(), "/lessons/0/is_lock", "yes")},
        {"lesson name number", with(baseCourse(), "/lessons/0/name", 5)},
        {"lesson quiz not a list", with(baseCourse(), "/lessons/0/quiz", json::object())},
        {"lesson quiz question bank null", with(baseCourse(), "/lessons/0/quiz/0/assign/0/question_bank", nullptr)},
        {"lesson quiz option status missing", without(baseCourse(), "/lessons/0/quiz/0/assign/0/question_bank/question_mu/0/status")},
        {"chapter name number", with(baseCourse(), "/chapters/0/name", 1)},
        {"chapters not a list", with(baseCourse(), "/chapters", "[]")},
        {"chapter element not an object", with(baseCourse(), "/chapters/0", 1)},
        {"file name number", with(baseCourse(), "/files/0/fileName", 1)},
        {"comment user array", with(baseCourse(), "/comments/0/user", json::array())},
        {"comment user text id", with(baseCourse(), "/comments/0/user/id", "3")},
        {"enroll user_id missing", without(baseCourse(), "/enrolls/0/user_id")},
        {"enroll user_id real", with(baseCourse(), "/enrolls/0/user_id", 3.0)},
        {"enroll created_at missing", without(baseCourse(), "/enrolls/0/created_at")},
        {"enroll updated_at not a date", with(baseCourse(), "/enrolls/0/updated_at", "later")},
        {"review star missing", without(baseCourse(), "/reviews/0/star")},
        {"review star letters", with(baseCourse(), "/reviews/0/star", "five")},
        {"review created_at number", with(baseCourse(), "/reviews/0/created_at", 1704067200)},
        {"class start_date missing", without(baseCourse(), "/class/start_date")},
        {"class jitsi id text", with(baseCourse(), "/class/jitsi_meetings/0/id", "1")},
        {"quiz percentage fine but title number", with(baseCourse(), "/quiz/title", 1)},
        {"quiz not an object", with(baseCourse(), "/quiz", json::array())},
        {"course_level id text", with(baseCourse(), "/course_level/id", "1")},
        {"course_level id real", with(baseCourse(), "/course_level/id", 1.5)},
        {"instructors array", with(baseCourse(), "/instructors", json::array())},
        {"instructor name number", with(baseCourse(), "/instructors/name", 7)},
        {"title number", with(baseCourse(), "/title", 12)},
        {"image number", with(baseCourse(), "/image", 12)},
        {"sumRev text", with(baseCourse(), "/sumRev", "9")},
        {"not an object", json::array()},
    };
    // The error must leave CourseMain::fromJson itself; a course without the bad part would not
    // do.
    for (const auto& c : cases)
        EXPECT_THROW(CourseMain::fromJson(c.course), vk::RecordError) << c.what;
}

TEST(RecordsCourse, LessonRules)
{
    json j = baseCourse();
    // The four lessons differ in how they give flags, addresses and duration. The flags are needed
    // in each one, but may be digits in quotes.
    j["lessons"] = json::parse(R"([
      {"is_lock": "1", "is_quiz": 0, "video_url": "https://old/1", "new_video_url": "https://new/1", "duration": 15},
      {"is_lock": 0, "is_quiz": "1"},
      {"is_lock": 0, "is_quiz": 0, "duration": "1H 20", "video_url": "https://only-old"},
      {"is_lock": 0, "is_quiz": 0, "duration": 10.0}
    ])");
    const CourseMain c = CourseMain::fromJson(j);
    // A reference into c, so c has to outlive it. The list is dereferenced unchecked, which holds
    // because the lessons were set just above.
    const auto& l = *c.lessons;
    EXPECT_EQ(l[0].isLock, 1);
    // Both address fields are filled from new_video_url, and the older address is ignored. That is
    // why the third lesson, which has only video_url, ends up with no address at all.
    EXPECT_EQ(l[0].videoUrl, "https://new/1");
    EXPECT_EQ(l[0].newVideoUrl, "https://new/1");
    EXPECT_EQ(l[0].duration, "15");
    EXPECT_EQ(l[1].isQuiz, 1);
    // Durations of lessons are text: a missing one becomes "0", the number 15 becomes "15", 10.0
    // keeps its decimal and free text stays as it is.
    EXPECT_EQ(l[1].duration, "0");
    EXPECT_FALSE(l[1].quiz.has_value());
    EXPECT_EQ(l[2].duration, "1H 20");
    EXPECT_FALSE(l[2].videoUrl.has_value());
    EXPECT_EQ(l[3].duration, "10.0");

    const ordered_json out = l[0].toJson();
    // The old address is gone from the output too, since both keys are written from the new one.
    EXPECT_EQ(out["video_url"], "https://new/1");
    EXPECT_EQ(out["new_video_url"], "https://new/1");
    EXPECT_EQ(out["duration"], "15");
    EXPECT_EQ(out["is_lock"], 1);
    EXPECT_EQ(l[1].toJson()["quiz"], ordered_json::array());
}

TEST(RecordsCourse, ReviewWithoutPictureAndChapterTrailingKeys)
{
    const CourseMain c = CourseMain::fromJson(baseCourse());
    // A missing picture becomes an empty text and is written as such, not as null.
    EXPECT_EQ(c.reviews->at(0).userImage, "");
    EXPECT_EQ(c.reviews->at(0).toJson()["userImage"], "");
    // The star was given as the integer 5 and is kept as a real, which only the dump reveals.
    EXPECT_EQ(c.reviews->at(0).toJson()["star"].dump(), "5.0");
    const ordered_json chapter = c.chapters->at(0).toJson();
    // The base chapter has just an id and a name; the other keys are still written, with
    // updated_at last.
    EXPECT_EQ(chapter.size(), 9u);
    EXPECT_EQ(std::prev(chapter.end()).key(), "updated_at");
    EXPECT_TRUE(chapter["created_at"].is_null());
    // Nulls turn into 0 and an empty text here, although a text or fractional id fails the course.
    const CourseLevel level = CourseLevel::fromJson(json{{"id", nullptr}, {"title", nullptr}});
    EXPECT_EQ(level.id, 0);
    EXPECT_EQ(level.title, "");
}

TEST(RecordsCourse, AWrittenCourseReadsBackToTheSameText)
{
    const json answer = records_test::fixture("course/course-details.json")["data"];
    // The first write already drops and reshapes values, so the second is compared with this text
    // and not with the original answer.
    const ordered_json once = CourseMain::fromJson(answer).toJson();
    // The writer's keys differ from the reader's (review, user); map them back for a second read.
    json again = json::parse(once.dump());
    // Without these two lines the second read would find neither the rating nor the teacher and
    // would write defaults for them. The order of keys in again does not matter, because the
    // writer sets its own.
    again["reveiw"] = again["review"];
    again["instructors"] = again["user"];
    // Comparing texts also catches a changed key order, or a number turning from 1 into 1.0.
    EXPECT_EQ(CourseMain::fromJson(again).toJson().dump(), once.dump());
}

TEST(RecordsShortCourse, DefaultsAndStrictNumbers)
{
    // The default belongs to the class and not to a single record, so it has to be set before the
    // read that depends on it.
    Course::setDefaultImage("https://cdn.example.test/default-course.png");
    const Course c = Course::fromJson(json{{"id", 4}});
    EXPECT_EQ(c.title, "No Title");
    EXPECT_EQ(c.assignedInstructor, "Unknown Instructor");
    EXPECT_EQ(c.image, "https://cdn.example.test/default-course.png");
    EXPECT_EQ(c.price, 0);
    EXPECT_EQ(Course::fromJson(json{{"id", 4}, {"price", 100}, {"discount_price", 79.5}}).discountPrice, 79.5);
    // The second argument is only a fallback; the record's own image wins over it.
    EXPECT_EQ(Course::fromJson(json{{"id", 4}, {"image", "x.png"}}, "other.png").image, "x.png");

    // Only the id is required, as the empty object shows. Numbers are strict: "4" and 4.0 are no
    // ids, and quoted prices fail, unlike the lenient duration of the full course.
    const char* bad[] = {
        R"({})",
        R"({"id": "4"})",
        R"({"id": 4.0})",
        R"({"id": 4, "price": "100"})",
        R"({"id": 4, "discount_price": "0"})",
        R"({"id": 4, "title": 5})",
        R"({"id": 4, "assigned_instructor": ["a"]})",
        R"({"id": 4, "thumbnail": 1})",
        R"({"id": 4, "purchase_price": "100"})",
        R"({"id": 4, "quiz_id": "3"})",
        R"({"id": 4, "quiz_id": 3.5})",
    };
    for (const char* b : bad)
        EXPECT_THROW(Course::fromJson(json::parse(b)), vk::RecordError) << b;
    // Null is treated like a missing value for these optional keys.
    EXPECT_NO_THROW(Course::fromJson(json::parse(R"({"id": 4, "purchase_price": null, "quiz_id": null, "thumbnail": null})")));
}

TEST(RecordsShortCourse, OneBadElementFailsTheWholeList)
{
    EXPECT_EQ(coursesFromJson(json::parse(R"([{"id": 1}, {"id": 2}])")).size(), 2u);
    EXPECT_THROW(coursesFromJson(json::parse(R"([{"id": 1}, {"id": 2, "price": "100"}])")), vk::RecordError);
    // The elements must be objects, and the case below shows that a single object is not accepted
    // as a list of one.
    EXPECT_THROW(coursesFromJson(json::parse(R"([{"id": 1}, 2])")), vk::RecordError);
    EXPECT_THROW(coursesFromJson(json::parse(R"({"id": 1})")), vk::RecordError);
}

}  // namespace
