/*
 * Checks how class and quiz records are read from JSON and written back. fromJson turns JSON into
 * a record and throws vk::RecordError when a required value is missing or a value has the wrong
 * type; toJson writes the record with its keys in a set order. The two are not mirror images:
 * absent lists come out as empty arrays, dates change form and some keys are dropped, so the tests
 * look at the record and at its output separately. The failure tables change one place in a valid
 * base record, which ties each failure to a single cause.
 */
#include <gtest/gtest.h>

#include "Model/Class/ClassData.h"
#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuestionResultModel.h"
#include "Model/Quiz/Quiz.h"
#include "Model/Quiz/QuizStartModel.h"
#include "NewControllerAndModels/MyClassModel.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The record is taken by value, so the caller's base stays unchanged. Writing through the pointer
// also creates a member that was absent, which the cases for /host and /duration rely on.
json with(json j, const char* pointer, json value)
{
    j[json::json_pointer(pointer)] = std::move(value);
    return j;
}

// Erases through the parent, because the key has to be removed from the object that holds it.
// Erasing a key that is not there does nothing and returns the record unchanged.
json without(json j, const char* pointer)
{
    const json::json_pointer p(pointer);
    j[p.parent_pointer()].erase(p.back());
    return j;
}

const char* kStamp = "2024-01-01T00:00:00Z";

json baseClass()
{
    json zoom = {{"start_time", kStamp}, {"end_time", kStamp}, {"created_at", kStamp}, {"updated_at", kStamp}};
    json bbb = {{"created_at", kStamp}, {"updated_at", kStamp}, {"lock_settings_lock_on_oin", 1},
        {"lock_settings_sock_on_join_configurable", "x"}, {"lock_settings_lock_on_join", 0},
        {"webcams_only_ror_moderator", true}, {"webcams_only_for_moderator", false}, {"join_via_html5", 1}, {"join_via_html_5", 2}};
    json jitsi = {{"id", 1}, {"created_at", kStamp}, {"updated_at", kStamp}};
    // The inner braces around each meeting make a one-element array, which the /0/ pointers
    // further down depend on. The start date carries a time on purpose, so that its loss on
    // writing can be seen.
    return {{"id", 8}, {"title", {{"en", "Class"}}}, {"start_date", "2024-04-01 18:30:00"}, {"end_date", "2024-06-30"},
        {"zoom_meetings", {zoom}}, {"bbb_meetings", {bbb}}, {"jitsi_meetings", {jitsi}}};
}

TEST(RecordsClass, WritesDatesAloneAndMissingMeetingListsAsEmptyArrays)
{
    const ClassData c = ClassData::fromJson(without(without(baseClass(), "/zoom_meetings"), "/bbb_meetings"));
    // The record still knows that the list was missing. The output below does not, since a missing
    // list and an empty one are both written as [].
    EXPECT_FALSE(c.zoomMeetings.has_value());
    const ordered_json out = c.toJson();
    // The time 18:30:00 is cut off, so reading the output again cannot bring it back.
    EXPECT_EQ(out["start_date"], "2024-04-01");
    EXPECT_EQ(out["end_date"], "2024-06-30");
    EXPECT_EQ(out["zoom_meetings"], ordered_json::array());
    EXPECT_EQ(out["bbb_meetings"], ordered_json::array());
    EXPECT_EQ(out["jitsi_meetings"].size(), 1u);
    EXPECT_TRUE(out["created_at"].is_null());
    EXPECT_EQ(out["title"]["en"], "Class");
}

TEST(RecordsClass, MisspeltBbbKeysAreSeparateFieldsKeptAsRead)
{
    // The meeting is copied out because the ClassData is a temporary that ends with this
    // statement; a reference into it would dangle.
    const BbbMeeting m = ClassData::fromJson(baseClass()).bbbMeetings->at(0);
    // Each pair of similar keys was given different values, 1 against 0 and 1 against 2, so a
    // reader that mixed them up would be caught.
    EXPECT_EQ(m.lockSettingsLockOnOin, 1);
    EXPECT_EQ(m.lockSettingsLockOnJoin, 0);
    EXPECT_EQ(m.lockSettingsSockOnJoinConfigurable, "x");
    EXPECT_EQ(m.joinViaHtml5, 1);
    EXPECT_EQ(m.joinViaHtml_5, 2);
    const ordered_json out = m.toJson();
    EXPECT_EQ(out["lock_settings_lock_on_oin"], 1);
    EXPECT_EQ(out["lock_settings_sock_on_join_configurable"], "x");
    EXPECT_EQ(out["webcams_only_ror_moderator"], true);
    EXPECT_EQ(out["webcams_only_for_moderator"], false);
    // The base sets only nine of these keys; the writer emits the others as well.
    EXPECT_EQ(out.size(), 44u);
}

TEST(RecordsClass, ReadFailures)
{
    // Covers three kinds of rule. Some values must be present, such as a meeting's created_at.
    // Others may be absent but must be valid when given, such as the class's own created_at.
    // Numbers and texts are not converted into each other, and a whole-number field refuses even
    // 45.0.
    const struct {
        const char* what;
        json value;
    } cases[] = {
        {"start_date missing", without(baseClass(), "/start_date")},
        {"end_date number", with(baseClass(), "/end_date", 20240630)},
        {"start_date not a date", with(baseClass(), "/start_date", "next week")},
        {"title text", with(baseClass(), "/title", "Class")},
        {"title array", with(baseClass(), "/title", json::array())},
        {"duration number", with(baseClass(), "/duration", 90)},
        {"host number", with(baseClass(), "/host", 1)},
        {"created_at not a date", with(baseClass(), "/created_at", "x")},
        {"zoom start_time missing", without(baseClass(), "/zoom_meetings/0/start_time")},
        {"zoom end_time null", with(baseClass(), "/zoom_meetings/0/end_time", nullptr)},
        {"zoom meeting_id number", with(baseClass(), "/zoom_meetings/0/meeting_id", 812345)},
        {"bbb created_at missing", without(baseClass(), "/bbb_meetings/0/created_at")},
        {"bbb datetime number", with(baseClass(), "/bbb_meetings/0/datetime", 1712599200)},
        {"jitsi id text", with(baseClass(), "/jitsi_meetings/0/id", "1")},
        {"jitsi duration real", with(baseClass(), "/jitsi_meetings/0/duration", 45.0)},
        {"jitsi duration text", with(baseClass(), "/jitsi_meetings/0/duration", "45")},
        {"jitsi updated_at missing", without(baseClass(), "/jitsi_meetings/0/updated_at")},
        {"meeting list object", with(baseClass(), "/jitsi_meetings", json::object())},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ClassData::fromJson(c.value), vk::RecordError) << c.what;

    // The unchanged base reads without error, so the failures above come from the changed values.
    // Its meeting has no duration, which stays unset and is written as null.
    const JitsiMeeting j = ClassData::fromJson(baseClass()).jitsiMeetings->at(0);
    EXPECT_FALSE(j.duration.has_value());
    EXPECT_TRUE(j.toJson()["duration"].is_null());
}

TEST(RecordsClass, EmptyMeetingRecordsWriteNulls)
{
    // A meeting built in code has none of the values that reading demands. Writing it must give
    // nulls instead of failing.
    EXPECT_TRUE(ZoomMeeting{}.toJson()["start_time"].is_null());
    EXPECT_TRUE(JitsiMeeting{}.toJson()["id"].is_null());
    EXPECT_TRUE(BbbMeeting{}.toJson()["created_at"].is_null());
}

TEST(RecordsMyClass, DefaultsAndAmounts)
{
    const MyClassModel m = MyClassModel::fromJson(json{{"price", 100}});
    EXPECT_EQ(m.id, 0);
    EXPECT_EQ(m.title, "Unknown Title");
    EXPECT_EQ(m.assignedInstructor, "Unknown Instructor");
    // The text is compared because JSON numbers 100 and 100.0 count as equal. Only the dump shows
    // that the amount became a real.
    EXPECT_EQ(m.toJson()["price"].dump(), "100.0");
    EXPECT_EQ(m.toJson()["purchase_price"].dump(), "0.0");
    // Reading is strict here: digits in quotes are no number, true is no amount, and 1.0 is no
    // integer although its value is whole.
    for (const char* bad : {R"({"id": "1"})", R"({"id": 1.0})", R"({"price": "100"})", R"({"discount_price": true})",
             R"({"title": 1})"})
        EXPECT_THROW(MyClassModel::fromJson(json::parse(bad)), vk::RecordError) << bad;
    // One bad element fails the whole list; the good first one is not returned alone.
    EXPECT_THROW(myClassModelsFromJson(json::parse(R"([{"id": 1}, {"id": "2"}])")), vk::RecordError);
}

TEST(RecordsQuiz, PercentageIsKeptAsARealText)
{
    // Numbers and numeric texts end up in the same form, so 50 and "50" both become "50.0".
    // Whatever cannot be read as a number becomes the four-letter text "null", not a JSON null.
    const struct {
        const char* jsonText;
        const char* stored;
    } cases[] = {{"50", "50.0"}, {"\"50\"", "50.0"}, {"\"62.5\"", "62.5"}, {"33.3", "33.3"}, {"null", "null"},
        {"\"abc\"", "null"}, {"true", "null"}, {"\"\"", "null"}};
    for (const auto& c : cases) {
        const Quiz q = Quiz::fromJson(json{{"percentage", json::parse(c.jsonText)}});
        EXPECT_EQ(q.percentage, c.stored) << c.jsonText;
        EXPECT_EQ(q.toJson()["percentage"], c.stored);
    }
    // A missing key gives the same text as an unreadable value.
    EXPECT_EQ(Quiz::fromJson(json::object()).percentage, "null");
}

TEST(RecordsQuiz, IntegerFieldsAndTheAbsenceLimit)
{
    // Integer fields of a quiz accept digits in quotes, unlike those of MyClassModel. A null
    // leaves the field unset.
    const Quiz q = Quiz::fromJson(json{{"random_question", "1"}, {"losing_focus_acceptance_number", 2}, {"question_time", nullptr}});
    EXPECT_EQ(q.randomQuestion, 1);
    EXPECT_EQ(q.losingFocusLimit(), 2);
    EXPECT_FALSE(q.questionTime.has_value());
    const ordered_json out = q.toJson();
    EXPECT_FALSE(out.contains("losing_focus_acceptance_number"));
    // The limit is read but not written, so a round trip loses it: the 2 read above comes back as
    // the default 5.
    EXPECT_EQ(Quiz::fromJson(json::parse(out.dump())).losingFocusLimit(), 5);
    EXPECT_TRUE(out["assign"].is_null());
    EXPECT_FALSE(q.assign.has_value());

    // Quoted digits must form a whole number, so "1.0" fails just as 1.5 does.
    for (const char* bad : {R"({"status": "1.0"})", R"({"is_taken": 1.5})", R"({"question_time": "ten"})",
             R"({"random_question": true})", R"({"title": 3})", R"({"instruction": {}})", R"({"assign": {}})"})
        EXPECT_THROW(Quiz::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

TEST(RecordsQuiz, QuestionRecordsRequireTheirParts)
{
    // Marks and status are given as text here to show that both are converted, to 2.5 and 1.
    const json goodBank = json::parse(R"({"type": "M", "marks": "2.5", "question_mu": [{"id": 1, "status": "1"}]})");
    const QuestionBank b = QuestionBank::fromJson(goodBank);
    EXPECT_EQ(b.marks, 2.5);
    EXPECT_EQ(b.questionMu.at(0).status, 1);
    EXPECT_EQ(b.toJson()["marks"].dump(), "2.5");

    // The option list has to be present and be a list, so a missing key and a null both fail.
    // Marks must be there and be numeric.
    EXPECT_THROW(QuestionBank::fromJson(without(goodBank, "/question_mu")), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(with(goodBank, "/question_mu", nullptr)), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(without(goodBank, "/marks")), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(with(goodBank, "/marks", "two")), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(with(goodBank, "/number_of_option", "2.0")), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(with(goodBank, "/question_mu/0/status", nullptr)), vk::RecordError);
    EXPECT_THROW(QuestionBank::fromJson(with(goodBank, "/created_at", "2024/01/01")), vk::RecordError);
    EXPECT_THROW(Assign::fromJson(json{{"id", 1}}), vk::RecordError);
    EXPECT_THROW(Assign::fromJson(json{{"id", 1}, {"question_bank", nullptr}}), vk::RecordError);
    // The same id with a good bank is accepted, so the two failures before it come from the bank
    // alone.
    EXPECT_NO_THROW(Assign::fromJson(json{{"id", 1}, {"question_bank", goodBank}}));
}

TEST(RecordsQuizAnswers, StartModel)
{
    // This reader takes raw text, so broken JSON has to surface as the same RecordError as a bad
    // value. The last cases below check that.
    const QuizStartModel m = quizStartModelFromJson(
        R"({"success": true, "data": {"course_id": 12, "quiz_id": 9.0, "start_at": "2024-04-02 08:15:30", "id": 77}})");
    // Ids are kept as text in the form the number had, so 9.0 becomes "9.0" and not "9".
    EXPECT_EQ(m.data->courseId, "12");
    EXPECT_EQ(m.data->quizId, "9.0");
    EXPECT_EQ(m.data->id, 77);
    // A date with a space is written with a T and three digits of milliseconds, and without a
    // zone.
    EXPECT_EQ(m.toJson()["data"]["start_at"], "2024-04-02T08:15:30.000");
    for (const char* bad : {R"({"success": true})", R"({"success": "yes", "data": {"start_at": "2024-01-01"}})",
             R"({"data": {"start_at": null}})", R"({"data": {"start_at": 1711958400}})", R"([1])", "not json", ""})
        EXPECT_THROW(quizStartModelFromJson(bad), vk::RecordError) << bad;
}

TEST(RecordsQuizAnswers, ResultPreview)
{
    const json base = json::parse(R"({"success": true, "message": "ok", "data": {
        "created_at": "2024-04-02T08:15:30Z", "start_at": "2024-04-02T08:15:30Z", "duration": "12.5",
        "questions": [{"type": "M", "option": [{"title": "a", "right": true}, {"title": "b", "right": false}]},
                      {"type": "S", "answer": "x"}]}})");
    const QuizResultModel m = QuizResultModel::fromJson(base);
    EXPECT_TRUE(m.data->questions[0].option->at(0).right);
    // The answer holds no "wrong" key. It is derived as the opposite of right, and the writer adds
    // it to the output.
    EXPECT_TRUE(m.data->questions[0].option->at(1).wrong());
    EXPECT_FALSE(m.data->questions[1].option.has_value());
    EXPECT_EQ(m.toJson()["data"]["questions"][0]["option"][1]["wrong"], true);
    // The end may be missing and is then written as null, while a null start is refused below.
    EXPECT_TRUE(m.toJson()["data"]["end_at"].is_null());

    // The duration of a result is text, so "12.5" passes in the base and the number 12.5 fails. An
    // option's right must be a real boolean, not 1 or null.
    const struct {
        const char* what;
        json value;
    } cases[] = {
        {"option without right", without(base, "/data/questions/0/option/0/right")},
        {"option right null", with(base, "/data/questions/0/option/0/right", nullptr)},
        {"option right number", with(base, "/data/questions/0/option/0/right", 1)},
        {"duration number", with(base, "/data/duration", 12.5)},
        {"questions missing", without(base, "/data/questions")},
        {"created_at missing", without(base, "/data/created_at")},
        {"start_at null", with(base, "/data/start_at", nullptr)},
        {"isSubmit text", with(base, "/data/questions/1/isSubmit", "true")},
        {"data missing", without(base, "/data")},
        {"message number", with(base, "/message", 1)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(QuizResultModel::fromJson(c.value), vk::RecordError) << c.what;
}

TEST(RecordsQuizAnswers, AttemptList)
{
    const MyQuizResultsModel m = myQuizResultsModelFromJson(
        R"({"success": true, "data": [{"id": 1, "start_at": "2024-04-02T08:15:30Z"}], "message": null})");
    EXPECT_FALSE(m.data->at(0).result.has_value());
    EXPECT_EQ(m.toJson()["data"][0]["result"], ordered_json::array());
    // An empty model writes an empty list, although the reader does not accept a null or missing
    // data.
    EXPECT_EQ(MyQuizResultsModel{}.toJson()["data"], ordered_json::array());
    // In the last case the attempt's own date is good, so it is the entry inside result that fails
    // the whole read.
    for (const char* bad : {R"({"success": true})", R"({"data": null})", R"({"data": [{"id": 1}]})",
             R"({"data": [{"start_at": "2024-01-01", "result": [{"status": 0}]}]})"})
        EXPECT_THROW(myQuizResultsModelFromJson(bad), vk::RecordError) << bad;
}

}  // namespace
