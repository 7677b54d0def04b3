/*
 * Reads the answer to a quiz start from text into a record and writes it back as ordered JSON. The
 * free function decodes the text and hands the tree to QuizStartModel::fromJson, which has QData
 * read the nested attempt. The toJson methods assign keys in a fixed order, which ordered_json
 * keeps in its output.
 */
#include "Model/Quiz/QuizStartModel.h"

using namespace vk;

QData QData::fromJson(const Json& j)
{
    requireObject(j, "data");
    QData d;
    d.userId = any(j, "user_id");
    // A null is skipped before textForm, so the id stays empty and cannot be mistaken for a real
    // text.
    if (const Json& v = field(j, "course_id"); !v.is_null())
        d.courseId = textForm(v);
    if (const Json& v = field(j, "quiz_id"); !v.is_null())
        d.quizId = textForm(v);
    d.quizType = any(j, "quiz_type");
    d.startAt = dateTime(j, "start_at");
    d.endAt = any(j, "end_at");
    d.duration = any(j, "duration");
    d.id = any(j, "id");
    return d;
}

OJson QData::toJson() const
{
    OJson o;
    o["user_id"] = out(userId);
    o["course_id"] = out(courseId);
    o["quiz_id"] = out(quizId);
    o["quiz_type"] = out(quizType);
    o["start_at"] = out(startAt);
    o["end_at"] = out(endAt);
    o["duration"] = out(duration);
    o["id"] = out(id);
    return o;
}

QuizStartModel QuizStartModel::fromJson(const Json& j)
{
    requireObject(j, "quiz start");
    QuizStartModel m;
    m.success = jsonBool(j, "success");
    m.data = objectRequired<QData>(j, "data");
    return m;
}

OJson QuizStartModel::toJson() const
{
    OJson o;
    o["success"] = out(success);
    o["data"] = outObject(data);
    return o;
}

QuizStartModel quizStartModelFromJson(std::string_view text)
{
    return QuizStartModel::fromJson(parseText(text));
}
