// Realistic server answers are read and written back; the written JSON text (key order included)
// must equal the expected file next to the answer (<name>.expected.json).
// Run with VELLORA_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate change.
#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "Model/Cart/CartList.h"
#include "Model/Cart/Country.h"
#include "Model/Cart/MyAddress.h"
#include "Model/Cart/PayTMResponseModel.h"
#include "Model/Cart/PaymentListModel.h"
#include "Model/Cart/StripeIntentResponse.h"
#include "Model/Course/CourseMain.h"
#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuestionResultModel.h"
#include "Model/Quiz/QuizStartModel.h"
#include "Model/Settings/Language.h"
#include "Model/Settings/Setting.h"
#include "Model/User/User.h"
#include "NewControllerAndModels/Category.h"
#include "NewControllerAndModels/MyClassModel.h"
#include "NewControllerAndModels/MyCourseModel.h"
#include "NewControllerAndModels/MyQuizModel.h"
#include "TestSupport.h"

using nlohmann::json;
using nlohmann::ordered_json;
using namespace records_test;

namespace {

// Starting from an explicit array matters for an empty vector: it is written as [], where a
// default-made ordered_json would be dumped as null and differ from the expected file.
template <class T>
ordered_json writeAll(const std::vector<T>& items)
{
    ordered_json a = ordered_json::array();
    for (const auto& i : items)
        a.push_back(i.toJson());
    return a;
}

// One row of the table: the fixture is both the source of the file names and of the test name, and
// the function hides how the answer is unwrapped. It takes raw text because some readers parse the
// text themselves while others need a part of the parsed tree.
struct GoldenCase {
    const char* fixture;  // relative to tests/data, without .json
    std::function<ordered_json(const std::string& answerText)> readAndWrite;
};

// The lookup of "data" runs on a temporary that is not const, so for an answer object without that
// key the library adds a null and the reader is handed null. The quiz-start, quiz-result-preview,
// my-quiz-results, stripe-intent, paytm-token and settings rows hand over the whole answer
// instead.
const GoldenCase kCases[] = {
    {"course/course-details", [](const std::string& t) { return CourseMain::fromJson(json::parse(t)["data"]).toJson(); }},
    {"class/class-details", [](const std::string& t) { return CourseMain::fromJson(json::parse(t)["data"]).toJson(); }},
    {"quiz/quiz-details", [](const std::string& t) { return CourseMain::fromJson(json::parse(t)["data"]).toJson(); }},
    {"quiz/quiz-start", [](const std::string& t) { return quizStartModelFromJson(t).toJson(); }},
    {"quiz/quiz-result-preview", [](const std::string& t) { return quizResultModelFromJson(t).toJson(); }},
    {"quiz/my-quiz-results", [](const std::string& t) { return myQuizResultsModelFromJson(t).toJson(); }},
    {"lists/top-categories", [](const std::string& t) { return writeAll(topCategoryFromArray(json::parse(t)["data"])); }},
    {"lists/my-courses", [](const std::string& t) { return writeAll(myCourseModelsFromJson(json::parse(t)["data"])); }},
    {"lists/my-quizzes", [](const std::string& t) { return writeAll(myQuizModelsFromJson(json::parse(t)["data"])); }},
    {"lists/my-classes", [](const std::string& t) { return writeAll(myClassModelsFromJson(json::parse(t)["data"])); }},
    {"lists/languages", [](const std::string& t) { return LanguageList::fromJson(json::parse(t)["data"]).toJson(); }},
    {"cart/cart-list", [](const std::string& t) { return writeAll(vk::readArray<CartList>(json::parse(t)["data"])); }},
    {"cart/billing-address", [](const std::string& t) { return writeAll(vk::readArray<MyAddress>(json::parse(t)["data"])); }},
    {"cart/payment-gateways", [](const std::string& t) { return writeAll(paymentListFromJson(json::parse(t)["data"])); }},
    {"cart/countries", [](const std::string& t) { return CountryList::fromJson(json::parse(t)["data"]).toJson(); }},
    {"cart/stripe-intent", [](const std::string& t) { return stripeIntentResponseFromJson(t).toJson(); }},
    {"cart/paytm-token", [](const std::string& t) { return payTMResponseModelFromJson(t).toJson(); }},
    {"user/user", [](const std::string& t) { return User::fromJson(json::parse(t)["data"]).toJson(); }},
    {"settings/settings", [](const std::string& t) { return Setting::fromJson(json::parse(t)).toJson(); }},
    {"settings/get-lang", [](const std::string& t) { return LanguageData::fromJson(json::parse(t)["data"]).toJson(); }},
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

// Runs once per row of kCases. The comparison is on bytes, so a changed key order, number format
// or indent fails it even when the JSON means the same.
TEST_P(Golden, ReadsAndWritesBackAsExpected)
{
    const GoldenCase& c = GetParam();
    const std::string answer = readFile(dataPath(std::string(c.fixture) + ".json"));
    // readFile gives empty text for a file it cannot open, so this stops a missing fixture here
    // with its name instead of in the JSON parser.
    ASSERT_FALSE(answer.empty()) << "missing fixture " << c.fixture;
    // The final newline is part of the compared text, so an expected file edited by hand must end
    // with one too.
    const std::string written = c.readAndWrite(answer).dump(2) + "\n";
    const std::string expectedPath = dataPath(std::string(c.fixture) + ".expected.json");
    // The presence of the variable decides, not its value: setting it to 0 rewrites the files as
    // well.
    if (std::getenv("VELLORA_UPDATE_GOLDEN")) {
        // Binary mode keeps the newlines as they are, matching the binary read in readFile. The
        // temporary stream is closed at the end of the statement, so the file is complete before
        // the skip.
        std::ofstream(expectedPath, std::ios::binary) << written;
        // The skip also returns from the test, so a rewritten case is reported as skipped and not
        // as passed.
        GTEST_SKIP() << "rewrote " << expectedPath;
    }
    EXPECT_EQ(readFile(expectedPath), written) << c.fixture;
}

// Makes the last part of the test name from the fixture path, "cart/cart-list" giving
// "cart_cart_list". Names must be unique within the suite, so two fixtures may not differ in
// punctuation alone.
std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    std::string n = info.param.fixture;
    // The cast in the loop is needed because isalnum is undefined for negative char values.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// A single case can be picked with a filter such as
// Records/Golden.ReadsAndWritesBackAsExpected/cart_cart_list.
INSTANTIATE_TEST_SUITE_P(Records, Golden, ::testing::ValuesIn(kCases), caseName);

}  // namespace
