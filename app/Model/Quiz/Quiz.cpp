/*
 * Reads a quiz definition with its questions and answer options, and writes it back as ordered
 * JSON. A quiz holds a list of assignments, each assignment wraps one question, and each question
 * holds its options. The assignment list may be unset, but an assignment must contain its question
 * and a question must contain its option list. A failure deep in this tree travels up through the
 * readers uncaught, so it also stops whatever record embeds the quiz, such as a lesson or a
 * course.
 */
#include "Model/Quiz/Quiz.h"

using namespace vk;

// One answer choice of a question. Its status becomes a plain integer while active_status stays
// raw JSON, so the two cannot be compared without converting the second. The timestamps are
// optional, unlike the start time of a quiz attempt.
QuestionMu QuestionMu::fromJson(const Json& j)
{
    requireObject(j, "option");
    QuestionMu q;
    q.id = any(j, "id");
    q.title = text(j, "title");
    q.status = intByText(j, "status");
    q.activeStatus = any(j, "active_status");
    q.createdAt = dateTimeOpt(j, "created_at");
    q.updatedAt = dateTimeOpt(j, "updated_at");
    q.questionBankId = any(j, "question_bank_id");
    q.createdBy = any(j, "created_by");
    q.updatedBy = any(j, "updated_by");
    return q;
}

OJson QuestionMu::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["title"] = out(title);
    // Written directly as an integer, so there is no unset state for this field on output.
    o["status"] = status;
    o["active_status"] = out(activeStatus);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["question_bank_id"] = out(questionBankId);
    o["created_by"] = out(createdBy);
    o["updated_by"] = out(updatedBy);
    return o;
}

// Marks are converted to a number for use in sums, while fields such as trueFalse, suitable_words
// and image keep whatever JSON kind they arrive with.
QuestionBank QuestionBank::fromJson(const Json& j)
{
    requireObject(j, "question_bank");
    QuestionBank q;
    q.id = any(j, "id");
    q.type = text(j, "type");
    q.question = text(j, "question");
    q.marks = realByText(j, "marks");
    q.trueFalse = any(j, "trueFalse");
    q.suitableWords = any(j, "suitable_words");
    // This count is not compared with the options read below. With a count of 4 and three entries
    // in question_mu, both facts are kept as they are, so loops should use the size of questionMu.
    q.numberOfOption = intByTextOpt(j, "number_of_option");
    q.qGroupId = any(j, "q_group_id");
    q.categoryId = any(j, "category_id");
    q.subCategoryId = any(j, "sub_category_id");
    q.activeStatus = any(j, "active_status");
    q.createdAt = dateTimeOpt(j, "created_at");
    q.updatedAt = dateTimeOpt(j, "updated_at");
    q.userId = any(j, "user_id");
    q.image = any(j, "image");
    auto options = listOf<QuestionMu>(j, "question_mu");
    // Only a missing list is refused. An empty one is accepted, which leaves room for questions
    // that offer no choices.
    if (!options)
        throw RecordError("question_mu: missing list");
    // The vector is moved out of the optional, so options must not be used after this line.
    q.questionMu = std::move(*options);
    return q;
}

OJson QuestionBank::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["type"] = out(type);
    o["question"] = out(question);
    o["marks"] = marks;
    o["trueFalse"] = out(trueFalse);
    o["suitable_words"] = out(suitableWords);
    o["number_of_option"] = out(numberOfOption);
    o["q_group_id"] = out(qGroupId);
    o["category_id"] = out(categoryId);
    o["sub_category_id"] = out(subCategoryId);
    o["active_status"] = out(activeStatus);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["user_id"] = out(userId);
    o["image"] = out(image);
    // Created as an array up front, since a default JSON value is null and would stay null if the
    // loop added nothing. A question without options therefore writes [].
    OJson options = OJson::array();
    for (const auto& m : questionMu)
        options.push_back(m.toJson());
    o["question_mu"] = std::move(options);
    return o;
}

// Links a quiz to a question. The question_bank_id and the id inside the nested question are read
// independently, and no check makes them agree.
Assign Assign::fromJson(const Json& j)
{
    requireObject(j, "assign");
    Assign a;
    a.id = any(j, "id");
    a.createdAt = dateTimeOpt(j, "created_at");
    a.updatedAt = dateTimeOpt(j, "updated_at");
    a.onlineExamId = any(j, "online_exam_id");
    a.questionBankId = any(j, "question_bank_id");
    a.createdBy = any(j, "created_by");
    a.updatedBy = any(j, "updated_by");
    // The nested question is mandatory here, so a link that carries only an id is not enough to
    // read the quiz.
    a.questionBank = objectRequired<QuestionBank>(j, "question_bank");
    return a;
}

OJson Assign::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["created_at"] = out(createdAt);
    o["updated_at"] = out(updatedAt);
    o["online_exam_id"] = out(onlineExamId);
    o["question_bank_id"] = out(questionBankId);
    o["created_by"] = out(createdBy);
    o["updated_by"] = out(updatedBy);
    o["question_bank"] = outObject(questionBank);
    return o;
}

// The status flags and settings are read as optional integers, not booleans. Code must separate
// unset from 0, since an unset setting says nothing about whether the feature is off.
Quiz Quiz::fromJson(const Json& j)
{
    requireObject(j, "quiz");
    Quiz q;
    q.id = any(j, "id");
    q.title = text(j, "title");
    // The condition asks whether a number was obtained, not whether it is nonzero, so a percentage
    // of 0 is still stored. The number is then turned back into text, giving the member one form
    // whichever way the input spelled it. Without a number, the member keeps its default.
    if (auto p = lenientReal(field(j, "percentage")))
        q.percentage = realText(*p);
    q.instruction = text(j, "instruction");
    q.status = intByTextOpt(j, "status");
    q.isTaken = intByTextOpt(j, "is_taken");
    q.isClosed = intByTextOpt(j, "is_closed");
    q.isWaiting = intByTextOpt(j, "is_waiting");
    q.isRunning = intByTextOpt(j, "is_running");
    q.activeStatus = intByTextOpt(j, "active_status");
    q.categoryId = any(j, "category_id");
    q.subCategoryId = any(j, "sub_category_id");
    q.courseId = any(j, "course_id");
    q.createdBy = any(j, "created_by");
    q.updatedBy = any(j, "updated_by");
    q.randomQuestion = intByTextOpt(j, "random_question");
    q.losingFocusAcceptanceNumber = intByTextOpt(j, "losing_focus_acceptance_number");
    q.questionTimeType = intByTextOpt(j, "question_time_type");
    q.questionTime = intByTextOpt(j, "question_time");
    q.questionReview = intByTextOpt(j, "question_review");
    q.showResultEachSubmit = intByTextOpt(j, "show_result_each_submit");
    q.multipleAttend = intByTextOpt(j, "multiple_attend");
    // Pulls in the whole question tree, so this is the step where a question without its options
    // makes the quiz fail.
    q.assign = listOf<Assign>(j, "assign");
    return q;
}

OJson Quiz::toJson() const
{
    OJson o;
    o["id"] = out(id);
    o["title"] = out(title);
    // Written as the member stands, without the out helper used for the optional fields around it.
    o["percentage"] = percentage;
    o["instruction"] = out(instruction);
    o["status"] = out(status);
    o["is_taken"] = out(isTaken);
    o["is_closed"] = out(isClosed);
    o["is_waiting"] = out(isWaiting);
    o["is_running"] = out(isRunning);
    o["active_status"] = out(activeStatus);
    o["category_id"] = out(categoryId);
    o["sub_category_id"] = out(subCategoryId);
    o["course_id"] = out(courseId);
    o["created_by"] = out(createdBy);
    o["updated_by"] = out(updatedBy);
    o["random_question"] = out(randomQuestion);
    o["question_time_type"] = out(questionTimeType);
    o["question_time"] = out(questionTime);
    o["question_review"] = out(questionReview);
    o["show_result_each_submit"] = out(showResultEachSubmit);
    o["multiple_attend"] = out(multipleAttend);
    o["assign"] = outListOrNull(assign);
    return o;
}
