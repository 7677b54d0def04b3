// The catalogue's and the cart's rules with a number or a condition.
#include "CartController.h"
#include "CustomText.h"
#include "HomeController.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace CatalogueRules;

// A non-zero discount strikes the price out and becomes the text, so 100 with 80 gives "100.0 c"
// and "80.0 c". Without a discount the price itself is the text and ends in a space. A price of 0
// is free only when there is no discount either: 0 with 80 still strikes "0.0 c".
TEST(CatalogueRules, PriceBadge) {
  struct Case {
    double price, discount;
    bool free;
    const char* struck;
    const char* text;
  };
  const Case cases[] = {
      {100, 0, false, "", "100.0 c "},       {100, 80, false, "100.0 c", "80.0 c"},
      {0, 0, true, "", ""},                  {0, 80, false, "0.0 c", "80.0 c"},
      {99.5, 0, false, "", "99.5 c "},       {-5, 0, true, "", ""},
      {2500, 1250.25, false, "2500.0 c", "1250.25 c"},
  };
  for (const Case& c : cases) {
    const Badge b = priceBadge(c.price, c.discount, "c");
    EXPECT_EQ(b.free, c.free) << c.price << "/" << c.discount;
    // toStdString makes the comparison with a const char* one of characters, and lets a failure
    // print readable text.
    EXPECT_EQ(b.struck.toStdString(), c.struck) << c.price << "/" << c.discount;
    EXPECT_EQ(b.text.toStdString(), c.text) << c.price << "/" << c.discount;
  }
}

// Each star covers one point: 3.5 gives three full stars, a half and an empty one. Any started
// fraction shows as a half, so 0.2 and 4.9 both end in one, and a rating above 5 fills the row
// without running past it.
TEST(CatalogueRules, StarStates) {
  using S = Star;
  struct Case {
    double rating;
    std::array<Star, 5> stars;
  };
  const Case cases[] = {
      {3.5, {S::Full, S::Full, S::Full, S::Half, S::Empty}},
      {4.0, {S::Full, S::Full, S::Full, S::Full, S::Empty}},
      {0, {S::Empty, S::Empty, S::Empty, S::Empty, S::Empty}},
      {5, {S::Full, S::Full, S::Full, S::Full, S::Full}},
      {7.5, {S::Full, S::Full, S::Full, S::Full, S::Full}},
      {0.2, {S::Half, S::Empty, S::Empty, S::Empty, S::Empty}},
      {4.9, {S::Full, S::Full, S::Full, S::Full, S::Half}},
  };
  for (const Case& c : cases) EXPECT_EQ(starStates(c.rating), c.stars) << c.rating;
  // By the table's rule 1.5 is Full, Half and three Empty, so this list pins the numbers 2, 1 and
  // 0 for those states.
  EXPECT_EQ(CatalogueRulesObject::starStates(1.5), (QVariantList{2, 1, 0, 0, 0}));
}

// Durations that are not plain numbers add nothing: "30", "45" and "1H" make 75, shown as 1 * 60 +
// 15, "01:15". Fractions go before the sum, so "12.9" and "0.5" make 12 and not 13. A total of 0
// gives an empty text rather than "00:00".
TEST(CatalogueRules, ChapterTotals) {
  struct Case {
    std::vector<std::string> durations;
    int minutes;
    const char* text;
  };
  const Case cases[] = {
      {{"30", "45", "1H"}, 75, "01:15"},
      {{}, 0, ""},
      {{"", "0"}, 0, ""},
      {{"12.9", "0.5"}, 12, "00:12"},
      {{"abc", "61"}, 61, "01:01"},
      {{"600", "5"}, 605, "10:05"},
      {{"2 Hours"}, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chapterTotalMinutes(c.durations), c.minutes);
    // The text is made from the expected minutes, not from the computed sum, so a wrong sum does
    // not fail this line too.
    EXPECT_EQ(chapterTotalText(c.minutes).toStdString(), c.text);
  }
}

TEST(CatalogueRules, LessonsBelongToTheirChapterByIntegerText) {
  EXPECT_TRUE(sameChapter(json(3), json("3")));
  EXPECT_TRUE(sameChapter(json("3"), json(3)));
  EXPECT_FALSE(sameChapter(json(3), json(4)));
  EXPECT_FALSE(sameChapter(json(3), json(3.0))) << "3.0 does not read as an integer";
  // Two nulls do not match, so a lesson without a chapter id does not land in a chapter without
  // one.
  EXPECT_FALSE(sameChapter(json(), json()));
}

// The four colours repeat, so position 4 has the colour of position 0 again. The values are QRgb,
// alpha first, and FF there is opaque.
TEST(CatalogueRules, TileColoursByPosition) {
  const QRgb expected[] = {0xFF569AFF, 0xFF6D55FF, 0xFFD764FF, 0xFFFF9800, 0xFF569AFF, 0xFF6D55FF};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(tileColor(p).rgba(), expected[p]) << p;
}

// The search ignores case beyond ASCII too ("CAFÉ" finds "café") and looks at title and
// instructor. An empty text matches nothing, so showing the whole list for it is left to the
// caller.
TEST(CatalogueRules, SearchMatching) {
  struct Case {
    const char* title;
    const char* instructor;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"Flutter Basics", "Sara Ali", "flutter", true}, {"Flutter Basics", "Sara Ali", "sara", true},
      {"Flutter Basics", "Sara Ali", "python", false}, {"Flutter Basics", "Sara Ali", "", false},
      {"أساسيات البرمجة", "Unknown Instructor", "البرمجة", true}, {"café", "x", "CAFÉ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesSearch(QString::fromUtf8(c.title), QString::fromUtf8(c.instructor), QString::fromUtf8(c.text)), c.match)
        << c.title << " / " << c.text;
}

// The conditions have an order: signed out comes before everything, then owned, then a zero price,
// then the cart. A free course that is in the cart therefore gives EnrollFree and not ViewCart,
// and a missing price counts as paid.
TEST(CatalogueRules, ActionButtonChoice) {
  struct Case {
    bool signedIn, owned;
    json price;
    bool inCart;
    Action action;
  };
  const Case cases[] = {
      {false, false, 100, false, Action::EnrollSignedOut}, {false, true, 0, true, Action::EnrollSignedOut},
      {true, true, 100, false, Action::None},              {true, false, 0, false, Action::EnrollFree},
      {true, false, 0.0, true, Action::EnrollFree},        {true, false, 100, true, Action::ViewCart},
      {true, false, 100, false, Action::EnrollPaid},       {true, false, json(), false, Action::EnrollPaid},
      // Zero in every form the record keeps is free; anything that does not read as zero is not.
      {true, false, "0", false, Action::EnrollFree},       {true, false, "0.0", false, Action::EnrollFree},
      {true, false, "0.00", true, Action::EnrollFree},     {true, false, -0.0, false, Action::EnrollFree},
      {true, false, "", false, Action::EnrollPaid},        {true, false, "free", false, Action::EnrollPaid},
      {true, false, " 0", false, Action::EnrollPaid},      {true, false, false, false, Action::EnrollPaid},
      {true, false, "100", false, Action::EnrollPaid},     {true, false, "0.01", true, Action::ViewCart},
  };
  for (const Case& c : cases)
    EXPECT_EQ(actionButton(c.signedIn, c.owned, c.price, c.inCart), c.action) << c.price.dump() << c.signedIn << c.owned;
}

// The discount is looked at first, so a price of 0 with a discount of 80 shows "80 $". A null or
// zero discount falls back to the price, and a null or zero price then gives no text. A discount
// that is not a number is shown as it came.
TEST(CatalogueRules, DetailsPriceText) {
  struct Case {
    json price, discount;
    const char* text;
  };
  const Case cases[] = {
      {100, 80, "80 $"},   {100, 0, "100 $"},    {100, json(), "100 $"}, {0, 0, ""},
      {json(), 0, ""},     {99.5, 0.0, "99.5 $"}, {0, 80, "80 $"},       {"150", 0, "150 $"},
      // A discount of zero written as a text is no discount; a price of zero as a text is free.
      {100, "0", "100 $"}, {100, "0.0", "100 $"}, {"100", "0.00", "100 $"}, {"0", "0", ""},
      {"0.0", json(), ""}, {100, "80", "80 $"}, {100, "abc", "abc $"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detailsPriceText(c.price, c.discount, "$").toStdString(), c.text) << c.price.dump() << c.discount.dump();
}

// Qt takes a single & in a button's text as the mark of a shortcut key and draws && as one &.
// Every call doubles again, so a text must go through literal only once.
TEST(CustomText, ButtonTextsKeepTheirAmpersands) {
  EXPECT_EQ(CustomText::literal("Art & Design").toStdString(), "Art && Design");
  EXPECT_EQ(CustomText::literal("&&").toStdString(), "&&&&");
  EXPECT_EQ(CustomText::literal("Plain").toStdString(), "Plain");
}

TEST(CatalogueRules, HeaderRating) {
  EXPECT_DOUBLE_EQ(ratingOf(json(4.5)), 4.5);
  EXPECT_DOUBLE_EQ(ratingOf(json("3.5")), 3.5);
  EXPECT_DOUBLE_EQ(ratingOf(json("abc")), 0);
  EXPECT_DOUBLE_EQ(ratingOf(json()), 0);
  EXPECT_EQ(ratingLine(json(4.5), 3u, "based on", "review").toStdString(), "(4.5) based on 3 review");
  // With no rating the brackets stay empty, and with no count both spaces around it remain. A
  // count of 0 is a known count and is printed, as the next line shows.
  EXPECT_EQ(ratingLine(json(), std::nullopt, "based on", "review").toStdString(), "() based on  review");
  EXPECT_EQ(ratingLine(json(4.0), 0u, "b", "r").toStdString(), "(4.0) b 0 r");
}

TEST(CatalogueRules, LessonRows) {
  // Fills in the two flags when a case leaves them out, so each row names only what it tests. The
  // record is taken by value, which leaves the table's own row as written.
  auto lesson = [](json j) {
    j["is_lock"] = j.value("is_lock", 0);
    j["is_quiz"] = j.value("is_quiz", 0);
    return Lesson::fromJson(j);
  };
  struct Case {
    json lesson;
    const char* icon;
    const char* title;
    LessonOpen open;
  };
  // A lock changes only the icon: the locked Youtube lesson still opens as Video. Hosts are
  // compared with their case, so "youtube" opens nothing. A quiz takes the title of its first quiz
  // record and falls back to the lesson's name when that list is empty.
  const Case cases[] = {
      {{{"name", "Intro"}, {"host", "Youtube"}, {"is_lock", 1}}, "lock", "Intro", LessonOpen::Video},
      {{{"name", "Intro"}, {"host", "Youtube"}}, "play", "Intro", LessonOpen::Video},
      {{{"name", "Notes"}, {"host", "PDF"}}, "document", "Notes", LessonOpen::Pdf},
      {{{"name", "Deck"}, {"host", "PowerPoint"}}, "document", "Deck", LessonOpen::None},
      {{{"name", "Clip"}, {"host", "VdoCipher"}}, "play", "Clip", LessonOpen::Video},
      {{{"name", "Clip"}, {"host", "youtube"}}, "play", "Clip", LessonOpen::None},
      {{{"name", "Q"}, {"is_quiz", 1}, {"quiz", json::array({{{"title", "Quiz one"}}})}}, "quiz", "Quiz one",
       LessonOpen::None},
      {{{"name", "Q"}, {"is_quiz", 1}, {"quiz", json::array()}}, "quiz", "Q", LessonOpen::None},
      {{{"name", nullptr}}, "play", "", LessonOpen::None},
  };
  for (const Case& c : cases) {
    const Lesson l = lesson(c.lesson);
    EXPECT_EQ(lessonIcon(l).toStdString(), c.icon) << c.lesson.dump();
    EXPECT_EQ(lessonTitle(l).toStdString(), c.title) << c.lesson.dump();
    EXPECT_EQ(lessonOpen(l.host), c.open) << c.lesson.dump();
  }
  EXPECT_EQ(ratingText(5).toStdString(), "5.0");
  EXPECT_EQ(ratingText(3.5).toStdString(), "3.5");
}

TEST(CatalogueRules, StarInputPicksHalfStepsFromTheLayoutsStart) {
  struct Case {
    double x;
    bool rtl;
    double rating;
  };
  // Five stars over 100 px: each half star is 10 px.
  const Case cases[] = {
      {0, false, 1},    {3, false, 1},   {10, false, 1},  {10.5, false, 1},   {25, false, 1.5},  {45, false, 2.5},
      {100, false, 5},  {140, false, 5}, {-8, false, 1},  {100, true, 1},     {95, true, 1},
      {55, true, 2.5},  {0, true, 5},    {-5, true, 5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pickedRating(c.x, 100, c.rtl), c.rating) << c.x << (c.rtl ? " rtl" : "");
  EXPECT_DOUBLE_EQ(pickedRating(10, 0, false), 5) << "no width yet";
  // A step is half a star, and stepping past either end stays at 5 or at 1.
  EXPECT_DOUBLE_EQ(steppedRating(5, 1), 5);
  EXPECT_DOUBLE_EQ(steppedRating(5, -1), 4.5);
  EXPECT_DOUBLE_EQ(steppedRating(1, -1), 1);
  EXPECT_DOUBLE_EQ(steppedRating(2.5, 1), 3);
}

TEST(CartRules, AmountsAndCoupon) {
  EXPECT_EQ(CartRules::priceText(150).toStdString(), "150.0 دج");
  EXPECT_EQ(CartRules::priceText(150.5).toStdString(), "150.5 دج");
  // Prices are not rounded for display: the text has all the digits needed to read the same double
  // back.
  EXPECT_EQ(CartRules::priceText(0.1 + 0.2).toStdString(), "0.30000000000000004 دج");

  // Commas in a total are thousands separators and are dropped before reading. A total that cannot
  // be read gives no value, which keeps it apart from a total of 0.
  struct Coupon {
    json total;
    std::optional<double> value;
  };
  const Coupon coupons[] = {{"1,250.00", 1250.0}, {"1,234,567.5", 1234567.5}, {1250, 1250.0},
                            {"abc", std::nullopt}, {json(), std::nullopt},     {"99.5", 99.5}};
  for (const Coupon& c : coupons) EXPECT_EQ(CartRules::couponTotal(c.total), c.value) << c.total.dump();

  EXPECT_FALSE(CartRules::couponEnabled(""));
  EXPECT_FALSE(CartRules::couponEnabled("   \t"));
  EXPECT_TRUE(CartRules::couponEnabled(" HALF50 "));

  // Prices that do not read count as 0: 100 + 50.5 + 0 + 0 is 150.5. The entries share one id, so
  // the sum must not merge them by it.
  std::vector<CartList> entries;
  for (const json& p : {json(100), json("50.5"), json("abc"), json()})
    entries.push_back(CartList::fromJson({{"id", 1}, {"price", p}}));
  EXPECT_DOUBLE_EQ(CartRules::sum(entries), 150.5);
}

// These rules are plain functions that need no event loop, so no Qt application object is created
// here.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
