/*
 * Pins down how strictly the list, language, cart, payment, user and settings records read JSON,
 * and in places how they write it back. The tests feed small JSON texts to the static readers,
 * check the resulting fields or dumped text, then loop over bad inputs that must end in a
 * vk::RecordError. Failure messages carry the offending input, so a loop entry can be found at
 * once. The tests share no state and may run in any order; the Stripe and settings tests also need
 * their fixture files.
 */
#include <gtest/gtest.h>

#include "Model/Cart/CartList.h"
#include "Model/Cart/Country.h"
#include "Model/Cart/MyAddress.h"
#include "Model/Cart/PayTMResponseModel.h"
#include "Model/Cart/PaymentListModel.h"
#include "Model/Cart/StripeIntentResponse.h"
#include "Model/Settings/Language.h"
#include "Model/Settings/Setting.h"
#include "Model/User/User.h"
#include "NewControllerAndModels/Category.h"
#include "NewControllerAndModels/MyCourseModel.h"
#include "NewControllerAndModels/MyQuizModel.h"
#include "TestSupport.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Categories without courses are left out, but the test for that is on JSON numbers: a text or a
// null in course_count does not count as zero.
TEST(RecordsLists, TopCategoriesDropNumericZeroOnly)
{
    // Ids 1, 3 and 6 hold the three spellings of a numeric zero (0, 0.0, -0.0) and go. Id 2 holds
    // the text "0" and id 5 a null, so both stay, beside id 4 with two courses.
    const auto list = topCategoryFromJson(std::string(R"([
        {"id": 1, "name": "a", "course_count": 0}, {"id": 2, "name": "b", "course_count": "0"},
        {"id": 3, "name": "c", "course_count": 0.0}, {"id": 4, "name": "d", "course_count": 2},
        {"id": 5, "name": "e", "course_count": null}, {"id": 6, "name": "f", "course_count": -0.0}])"));
    std::vector<int> ids;
    for (const auto& c : list)
        ids.push_back(c.id.get<int>());
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 5}));
    // Broken text ("[" and the empty text) must surface as the same error type as a wrong shape,
    // so callers need to catch one type for both.
    for (const char* bad : {"{}", "[1]", R"([{"name": 1}])", "[", ""})
        EXPECT_THROW(topCategoryFromJson(std::string(bad)), vk::RecordError) << bad;
}

// One bad element fails the whole list; it is not skipped with the rest kept.
TEST(RecordsLists, CategoryAndLevelListsValidateEveryElement)
{
    // The second element has null for both keys and still counts as a category, with an empty id
    // instead of a 0.
    const CategoryList cats = CategoryList::fromJson(json::parse(R"([{"id": 1, "name": "a", "courseCount": 3}, {"id": null, "name": null}])"));
    ASSERT_EQ(cats.categories.size(), 2u);
    EXPECT_EQ(cats.categories[0].id, 1);
    EXPECT_FALSE(cats.categories[1].id.has_value());
    for (const char* bad : {R"([{"id": "1"}])", R"([{"name": 2}])", R"([{"courseCount": "3"}])", R"({})"})
        EXPECT_THROW(CategoryList::fromJson(json::parse(bad)), vk::RecordError) << bad;

    // The empty object is a valid level, as none of its keys is required. A null in its place is
    // not, and neither is a null instead of the list.
    EXPECT_NO_THROW(LevelList::fromJson(json::parse(R"([{"id": 1, "title": "Beginner", "courseCount": 2}, {}])")));
    for (const char* bad : {R"([{"id": "1"}])", R"([{"title": 1}])", R"([{"courseCount": 1.5}])", R"([null])", R"(null)"})
        EXPECT_THROW(LevelList::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

TEST(RecordsLists, MyCoursesAndQuizzesUseDefaultsAndStrictIntegers)
{
    // A null id is treated like a missing one and gives the default 0; the missing title gets a
    // visible placeholder text.
    const MyCourseModel c = MyCourseModel::fromJson(json{{"id", nullptr}});
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.title, "Unknown Title");
    EXPECT_EQ(c.totalCompletePercentage, 0);
    // The exact text fixes the key order, the mix of snake and camel case keys, and the number
    // kinds: an id of 0 is written 0, while an amount of 0 is written 0.0.
    EXPECT_EQ(c.toJson().dump(), R"({"id":0,"title":"Unknown Title","image":"","thumbnail":"","price":0.0,"discount_price":0.0,"purchase_price":0.0,"assigned_instructor":"Unknown Instructor","totalCompletePercentage":0})");
    // The price arrives as the integer 10 and is kept as a real, so it goes out as 10.0. Amounts
    // accept both number kinds on input, unlike the ids below.
    const MyQuizModel q = MyQuizModel::fromJson(json{{"quiz_id", 9}, {"price", 10}});
    EXPECT_EQ(q.toJson().dump(), R"({"id":0,"quiz_id":9,"title":"Unknown Title","image":"","thumbnail":"","price":10.0,"discount_price":0.0,"purchase_price":0.0,"assigned_instructor":"Unknown Instructor"})");

    // The JSON type counts and not the value: 1.0 is refused as an id although it is whole, and a
    // percentage of 33.3 is an error, not rounded to 33.
    for (const char* bad : {R"({"id": "1"})", R"({"id": 1.0})", R"({"price": "10"})", R"({"totalCompletePercentage": 33.3})",
             R"({"totalCompletePercentage": "40"})", R"({"image": 0})"})
        EXPECT_THROW(MyCourseModel::fromJson(json::parse(bad)), vk::RecordError) << bad;
    for (const char* bad : {R"({"quiz_id": "9"})", R"({"purchase_price": "0"})"})
        EXPECT_THROW(MyQuizModel::fromJson(json::parse(bad)), vk::RecordError) << bad;
    // The first element is fine, but the text id in the second one fails the call, so no partial
    // list comes back.
    EXPECT_THROW(myCourseModelsFromJson(json::parse(R"([{"id": 1}, {"id": "2"}])")), vk::RecordError);
    // A null is not taken as an empty list here.
    EXPECT_THROW(myQuizModelsFromJson(json(nullptr)), vk::RecordError);
}

// The server may send the flag as a number or as a text, so 1 and "1" both mean right-to-left. The
// real 1.0 and the boolean true do not, and they are not errors either.
TEST(RecordsLanguage, RtlFlagAndTable)
{
    const struct {
        const char* rtl;
        bool isRtl;
    } cases[] = {{"1", true}, {"\"1\"", true}, {"0", false}, {"\"0\"", false}, {"null", false}, {"1.0", false}, {"true", false}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageData::fromJson(json{{"rtl", json::parse(c.rtl)}}).isRtl(), c.isRtl) << c.rtl;
    // A language without the flag reads as left-to-right.
    EXPECT_FALSE(LanguageData::fromJson(json::object()).isRtl());

    // Values in the translation table need not be texts: the number 3 is turned into "3" so that
    // lookups yield a text for it.
    const LanguageData d = LanguageData::fromJson(json::parse(R"({"code": "ar", "lang": {"Cart": "السلة", "Count": 3}})"));
    EXPECT_EQ(d.lang.at("Cart"), "السلة");
    EXPECT_EQ(d.lang.at("Count"), "3");
    // An empty array is not accepted in place of an empty table, so a server that writes an empty
    // map as [] gets an error here.
    EXPECT_THROW(LanguageData::fromJson(json::parse(R"({"lang": []})")), vk::RecordError);
    EXPECT_THROW(LanguageData::fromJson(json::parse(R"({"code": 1})")), vk::RecordError);
}

TEST(RecordsLanguage, ListFailsWholeOnABadIdOrRtl)
{
    // The id may come as digits in a text, here "1", which the cart and course records refuse.
    const LanguageList l = LanguageList::fromJson(json::parse(R"([{"id": "1", "code": "en", "name": "English", "native": "English", "rtl": 0}])"));
    ASSERT_EQ(l.languages.size(), 1u);
    EXPECT_EQ(l.languages[0].native, "English");
    // The entry with an id alone shows that rtl is required in a list, while LanguageData above
    // reads without it. An id of 1.0 fails although "1" is accepted.
    for (const char* bad : {R"([{"id": "x", "rtl": 0}])", R"([{"id": 1, "rtl": "no"}])", R"([{"id": 1}])",
             R"([{"id": 1.0, "rtl": 0}])", R"([{"id": 1, "rtl": 0, "native": 5}])", R"([{"id": 1, "rtl": 0, "name": 5}])"})
        EXPECT_THROW(LanguageList::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

// The price in a cart never fails the read for the kinds tried here: what cannot be read as a
// number becomes 0.
TEST(RecordsCart, PriceIsALenientRealAndTheCourseIsWrittenOnly)
{
    // "1,500" gives 0 and not 1, so a text is taken as a number in full or not at all.
    const struct {
        const char* price;
        double value;
    } cases[] = {{"100", 100}, {"\"50.5\"", 50.5}, {"\"abc\"", 0}, {"null", 0}, {"\"\"", 0}, {"false", 0}, {"\"1,500\"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CartList::fromJson(json{{"id", 1}, {"price", json::parse(c.price)}}).price, c.value) << c.price;
    EXPECT_EQ(CartList::fromJson(json{{"id", 1}}).price, 0);

    // The course object in the input is not read. A course has to be set on the entry afterwards
    // to appear in the output, as the lines below do.
    CartList e = CartList::fromJson(json::parse(R"({"id": 7, "course_id": 12, "course": {"title": "ignored"}})"));
    EXPECT_FALSE(e.course.has_value());
    EXPECT_TRUE(e.toJson()["course"].is_null());
    e.course = CourseMain::fromJson(json{{"title", "Python"}});
    EXPECT_EQ(e.toJson()["course"]["title"], "Python");
    // The missing price was read as 0 and is written as a real, "0.0".
    EXPECT_EQ(e.toJson()["price"].dump(), "0.0");

    // The leniency is limited to the price: the id must be there and be an integer, a text
    // course_id is refused, and so is a number for tracking.
    for (const char* bad : {R"({})", R"({"id": "7"})", R"({"id": 7, "course_id": "12"})", R"({"id": 7, "tracking": 5})"})
        EXPECT_THROW(CartList::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

// The country is the one nested part that must be present, and it must be an object, though an
// empty one will do.
TEST(RecordsCart, BillingAddressNeedsACountryObject)
{
    // The city arrives as a number and is kept as the text "1234".
    const json base = json::parse(R"({"id": 1, "country": {"id": 4, "name": "Algeria"}, "city": 1234})");
    const MyAddress a = MyAddress::fromJson(base);
    EXPECT_EQ(a.city, "1234");
    // A missing city becomes the four-letter text "null", not an empty text, so code that tests
    // for a missing city must compare with that.
    EXPECT_EQ(MyAddress::fromJson(json{{"id", 1}, {"country", json::object()}}).city, "null");
    EXPECT_EQ(MyAddress::fromJson(json{{"id", 1}, {"country", json::object()}, {"city", "Oran"}}).city, "Oran");
    // The inputs fail for a missing, null or text country, a number as country name, a text id, no
    // id, and a number as email, in that order.
    for (const char* bad : {R"({"id": 1})", R"({"id": 1, "country": null})", R"({"id": 1, "country": "DZ"})",
             R"({"id": 1, "country": {"name": 4}})", R"({"id": "1", "country": {}})", R"({"country": {}})",
             R"({"id": 1, "country": {}, "email": 5})"})
        EXPECT_THROW(MyAddress::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

// Gateways that are not on the list are dropped in silence, while a method of the wrong type is an
// error.
TEST(RecordsCart, GatewayWhitelistIsExactAndKeepsServerOrder)
{
    // Case and spaces count: "paypal", "PAYTM" and " Wallet" are dropped, as are "Bkash" and the
    // null. Of 14 entries 9 remain, in the order they were sent.
    const auto kept = paymentListFromJson(json::parse(R"([
        {"method": "Stripe"}, {"method": "paypal"}, {"method": "PayPal"}, {"method": "Bkash"}, {"method": " Wallet"},
        {"method": null}, {"method": "FlutterWave"}, {"method": "Wallet"}, {"method": "PAYTM"}, {"method": "PayTM"},
        {"method": "RazorPay"}, {"method": "PayStack"}, {"method": "Instamojo"}, {"method": "Sslcommerz"}])"));
    // The method is optional, and reading it through the star below relies on the filter having
    // removed the null entry.
    std::vector<std::string> names;
    for (const auto& g : kept)
        names.push_back(*g.method);
    EXPECT_EQ(names, (std::vector<std::string>{"Stripe", "PayPal", "FlutterWave", "Wallet", "PayTM", "RazorPay",
                         "PayStack", "Instamojo", "Sslcommerz"}));
    EXPECT_THROW(paymentListFromJson(json::parse(R"([{"method": 1}])")), vk::RecordError);
}

TEST(RecordsCart, PlaceIdsMustBeIntegers)
{
    // A place id may be digits in a text, so "63" is stored as 63, but 4.0 and null are refused.
    const CountryList l = CountryList::fromJson(json::parse(R"([{"id": 4, "name": "Algeria"}, {"id": "63", "name": "Egypt"}])"));
    EXPECT_EQ(l.places.at(1).id, 63);
    for (const char* bad : {R"([{"id": "x"}])", R"([{"id": null}])", R"([{"id": 4.0}])", R"([{"id": 1, "name": 2}])"})
        EXPECT_THROW(CountryList::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

TEST(RecordsPayments, StripeIntentRequiresCardOptionsAndMethodTypes)
{
    // The fixture is a complete answer that reads well. The bad cases below change one part of a
    // copy, so a failure can be traced to that part.
    const json base = records_test::fixture("cart/stripe-intent.json");
    EXPECT_EQ(StripeIntentResponse::fromJson(base).paymentIntent.clientSecret, "pi_3OzT1aExample0001_secret_abc123");
    // A declined card gives an answer without the intent's fields. It must fail to read instead of
    // giving an intent with an empty secret.
    const json error = json::parse(R"({"error": {"code": "card_declined", "message": "Your card was declined."}})");
    EXPECT_THROW(StripeIntentResponse::fromJson(error), vk::RecordError);
    const json::json_pointer options("/payment_method_options");
    // Covers options that are null, lack the card, hold a null card, or hold a number where the
    // card expects its request_three_d_secure value.
    for (const json& badOptions : {json(nullptr), json::object(), json{{"card", nullptr}}, json{{"card", {{"request_three_d_secure", 1}}}}}) {
        json j = base;
        j[options] = badOptions;
        EXPECT_THROW(StripeIntentResponse::fromJson(j), vk::RecordError) << badOptions.dump();
    }
    // json{1} builds a one-element array, not a number: the list has the right shape but its
    // element is no text. The bare text "card" has the opposite problem.
    for (const json& badTypes : {json(nullptr), json("card"), json{1}}) {
        json j = base;
        j["payment_method_types"] = badTypes;
        EXPECT_THROW(StripeIntentResponse::fromJson(j), vk::RecordError) << badTypes.dump();
    }
    json j = base;
    // The amount must be an integer, so 150.75 is an error and is not cut to 150.
    j["amount"] = 150.75;
    EXPECT_THROW(StripeIntentResponse::fromJson(j), vk::RecordError);
}

// The token getter returns an empty text whether the whole paytm part or just the token inside it
// is missing, so callers need not walk the optional parts.
TEST(RecordsPayments, PaytmTokenAndAbsentParts)
{
    EXPECT_EQ(payTMResponseModelFromJson(R"({"success": false, "message": "no"})").txnToken(), "");
    EXPECT_EQ(payTMResponseModelFromJson(R"({"paytm": {"body": {}}})").txnToken(), "");
    EXPECT_EQ(payTMResponseModelFromJson(R"({"paytm": {"body": {"txnToken": "abc"}}})").txnToken(), "abc");
    // A missing paytm part is left out of the output altogether, whereas a missing success or
    // message is written as null, as the next check shows.
    EXPECT_EQ(payTMResponseModelFromJson(R"({"success": false, "message": "no"})").toJson().dump(), R"({"success":false,"message":"no"})");
    EXPECT_EQ(payTMResponseModelFromJson(R"({"paytm": {"body": {"txnToken": "abc"}}})").toJson().dump(),
        R"({"success":null,"paytm":{"body":{"txnToken":"abc","isPromoCodeValid":null,"authenticated":null}},"message":null})");
    for (const char* bad : {R"({"paytm": []})", R"({"paytm": {"body": {"txnToken": 5}}})", R"({"paytm": {"head": {"version": 1}}})",
             R"({"paytm": {"body": {"authenticated": "false"}}})", R"({"success": 1})"})
        EXPECT_THROW(payTMResponseModelFromJson(bad), vk::RecordError) << bad;
}

// Some keys are checked while reading but not kept, so they can fail a read and yet do not appear
// in the output.
TEST(RecordsUser, TypedKeysAndKeysNotKept)
{
    // Mixes in values that need conversion: the number 1 becomes the text "1" and the text "4.5"
    // becomes a real. The empty array for position is tolerated.
    const User u = User::fromJson(json::parse(R"({"id": 9, "email_verify": 1, "total_rating": "4.5", "position": [], "branch": {"order": 2}, "blocked_by_me": "x"})"));
    EXPECT_EQ(u.emailVerify, "1");
    EXPECT_EQ(u.totalRating, 4.5);
    EXPECT_EQ(u.image, "");
    const ordered_json out = u.toJson();
    EXPECT_FALSE(out.contains("position"));
    EXPECT_FALSE(out.contains("branch"));
    EXPECT_FALSE(out.contains("blocked_by_me"));
    // The first key, the last key and the count together guard the output layout. All 55 keys are
    // written although the input gave a value for very few, so adding a key means changing this
    // number.
    EXPECT_EQ(out.begin().key(), "id");
    EXPECT_EQ(std::prev(out.end()).key(), "last_name");
    EXPECT_EQ(out.size(), 55u);
    // No rating stays empty, which keeps it apart from a rating of 0.
    EXPECT_FALSE(User::fromJson(json::object()).totalRating.has_value());

    // position and branch are still validated although they are dropped: a text position, a text
    // order of "2" and a real lms_id each fail the read. A number is refused for language_id,
    // which has to be a text.
    for (const char* bad : {R"({"id": "9"})", R"({"name": 5})", R"({"language_id": 19})", R"({"total_rating": "good"})",
             R"({"position": "manager"})", R"({"branch": {"order": "2"}})", R"({"position": {"lms_id": 1.5}})",
             R"({"image": false})"})
        EXPECT_THROW(User::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

// The symbol is an empty text when it is null or when the whole data part is missing, so display
// code gets a text in both cases.
TEST(RecordsSettings, CurrencySymbolAndTypes)
{
    EXPECT_EQ(Setting::fromJson(records_test::fixture("settings/settings.json")).currencySymbol(), "دج");
    EXPECT_EQ(Setting::fromJson(json::parse(R"({"data": {"currency_symbol": null}})")).currencySymbol(), "");
    EXPECT_EQ(Setting::fromJson(json::object()).currencySymbol(), "");
    // Unlike position in the user record, data does not accept an empty array in place of an
    // object.
    for (const char* bad : {R"({"data": {"student_reg": "1"}})", R"({"data": {"theme_color": "#fff"}})",
             R"({"data": {"theme_color": {"primary_color": 1}}})", R"({"success": "true"})", R"({"data": []})"})
        EXPECT_THROW(Setting::fromJson(json::parse(bad)), vk::RecordError) << bad;
}

}  // namespace
