// The first road against the demo server's faults: every endpoint × {500 with an error page, a body cut
// short, a reset connection, an empty 200, a 200 of the wrong shape, a slow answer}, through the real
// controllers. Each row checks what the student is shown: the busy flag ends, what was shown stays, the
// failure is a failure (never an empty list, never a silent press), and one request went on the wire.
#include "AppConfig.h"
#include "CartController.h"
#include "CourseByCategoryIdNewController.h"
#include "CustomSnackBar.h"
#include "DemoServerTest.h"
#include "DashboardController.h"
#include "HomeController.h"
#include "LoadState.h"
#include "LocalStore.h"
#include "PaymentController.h"
#include "Registry.h"
#include "SiteController.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

using nlohmann::json;

namespace {

// A new fault needs a case in name() and in row(), and a place in the list of rows() or
// failureRows(); without the last, no row runs it.
enum class Fault { ErrorPage, CutShort, Reset, Empty200, WrongShape, Slow };
// There is no default case, so compilers that check switches over enums can point out a fault left
// unnamed. The return after the switch serves values outside the enumerators.
const char* name(Fault f) {
  switch (f) {
    case Fault::ErrorPage: return "500 with an error page";
    case Fault::CutShort: return "body cut short";
    case Fault::Reset: return "reset connection";
    case Fault::Empty200: return "empty 200";
    case Fault::WrongShape: return "200 of the wrong shape";
    case Fault::Slow: return "slow answer";
  }
  return "";
}

// How a row must end.
enum class Expect { Failed, Succeeded, SignedOut };

// One line of the table, as closures that row() calls in the order prepare, run, busy, then
// succeeded or kept and failed. Only prepare may stay empty: row() tests it first, while calling
// another unset std::function throws std::bad_function_call. succeeded can be left out when no
// listed fault counts as a success, as with failureRows(). Most closures capture the test's locals
// by reference, so an Endpoint must not outlive its test body.
struct Endpoint {
  std::string label;
  std::string path;        // where the fault is laid
  std::string wrongShape;  // a 200 body of the wrong shape for this endpoint
  std::function<void()> prepare;
  std::function<void()> run;
  std::function<bool()> busy;
  std::function<bool()> kept;     // what was shown before is still shown (or nothing changed)
  std::function<bool()> failed;   // the outcome is shown as a failure
  std::function<bool()> succeeded;
  // Faults whose answer is a success for an endpoint that reads the status only.
  std::vector<Fault> successes = {Fault::Slow};
};

// Waits for a task, whatever it ends in.
template <class T>
void settle(QCoro::Task<T> task) {
  // The task goes in as a parameter, not a capture, so the wrapper coroutine's own frame holds it
  // across suspension. The catch drops what the task throws: a row is judged by the state the
  // controllers show, and an exception here would end the test before its checks.
  QCoro::waitFor([](QCoro::Task<T> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
  }(std::move(task)));
}

// A visible bar is not enough: one with neither title nor message tells the student nothing and
// doesn't count as a failure shown. Any colour but green passes.
bool errorSnackbar() {
  auto* bar = CustomSnackBar::instance();
  return bar->visible() && bar->color() != CustomSnackBar::green && (!bar->title().isEmpty() || !bar->message().isEmpty());
}
bool successSnackbar() {
  auto* bar = CustomSnackBar::instance();
  return bar->visible() && bar->color() == CustomSnackBar::green;
}

// The demo server is started once for the whole table.
class FaultTable : public DemoServerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the two controllers that TearDown() and most rows look up.
    // The bar is a shared instance, so it is dismissed here lest one left from the test before be
    // read as this test's result.
    DemoServerTest::SetUp();
    Registry::lazyPut<CartController>([] { return new CartController; }, true);
    Registry::lazyPut<HomeController>([] { return new HomeController; }, true);
    CustomSnackBar::instance()->dismiss();
  }
  void TearDown() override {
    // Lets running loads finish, for up to 5 seconds, before the next test begins. The 20 ms after
    // it keep the event loop turning for work queued as the flags cleared.
    QTest::qWaitFor([&] { return !home().detailBusy() && !home().listsBusy() && !cart().cartLoading(); }, 5000);
    QTest::qWait(20);
  }
  // These accessors ask the Registry at each call, so closures that use them hold the fixture and
  // not a pointer to a controller.
  HomeController& home() { return *Registry::find<HomeController>(); }
  CartController& cart() { return *Registry::find<CartController>(); }
  SiteController& site() { return *Registry::find<SiteController>(); }
  DashboardController& session() { return *Registry::find<DashboardController>(); }
  // Takes a token straight from the demo server, not through the sign-in form, so tests of other
  // endpoints don't rest on /login's controller path. The token is stored before checkToken()
  // runs, which then brings the session into line with it. ASSERT_FALSE needs a function that
  // returns void.
  void signIn() {
    const std::string token = g_server->login();
    ASSERT_FALSE(token.empty());
    LocalStore::instance().setToken(QString::fromStdString(token));
    QCoro::waitFor(session().checkToken());
  }

  // One row: the endpoint prepared with good data, then run once under the fault.
  void row(const Endpoint& e, Fault f) {
    // Adds the endpoint and fault to the message of any check that fails below, since all rows
    // share the same EXPECT lines.
    SCOPED_TRACE(e.label + " × " + name(f));
    if (e.prepare) e.prepare();
    // prepare may itself raise a snackbar. Dismissing it here means a bar seen after run belongs
    // to the faulted request.
    CustomSnackBar::instance()->dismiss();
    // Laid for a single request, and only after prepare, so the good data loads undisturbed even
    // where prepare asks the same path.
    json fault = {{"path", e.path}, {"times", 1}};
    // ErrorPage, Empty200 and WrongShape name a status and a body of their own; the other three
    // change how an answer is delivered and name neither. Slow's 700 ms is well inside the 5 and
    // 10 second waits in the run closures, so it must end as a success, not a timeout.
    switch (f) {
      case Fault::ErrorPage: fault.update({{"status", 500}, {"body", "<html><body><h1>Server Error</h1></body></html>"}}); break;
      case Fault::CutShort: fault.update({{"truncate", 10}}); break;
      case Fault::Reset: fault.update({{"drop", true}}); break;
      case Fault::Empty200: fault.update({{"status", 200}, {"body", ""}}); break;
      case Fault::WrongShape: fault.update({{"status", 200}, {"body", e.wrongShape}}); break;
      case Fault::Slow: fault.update({{"delay_ms", 700}}); break;
    }
    // Forgets what prepare sent. Without this, a list loaded in prepare and again in run would
    // count 2 at the check for one request.
    g_server->clearRequests();
    g_server->fault(fault);
    e.run();
    // The same fault can be a success for one endpoint and a failure for another: Empty200 passes
    // for /add-to-cart but fails for /cart-list. The endpoint's successes list decides which
    // checks apply.
    const bool success = std::find(e.successes.begin(), e.successes.end(), f) != e.successes.end();
    EXPECT_FALSE(e.busy()) << "the busy flag ends";
    if (success) {
      EXPECT_TRUE(e.succeeded()) << "the answer is used";
    } else {
      EXPECT_TRUE(e.kept()) << "what was shown stays";
      EXPECT_TRUE(e.failed()) << "the failure is shown as a failure";
    }
    // Exactly one: 0 would mean the press never reached the server, and 2 that the request was
    // silently repeated.
    EXPECT_EQ(g_server->requestsTo(e.path), 1) << "one request on the wire";
    // A fault not taken (an endpoint that was never asked) must not spill into the next row.
    g_server->client().Delete("/__admin/faults", g_server->adminHeaders());
  }
  void rows(const Endpoint& e) {
    // Slow stands last on purpose for tables that carry state from row to row: the five faults
    // before it run before the success that signs in or fills a list.
    for (Fault f : {Fault::ErrorPage, Fault::CutShort, Fault::Reset, Fault::Empty200, Fault::WrongShape, Fault::Slow})
      row(e, f);
  }
  // Only the failures (a request whose success needs more than this table lays out, an order say).
  void failureRows(const Endpoint& e) {
    // WrongShape and Slow are left out, so endpoints passed here need neither wrongShape nor
    // succeeded, provided successes keeps its default.
    for (Fault f : {Fault::ErrorPage, Fault::CutShort, Fault::Reset, Fault::Empty200}) row(e, f);
  }
};

// A home list: loaded once, then reloaded under the fault.
Endpoint homeList(const std::string& label, const std::string& path, std::function<QCoro::Task<void>()> load,
                  std::function<int()> count, std::function<LoadState*()> state, std::function<bool()> busy) {
  // Shared, because the closures are copied into the Endpoint and outlive this call: prepare
  // writes the count that kept and succeeded read later. A plain int captured by value would stay
  // 0 in them.
  auto before = std::make_shared<int>(0);
  Endpoint e;
  e.label = label;
  e.path = path;
  // Valid JSON that claims success, but data is an object where a list belongs. The controller has
  // to refuse it rather than show an empty list.
  e.wrongShape = R"({"success":true,"message":"","data":{"unexpected":"object"}})";
  e.prepare = [=] {
    settle(load());
    *before = count();
  };
  e.run = [=] { settle(load()); };
  e.busy = busy;
  // The count must be above 0, or a list that never loaded would pass as kept. With 8 items before
  // the fault, 8 after it passes; 0 before and 0 after fails.
  e.kept = [=] { return *before > 0 && count() == *before; };
  // A failed state without a reason text is not enough, as the student would see no explanation.
  e.failed = [=] { return state()->failed() && !state()->reasonText().isEmpty(); };
  e.succeeded = [=] { return state()->loaded() && count() == *before; };
  return e;
}

}  // namespace

TEST_F(FaultTable, TranslationTable) {
  Endpoint e;
  e.label = "/get-lang";
  e.path = "/api/get-lang";
  // The envelope and the rtl flag are right but lang is an empty array, so taking this answer
  // would wipe the table that prepare loaded.
  e.wrongShape = R"({"success":true,"message":"","data":{"code":"ar","rtl":1,"lang":[]}})";
  e.prepare = [&] { settle(site().getLanguage()); };
  e.run = [&] { settle(site().getLanguage()); };
  e.busy = [&] { return session().busy(); };
  // A lookup that gives back its own key is read as untranslated. The layout direction is checked
  // too, as it arrives in the same answer as the texts and must survive with them.
  e.kept = [&] { return site().lookup("Home") != "Home" && site().layoutRtl(); };
  e.failed = [&] { return site().tableState()->failed(); };
  e.succeeded = [&] { return site().tableState()->loaded() && site().lookup("Home") != "Home"; };
  rows(e);
}

TEST_F(FaultTable, HomeLists) {
  // The three lists share the listsBusy flag but have their own states and counts. Their tables
  // run one after another, 18 rows in all.
  rows(homeList(
      "/top-categories", "/api/top-categories", [&] { return home().fetchTopCat(); },
      [&] { return static_cast<int>(home().topCategories().size()); }, [&] { return home().topCategoriesState(); },
      [&] { return home().listsBusy(); }));
  rows(homeList(
      "/get-popular-courses", "/api/get-popular-courses", [&] { return home().fetchPopularCourse(); },
      [&] { return home().popularCourses()->count(); }, [&] { return home().popularState(); },
      [&] { return home().listsBusy(); }));
  rows(homeList(
      "/get-all-courses", "/api/get-all-courses", [&] { return home().fetchAllCourse(); },
      [&] { return home().courseList()->count(); }, [&] { return home().courseListState(); },
      [&] { return home().listsBusy(); }));
}

TEST_F(FaultTable, CategoryList) {
  CourseByCategoryIdNewController category;
  // The label names the category while the path leaves the query out, since the path is what the
  // fault and the request count are matched on.
  Endpoint e = homeList(
      "/get-all-courses?category=1", "/api/get-all-courses", [&] { return category.fetchCourses(1); },
      [&] { return category.categoryCourses()->count(); }, [&] { return category.categoryState(); },
      [&] { return category.categoryBusy(); });
  // Copied before e.failed is replaced. The new closure calls this copy; calling e.failed itself
  // would recurse without end.
  const auto failedState = e.failed;
  // The category screen also names the failure in its snackbar.
  e.failed = [=] { return failedState() && errorSnackbar(); };
  rows(e);
}

TEST_F(FaultTable, CourseDetailsNeverShowAnotherCourse) {
  // Course 1 shown; course 2 asked for under the fault: never course 1's title or price, no live button.
  auto shownTitle = std::make_shared<QString>();
  // Here kept has the opposite sense to the list tables: the old title must be gone and the
  // actions disabled, because the student has already moved on to course 2. Only course 2's path
  // carries the fault, so loading course 1 in prepare is untouched.
  Endpoint e;
  e.label = "/get-course-details";
  e.path = "/api/get-course-details/2";
  // Well formed, but it answers a request for course 2 with id 1. Taking it would show one
  // course's title and price under another's selection, so the mismatch must count as a failure.
  e.wrongShape = R"({"success":true,"message":"","data":{"id":1,"title":"Another course","price":5}})";
  e.prepare = [&, shownTitle] {
    home().setSelectedCourseId(1);
    settle(home().getCourseDetails());
    *shownTitle = home().courseTitle();
    // Guards the checks below: with an empty title, any text would differ from it and kept would
    // prove nothing.
    ASSERT_FALSE(shownTitle->isEmpty());
    home().setSelectedCourseId(2);
  };
  e.run = [&] { settle(home().getCourseDetails()); };
  e.busy = [&] { return home().detailBusy(); };
  e.kept = [&, shownTitle] { return home().courseTitle() != *shownTitle && !home().actionsEnabled(); };
  e.failed = [&] { return home().detailState()->failed(); };
  e.succeeded = [&, shownTitle] {
    // The id is compared as well as the title, so a success means course 2's own details are
    // loaded and its buttons work.
    return home().detailState()->loaded() && home().courseId().toInt() == 2 && home().courseTitle() != *shownTitle &&
           home().actionsEnabled();
  };
  rows(e);
}

TEST_F(FaultTable, Cart) {
  signIn();
  // Something in the cart to keep.
  for (int id = 1; id <= 42; ++id) {
    // Goes to the server directly, as the stored session's user, and stops at the first course
    // accepted. homeList's kept needs a count above 0, so an empty cart would fail its rows. The
    // result is tested before its status because a failed connection yields none.
    auto r = g_server->client().Get("/api/add-to-cart/" + std::to_string(id),
                                    {{"ApiKey", "VELLORADEV"},
                                     {"Authorization", "Bearer " + LocalStore::instance().token().value_or("").toStdString()}});
    if (r && r->status == 200) break;
  }
  // The lambda is a coroutine of its own so that it has the Task<void> type homeList asks for. The
  // std::function copies inside e keep its closure alive while it is suspended; a coroutine lambda
  // reads its captures through that closure.
  Endpoint e = homeList(
      "/cart-list", "/api/cart-list", [&]() -> QCoro::Task<void> { co_await cart().getCartList(); },
      [&] { return cart().count(); }, [&] { return cart().cartState(); }, [&] { return cart().cartLoading(); });
  e.wrongShape = R"({"success":true,"message":"","data":{"unexpected":"object"}})";
  rows(e);
}

TEST_F(FaultTable, SignIn) {
  Endpoint e;
  e.label = "/login";
  e.path = "/api/login";
  // Reports success but has no access_token, so there is nothing to sign in with. The row expects
  // an error and no stored token, despite the message.
  e.wrongShape = R"({"success":true,"message":"Logged in successfully","data":{"is_verify":1}})";
  e.prepare = [&] {
    session().setSignInEmail("student@vellora.test");
    session().setSignInPassword("student123");
  };
  e.run = [&] {
    session().startFetchUserLogin();
    // startFetchUserLogin() gives no task to wait on, so the end is read from the screen state.
    // Both conditions are needed: busy may still be false just after the start, and row() has
    // already dismissed any older bar.
    QTest::qWaitFor([&] { return !session().busy() && CustomSnackBar::instance()->visible(); }, 10000);
  };
  e.busy = [&] { return session().busy(); };
  e.kept = [&] { return !session().signedIn() && !LocalStore::instance().token(); };
  e.failed = [&] { return errorSnackbar(); };
  e.succeeded = [&] {
    // Read before the forced logout, which would undo it. The logout then leaves no session behind
    // for what runs next.
    const bool in = session().signedIn() && session().signInPassword().isEmpty();
    QCoro::waitFor(session().forceLogout());
    return in;
  };
  rows(e);
}

TEST_F(FaultTable, Registration) {
  // Numbers the rows so that each registers an address not used before. In process 4321 the third
  // row gives fault4321.3, and the process id keeps repeated runs apart.
  auto serial = std::make_shared<int>(0);
  Endpoint e;
  e.label = "/signup";
  e.path = "/api/signup";
  e.wrongShape = R"({"unexpected":true})";
  e.prepare = [&, serial] {
    const QString email = QStringLiteral("fault%1.%2@vellora.test").arg(QCoreApplication::applicationPid()).arg(++*serial);
    session().setRegisterName("Fault Row");
    session().setRegisterEmail(email);
    session().setRegisterPassword("secret123");
    session().setRegisterConfirmPassword("secret123");
  };
  e.run = [&] {
    session().startFetchUserRegister();
    QTest::qWaitFor([&] { return !session().busy() && CustomSnackBar::instance()->visible(); }, 10000);
  };
  e.busy = [&] { return session().busy(); };
  // The typed address must still be in the form after a failure, so the student can try again
  // without filling it in anew.
  e.kept = [&] { return !session().registerEmail().isEmpty(); };
  e.failed = [&] { return errorSnackbar(); };
  // On success the form is emptied and the sign-in email is filled, and the bar must be green: a
  // visible bar alone could be an error.
  e.succeeded = [&] { return successSnackbar() && session().registerEmail().isEmpty() && !session().signInEmail().isEmpty(); };
  rows(e);
}

TEST_F(FaultTable, AddToCartAndCoupon) {
  signIn();
  // A paid course to add: the first the server takes.
  qint64 paid = 0;
  // Stops at the first course whose details offer paid enrolment or a link to the cart. Id 0
  // doubles as "none found", which the assertion after the loop turns into a failure.
  for (int id = 1; id <= 42 && !paid; ++id) {
    home().setSelectedCourseId(id);
    settle(home().getCourseDetails());
    if (home().actionKind() == int(CatalogueRules::Action::EnrollPaid) || home().actionKind() == int(CatalogueRules::Action::ViewCart))
      paid = id;
  }
  ASSERT_GT(paid, 0);
  Endpoint add;
  add.label = "/add-to-cart";
  add.path = "/api/add-to-cart/" + std::to_string(paid);
  add.wrongShape = "[1, 2, 3]";
  // The answer's status is all the step reads: any 200 adds the course.
  add.successes = {Fault::Slow, Fault::Empty200, Fault::WrongShape};
  add.prepare = [&] { home().setSelectedCourseId(static_cast<int>(paid)); };
  add.run = [&] { settle(home().addToCart()); QTest::qWaitFor([&] { return !home().detailBusy(); }, 5000); };
  add.busy = [&] { return home().detailBusy(); };
  add.kept = [&] { return true; };
  add.failed = [&] { return errorSnackbar(); };
  // Success shows as the absence of an error bar, which means something because row() dismissed
  // the bar before the run.
  add.succeeded = [&] { return !errorSnackbar(); };
  rows(add);

  Endpoint coupon;
  coupon.label = "/apply-coupon";
  coupon.path = "/api/apply-coupon";
  coupon.wrongShape = R"({"unexpected":true})";
  // Reloads the cart so that totalPrice() is current when run sends it, and removes any coupon, so
  // couponApplied() afterwards can only speak of this run.
  coupon.prepare = [&] {
    settle(cart().getCartList());
    cart().removeCoupon();
  };
  coupon.run = [&] { settle(cart().applyCoupon("HALF50", cart().totalPrice())); };
  coupon.busy = [&] { return cart().couponRunning(); };
  coupon.kept = [&] { return !cart().couponApplied(); };
  coupon.failed = [&] { return errorSnackbar(); };
  coupon.succeeded = [&] { return cart().couponApplied(); };
  rows(coupon);
}

TEST_F(FaultTable, SignOutAlwaysSignsOut) {
  Endpoint e;
  e.label = "/logout";
  e.path = "/api/logout";
  e.wrongShape = "[]";
  // Whatever the answer, the session ends here and both token copies go.
  e.successes = {Fault::ErrorPage, Fault::CutShort, Fault::Reset, Fault::Empty200, Fault::WrongShape, Fault::Slow};
  // A fresh sign-in for each row, as the row before ended the session. It comes before the request
  // log is cleared, so its traffic is not counted.
  e.prepare = [&] { signIn(); };
  e.run = [&] { settle(session().removeToken()); };
  e.busy = [&] { return session().busy(); };
  // With all six faults listed as successes, row() never calls kept or failed; succeeded carries
  // the checks.
  e.kept = [&] { return true; };
  e.failed = [&] { return true; };
  e.succeeded = [&] {
    return !session().signedIn() && !LocalStore::instance().token() && !LocalStore::instance().preferenceToken() &&
           CustomSnackBar::instance()->visible();
  };
  rows(e);
}

int main(int argc, char** argv) {
  // Set before the application object is built, because Qt picks its platform plugin there.
  // Offscreen lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Has to exist before the tests start: the controllers and the waits in this table need its
  // event loop.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// TEST_F registers its test during static initialisation, before main() is entered, so this one
// runs although it stands after main().
TEST_F(FaultTable, Checkout) {
  signIn();
  Registry::lazyPut<PaymentController>([] { return new PaymentController; }, true);
  PaymentController& pay = *Registry::find<PaymentController>();
  // One count serves both the address and the gateway tables. Each prepare overwrites it, and the
  // first table has finished before the second begins.
  const auto counted = std::make_shared<std::size_t>(0);

  Endpoint addresses;
  addresses.label = "/my-billing-address";
  addresses.path = "/api/my-billing-address";
  // The list itself has the right form; it is the entry in it that lacks a field. One incomplete
  // address must fail the load and leave the saved ones in place.
  addresses.wrongShape = R"({"success":true,"message":"","data":[{"id":1,"first_name":"A"}]})";  // no country
  addresses.prepare = [&, counted] {
    settle(pay.getMyAddress());
    *counted = pay.savedAddresses().size();
  };
  addresses.run = [&] { settle(pay.getMyAddress()); };
  addresses.busy = [&] { return pay.checkoutBusy(); };
  addresses.kept = [&, counted] { return *counted > 0 && pay.savedAddresses().size() == *counted; };
  addresses.failed = [&] { return pay.addressState()->failed() && errorSnackbar(); };
  addresses.succeeded = [&, counted] { return pay.addressState()->loaded() && pay.savedAddresses().size() == *counted; };
  rows(addresses);

  Endpoint gateways;
  gateways.label = "/payment-gateways";
  gateways.path = "/api/payment-gateways";
  gateways.wrongShape = R"({"success":true,"message":"","data":{"unexpected":"object"}})";
  gateways.prepare = [&, counted] {
    settle(pay.getPaymentList());
    *counted = pay.gateways().size();
  };
  gateways.run = [&] { settle(pay.getPaymentList()); };
  gateways.busy = [&] { return pay.gatewaysLoading(); };
  // The chosen method must survive a failed reload along with the list, or the student would lose
  // the selection without touching it.
  gateways.kept = [&, counted] { return *counted > 0 && pay.gateways().size() == *counted && pay.selectedMethod() == "Wallet"; };
  gateways.failed = [&] { return pay.gatewayState()->failed(); };
  gateways.succeeded = [&, counted] { return pay.gatewayState()->loaded() && pay.gateways().size() == *counted; };
  rows(gateways);

  // The pickers load afresh with each checkout: nothing to keep, but the failure is said, never an empty
  // drop-down without a word.
  Endpoint countries;
  countries.label = "/countries";
  countries.path = "/api/countries";
  // Again a proper list with a bad entry: the id is text that is not a number.
  countries.wrongShape = R"({"success":true,"message":"","data":[{"id":"x","name":"Nowhere"}]})";
  countries.run = [&] { settle(pay.loadCountries()); };
  // Joins the flags of all three pickers, so a states or cities load still running when the
  // countries task ends would fail the row.
  countries.busy = [&] { return pay.countriesLoading() || pay.statesLoading() || pay.citiesLoading(); };
  countries.kept = [] { return true; };
  countries.failed = [&] { return errorSnackbar() && pay.countriesForQml().isEmpty(); };
  countries.succeeded = [&] { return !pay.countriesForQml().isEmpty() && pay.cityIndex() == 0; };
  rows(countries);

  // An order and a payment report: every failure is said (the wallet's report is not a payment the
  // provider took, so there is nothing to try again).
  Endpoint order;
  order.label = "/make-order";
  order.path = "/api/make-order";
  // The order is made from a loaded address and a tracking code, so both are set up before the
  // fault is laid on /api/make-order. The address request uses another path and isn't counted.
  order.prepare = [&] {
    settle(pay.getMyAddress());
    pay.setCartTracking("TRK-FAULT");
  };
  order.run = [&] { settle(pay.makeOrderOld()); };
  order.busy = [&] { return pay.checkoutBusy(); };
  order.kept = [] { return true; };
  order.failed = [&] { return errorSnackbar(); };
  failureRows(order);

  Endpoint report;
  report.label = "/make-payment/Wallet";
  // The path ends in the method name, so it has to match the first argument of makePayment()
  // below; otherwise the fault is never met and the count is 0.
  report.path = "/api/make-payment/Wallet";
  report.run = [&] {
    PaymentRules::PaymentData data = PaymentRules::PaymentData::object();
    data["amount"] = "2500.0";
    data["tracking"] = "TRK-FAULT";
    settle(pay.makePayment("Wallet", data));
  };
  report.busy = [&] { return pay.checkoutBusy(); };
  report.kept = [] { return true; };
  report.failed = [&] { return errorSnackbar(); };
  failureRows(report);
}
