/*
 * Reads the evaluated result of one quiz attempt and writes it back as ordered JSON. The text
 * entry point parses the reply, whose data object holds the attempt and its questions, each with
 * its answer options. The data object, the question list and each option's right flag are
 * mandatory; a failure in one of them ends the read with an exception that is not caught here.
 */
#include "Model/Quiz/QuestionResultModel.h"

using namespace vk;

Option Option::fromJson(const Json& j)
{
    requireObject(j, "option");
    Option o;
    o.title = text(j, "title");
    auto right = jsonBool(j, "right");
    // Checks for presence, not truth: an explicit false passes and is stored, while an option with
    // no flag is rejected instead of silently counting as wrong.
    if (!right)
        throw RecordError("right: missing");
    o.right = *right;
    return o;
}

OJson Option::toJson() const
{
    OJson o;
    o["title"] = out(title);
    o["right"] = right;
    // Derived from right and never read from input, so the two flags always disagree: right = true
    // writes wrong = false.
    o["wrong"] = wrong();
    return o;
}

// Both flags stay optional, so unset is a third state distinct from false; code must not treat a
// missing isWrong as a correct answer.
Question Question::fromJson(const Json& j)
{
    requireObject(j, "question");
    Question q;
    q.qus = text(j, "qus");
    q.type = text(j, "type");
    q.isSubmit = jsonBool(j, "isSubmit");
    q.isWrong = jsonBool(j, "isWrong");
    q.answer = text(j, "answer");
    q.option = listOf<Option>(j, "option");
    return q;
}

OJson Question::toJson() const
{
    OJson o;
    o["qus"] = out(qus);
    o["type"] = out(type);
    o["isSubmit"] = out(isSubmit);
    o["isWrong"] = out(isWrong);
    o["answer"] = out(answer);
    o["option"] = outListOrNull(option);
    return o;
}

Data Data::fromJson(const Json& j)
{
    requireObject(j, "data");
    Data d;
    d.id = any(j, "id");
    d.userId = any(j, "user_id");
    d.courseId = any(j, "course_id");
    d.quizId = any(j, "quiz_id");
    d.createdAt = dateTime(j, "created_at");
    d.pass = any(j, "pass");
    d.startAt = dateTime(j, "start_at");
    d.endAt = dateTimeOpt(j, "end_at");
    d.duration = text(j, "duration");
    d.publish = any(j, "publish");
    d.quizType = any(j, "quiz_type");
    auto questions = listOf<Question>(j, "questions");
    if (!questions)
        throw RecordError("questions: missing list");
    // Must follow the check above, because dereferencing an empty optional is undefined. Moving
    // avoids copying the questions.
    d.questions = std::move(*questions);
    return d;
}

OJson Data::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["user_id"] = out(userId);
    o["course_id"] = out(courseId);
    o["quiz_id"] = out(quizId);
    o["created_at"] = out(createdAt);
    o["pass"] = out(pass);
    o["start_at"] = out(startAt);
    o["end_at"] = out(endAt);
    o["duration"] = out(duration);
    o["publish"] = out(publish);
    o["quiz_type"] = out(quizType);
    // Starts as an explicit array so that an attempt without questions writes [] and not null,
    // which is what a default-constructed JSON value would give.
    OJson qs = OJson::array();
    for (const auto& q : questions)
        qs.push_back(q.toJson());
    o["questions"] = std::move(qs);
    return o;
}

QuizResultModel QuizResultModel::fromJson(const Json& j)
{
    requireObject(j, "quiz result");
    QuizResultModel m;
    m.success = jsonBool(j, "success");
    m.data = objectRequired<Data>(j, "data");
    m.message = text(j, "message");
    return m;
}

OJson QuizResultModel::toJson() const
{
    OJson o;
    o["success"] = out(success);
    o["data"] = outObject(data);
    o["message"] = out(message);
    return o;
}

QuizResultModel quizResultModelFromJson(std::string_view text)
{
    return QuizResultModel::fromJson(parseText(text));
}
