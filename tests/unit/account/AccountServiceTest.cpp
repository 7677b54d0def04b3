// The account's requests against a recording server on real sockets: what goes out on the wire and what
// each answer gives the caller.
#include "ServiceTest.h"

#include "ChangePasswordController.h"
#include "CustomSnackBar.h"
#include "EditProfileController.h"
#include "FileChooser.h"
#include "Http.h"
#include "LocalStore.h"
#include "Model/Cart/Country.h"
#include "RemoteServices.h"
#include "SettingsController.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace {

// The canned lists hang together: country 2 is Egypt, whose states are 5 and 7, and state 5 has
// cities 8 and 9. A user with country 2, state 5 and city 8 therefore resolves to Egypt, Cairo,
// Cairo.
const char* kTable = R"({"success":true,"message":"","data":{"rtl":1,"code":"ar","lang":{"Home":"الرئيسية"}}})";
const char* kCountries = R"({"success":true,"data":[{"id":1,"name":"Algeria"},{"id":2,"name":"Egypt"},{"id":6,"name":"Monaco"}]})";
const char* kStatesOf2 = R"({"success":true,"data":[{"id":5,"name":"Cairo"},{"id":7,"name":"Giza"}]})";
// City ids come as texts while the country and state ids are numbers, so matching a profile's city
// 8 here needs a reader that takes both spellings of an id.
const char* kCitiesOf5 = R"({"success":true,"data":[{"id":"8","name":"Cairo"},{"id":"9","name":"Nasr City"}]})";

// `places` is spliced in as raw JSON after a comma, so it must hold at least one member and
// neither begin nor end with a comma, as in "zip":null. `name` goes in unescaped, so it must
// contain no quote or backslash.
std::string userAnswer(const std::string& places, const std::string& name = "رانية زروقي") {
  return R"({"success":true,"message":"","data":{"id":6,"name":")" + name + R"(","email":"r@vellora.test",)"
         R"("phone":"+2010","address":"15 شارع التحرير","about":"Hello","image":"http://127.0.0.1:1/a.png",)" +
         places + "}}";
}

// Each test programs answers by path, runs a controller's task to its end or waits for its state,
// then compares the recorded requests with what the controllers, the store and the snack bar show.
// Controllers come from the Registry, which makes them on first lookup; the snack bar and the
// store are shared instances that have to be brought back to a known state.
class AccountServiceTest : public ServiceTest {
 protected:
  // Tests also call this themselves after Registry::resetForTests(), to give a case in a loop new
  // controllers and the token again, so everything in it must bear being run more than once within
  // a test.
  void SetUp() override {
    ServiceTest::SetUp();
    Registry::lazyPut<EditProfileController>([] { return new EditProfileController; });
    Registry::lazyPut<ChangePasswordController>([] { return new ChangePasswordController; });
    server.answer("/api/get-lang", 200, kTable);
    LocalStore::instance().setToken("tok-account-1");
    // The snack bar is a shared instance outside the Registry, so a message left by an earlier
    // case has to be cleared here or it could be read as the next one's.
    snack().dismiss();
  }
  void TearDown() override {
    // The event loop runs a little longer while the controllers still exist, so that work a test
    // started without awaiting can end before the Registry drops them.
    QTest::qWait(20);
    Registry::resetForTests();
  }
  CustomSnackBar& snack() { return *CustomSnackBar::instance(); }
  // Looked up at each use instead of being kept: a case may reset the Registry halfway, and a
  // reference taken before that would not be the controller registered afterwards.
  EditProfileController& profile() { return *Registry::find<EditProfileController>(); }
  DashboardController& session() { return *Registry::find<DashboardController>(); }
  // Only the states of country 2 and the cities of state 5 have answers. A profile in a test has
  // to stay on that branch or stop above it, as country 6 with state 0 does.
  void answerPlaces() {
    server.answer("/api/countries", 200, kCountries);
    server.answer("/api/states/2", 200, kStatesOf2);
    server.answer("/api/cities/5", 200, kCitiesOf5);
  }
  // The paths asked, in order, without the translation table.
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    // The table's requests are left out so that the exact sequences compared in the tests depend
    // on the read under test alone.
    for (const auto& r : server.requests())
      if (r.path != "/api/get-lang") out.push_back(r.path);
    return out;
  }
  std::string picture(const char* name, const char* format = "PNG") {
    // RGB32 carries no alpha, so the same image can be saved as PNG or as JPEG. The content
    // follows `format`, whatever suffix the name has.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    const QString path = QDir(dir.path()).filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path.toStdString();
  }
};

using PlaceRead = std::function<QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>>()>;

}  // namespace

// Three reads go through the same five answers, fifteen rounds in all, because the place lists
// share one contract: the reply tells success and message, and the list is there only when the
// reply is ok.
TEST_F(AccountServiceTest, PlaceListsOnTheWireAndTheirAnswers) {
  // A token other than the one from SetUp shows that the header is taken from the store when the
  // request is made.
  LocalStore::instance().setToken("tok-places-1");
  // The number passed to a read has to come out in its path, so getStates(12) must ask
  // /api/states/12.
  const std::vector<std::tuple<std::string, std::string, PlaceRead>> reads = {
      {"countries", "/api/countries", [] { return RemoteServices::getCountries(); }},
      {"states", "/api/states/12", [] { return RemoteServices::getStates(12); }},
      {"cities", "/api/cities/7", [] { return RemoteServices::getCities(7); }},
  };
  struct Answer {
    const char* what;
    int status;
    std::string body;
    bool ok;
    std::string places;  // "id:name,…" of the list when one came
    QString message;
  };
  // In the first row the text "63" reads as the number 63, and the null name stays in the list as
  // a place without a name, which the loop below writes as "5:". One missing name must not cost
  // the caller the whole list.
  const std::vector<Answer> answers = {
      {"ids as numbers and as texts", 200, R"({"success":true,"message":"Success","data":[{"id":4,"name":"Algeria"},
         {"id":"63","name":"Egypt"},{"id":5,"name":null}]})", true, "4:Algeria,63:Egypt,5:", "Success"},
      {"an empty list is a list", 200, R"({"success":true,"data":[]})", true, "", ""},
      {"a refusal keeps the server's words", 404, R"({"success":false,"message":"Country not found"})", false, "",
       "Country not found"},
      {"a message that is not a text is written out", 422, R"({"success":false,"message":{"id":["bad"]}})", false, "",
       R"({"id":["bad"]})"},
      {"an error page says nothing", 500, "<html>Server Error</html>", false, "", ""},
  };
  for (const auto& [what, path, call] : reads) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(what + std::string(": ") + a.what);
      // clear() forgets the recorded requests but not the programmed answers, so the count of one
      // below belongs to this round.
      server.clear();
      server.answer(path, a.status, a.body);
      const auto [reply, list] = QCoro::waitFor(call());
      const auto sent = server.requestsTo(path);
      // An assertion that stops the test, since sent[0] does not exist when nothing was sent.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].method, "GET");
      EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-places-1");
      EXPECT_EQ(sent[0].header("ApiKey"), "TESTKEYABC");
      EXPECT_EQ(sent[0].header("Accept"), "application/json");
      EXPECT_EQ(reply.ok, a.ok);
      EXPECT_EQ(list.has_value(), a.ok) << "a refusal is nothing, never an empty list";
      EXPECT_EQ(reply.message, a.message);
      // Without a list there is nothing to dereference, so a refused round ends here.
      if (!list) continue;
      std::string got;
      for (const AllCountry& p : list->places)
        got += (got.empty() ? "" : ",") + std::to_string(p.id) + ":" + p.name.value_or("");
      EXPECT_EQ(got, a.places);
    }
    // Lists that do not read, and no server at all, are failures for the caller to catch.
    for (const char* bad : {R"({"data":[{"id":"x","name":"A"}]})", R"({"data":{"id":1}})", "not json"}) {
      // The status is 200 each time, so the body alone is at fault: an id that is no number, an
      // object where a list belongs, and text that is not JSON. These throw, while a refusal by
      // status returns a reply.
      server.answer(path, 200, bad);
      EXPECT_TRUE(throws<UnreadableAnswer>(call())) << bad;
    }
  }
  // Only the origin changes in the copy, so the API key stays as it was. It comes last in the test
  // because the recording server is no longer asked from here on.
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  EXPECT_TRUE(throws<NetworkError>(RemoteServices::getCountries()));
}

// The read goes user, countries, states, cities, and each step needs the one before it. Every case
// lists the exact requests expected, which pins down where the read stops as well as what it
// shows.
TEST_F(AccountServiceTest, ProfileReadFillsTheFormOnlyFromAWholeRead) {
  struct Case {
    const char* what;
    std::string user;
    int userStatus;
    // Path, then status and body, laid over the good answers for the one list that is to fail.
    std::vector<std::pair<std::string, std::pair<int, std::string>>> overrides;
    std::vector<std::string> paths;
    bool loaded;
    // Compared only when `loaded` is true; the failing cases leave them empty.
    QString country, state, city, zip;
  };
  // Country 99 is in no list, so the states are not asked for even though the profile names state
  // 5, and the form still counts as loaded with empty place names. A refused list is different: it
  // makes the whole read fail.
  const std::vector<Case> cases = {
      {"every place named, ids of both kinds", userAnswer(R"("country":2,"state":"5","city":8,"zip":11511)"), 200, {},
       {"/api/user", "/api/countries", "/api/states/2", "/api/cities/5"}, true, "Egypt", "Cairo", "Cairo", "11511"},
      {"state 0: no state or city read", userAnswer(R"("country":6,"state":0,"city":0,"zip":"98000")"), 200, {},
       {"/api/user", "/api/countries"}, true, "Monaco", "", "", "98000"},
      {"no places at all", userAnswer(R"("zip":null)"), 200, {}, {"/api/user", "/api/countries"}, true, "", "", "", ""},
      {"ids that match no place", userAnswer(R"("country":99,"state":5,"city":8)"), 200, {},
       {"/api/user", "/api/countries"}, true, "", "", "", ""},
      {"the profile refused", "{}", 401, {}, {"/api/user"}, false, "", "", "", ""},
      {"a country list refused", userAnswer(R"("country":2,"state":5,"city":8)"), 200,
       {{"/api/countries", {500, R"({"message":"Server Error"})"}}}, {"/api/user", "/api/countries"}, false, "", "", "", ""},
      {"a city list refused", userAnswer(R"("country":2,"state":5,"city":8)"), 200,
       {{"/api/cities/5", {404, R"({"message":"State not found"})"}}},
       {"/api/user", "/api/countries", "/api/states/2", "/api/cities/5"}, false, "", "", "", ""},
      {"a state list that does not read", userAnswer(R"("country":2,"state":5,"city":8)"), 200,
       {{"/api/states/2", {200, R"({"data":[{"id":"x","name":"?"}]})"}}}, {"/api/user", "/api/countries", "/api/states/2"},
       false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New controllers for each case: with the old ones, the name from an earlier good read could
    // still be in the form when a failing case expects it empty.
    Registry::resetForTests();
    SetUp();
    answerPlaces();
    server.answer("/api/user", c.userStatus, c.user);
    // These must come after answerPlaces(), because a later answer for the same path replaces the
    // earlier one.
    for (const auto& [path, answer] : c.overrides) server.answer(path, answer.first, answer.second);
    server.clear();
    // The log is captured only to keep it out of the test's output; its text is not checked here.
    testing::internal::CaptureStderr();
    QCoro::waitFor(profile().getProfileData());
    testing::internal::GetCapturedStderr();
    // Comparing the whole sequence proves the order and also that no further list was asked for
    // after a stop.
    EXPECT_EQ(paths(), c.paths);
    // The flag has to fall on failure too, or the screen would stay in its loading state.
    EXPECT_FALSE(profile().loading());
    EXPECT_EQ(profile().loadState()->loaded(), c.loaded);
    EXPECT_EQ(profile().loadState()->failed(), !c.loaded) << "a read that stops part-way is a failure, not a form";
    for (const auto& r : server.requests()) EXPECT_EQ(r.header("Authorization"), "Bearer tok-account-1") << r.path;
    if (!c.loaded) {
      EXPECT_TRUE(profile().name().isEmpty()) << "nothing half-read reaches the form";
      continue;
    }
    EXPECT_EQ(profile().name(), "رانية زروقي");
    EXPECT_EQ(profile().email(), "r@vellora.test");
    EXPECT_EQ(profile().address(), "15 شارع التحرير");
    EXPECT_EQ(profile().countryName(), c.country);
    EXPECT_EQ(profile().stateName(), c.state);
    EXPECT_EQ(profile().cityName(), c.city);
    EXPECT_EQ(profile().zip(), c.zip);
    EXPECT_EQ(profile().imageAddress(), "http://127.0.0.1:1/a.png");
  }
  // A refused place list says what the server said.
  Registry::resetForTests();
  SetUp();
  answerPlaces();
  server.answer("/api/user", 200, userAnswer(R"("country":2,"state":5,"city":8)"));
  server.answer("/api/cities/5", 404, R"({"message":"STATE NOT FOUND"})");
  QCoro::waitFor(profile().getProfileData());
  EXPECT_EQ(snack().title(), "Error");
  // The server wrote STATE NOT FOUND in capitals and the message is expected in sentence case. The
  // same holds for PROFILE UPDATED in the update test.
  EXPECT_EQ(snack().message(), "State not found");
  // Retry reads it all again.
  server.answer("/api/cities/5", 200, kCitiesOf5);
  server.clear();
  profile().loadState()->retry();
  // The retry is not awaited, so the test runs the event loop until the state says loaded, for at
  // most five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return profile().loadState()->loaded(); }, 5000));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/api/user", "/api/countries", "/api/states/2", "/api/cities/5"}));
  EXPECT_EQ(profile().cityName(), "Cairo");
}

// The form is loaded first because the update sends all its fields, the untouched ones too. Only
// the name is changed, so the others must go back with the values the profile read gave.
TEST_F(AccountServiceTest, UpdateSendsTheFormInOrderWithThePictureAndTheSessionFollows) {
  answerPlaces();
  server.answer("/api/user", 200, userAnswer(R"("country":2,"state":"5","city":8,"zip":11511)"));
  QCoro::waitFor(profile().getProfileData());
  ASSERT_TRUE(profile().loadState()->loaded());

  const std::string png = picture("me.png");
  profile().pickDroppedFile(QUrl::fromLocalFile(QString::fromStdString(png)));
  // The dropped URL has to be kept as a plain local path, since that is what gets opened for the
  // upload.
  ASSERT_EQ(profile().pickedImagePath().toStdString(), png);
  profile().setName("Rania Zerrouki");
  server.answer("/api/update-profile", 200, R"({"success":true,"message":"PROFILE UPDATED"})");
  // Programmed before the press because an accepted update reads the profile again at once, and
  // that second read is where the new session name comes from.
  server.answer("/api/user", 200, userAnswer(R"("country":2,"state":5,"city":8)", "Rania Zerrouki"));
  // Forgets the requests of the first load, so that a /api/user request found later can only be
  // the read after the update.
  server.clear();
  // Two presses while the first is on its way: one request.
  profile().startUpdateProfile();
  profile().startUpdateProfile();
  // Waits for the message as well as for the flag, since both are checked below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !profile().updating() && snack().visible(); }, 5000));
  const auto sent = server.requestsTo("/api/update-profile");
  ASSERT_EQ(sent.size(), 1u);
  const RecordedRequest& r = sent[0];
  EXPECT_EQ(r.method, "POST");
  // rfind with position 0 is a test of the beginning only; the boundary after it is chosen by the
  // sender and cannot be compared.
  EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("Authorization"), "Bearer tok-account-1");
  EXPECT_EQ(r.header("ApiKey"), "TESTKEYABC");
  std::vector<std::string> names;
  for (const auto& part : r.parts) names.push_back(part.name);
  // The order is part of the check, with the picture last. Reading the image through parts.back()
  // below relies on it.
  EXPECT_EQ(names, (std::vector<std::string>{"name", "email", "phone", "address", "city", "country", "state", "zip",
                                             "about", "image"}));
  EXPECT_EQ(r.fields.at("name"), "Rania Zerrouki");
  EXPECT_EQ(r.fields.at("address"), "15 شارع التحرير");
  EXPECT_EQ(r.fields.at("city"), "8");
  EXPECT_EQ(r.fields.at("country"), "2");
  EXPECT_EQ(r.fields.at("state"), "5");
  EXPECT_EQ(r.fields.at("zip"), "11511") << "a numeric postal code goes back as its text";
  EXPECT_EQ(r.fields.at("about"), "Hello");
  const RecordedPart& image = r.parts.back();
  EXPECT_EQ(image.filename, "me.png");
  // The generic type is expected even for a PNG: the part's type does not follow the file's
  // suffix.
  EXPECT_EQ(image.contentType, "application/octet-stream");
  QFile file(QString::fromStdString(png));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes on the wire must equal those on disk, so the picture is uploaded as it is and not
  // encoded again.
  EXPECT_EQ(image.content, file.readAll().toStdString());
  // In a multipart form a filename marks a part as an uploaded file, so the text fields must not
  // carry one.
  for (const auto& part : r.parts)
    if (part.name != "image") EXPECT_TRUE(part.filename.empty()) << part.name;

  // Accepted: the profile is read again, the session's user follows, the picture is the server's now.
  EXPECT_EQ(snack().title(), "Success");
  EXPECT_EQ(snack().message(), "Profile updated");
  EXPECT_FALSE(server.requestsTo("/api/user").empty());
  EXPECT_EQ(session().userName(), "Rania Zerrouki");
  EXPECT_TRUE(profile().pickedImagePath().isEmpty());

  // Without a picture: nine fields, no file part.
  server.clear();
  // The accepted update dropped the pick, so the ten parts of before become nine. updateProfile()
  // gives a task to await, while startUpdateProfile() above is the press of the button.
  QCoro::waitFor(profile().updateProfile());
  ASSERT_EQ(server.requestsTo("/api/update-profile").size(), 1u);
  EXPECT_EQ(server.requestsTo("/api/update-profile")[0].parts.size(), 9u);
}

// One loaded profile serves all the cases. Each types its own name and phone, and both must still
// be there after the refusal so the user can correct them and press again.
TEST_F(AccountServiceTest, UpdateRefusalsKeepWhatWasTyped) {
  answerPlaces();
  server.answer("/api/user", 200, userAnswer(R"("country":6,"state":0,"city":0)"));
  QCoro::waitFor(profile().getProfileData());
  struct Case {
    const char* what;
    QString name;
    int status;
    std::string body;
    bool sent;
    QString message;
  };
  // The blanks are not an empty text, yet they count as unfilled and stop the update before any
  // request. The error page holds no message to quote, so the general text is shown.
  const std::vector<Case> cases = {
      {"a name of blanks", "   ", 200, "{}", false, "Name and email must be filled"},
      {"refused with the server's words", "Rania", 422, R"({"success":false,"message":"The email has already been taken."})",
       true, "The email has already been taken."},
      {"an error page", "Rania", 500, "<html>Server Error</html>", true, "Something went wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.clear();
    // Dismissed first, so the title and message checked below must come from this attempt.
    snack().dismiss();
    profile().setName(c.name);
    profile().setPhone("+20 100");
    server.answer("/api/update-profile", c.status, c.body);
    QCoro::waitFor(profile().updateProfile());
    EXPECT_EQ(server.requestsTo("/api/update-profile").size(), c.sent ? 1u : 0u);
    if (c.sent) {
      const auto& f = server.requestsTo("/api/update-profile")[0].fields;
      EXPECT_EQ(f.at("state"), "0") << "state 0 goes back as it was read";
      EXPECT_EQ(f.at("country"), "6");
    }
    EXPECT_EQ(snack().title(), "Error");
    EXPECT_EQ(snack().message(), c.message);
    EXPECT_EQ(profile().name(), c.name);
    EXPECT_EQ(profile().phone(), "+20 100");
    EXPECT_FALSE(profile().updating());
    EXPECT_TRUE(server.requestsTo("/api/user").empty()) << "a refusal reads nothing again";
  }
  // No server: a message, and the button comes back.
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  testing::internal::CaptureStderr();
  QCoro::waitFor(profile().updateProfile());
  // The prefix is matched exactly, with a blank before the colon. A failed password change logs
  // "Error: " without one.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error : ", 0), 0u);
  EXPECT_EQ(snack().title(), "Error");
  // The flag must also fall when the request throws; left up, it would block every later press.
  EXPECT_FALSE(profile().updating());
}

// The chooser is answered from a file, so no dialog is needed. The cases share one controller and
// run in order, because what an unusable answer leaves in place depends on the earlier pick.
TEST_F(AccountServiceTest, ThePictureComesFromTheChooserAndOnlyAPictureCounts) {
  const QString answerFile = QDir(dir.path()).filePath("choice.txt");
  // The variable names the file whose line stands for the user's choice; an empty line is a
  // cancelled dialog.
  qputenv("VELLORA_AUTOMATION_FILE_CHOICE", answerFile.toUtf8());
  // Truncating matters because a shorter path would otherwise leave the tail of a longer one
  // behind it. The lambda returns nothing because ASSERT_TRUE leaves its function with a bare
  // return.
  const auto answerWith = [&](const std::string& line) {
    QFile f(answerFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(line + "\n"));
  };
  const std::string png = picture("first.png"), jpeg = picture("second.jpg", "JPEG");
  // PDF content under a picture's name, so a check of the suffix alone would let it through.
  QFile pdf(QDir(dir.path()).filePath("cv.png"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4\n%%EOF\n");
  pdf.close();
  struct Case {
    std::string answer;
    std::string picked;
    bool refused;
  };
  // The second and third rows expect the path picked in the first. Moving them would change what
  // they have to find.
  const std::vector<Case> cases = {
      {png, png, false},
      {"", png, true},                           // cancelled: the earlier pick stays
      {pdf.fileName().toStdString(), png, true},  // a document named .png is no picture
      {jpeg, jpeg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    snack().dismiss();
    answerWith(c.answer);
    QCoro::waitFor(profile().getImage());
    EXPECT_EQ(profile().pickedImagePath().toStdString(), c.picked);
    EXPECT_EQ(snack().visible(), c.refused);
    if (c.refused) EXPECT_EQ(snack().message(), "No image selected");
    // A picked picture is shown from the local file, ahead of the address the server gave.
    EXPECT_EQ(profile().avatarSource(), QUrl::fromLocalFile(QString::fromStdString(c.picked)));
  }
  // The chooser is a shared instance whose filters are set by whoever opens it, so after
  // getImage() it must hold the picture filters.
  EXPECT_EQ(FileChooser::instance()->nameFilters(), EditProfileController::pictureNameFilters());
  // Taken away again so that no later test in this process is answered from the file.
  qunsetenv("VELLORA_AUTOMATION_FILE_CHOICE");
}

// Erasing cannot be undone, so each case names one expected verdict and everything after it is
// compared with that: return value, message, signals, store and session.
TEST_F(AccountServiceTest, DeletionErasesOnlyWhenTheServerConfirms) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool deleted;
    QString message;
  };
  // A 200 whose JSON has no "success" counts as confirmed, while an explicit false refuses in
  // spite of the same status. A 200 that is not JSON confirms nothing.
  const std::vector<Case> cases = {
      {"confirmed", 200, R"({"success":true,"message":"Account deleted"})", true, "Account deleted"},
      {"a 200 without success", 200, R"({"message":"Account deleted"})", true, "Account deleted"},
      {"wrong password", 200, R"({"success":false,"message":"The password is incorrect."})", false,
       "The password is incorrect."},
      {"a bare 401", 401, R"({"message":"Unauthenticated."})", false, "Unauthenticated."},
      {"an error page", 500, "<html>Server Error</html>", false, "Something went wrong"},
      {"a 200 that is not JSON", 200, "<html>ok</html>", false, "Something went wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A confirmed case removes the token, so the next one needs SetUp again to begin signed in.
    Registry::resetForTests();
    SetUp();
    server.clear();
    // Two preferences that have nothing to do with the account, to show that a confirmed deletion
    // empties the store and a refused one leaves it alone.
    LocalStore::instance().setValue("isDarkMode", true);
    LocalStore::instance().setValue("selectedVideoPlayer", "مشغل 2");
    // Brings the session to signed in first, so that a false at the end of the case is a change
    // and not the starting value.
    QCoro::waitFor(session().checkToken());
    ASSERT_TRUE(session().signedIn());
    SettingsController settings;
    // A spy counts from its creation, so both must exist before the first submission.
    QSignalSpy deleted(&settings, &SettingsController::accountDeleted);
    QSignalSpy refused(&settings, &SettingsController::deletionRefused);
    // No password typed: nothing is sent.
    EXPECT_FALSE(QCoro::waitFor(settings.submitDeletion()));
    EXPECT_TRUE(server.requestsTo("/api/account-delete").empty());

    server.answer("/api/account-delete", c.status, c.body);
    // The password is typed into the profile controller and submitted by the settings controller,
    // so both have to work on the same registered instance.
    profile().setDeletePassword("pa ss");
    EXPECT_EQ(QCoro::waitFor(settings.submitDeletion()), c.deleted);
    const auto sent = server.requestsTo("/api/account-delete");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].name, "old_password");
    EXPECT_EQ(sent[0].parts[0].content, "pa ss");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-account-1");
    EXPECT_EQ(snack().message(), c.message);
    EXPECT_EQ(snack().title(), c.deleted ? "Success" : "Error");
    EXPECT_FALSE(profile().deleting());
    EXPECT_EQ(deleted.count(), c.deleted ? 1 : 0);
    // The counts cover both submissions. Since exactly one signal is expected in total, the one
    // without a password must have emitted neither.
    EXPECT_EQ(refused.count(), c.deleted ? 0 : 1);
    // Confirmed: the store is empty, both token copies are gone and the session knows it at once.
    EXPECT_EQ(LocalStore::instance().token().has_value(), !c.deleted);
    EXPECT_EQ(LocalStore::instance().preferenceToken().has_value(), !c.deleted);
    EXPECT_EQ(LocalStore::instance().contains("isDarkMode"), !c.deleted);
    EXPECT_EQ(LocalStore::instance().contains("selectedVideoPlayer"), !c.deleted);
    EXPECT_EQ(session().signedIn(), !c.deleted);
  }
  // No server: nothing is erased.
  Registry::resetForTests();
  SetUp();
  SettingsController settings;
  profile().setDeletePassword("secret");
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QCoro::waitFor(settings.submitDeletion()));
  const std::string log = testing::internal::GetCapturedStderr();
  // The password is a word of its own here, so that finding it in the log could not be chance.
  EXPECT_EQ(log.find("secret"), std::string::npos) << "the password is never logged";
  EXPECT_TRUE(LocalStore::instance().token().has_value());
  EXPECT_EQ(snack().title(), "Error");
}

// The rule is stricter than for deletion: only a JSON true in "success" counts. All cases use one
// controller, and the fields are emptied on success alone.
TEST_F(AccountServiceTest, PasswordChangeOnTheWireAndItsAnswers) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool cleared;
    QString title, message;
  };
  // The bare 401 has a message but no "success", and the general text is expected, where deletion
  // shows the server's words for the same answer. The 422 says success false, so its own message
  // is shown.
  const std::vector<Case> cases = {
      {"changed", 200, R"({"success":true,"message":"Password updated successfully"})", true, "Success",
       "Password updated successfully"},
      {"wrong old password", 422, R"({"success":false,"message":"Old password does not match."})", false, "Error",
       "Old password does not match."},
      {"success is not a boolean", 200, R"({"success":"true","message":"ok"})", false, "Error",
       "An error occurred. please try again."},
      {"a bare 401", 401, R"({"message":"Unauthenticated."})", false, "Error", "An error occurred. please try again."},
      {"an error page", 500, "<html>Server Error</html>", false, "Error", "An error occurred. please try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.clear();
    auto* passwords = Registry::find<ChangePasswordController>();
    // Typed again in every round, because the successful first case empties the fields.
    passwords->setOldPassword("old pass 1");
    passwords->setNewPassword("newpass12");
    passwords->setConfirmPassword("newpass12");
    server.answer("/api/change-password", c.status, c.body);
    // Created after the fields are set, so it records the update alone.
    QSignalSpy busy(passwords, &ChangePasswordController::busyChanged);
    testing::internal::CaptureStderr();
    QCoro::waitFor(passwords->updatePassword());
    const std::string log = testing::internal::GetCapturedStderr();
    const auto sent = server.requestsTo("/api/change-password");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& p : sent[0].parts) parts.emplace_back(p.name, p.content);
    // The pairs are compared in order, so both the names and their sequence on the wire are fixed:
    // old, new, confirmation.
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::string>>{
                         {"old_password", "old pass 1"}, {"new_password", "newpass12"}, {"confirm_password", "newpass12"}}));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-account-1");
    EXPECT_EQ(sent[0].header("ApiKey"), "TESTKEYABC");
    EXPECT_EQ(snack().title(), c.title);
    EXPECT_EQ(snack().message(), c.message);
    EXPECT_EQ(passwords->oldPassword().isEmpty(), c.cleared);
    EXPECT_EQ(passwords->confirmPassword().isEmpty(), c.cleared);
    EXPECT_FALSE(passwords->busy());
    // Once when the update starts and once when it ends, whether it succeeds or fails.
    EXPECT_EQ(busy.count(), 2);
    // Picks out the three cases that end in the general text. For the 422, which the server
    // explained itself, no log line is demanded.
    if (c.title == "Error" && c.message.startsWith("An error"))
      EXPECT_EQ(log.rfind("Error: ", 0), 0u) << log;
    EXPECT_EQ(log.find("newpass12"), std::string::npos) << "no password in the log";
  }
}

// Three values are kept apart here: the player shown, the one stored, and the one in force when
// the chooser opened, to which a cancel returns.
TEST_F(AccountServiceTest, PlayerChoiceIsStoredOnlyWhenConfirmed) {
  SettingsController settings;
  EXPECT_EQ(settings.chosenPlayer(), "مشغل 1") << "nothing stored: the first player";
  struct Step {
    const char* action;
    int index;
    QString shown, stored;
  };
  // The steps build on one another. After the first, player 2 is stored; the cancel picks index 2,
  // which is player 3, and must show player 2 again; closing another way shows player 3 while
  // player 2 stays stored. Indexes start at 0, so 1 means the second player.
  const std::vector<Step> steps = {
      {"confirm", 1, "مشغل 2", "مشغل 2"},
      {"cancel", 2, "مشغل 2", "مشغل 2"},   // "إلغاء" puts back the player of the opening
      {"other", 2, "مشغل 3", "مشغل 2"},    // closed another way: shown, not stored
      {"confirm", -1, "مشغل 1", "مشغل 1"}, // no choice: the first
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    snack().dismiss();
    // Opening comes before choosing because it notes the player a cancel has to bring back.
    settings.openPlayerChooser();
    settings.choosePlayer(s.index);
    if (QString(s.action) == "confirm") settings.confirmPlayer();
    if (QString(s.action) == "cancel") settings.cancelPlayer();
    EXPECT_EQ(settings.chosenPlayer(), s.shown);
    EXPECT_EQ(LocalStore::instance().value("selectedVideoPlayer").toString(), s.stored);
    if (QString(s.action) == "confirm") {
      EXPECT_EQ(snack().title(), "تمت العملية بنجاح");
      EXPECT_EQ(snack().message(), "تم اختيار " + s.stored);
      EXPECT_EQ(snack().color(), CustomSnackBar::green);
      EXPECT_EQ(snack().position(), CustomSnackBar::Bottom);
    }
  }
  // Opening the screen again reads what is stored; a stored value that names no player reads as the first.
  settings.openPlayerChooser();
  // Chosen but not confirmed. The last step stored player 1, so open() has to drop player 3 and
  // show player 1.
  settings.choosePlayer(2);
  settings.open();
  EXPECT_EQ(settings.chosenPlayer(), "مشغل 1");
  // The text begins with a real player's name but goes on after it; only a whole match counts, so
  // the first player is shown.
  LocalStore::instance().setValue("selectedVideoPlayer", "مشغل 2: مشغل جيد");
  settings.open();
  EXPECT_EQ(settings.chosenPlayer(), "مشغل 1");
}

TEST_F(AccountServiceTest, LanguageListPreselectsTheCurrentLanguageAndConfirmSendsIt) {
  // The preselection compares the list with the current code, so the table must be loaded before
  // any list is read.
  QCoro::waitFor(site().getLanguage());
  ASSERT_EQ(site().currentCode(), "ar");
  struct Case {
    int status;
    std::string body;
    int count, selected;
  };
  // Arabic is second in the first list, hence index 1. The second list lacks it, which gives -1
  // and nothing to confirm. The last two must leave an empty list even though the case before them
  // left one entry.
  const std::vector<Case> cases = {
      {200, R"({"data":[{"id":2,"code":"en","name":"English","native":"English","rtl":0},
                        {"id":"1","code":"ar","name":"Arabic","native":"العربية","rtl":"1"}]})", 2, 1},
      {200, R"({"data":[{"id":2,"code":"en","name":"English","native":"English","rtl":0}]})", 1, -1},
      {500, "{}", 0, -1},
      {200, R"({"data":[{"id":"x","code":"en","name":"English","native":"English","rtl":0}]})", 0, -1},
  };
  SettingsController settings;
  for (const Case& c : cases) {
    server.answer("/api/languages", c.status, c.body);
    QCoro::waitFor(settings.reloadLanguages());
    EXPECT_EQ(settings.languages().size(), c.count) << c.body;
    EXPECT_EQ(settings.selectedLanguageIndex(), c.selected) << c.body;
    EXPECT_EQ(settings.canConfirmLanguage(), c.selected >= 0);
  }
  server.clear();
  // The last case of the loop left no selection, which is the state this call needs.
  EXPECT_FALSE(QCoro::waitFor(settings.confirmLanguage())) << "no language selected: nothing is sent";
  EXPECT_TRUE(server.requestsTo("/api/set-lang").empty());

  server.answer("/api/languages", 200, cases[0].body);
  QCoro::waitFor(settings.reloadLanguages());
  settings.chooseLanguage(0);
  settings.openLanguageChooser();
  EXPECT_EQ(settings.selectedLanguageIndex(), 1) << "a choice left unconfirmed is forgotten when the sheet opens again";
  settings.chooseLanguage(0);
  // After the change the server speaks English, so both answers must be in place before
  // confirming: the change itself and the table read after it.
  server.answer("/api/set-lang", 200, R"({"success":true})");
  server.answer("/api/get-lang", 200, R"({"success":true,"data":{"rtl":0,"code":"en","lang":{"Home":"Home"}}})");
  server.clear();
  EXPECT_TRUE(QCoro::waitFor(settings.confirmLanguage()));
  ASSERT_EQ(server.requestsTo("/api/set-lang").size(), 1u);
  EXPECT_EQ(server.requestsTo("/api/set-lang")[0].body, R"({"lang":"en"})");
  // The code comes from the table that was read again, so "en" shows that the reload took place
  // and not merely that the choice was sent.
  EXPECT_EQ(site().currentCode(), "en");
  EXPECT_FALSE(settings.languageBusy());
}

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so the variable must
  // be set before that line. The object has to outlive the tests because waitFor and qWait run on
  // its event loop.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
