// The quiz family: quiz definitions, the three answer readers from raw text, and the student's
// quiz and course lists. The first byte chooses the reader; the rest is the input.
#include <string_view>

#include "FuzzSupport.h"
#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuestionResultModel.h"
#include "Model/Quiz/Quiz.h"
#include "Model/Quiz/QuizStartModel.h"
#include "NewControllerAndModels/MyCourseModel.h"
#include "NewControllerAndModels/MyQuizModel.h"

namespace {

// Reads the text, writes the record, reads that back and writes it again. The two written forms
// are compared, not the input, because a reader may drop or normalise what it was given. T appears
// in no parameter, so each call must name it.
template <class T, class FromText>
void fromText(std::string_view text, FromText read)
{
    // A record that does not read is a normal outcome for fuzzed input; an exception of another
    // type leaves the function and ends the run.
    try {
        const std::string once = read(text).toJson().dump();
        const std::string twice = T::fromJson(nlohmann::json::parse(once)).toJson().dump();
        if (once != twice)
            fuzz::fault("answer reads back differently", once + "\n" + twice);
    } catch (const vk::RecordError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The three raw-text readers return here; 3 to 7 go on to the decoding.
    switch (data[0] % 8) {
    case 0: fromText<QuizStartModel>(text, quizStartModelFromJson); return 0;
    case 1: fromText<QuizResultModel>(text, quizResultModelFromJson); return 0;
    case 2: fromText<MyQuizResultsModel>(text, myQuizResultsModelFromJson); return 0;
    default: break;
    }
    const auto j = fuzz::decode(data + 1, size - 1);
    if (!j)
        return 0;
    // The same selector again, with 0 to 2 already gone, so default means 7 and runs both list
    // readers on one tree.
    switch (data[0] % 8) {
    case 3: fuzz::roundTrip<Quiz>(*j); break;
    case 4: fuzz::roundTrip<Assign>(*j); break;
    case 5: fuzz::roundTrip<MyQuizModel>(*j); break;
    case 6: fuzz::roundTrip<MyCourseModel>(*j); break;
    default:
        fuzz::readOnly([&] { (void)myQuizModelsFromJson(*j); });
        fuzz::readOnly([&] { (void)myCourseModelsFromJson(*j); });
        break;
    }
    return 0;
}
