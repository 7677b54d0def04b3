// The list readers and the small records read from list answers: top categories (from raw text),
// categories, levels, languages, short courses, places, gateways, cart lines, billing addresses,
// settings, the user, and the payment providers' replies. The first byte chooses the reader. The short
// courses are also read straight from the text, which must agree with the tree reader (and so must the
// text reader's choice of the answers that say they succeeded).
#include <cmath>
#include <optional>
#include <string_view>

#include "FuzzSupport.h"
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
#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseText.h"
#include "utils/ValueKindsText.h"

namespace fuzz {

bool sameCourseList(const std::vector<Course>& a, const std::vector<Course>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto same = [](double x, double y) { return x == y && std::signbit(x) == std::signbit(y); };
        if (a[i].id != b[i].id || a[i].title != b[i].title || a[i].image != b[i].image
            || !same(a[i].price, b[i].price) || !same(a[i].discountPrice, b[i].discountPrice)
            || a[i].assignedInstructor != b[i].assignedInstructor)
            return false;
    }
    return true;
}

void sameCourses(std::string_view text)
{
    sameList(text, coursesFromText, coursesFromJson, sameCourseList);
}

// The list of an answer that says it succeeded is taken from the text exactly when the tree finds `success`
// true and its `data` a list that reads, and it is the same list.
void sameSucceededCourses(std::string_view text)
{
    if (!vk::textReaderAvailable())
        return;
    const std::optional<std::vector<Course>> direct = coursesOfSucceededAnswer(text, "data");
    std::optional<std::vector<Course>> tree;
    try {
        const nlohmann::json all = vk::parseText(text);
        if (all.is_object() && all.contains("success") && all["success"].is_boolean() && all["success"].get<bool>())
            tree = coursesFromJson(vk::field(all, "data"));
    } catch (const vk::RecordError&) {
    }
    if (tree.has_value() != direct.has_value())
        fault(tree ? "a succeeded answer was left to the tree" : "an answer was taken as succeeded that the tree refuses",
            std::string(text));
    if (tree && !sameCourseList(*tree, *direct))
        fault("a succeeded answer read other records than the tree reader", std::string(text));
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t which = data[0] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (which == 0) {
        fuzz::readOnly([&] {
            for (const auto& c : topCategoryFromJson(text))
                if (vk::isNumericZero(c.courseCount))
                    fuzz::fault("a category without courses was kept", c.toJson().dump());
        });
        return 0;
    }
    if (which == 1) {
        fuzz::readOnly([&] { (void)payTMResponseModelFromJson(text).toJson().dump(); });
        fuzz::readOnly([&] { (void)stripeIntentResponseFromJson(text).toJson().dump(); });
        return 0;
    }
    if (which == 5) {
        fuzz::sameCourses(text);
        fuzz::sameSucceededCourses(text);
    }
    const auto j = fuzz::decode(data + 1, size - 1);
    if (!j)
        return 0;
    switch (which) {
    case 2: fuzz::readOnly([&] { (void)CategoryList::fromJson(*j); }); break;
    case 3: fuzz::readOnly([&] { (void)LevelList::fromJson(*j); }); break;
    case 4: fuzz::readOnly([&] { (void)LanguageList::fromJson(*j).toJson().dump(); }); break;
    case 5: fuzz::readOnly([&] { (void)coursesFromJson(*j); }); break;
    case 6: fuzz::readOnly([&] { (void)CountryList::fromJson(*j).toJson().dump(); }); break;
    case 7:
        fuzz::readOnly([&] {
            for (const auto& g : paymentListFromJson(*j))
                if (!isSupportedGateway(g.method))
                    fuzz::fault("an unsupported gateway was kept", g.toJson().dump());
        });
        break;
    case 8: fuzz::roundTrip<CartList>(*j); break;
    case 9: fuzz::roundTrip<MyAddress>(*j); break;
    case 10: fuzz::roundTrip<Setting>(*j); break;
    case 11: fuzz::roundTrip<User>(*j); break;
    case 12: fuzz::roundTrip<LanguageData>(*j); break;
    case 13: fuzz::roundTrip<PayTMResponseModel>(*j); break;
    case 14: fuzz::roundTrip<PaymentIntent>(*j); break;
    default: fuzz::readOnly([&] { (void)vk::readArray<CartList>(*j); }); break;
    }
    return 0;
}
