/*
 * Reads the reply that lists a student's quiz attempts and writes it back as ordered JSON. Control
 * runs from the text entry point through parsing to the outer reply, then to each attempt and the
 * score lines inside it. The attempt list must be present, while the score lines of an attempt may
 * be unset. Errors are not caught here, so one bad attempt fails the whole reply and the caller
 * has to handle the exception.
 */
#include "Model/Quiz/MyQuizResultsModel.h"

using namespace vk;

// Counts, scores and marks are kept as raw JSON, with no arithmetic or cross-checking. Totals that
// disagree pass through unchanged, and callers must convert the values before comparing a score
// with a pass mark.
Result Result::fromJson(const Json& j)
{
    requireObject(j, "result");
    Result r;
    r.quizTestId = any(j, "quiz_test_id");
    r.totalQus = any(j, "totalQus");
    r.date = text(j, "date");
    r.totalAns = any(j, "totalAns");
    r.totalCorrect = any(j, "totalCorrect");
    r.totalWrong = any(j, "totalWrong");
    r.score = any(j, "score");
    r.totalScore = any(j, "totalScore");
    r.passMark = any(j, "passMark");
    r.mark = any(j, "mark");
    r.publish = any(j, "publish");
    r.status = text(j, "status");
    r.textColor = text(j, "text_color");
    return r;
}

OJson Result::toJson() const
{
    OJson o;
    o["quiz_test_id"] = out(quizTestId);
    o["totalQus"] = out(totalQus);
    o["date"] = out(date);
    o["totalAns"] = out(totalAns);
    o["totalCorrect"] = out(totalCorrect);
    o["totalWrong"] = out(totalWrong);
    o["score"] = out(score);
    o["totalScore"] = out(totalScore);
    o["passMark"] = out(passMark);
    o["mark"] = out(mark);
    o["publish"] = out(publish);
    o["status"] = out(status);
    o["text_color"] = out(textColor);
    return o;
}

// The start time is mandatory but the end time is optional, so an attempt without an end can still
// be read. Code computing elapsed time must test endAt first.
MyQuizResultsData MyQuizResultsData::fromJson(const Json& j)
{
    requireObject(j, "attempt");
    MyQuizResultsData d;
    d.id = any(j, "id");
    d.userId = any(j, "user_id");
    d.courseId = any(j, "course_id");
    d.quizId = any(j, "quiz_id");
    d.pass = any(j, "pass");
    d.startAt = dateTime(j, "start_at");
    d.endAt = dateTimeOpt(j, "end_at");
    d.duration = text(j, "duration");
    d.publish = any(j, "publish");
    d.quizType = any(j, "quiz_type");
    d.result = listOf<Result>(j, "result");
    return d;
}

OJson MyQuizResultsData::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["user_id"] = out(userId);
    o["course_id"] = out(courseId);
    o["quiz_id"] = out(quizId);
    o["pass"] = out(pass);
    o["start_at"] = out(startAt);
    o["end_at"] = out(endAt);
    o["duration"] = out(duration);
    o["publish"] = out(publish);
    o["quiz_type"] = out(quizType);
    o["result"] = outList(result);
    return o;
}

MyQuizResultsModel MyQuizResultsModel::fromJson(const Json& j)
{
    requireObject(j, "quiz results");
    MyQuizResultsModel m;
    m.success = jsonBool(j, "success");
    m.data = listOf<MyQuizResultsData>(j, "data");
    // Tests whether a list exists, not whether it has entries. An empty list is accepted and means
    // no attempts, whereas a missing one is an error.
    if (!m.data)
        throw RecordError("data: missing list");
    m.message = text(j, "message");
    return m;
}

OJson MyQuizResultsModel::toJson() const
{
    OJson o;
    o["success"] = out(success);
    o["data"] = outList(data);
    o["message"] = out(message);
    return o;
}

// Parsing and record checks happen in one call, so a failure in either reaches the caller of this
// function.
MyQuizResultsModel myQuizResultsModelFromJson(std::string_view text)
{
    return MyQuizResultsModel::fromJson(parseText(text));
}
