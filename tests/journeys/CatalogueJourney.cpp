// The catalogue road against the demo server: home, categories, course details, the cart with coupons,
// free enrolment, reviews, the filter and locked lessons.
#include "support/Journey.h"

#include <QSet>
#include <QThread>

using namespace journey;

namespace {

// The translations the demo server's Arabic table gives.
const QString kAllCourses = QString::fromUtf8("جميع الدورات");
const QString kCourseFound = QString::fromUtf8("دورة متاحة");

QString text(Client& app, const QString& name) { return app.property(name, "text").toString(); }

class CatalogueJourney : public JourneyTest {
 protected:
  // Signed in from the Cart tab, which swaps to the cart in place; the welcome message is let go by.
  void signIn(Client& app) {
    signInFromCart(app);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app.click("tabHome"));
    ASSERT_TRUE(app.waitFor("featuredCard0"));
  }
  // All courses, narrowed by the search, then the first card.
  void openBySearch(Client& app, const QString& search) {
    ASSERT_TRUE(app.click("featuredSeeAll"));
    ASSERT_TRUE(app.waitFor("allCourseView"));
    ASSERT_TRUE(app.waitFor("courseCard0"));
    // The home screen's own search bar (which only opens the search screen) is gone once the list is in.
    ASSERT_TRUE(app.waitFor("homePage", 5000, /*shown=*/false));
    ASSERT_TRUE(app.type("headerSearch", search));
    ASSERT_EQ(text(app, "headerSearch"), search);
    QThread::msleep(300);
    ASSERT_TRUE(app.click("courseCard0"));
    ASSERT_TRUE(app.waitFor("courseDetailsPage"));
    ASSERT_TRUE(app.waitFor("detailsTitle"));
  }
};

}  // namespace

TEST_F(CatalogueJourney, HomeToCategoryToCourseAndSignedOutEnrolLandsOnSignIn) {
  Client& app = startAtHome();
  ASSERT_TRUE(app.waitFor("categoryTile0"));
  app.screenshot(artifactsDir() + "/catalogue-home.png");
  ASSERT_TRUE(app.click("categoryTile0"));
  ASSERT_TRUE(app.waitFor("courseCategoryPage"));
  ASSERT_TRUE(app.waitFor("categoryCard0"));
  app.screenshot(artifactsDir() + "/catalogue-category.png");
  ASSERT_TRUE(app.click("categoryCard0"));
  ASSERT_TRUE(app.waitFor("courseDetailsPage"));
  ASSERT_TRUE(app.waitFor("enrollCourseButton"));
  EXPECT_FALSE(text(app, "detailsTitle").isEmpty());
  app.screenshot(artifactsDir() + "/catalogue-details.png");

  ASSERT_TRUE(app.click("enrollCourseButton"));
  EXPECT_TRUE(app.waitFor("signInPage"));
  EXPECT_TRUE(app.waitFor("courseDetailsPage", 3000, /*shown=*/false));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(CatalogueJourney, AddToCartCouponAndRemove) {
  Client& app = startAtHome();
  signIn(app);
  openBySearch(app, QString::fromUtf8("بايثون"));
  ASSERT_TRUE(app.waitFor("enrollCourseButton"));
  EXPECT_TRUE(text(app, "actionLabel").contains("2500")) << text(app, "actionLabel").toStdString();
  ASSERT_TRUE(app.click("enrollCourseButton"));
  ASSERT_TRUE(app.waitFor("viewCartButton"));
  EXPECT_FALSE(app.command({{"cmd", "find"}, {"name", "snackbar"}}).value("visible").toBool())
      << "adding to the cart shows no message: " << text(app, "snackbarMessage").toStdString();

  ASSERT_TRUE(app.click("viewCartButton"));
  ASSERT_TRUE(app.waitFor("cartPage"));
  ASSERT_TRUE(app.waitFor("cartEntry0"));
  EXPECT_TRUE(waitForProperty(app, "cartTotal", "text", QString::fromUtf8("2500.0 دج")));
  EXPECT_FALSE(app.command({{"cmd", "find"}, {"name", "applyCoupon"}}).value("enabled").toBool());
  ASSERT_TRUE(app.type("couponField", "HALF50"));
  ASSERT_TRUE(app.click("applyCoupon"));
  EXPECT_TRUE(waitForProperty(app, "cartTotal", "text", QString::fromUtf8("1250.0 دج")));
  EXPECT_TRUE(app.waitFor("couponSuccess"));
  app.screenshot(artifactsDir() + "/catalogue-cart-coupon.png");

  ASSERT_TRUE(app.click("cartEntryMenu0"));
  ASSERT_TRUE(app.waitFor("removeEntry"));
  ASSERT_TRUE(app.click("removeEntry"));
  EXPECT_TRUE(app.waitFor("cartEmpty"));
  EXPECT_TRUE(app.waitFor("browseCourses"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(CatalogueJourney, FreeCourseEnrolsAndThePageCloses) {
  Client& app = startAtHome();
  signIn(app);
  openBySearch(app, "HTML");
  ASSERT_TRUE(app.waitFor("enrollButton"));
  ASSERT_TRUE(app.click("enrollButton"));
  ASSERT_TRUE(app.waitFor("snackbar"));
  EXPECT_FALSE(text(app, "snackbarMessage").isEmpty());
  EXPECT_TRUE(app.waitFor("courseDetailsPage", 9000, /*shown=*/false));
  EXPECT_TRUE(app.waitFor("allCourseView")) << "one step back: the list it was opened from";
  // Owned now: the course opens the enrolled view.
  ASSERT_TRUE(app.click("courseCard0"));
  EXPECT_TRUE(app.waitFor("myCourseDetailsView"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(CatalogueJourney, ReviewIsPostedAndListedAndLockedLessonWarns) {
  Client& app = startAtHome();
  signIn(app);
  openBySearch(app, QString::fromUtf8("بايثون"));
  ASSERT_TRUE(app.click("detailsTab1"));
  ASSERT_TRUE(app.waitFor("chapterCard0"));
  ASSERT_TRUE(app.click("expansionHeaderArea"));
  ASSERT_TRUE(app.waitFor("lockedLesson"));
  app.screenshot(artifactsDir() + "/catalogue-curriculum.png");
  ASSERT_TRUE(app.click("lockedLesson"));
  ASSERT_TRUE(app.waitFor("snackbar"));
  EXPECT_TRUE(text(app, "snackbarMessage").startsWith(QString::fromUtf8("هذا الدرس مقفل")))
      << text(app, "snackbarMessage").toStdString();
  EXPECT_TRUE(app.waitFor("videoPlayerPage", 500, /*shown=*/false));

  ASSERT_TRUE(app.click("detailsTab2"));
  ASSERT_TRUE(app.waitFor("rateCourse"));
  ASSERT_TRUE(app.click("rateCourse"));
  ASSERT_TRUE(app.waitFor("reviewSheetContent"));
  ASSERT_TRUE(app.type("reviewField", "A clear and useful course"));
  app.screenshot(artifactsDir() + "/catalogue-review-sheet.png");
  ASSERT_TRUE(app.click("submitReview"));
  EXPECT_TRUE(app.waitFor("reviewSheetContent", 10000, /*shown=*/false));
  EXPECT_TRUE(app.waitForText("A clear and useful course", 10000));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(CatalogueJourney, FilterFreeThenReset) {
  Client& app = startAtHome();
  ASSERT_TRUE(app.click("featuredSeeAll"));
  ASSERT_TRUE(app.waitFor("courseCard0"));
  EXPECT_EQ(text(app, "listHeading"), kAllCourses);
  ASSERT_TRUE(app.click("headerFilter"));
  ASSERT_TRUE(app.waitFor("filterPrice"));
  ASSERT_TRUE(app.click("filterPrice"));
  QThread::msleep(400);
  ASSERT_TRUE(app.clickText("Free"));
  QThread::msleep(300);
  app.screenshot(artifactsDir() + "/catalogue-filter.png");
  ASSERT_TRUE(app.click("filterApply"));
  ASSERT_TRUE(app.waitFor("resetLink"));
  ASSERT_TRUE(app.waitFor("filterApply", 3000, /*shown=*/false)) << "the drawer has closed";
  const QString heading = text(app, "listHeading");
  EXPECT_TRUE(heading.endsWith(" " + kCourseFound)) << heading.toStdString();
  bool number = false;
  EXPECT_GT(heading.section(' ', 0, 0).toInt(&number), 0);
  EXPECT_TRUE(number);
  ASSERT_TRUE(app.click("resetLink"));
  EXPECT_TRUE(app.waitFor("resetLink", 5000, /*shown=*/false));
  EXPECT_EQ(text(app, "listHeading"), kAllCourses);
  EXPECT_TRUE(app.waitFor("courseCard0"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

// Refresh and Find belong to the screen on top: the home screen kept alive under the list must not
// claim them too (then neither fires).
TEST_F(CatalogueJourney, RefreshAndFindActOnTheShownScreen) {
  Client& app = startAtHome();
  ASSERT_TRUE(app.key("Ctrl+F"));
  ASSERT_TRUE(app.waitFor("allCourseView"));
  ASSERT_TRUE(app.waitFor("homePage", 5000, /*shown=*/false));
  EXPECT_TRUE(waitForProperty(app, "headerSearch", "activeFocus", "true")) << "the cursor is in the search field";

  server->admin("DELETE", "/__admin/requests");
  ASSERT_TRUE(app.key("F5"));
  EXPECT_TRUE(app.waitFor("courseCard0"));
  // The list's own reload, and none of the home screen's (the filter drawer's reads may still be
  // arriving from the screen's opening).
  QStringList paths = server->requestedPaths().filter("/api/");
  EXPECT_TRUE(paths.contains("/api/get-all-courses")) << paths.join(' ').toStdString();
  EXPECT_FALSE(paths.contains("/api/top-categories") || paths.contains("/api/get-popular-courses"))
      << paths.join(' ').toStdString();

  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("homePage"));
  ASSERT_TRUE(app.waitFor("allCourseView", 5000, /*shown=*/false));
  server->admin("DELETE", "/__admin/requests");
  ASSERT_TRUE(app.key("F5"));
  EXPECT_TRUE(app.waitFor("featuredCard0"));
  paths = server->requestedPaths().filter("/api/");
  EXPECT_TRUE(paths.contains("/api/top-categories") && paths.contains("/api/get-popular-courses"))
      << paths.join(' ').toStdString();
  EXPECT_EQ(app.closeAndWait(), 0);
}

// The search rebuilds the cards on every keystroke; their pictures come from the disk cache, not again
// from the server.
TEST_F(CatalogueJourney, SearchingDoesNotDownloadThePicturesAgain) {
  Client& app = startAtHome();
  ASSERT_TRUE(app.click("featuredSeeAll"));
  ASSERT_TRUE(app.waitFor("courseCard0"));
  ASSERT_TRUE(app.waitFor("homePage", 5000, /*shown=*/false));
  QThread::msleep(1500);  // the first screenful of pictures lands
  const QStringList shown = server->requestedPaths().filter("/uploads/");
  ASSERT_FALSE(shown.isEmpty());
  server->admin("DELETE", "/__admin/requests");
  for (const QString& letter : {QString::fromUtf8("ا"), QString("a"), QString::fromUtf8("م")}) {
    ASSERT_TRUE(app.type("headerSearch", letter));
    QThread::msleep(400);
    ASSERT_TRUE(app.key("Backspace"));
    QThread::msleep(400);
  }
  QStringList again;
  for (const QString& path : server->requestedPaths().filter("/uploads/"))
    if (shown.contains(path)) again << path;
  // A picture still on its way when its card is rebuilt may be asked again; the screenful is not.
  EXPECT_LE(again.size() * 4, shown.size()) << "asked again: " << again.join(' ').toStdString();
  EXPECT_EQ(app.closeAndWait(), 0);
}
