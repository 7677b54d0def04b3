// Snackbar manager, sign-in prompt, progress dialog state, text styles, date and time texts, header rules.
#include "utils/CustomAlertBox.h"
#include "utils/CustomDate.h"
#include "utils/CustomSnackBar.h"
#include "utils/CustomText.h"
#include "utils/FocusVisible.h"
#include "utils/HeaderRules.h"
#include "utils/LayoutRules.h"
#include "Service/ThemeService.h"
#include "utils/ProgressDialog.h"
#include "utils/ShownHover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Stands in for the server's table: every key phrase shows as "<ar>key".
class TableTranslator final : public QTranslator {
 public:
  // A QTranslator counts as empty until a file is loaded. This one answers without a file, so it
  // must say otherwise for installTranslator to accept it as filled.
  bool isEmpty() const override { return false; }
  // Context, disambiguation and plural count are ignored. A visible mark on each phrase lets a
  // test tell a translated text from one passed through as it was.
  QString translate(const char*, const char* sourceText, const char*, int) const override {
    return QStringLiteral("<ar>") + QString::fromUtf8(sourceText);
  }
};

// The snackbar is one instance for the whole process, so each test dismisses it before and after
// and leaves nothing showing for the next.
class SnackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::installTranslator(&translator);
    bar->dismiss();
  }
  void TearDown() override {
    // Taken out before the member is destroyed, so tests outside this fixture see untranslated
    // texts.
    QCoreApplication::removeTranslator(&translator);
    bar->dismiss();
  }
  TableTranslator translator;
  CustomSnackBar* bar = CustomSnackBar::instance();
};

}  // namespace

// Only the first character is raised and all the rest lowered. A leading digit stays, yet the
// letters after it are still lowered; Arabic has no case and comes back unchanged. The last case
// starts with a character that takes two UTF-16 units, which must not be split.
TEST(FirstCapital, UpperFirstLowerRest) {
  const std::pair<QString, QString> cases[] = {
      {"", ""},
      {"a", "A"},
      {"WRONG PASSWORD", "Wrong password"},
      {"Invalid Coupon Code", "Invalid coupon code"},
      {"already enrolled", "Already enrolled"},
      {"123 ABC", "123 abc"},
      {"ÉCOLE FERMÉE", "École fermée"},
      {"تم التسجيل بنجاح", "تم التسجيل بنجاح"},
      {QString::fromUtf8("\U0001D400BC"), QString::fromUtf8("\U0001D400bc")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CustomSnackBar::firstCapital(in), out) << in.toStdString();
}

TEST_F(SnackBarTest, StandardSnackBars) {
  struct Case {
    // A pointer to member, so one loop can run the four operations through the same checks.
    void (CustomSnackBar::*op)(const QString&);
    QString title;
    QColor color;
    CustomSnackBar::Position position;
  };
  const Case cases[] = {
      {&CustomSnackBar::snackBarSuccess, "<ar>Success", QColor(0xFF4CAF50), CustomSnackBar::Top},
      {&CustomSnackBar::snackBarError, "<ar>Error", QColor(0xFFF44336), CustomSnackBar::Top},
      {&CustomSnackBar::snackBarWarning, "<ar>Warning", QColor(0xFFF89406), CustomSnackBar::Top},
      {&CustomSnackBar::snackBarSuccessBottom, "<ar>Success", QColor(0xFF4CAF50), CustomSnackBar::Bottom},
  };
  for (const Case& c : cases) {
    // Hidden first, so that visible() below can only come from the operation under test.
    bar->dismiss();
    (bar->*c.op)("COURSE ADDED To Cart");
    EXPECT_TRUE(bar->visible()) << c.title.toStdString();
    EXPECT_EQ(bar->title(), c.title);
    // The message is recased but not translated: it carries no <ar> mark, while the title does.
    EXPECT_EQ(bar->message(), "Course added to cart");
    EXPECT_EQ(bar->color(), c.color) << c.title.toStdString();
    EXPECT_FALSE(bar->primaryColored());
    EXPECT_EQ(bar->position(), c.position) << c.title.toStdString();
    EXPECT_EQ(bar->duration(), 3000);
  }
}

// The direct calls neither translate nor recase. "Login Successful" gets no mark and "CHECK" keeps
// its capitals, unlike the texts of the standard snackbars.
TEST_F(SnackBarTest, DirectSnackBarsKeepTheirTexts) {
  bar->bottom("Login Successful", "", true);
  EXPECT_EQ(bar->title(), "Login Successful");
  EXPECT_EQ(bar->message(), "");
  EXPECT_EQ(bar->color(), QColor(0xFF4CAF50));
  EXPECT_EQ(bar->position(), CustomSnackBar::Bottom);

  // The third argument picks the colour, green for true and red for false; the last one replaces
  // the usual 3000 ms.
  bar->bottom("Verify Your Email Address", "Before proceeding, please CHECK", false, CustomSnackBar::longDuration);
  EXPECT_EQ(bar->message(), "Before proceeding, please CHECK");
  EXPECT_EQ(bar->color(), QColor(0xFFFF5252));
  EXPECT_EQ(bar->duration(), 6000);

  bar->bottomPrimary("Done", "You have been logged out.");
  // Here the bar carries a flag instead of a fixed colour, so the flag is what is checked.
  EXPECT_TRUE(bar->primaryColored());
  EXPECT_EQ(bar->position(), CustomSnackBar::Bottom);
  EXPECT_EQ(bar->duration(), 3000);

  bar->bottomColored("Error", "declined", QColor(0xFFF95555), 5000);
  EXPECT_EQ(bar->color(), QColor(0xFFF95555));
  EXPECT_EQ(bar->duration(), 5000);
}

TEST_F(SnackBarTest, ClosesByItselfAndOnDismiss) {
  QSignalSpy visibility(bar, &CustomSnackBar::visibleChanged);
  // Shown for 50 ms, while the wait below allows 2000 so that a slow machine does not fail the
  // test.
  bar->show("t", "m", Qt::green, CustomSnackBar::Top, 50);
  ASSERT_TRUE(bar->visible());
  ASSERT_TRUE(visibility.wait(2000));
  EXPECT_FALSE(bar->visible());

  // A replacement restarts the clock and shows the new texts; a dismissal stops it.
  bar->snackBarError("first");
  // The bar is visible both before and after a replacement, so visible() cannot tell the two
  // apart; the serial, one higher each time, can.
  const int serial = bar->serial();
  bar->snackBarSuccess("second");
  EXPECT_EQ(bar->serial(), serial + 1);
  EXPECT_EQ(bar->message(), "Second");
  EXPECT_TRUE(bar->visible());
  bar->dismiss();
  EXPECT_FALSE(bar->visible());
  // Drops the signals gathered so far, the dismissal's included. wait() then gives false when 100
  // ms pass without another change.
  visibility.clear();
  EXPECT_FALSE(visibility.wait(100));
}

TEST(LoginAlert, ButtonAsksForTheSignInFormOnce) {
  CustomAlertBox* box = CustomAlertBox::instance();
  QSignalSpy login(box, &CustomAlertBox::loginRequested);
  // Nothing is shown yet, so accepting must not ask for the form.
  box->accept();
  EXPECT_EQ(login.count(), 0);
  box->showLoginAlertDialog("Login Required", "Please sign in", "Login");
  EXPECT_TRUE(box->shown());
  EXPECT_EQ(box->title(), "Login Required");
  EXPECT_EQ(box->buttonLabel(), "Login");
  box->accept();
  // The first accept closed the box, so this one, like a double click, finds nothing to accept and
  // the count stays at 1.
  box->accept();
  EXPECT_FALSE(box->shown());
  EXPECT_EQ(login.count(), 1);
}

// Follows one dialog from start to end. shown() is the flag that drops as soon as closing is asked
// for; open() stays true until the dialog has really gone, which closed() reports.
TEST(ProgressDialogRules, ShowUpdateClose) {
  ProgressDialog dialog;
  QSignalSpy closed(&dialog, &ProgressDialog::closed);
  int cancels = 0;
  dialog.show(Qt::darkBlue, QColor(0, 0, 0, 128), "Downloading file.zip", [&] { ++cancels; });
  EXPECT_TRUE(dialog.shown());
  EXPECT_TRUE(dialog.open());
  EXPECT_EQ(dialog.message(), "Downloading file.zip");
  EXPECT_EQ(dialog.cardColor(), QColor(Qt::darkBlue));
  // Progress 0 counts as not yet known: the dialog is indeterminate and has no percent text. The
  // first value above 0, here 42, turns both around.
  EXPECT_TRUE(dialog.indeterminate());
  EXPECT_EQ(dialog.percentText(), "");

  dialog.update(42);
  EXPECT_FALSE(dialog.indeterminate());
  EXPECT_EQ(dialog.percentText(), "42%");
  EXPECT_TRUE(dialog.open());
  dialog.cancel();
  EXPECT_EQ(cancels, 1);

  // 100 closes: the flag at once, the dialog one turn later, with the result "dialog".
  dialog.update(100);
  EXPECT_FALSE(dialog.shown());
  EXPECT_TRUE(dialog.open());
  // The removal waits for the event loop, which runs inside this call. Without it open() would
  // still be true.
  ASSERT_TRUE(closed.wait(1000));
  EXPECT_FALSE(dialog.open());
  EXPECT_EQ(closed.first().first().toString(), "dialog");

  // Closing again does nothing.
  dialog.close();
  // Gives a wrongly queued second removal its turn before the signals are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(closed.count(), 1);
}

// Closing only queues the removal, so a new show() can come in between. The queued removal must
// then leave the second dialog alone: still open, no closed() signal, and the text "two".
TEST(ProgressDialogRules, ShownAgainBeforeTheRemovalStaysOpen) {
  ProgressDialog dialog;
  QSignalSpy closed(&dialog, &ProgressDialog::closed);
  // An empty function stands for a transfer that has no cancel action.
  dialog.show(Qt::black, Qt::black, "one", std::function<void()>());
  dialog.close();
  dialog.show(Qt::black, Qt::black, "two", std::function<void()>());
  // Two turns of the event loop, enough for the removal queued by close() to have run if it were
  // still in force.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.open());
  EXPECT_TRUE(dialog.shown());
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(dialog.message(), "two");
}

// update(100) leaves the progress at its end and the removal pending. Showing again must reset the
// value, or the second transfer would open with the first one's percentage.
TEST(ProgressDialogRules, ANewTransferStartsAtZero) {
  ProgressDialog dialog;
  dialog.show(Qt::black, Qt::black, "first", std::function<void()>());
  dialog.update(100);
  dialog.show(Qt::black, Qt::black, "second", std::function<void()>());
  EXPECT_EQ(dialog.progress(), 0);
  EXPECT_TRUE(dialog.indeterminate());
  EXPECT_EQ(dialog.percentText(), "");
}

// Minutes are not turned into hours: 6000 seconds are 100 minutes and show as 100:00. 75 is one
// minute and 15 seconds, 01:15. A negative time shows as zero.
TEST(TimeTexts, MinutesAndSeconds) {
  const std::pair<int, QString> cases[] = {{0, "00:00"}, {5, "00:05"},   {59, "00:59"},     {60, "01:00"},
                                           {75, "01:15"}, {599, "09:59"}, {6000, "100:00"}, {-3, "00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(CustomText::getTimeString(seconds), text) << seconds;
}

// The input is in minutes and the text is hours and minutes, so 90 gives 01:30. Hours do not wrap
// at a day: 1500 / 60 = 25 gives 25:00.
TEST(TimeTexts, Durations) {
  const std::pair<int, QString> cases[] = {{0, "00:00"}, {7, "00:07"}, {60, "01:00"}, {90, "01:30"}, {1500, "25:00"}};
  for (const auto& [minutes, text] : cases) EXPECT_EQ(CustomDate::durationToString(minutes), text) << minutes;
}

// A twelve-hour clock with the Arabic words for morning and evening. 21:05 becomes 09:05 in the
// evening; hour 0 shows as 12 in the morning, and 12:30 stays 12:30 but counts as evening.
TEST(TimeTexts, ArabicClockTime) {
  const std::pair<QTime, QString> cases[] = {
      {QTime(21, 5), "09:05 مساءً"},  {QTime(9, 5), "09:05 صباحًا"},   {QTime(0, 0), "12:00 صباحًا"},
      {QTime(12, 30), "12:30 مساءً"}, {QTime(23, 59), "11:59 مساءً"}, {QTime(11, 59), "11:59 صباحًا"},
  };
  for (const auto& [time, text] : cases) {
    const QString shown = CustomDate::formattedHourOnly(std::optional(QDateTime(QDate(2024, 3, 1), time)));
    EXPECT_EQ(shown, text) << time.toString().toStdString() << " -> " << shown.toStdString();
    // The words are Arabic but the digits must be Western: none may come from the Arabic-Indic
    // range U+0660 to U+0669.
    for (QChar c : shown) EXPECT_FALSE(c.unicode() >= 0x0660 && c.unicode() <= 0x0669);
  }
  // Three ways of having no time, each giving an empty text: an empty optional, an invalid
  // variant, and a variant holding a null pointer, which is how a QML null arrives.
  EXPECT_EQ(CustomDate::formattedHourOnly(std::optional<QDateTime>()), "");
  EXPECT_EQ(CustomDate::formattedHourOnly(QVariant()), "");
  EXPECT_EQ(CustomDate::formattedHourOnly(QVariant::fromValue(nullptr)), "");
  // The time of the value as given, not moved to the local zone.
  const QDateTime utc(QDate(2024, 3, 1), QTime(21, 5), QTimeZone::utc());
  EXPECT_EQ(CustomDate::formattedHourOnly(QVariant(utc)), "09:05 مساءً");
}

// The day has no leading zero and the time of day plays no part. An invalid date gives an empty
// text instead of a made-up one.
TEST(TimeTexts, EnglishMediumDate) {
  EXPECT_EQ(CustomDate::formattedDate(QDateTime(QDate(2024, 1, 5), QTime(10, 0))), "Jan 5, 2024");
  EXPECT_EQ(CustomDate::formattedDate(QDateTime(QDate(2023, 12, 25), QTime(23, 0))), "Dec 25, 2023");
  EXPECT_EQ(CustomDate::formattedDate(QDateTime()), "");
}

TEST(TextStyles, SizesWeightsColours) {
  struct Case {
    const char* name;
    // Each style is a function of the dark flag, so every row is built twice and its two colours
    // compared.
    TextStyle (*style)(bool);
    int size;
    int weight;
    QColor light;
    QColor dark;
    // 0 means no limit on the lines.
    int maxLines;
  };
  const QColor black(Qt::black), white(Qt::white);
  const Case cases[] = {
      {"Texth1", &CustomText::Texth1, 16, QFont::Normal, black, white, 0},
      {"courseTitle", &CustomText::courseTitle, 14, QFont::Medium, black, white, 3},
      {"courseTPublisher", &CustomText::courseTPublisher, 11, QFont::Medium, QColor(0xFF8E99B7), QColor(0xFF8E99B7), 0},
      {"courseStructure", &CustomText::courseStructure, 14, QFont::Normal, black, white, 0},
      {"courseDescriptionTitle", &CustomText::courseDescriptionTitle, 22, QFont::DemiBold, white, white, 0},
      {"courseDescriptionPublisher", &CustomText::courseDescriptionPublisher, 16, QFont::Medium, white, white, 0},
      {"CatTitle", &CustomText::CatTitle, 16, QFont::DemiBold, white, white, 1},
      {"CatSubTitle", &CustomText::CatSubTitle, 11, QFont::DemiBold, white, white, 0},
      {"cartTitle", &CustomText::cartTitle, 13, QFont::Normal, black, white, 0},
      {"cartMoney", &CustomText::cartMoney, 13, QFont::DemiBold, QColor(0xFFD7598F), QColor(0xFFD7598F), 0},
      {"cartTotal", &CustomText::cartTotal, 15, QFont::DemiBold, black, white, 0},
      {"couponError", &CustomText::couponError, 13, QFont::DemiBold, QColor(0xFFBC2020), QColor(0xFFBC2020), 0},
      {"couponTotal", &CustomText::couponTotal, 13, QFont::DemiBold, QColor(0xFF23BC20), QColor(0xFF23BC20), 0},
      {"sellAllText", &CustomText::sellAllText, 14, QFont::Normal, QColor(0xFF0680AF), QColor(0xFFF44336), 0},
  };
  for (const Case& c : cases) {
    const TextStyle light = c.style(false), dark = c.style(true);
    EXPECT_EQ(light.font.pixelSize(), c.size) << c.name;
    EXPECT_EQ(light.font.weight(), c.weight) << c.name;
    EXPECT_EQ(light.color, c.light) << c.name;
    EXPECT_EQ(dark.color, c.dark) << c.name;
    EXPECT_EQ(light.maxLines, c.maxLines) << c.name;
    // A text is cut with an ellipsis exactly when its lines are limited, so this follows from
    // maxLines and needs no column of its own.
    EXPECT_EQ(light.elide, c.maxLines > 0) << c.name;
  }
  EXPECT_TRUE(CustomText::courseDescriptionTitle(false).alignLeft);
}

TEST(HeaderRulesTest, HeightFilterSideCollapsedTitle) {
  // Fixed by its content, whatever the window's height.
  EXPECT_DOUBLE_EQ(HeaderRules::headerHeight(true), 114);
  EXPECT_DOUBLE_EQ(HeaderRules::headerHeight(false), 56);
  // The code must match "ar" exactly: a region suffix or capitals are not recognised and put the
  // filter on the other side.
  const std::pair<QString, bool> locales[] = {{"ar", true}, {"en", false}, {"ar_EG", false}, {"AR", false}, {"", false}};
  for (const auto& [code, left] : locales) EXPECT_EQ(HeaderRules::filterAtLeft(code), left) << code.toStdString();
  // With false the title is shown at any height, even 300. With true it waits until the header has
  // shrunk to its collapsed height: 57 is still too tall for 56, while 56 itself will do.
  EXPECT_TRUE(HeaderRules::collapsedTitleShown(false, 300, 56));
  EXPECT_FALSE(HeaderRules::collapsedTitleShown(true, 57, 56));
  EXPECT_TRUE(HeaderRules::collapsedTitleShown(true, 56, 56));
}

// The content column: the window less its margins, never wider than its kind allows.
TEST(LayoutRulesTest, ColumnIsBoundedAndKeepsItsMargins) {
  // The margin is 16 on each side below 720 and 24 from there on. 1100 - 48 = 1052 fits as it is,
  // 1280 - 48 = 1232 is cut to 1200, and 600 - 32 = 568. A window of 20 is narrower than its
  // margins and gives 0, not a negative width.
  struct Case { double window; double maximum; double width; };
  const Case cases[] = {
      {1920, LayoutRules::kListColumn, 1200}, {1280, LayoutRules::kListColumn, 1200},
      {1100, LayoutRules::kListColumn, 1052}, {800, LayoutRules::kListColumn, 752},
      {600, LayoutRules::kListColumn, 568},   {1920, LayoutRules::kFormColumn, 560},
      {500, LayoutRules::kFormColumn, 468},   {1920, LayoutRules::kReadingColumn, 720},
      {20, LayoutRules::kListColumn, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(LayoutRules::columnWidth(c.window, c.maximum), c.width) << c.window << " / " << c.maximum;
}

// Cards: as many columns as fit at 220 or more, each at most 300 wide; the grid never exceeds its width.
TEST(LayoutRulesTest, GridColumnsFollowTheWidth) {
  // With a gap of 16 between cards, n columns need n * 220 + (n - 1) * 16: two need 456, three 692
  // and six 1400. The cases sit on both sides of these limits. There is always at least one
  // column, even at 100.
  struct Case { double width; int columns; };
  const Case cases[] = {{100, 1}, {219, 1}, {220, 1}, {455, 1}, {456, 2}, {691, 2}, {692, 3},
                        {752, 3}, {1052, 4}, {1200, 5}, {1399, 5}, {1400, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(LayoutRules::gridColumns(c.width), c.columns) << c.width;
    const double card = LayoutRules::cardWidth(c.width);
    EXPECT_LE(card, LayoutRules::kCardMax) << c.width;
    // Below the smallest card width the single card has to be narrower than that, so the lower
    // bound is checked only from there up.
    if (c.width >= LayoutRules::kCardMin) EXPECT_GE(card, LayoutRules::kCardMin) << c.width;
    // The small allowance takes up rounding when the card widths and gaps are added together
    // again.
    EXPECT_LE(LayoutRules::gridWidth(c.width), c.width + 1e-9) << c.width;
  }
  // Cards that would be wider than the largest keep its width; the grid is then narrower than the column.
  EXPECT_DOUBLE_EQ(LayoutRules::cardWidth(400), 300);
  EXPECT_DOUBLE_EQ(LayoutRules::gridWidth(400), 300);
  EXPECT_DOUBLE_EQ(LayoutRules::cardHeight(224), 226);
  // Course rows: one to three side by side.
  const std::pair<double, int> rows[] = {{300, 1}, {775, 1}, {776, 2}, {1171, 2}, {1172, 3}, {3000, 3}};
  // The limits fit rows of 380 with a gap of 16: 2 * 380 + 16 = 776 and 3 * 380 + 32 = 1172.
  // However wide the window, there are never more than three.
  for (const auto& [width, columns] : rows) EXPECT_EQ(LayoutRules::rowColumns(width), columns) << width;
}

TEST(LayoutRulesTest, SidePanesToastsAndTheWheel) {
  EXPECT_FALSE(LayoutRules::wide(899));
  EXPECT_TRUE(LayoutRules::wide(900));
  EXPECT_DOUBLE_EQ(LayoutRules::toastWidth(1920), 560);
  // A narrow window leaves the toast the usual margins, 420 - 32 = 388; a wide one stops it at
  // 560.
  EXPECT_DOUBLE_EQ(LayoutRules::toastWidth(420), 388);
  EXPECT_DOUBLE_EQ(LayoutRules::pageMargin(719), 16);
  EXPECT_DOUBLE_EQ(LayoutRules::pageMargin(720), 24);
  // A notch scrolls 120 pixels either way; a half notch (a fine wheel) half as far.
  EXPECT_DOUBLE_EQ(LayoutRules::wheelDistance(-120), -120);
  EXPECT_DOUBLE_EQ(LayoutRules::wheelDistance(60), 60);
  // The scroll position stays within the content.
  EXPECT_DOUBLE_EQ(LayoutRules::clampScroll(-50, 2000, 600), 0);
  EXPECT_DOUBLE_EQ(LayoutRules::clampScroll(700, 2000, 600), 700);
  // The furthest position is the content less the view, 2000 - 600 = 1400. Content shorter than
  // the view, as in the next case, has only position 0.
  EXPECT_DOUBLE_EQ(LayoutRules::clampScroll(1500, 2000, 600), 1400);
  EXPECT_DOUBLE_EQ(LayoutRules::clampScroll(100, 300, 600), 0);
  // A focused row below, above or inside the view: scrolled just into it, or left where it is.
  EXPECT_DOUBLE_EQ(LayoutRules::scrollToShow(0, 600, 700, 56, 2000), 156);
  // A row above the view is brought to its top edge, so the position becomes the row's own 300. A
  // row below is brought to the bottom edge: 700 + 56 - 600 = 156 in the case before.
  EXPECT_DOUBLE_EQ(LayoutRules::scrollToShow(500, 600, 300, 56, 2000), 300);
  EXPECT_DOUBLE_EQ(LayoutRules::scrollToShow(100, 600, 300, 56, 2000), 100);
  // The bottom edge would ask for 1980 + 56 - 600 = 1436, which is past the end and is held at
  // 1400.
  EXPECT_DOUBLE_EQ(LayoutRules::scrollToShow(0, 600, 1980, 56, 2000), 1400);
  // A row taller than the view cannot fit. Its top at 100 wins over its bottom at 400, so that it
  // can be read from the start.
  EXPECT_DOUBLE_EQ(LayoutRules::scrollToShow(0, 600, 100, 900, 2000), 100);
  // The smallest window holds the form column and a three-card grid.
  EXPECT_GE(LayoutRules::columnWidth(LayoutRules::kMinimumWindowWidth, LayoutRules::kFormColumn), 500);
  EXPECT_EQ(LayoutRules::gridColumns(LayoutRules::columnWidth(LayoutRules::kMinimumWindowWidth, LayoutRules::kListColumn)), 3);
}

// Secondary texts read at 4.5 : 1 or better on the page and the cards of both themes; the dimmer darkens.
TEST(ThemeContrast, SecondaryTextsAndDimmer) {
  // The largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(AppStyles::contrast(Qt::black, Qt::white), 21, 1e-9);
  // The grey of courseTPublisher falls well short of 4.5 on white, so secondaryText must give
  // something darker in the light theme.
  EXPECT_NEAR(AppStyles::contrast(QColor(0xFF8E99B7), Qt::white), 2.84, 0.01);
  const QColor light[] = {Qt::white, QColor(0xFFFAFAFA)};
  const QColor dark[] = {Qt::black, QColor(0xFF212121), QColor(0xFF303030)};
  for (const QColor& back : light) EXPECT_GE(AppStyles::contrast(AppStyles::secondaryText(false), back), 4.5) << back.name().toStdString();
  for (const QColor& back : dark) EXPECT_GE(AppStyles::contrast(AppStyles::secondaryText(true), back), 4.5) << back.name().toStdString();
  for (const bool isDark : {false, true}) {
    const QColor dim = AppStyles::dimmer(isDark);
    // The parts add up to 0 only for pure black, so the dimmer never tints the page; its strength
    // lies in the alpha alone.
    EXPECT_EQ(dim.red() + dim.green() + dim.blue(), 0) << isDark;
    EXPECT_GE(dim.alphaF(), 0.5) << isDark;
    // A focus ring is a shape and not text, so the lower limit of 3 : 1 applies to it.
    EXPECT_GE(AppStyles::contrast(AppStyles::focusRing(isDark), isDark ? Qt::black : Qt::white), 3.0) << isDark;
  }
}

// Focus marks follow the input: on from a key press, off from a pointer press; moves and releases change
// nothing. Events sent to a window count; the same event passing through the window's items does not.
TEST(FocusVisibleMode, KeysTurnItOnPointerPressesOff) {
  FocusVisible& mode = *FocusVisible::instance();
  QWindow window;
  const QPointF at(5, 5);
  // sendEvent does not take ownership, so these events can live on the stack and be sent more than
  // once.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  struct Step {
    QEvent* event;
    bool after;
  };
  // Starts with a press because the mode is shared by the process and may be on already. Key
  // release, move and button release are sent while it is on, and a move again while it is off.
  const Step steps[] = {{&press, false}, {&tab, true}, {&tabUp, true}, {&move, true}, {&release, true},
                        {&press, false}, {&move, false}, {&tab, true}};
  QSignalSpy changed(&mode, &FocusVisible::keyboardChanged);
  int flips = 0;
  // Read before the first step, so the expected number of flips is right whichever way the mode
  // stood: three from the steps, and one more if it was on.
  bool before = mode.keyboard();
  for (const Step& step : steps) {
    QCoreApplication::sendEvent(&window, step.event);
    EXPECT_EQ(mode.keyboard(), step.after) << "after event " << step.event->type();
    if (mode.keyboard() != before) ++flips;
    before = mode.keyboard();
  }
  EXPECT_EQ(changed.count(), flips) << "one signal per change";
  // A key press delivered to a plain object (an item on the event's way) leaves it as it is.
  QCoreApplication::sendEvent(&window, &press);
  QObject item;
  // The press before has turned the mode off, so a key press wrongly counted here would show.
  QCoreApplication::sendEvent(&item, &tab);
  EXPECT_FALSE(mode.keyboard());
}

// A card's hover look through its grid hiding and showing again (a reload behind the activity indicator):
// the pointer the window takes from the hidden card and hands back in the frame that shows it changes
// nothing; one that went elsewhere meanwhile takes the look away in that frame; while shown it follows.
TEST(ShownHoverLook, StaysThroughHidingAndFollowsThePointerWhileShown) {
  QQuickWindow window;
  QQuickItem grid(window.contentItem());
  QQuickItem card(&grid);
  ShownHover look;
  look.setItem(&card);
  QSignalSpy changed(&look, &ShownHover::litChanged);

  look.setHovered(true);
  EXPECT_TRUE(look.lit()) << "shown: the look follows the pointer";
  ASSERT_EQ(changed.count(), 1);

  struct Case {
    const char* what;
    bool pointerBackWhenShown;  // what the window's frame that shows the card finds
    bool litAfter;
    int changes;
  } cases[] = {
      {"the pointer still over the card", true, true, 0},
      {"the pointer moved off the card meanwhile", false, false, 1},
  };
  for (const Case& c : cases) {
    look.setHovered(true);
    const int before = changed.count();
    const bool litBefore = look.lit();
    grid.setVisible(false);
    look.setHovered(false);  // the next frame: the hidden card has lost the pointer
    EXPECT_EQ(look.lit(), litBefore) << c.what << ": hidden, the look stays";
    grid.setVisible(true);
    EXPECT_EQ(look.lit(), litBefore) << c.what << ": shown, before the window's frame";
    look.setHovered(c.pointerBackWhenShown);  // that frame hands the pointer to the items
    EXPECT_EQ(look.lit(), litBefore) << c.what << ": not until the frame has handed it out";
    emit window.afterAnimating();
    EXPECT_EQ(look.lit(), c.litAfter) << c.what;
    EXPECT_EQ(changed.count() - before, c.changes) << c.what;
    // Later frames change nothing by themselves; the pointer leaving the shown card takes the look.
    emit window.afterAnimating();
    EXPECT_EQ(look.lit(), c.litAfter) << c.what;
    look.setHovered(false);
    EXPECT_FALSE(look.lit()) << c.what;
  }
  // An item outside any window follows the pointer at once.
  QQuickItem loose;
  ShownHover outside;
  outside.setItem(&loose);
  loose.setVisible(false);
  loose.setVisible(true);
  outside.setHovered(true);
  EXPECT_TRUE(outside.lit());
}

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed.
  // Offscreen lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
