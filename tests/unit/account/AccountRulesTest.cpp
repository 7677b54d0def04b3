// The account's rules: password messages, the name and e-mail check, place matching, the update's fields,
// the deletion's outcome and what counts as a picture.
#include "ChangePasswordController.h"
#include "EditProfileController.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Builds the kind of list matchPlace() searches, from plain pairs of id and name.
std::vector<AllCountry> places(std::initializer_list<std::pair<std::int64_t, const char*>> list) {
  std::vector<AllCountry> out;
  for (const auto& [id, name] : list) out.push_back(AllCountry{id, std::string(name)});
  return out;
}

}  // namespace

TEST(PasswordRules, MessagesUnderTheThreeInputs) {
  struct Case {
    QString typed, newPassword, password, confirmation;
  };
  const QString empty = "Please type your password", shortText = "Password must be at-least 8 characters",
                differs = "New Password and Confirm Password is not same";
  // Each row's typed text is tried twice: alone as a password, and as the confirmation of
  // newPassword. So "12345679" gets no message as a password, being eight characters long, but
  // differs as the confirmation of "12345678". The length rules come before the comparison in both
  // uses.
  const std::vector<Case> cases = {
      {"", "", empty, empty},
      {"1234567", "1234567", shortText, shortText},
      {"12345678", "12345678", "", ""},
      {"12345678", "12345679", "", differs},
      {"abcdefgh", "ABCDEFGH", "", differs},     // case matters
      {"1234567 ", "1234567 ", "", ""},          // a blank is a character
      {"كلمةسرية", "كلمةسرية", "", ""},          // eight Arabic letters
      {"abc", "abcdefgh", shortText, shortText}, // a short confirmation says so before it says it differs
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangePasswordController::passwordMessage(c.typed), c.password) << c.typed.toStdString();
    EXPECT_EQ(ChangePasswordController::confirmationMessage(c.typed, c.newPassword), c.confirmation)
        << c.typed.toStdString() << " / " << c.newPassword.toStdString();
  }
}

TEST(PasswordRules, SuccessMustBeABoolean) {
  // The answer has three values: true, false and "no answer". The text "true" and the number 1 do
  // not count as true, and a body that is not JSON, or is empty, must give no answer rather than
  // throw.
  const std::vector<std::pair<QByteArray, std::optional<bool>>> cases = {
      {R"({"success":true,"message":"Password changed"})", true},
      {R"({"success":false,"message":"Old password does not match"})", false},
      {R"({"success":"true"})", std::nullopt},
      {R"({"success":1})", std::nullopt},
      {R"({"message":"Unauthenticated."})", std::nullopt},
      {"<html>Server Error</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [body, success] : cases) EXPECT_EQ(ChangePasswordController::successOf(body), success) << body.data();
}

TEST(ProfileRules, NameAndEmailMustBeFilled) {
  // Blanks around the text are ignored when deciding whether it is filled, so "   " counts as
  // empty while " Sara " is accepted.
  const std::vector<std::tuple<QString, QString, bool>> cases = {
      {"Sara", "s@x.test", true}, {"", "s@x.test", false},   {"   ", "s@x.test", false},
      {"Sara", "", false},        {"Sara", " \t ", false},   {" Sara ", " s@x.test ", true},
  };
  for (const auto& [name, email, filled] : cases)
    EXPECT_EQ(EditProfileController::nameAndEmailFilled(name, email), filled) << name.toStdString() << "|" << email.toStdString();
}

TEST(ProfileRules, PlaceMatchingByTextForm) {
  const auto list = places({{1, "Algeria"}, {12, "England"}, {20, "Leeds"}});
  struct Case {
    json value;
    std::optional<std::int64_t> matched;
  };
  // A value matches when its text equals the id's text: 12 and "12" both find England. The text is
  // not trimmed, so " 12" finds nothing, and neither do null and ids outside the list.
  const std::vector<Case> cases = {
      {12, 12},       {"12", 12},          {"20", 20},          {json(), std::nullopt},
      {0, std::nullopt}, {"x", std::nullopt}, {12.0, std::nullopt}, // 12.0 reads "12.0": no place has that id
      {99, std::nullopt}, {" 12", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = EditProfileController::matchPlace(list, c.value);
    EXPECT_EQ(found ? std::optional<std::int64_t>(found->id) : std::nullopt, c.matched) << c.value.dump();
  }
  EXPECT_FALSE(EditProfileController::matchPlace({}, 1));

  // Zero, "0" and null all mean that no state is named. The 0.5 row guards against cutting the
  // number down to an integer, which would turn it into 0.
  const std::vector<std::pair<json, bool>> states = {{0, false},  {"0", false}, {json(), false},
                                                     {5, true},   {"5", true},  {0.5, true}};
  for (const auto& [state, names] : states) EXPECT_EQ(EditProfileController::namesState(state), names) << state.dump();
}

TEST(ProfileRules, TheUpdateSendsBackWhatWasRead) {
  User user;
  user.country = 2;
  user.state = "5";
  user.city = 8;
  const ProfileTexts texts{"رانية زروقي", "r@x.test", "+20100", "15 شارع التحرير", "11511", "About me"};
  const auto egypt = std::optional<AllCountry>(AllCountry{2, std::string("Egypt")});
  // The state and the city share the name Cairo on purpose: only the ids 5 and 8 tell whether each
  // field took the right place.
  const auto cairo = std::optional<AllCountry>(AllCountry{5, std::string("Cairo")});
  const auto city = std::optional<AllCountry>(AllCountry{8, std::string("Cairo")});

  struct Case {
    const char* what;
    json country, state, cityValue;
    std::optional<AllCountry> c, s, t;
    const char *countryField, *stateField, *cityField;
  };
  // Each row gives the user's stored values, the places matched to them and the three texts
  // expected. In the second row nothing matches, so 2, "5" and 8 are sent back as stored instead
  // of being lost. A stored null goes out as the word "null".
  const std::vector<Case> cases = {
      {"every place matched", 2, "5", 8, egypt, cairo, city, "2", "5", "8"},
      {"places that match nothing keep the user's own ids", 2, "5", 8, {}, {}, {}, "2", "5", "8"},
      {"a user with state 0 keeps it", 6, 0, 0, std::optional<AllCountry>(AllCountry{6, std::string("Monaco")}), {}, {},
       "6", "0", "0"},
      {"no places at all", json(), json(), json(), {}, {}, {}, "null", "null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user.country = c.country;
    user.state = c.state;
    user.city = c.cityValue;
    const auto fields = EditProfileController::updateFields(texts, user, c.c, c.s, c.t);
    QStringList names, values;
    for (const auto& [k, v] : fields) {
      names << k;
      values << v;
    }
    // Joining the names fixes their order as well as their spelling. City comes before country and
    // state here, unlike in the table above, so the values below are listed in the order sent.
    EXPECT_EQ(names.join(","), "name,email,phone,address,city,country,state,zip,about");
    EXPECT_EQ(values, QStringList({texts.name, texts.email, texts.phone, texts.address, c.cityField, c.countryField,
                                   c.stateField, texts.zip, texts.about}));
  }
  // The form's texts of values the server keeps as numbers or leaves out.
  const std::vector<std::pair<json, QString>> texts2 = {
      {11511, "11511"}, {"LS1 5HD", "LS1 5HD"}, {json(), ""}, {16000.5, "16000.5"}, {"", ""}};
  // Null becomes an empty text in the form, whereas updateFields() sends a null place as "null".
  for (const auto& [value, text] : texts2) EXPECT_EQ(EditProfileController::formText(value), text) << value.dump();
}

TEST(ProfileRules, DeletionIsConfirmedOnlyByA200ThatDoesNotSayNo) {
  // Three things are needed: status 200, a JSON object, and a success that is not false. A missing
  // or null success therefore still confirms, while status 500 with success true does not. The
  // discarded value is what the JSON library yields for text it could not parse without throwing.
  const std::vector<std::tuple<int, json, bool>> cases = {
      {200, json::parse(R"({"success":true,"message":"Account deleted"})"), true},
      {200, json::parse(R"({"success":false,"message":"Wrong password"})"), false},
      {200, json::parse(R"({"message":"Account deleted"})"), true},  // without success it still counts
      {200, json::parse(R"({"success":null})"), true},
      {401, json::parse(R"({"message":"Unauthenticated."})"), false},
      {500, json::parse(R"({"message":"Server Error"})"), false},
      {500, json::parse(R"({"success":true})"), false},
      {200, json::value_t::discarded, false},                        // an HTML page
      {200, json::parse("[]"), false},
  };
  for (const auto& [status, body, confirmed] : cases)
    EXPECT_EQ(EditProfileController::deletionConfirmed(status, body), confirmed) << status << " " << body.dump();
}

TEST(ProfileRules, OnlyFilesThatDecodeAsPicturesAreChosen) {
  QTemporaryDir dir;
  QImage picture(12, 12, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const auto path = [&](const char* name) { return QDir(dir.path()).filePath(name); };
  ASSERT_TRUE(picture.save(path("me.png"), "PNG"));
  ASSERT_TRUE(picture.save(path("me.JPG"), "JPEG"));
  // Name and content are both checked, but need not agree: PNG data in a .jpeg file is accepted. A
  // real picture named .pdf and a .png file holding a document are both refused, and so is a valid
  // BMP.
  ASSERT_TRUE(picture.save(path("png-inside.jpeg"), "PNG"));
  ASSERT_TRUE(picture.save(path("me.bmp"), "BMP"));
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(path(name));
    // An assertion inside a lambda leaves only the lambda, so the test would go on after recording
    // the failure. The file closes when f goes out of scope, so its bytes are written before
    // isPicture() reads them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("cv.png", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
  write("notes.txt", "plain text");
  QFile::copy(path("me.png"), path("me.pdf"));
  write("cut.png", QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200"));

  const std::vector<std::pair<const char*, bool>> cases = {
      {"me.png", true},   {"me.JPG", true},     {"png-inside.jpeg", true}, {"me.bmp", false},
      {"cv.png", false},  {"notes.txt", false}, {"me.pdf", false},         {"cut.png", false},
      {"missing.png", false},
  };
  for (const auto& [name, isPicture] : cases) EXPECT_EQ(EditProfileController::isPicture(path(name)), isPicture) << name;

  // A newly chosen local file wins over the address from the server, and the bundled picture is
  // used when both are empty. Only the end of that last path is compared, as the assets' root can
  // vary.
  EXPECT_EQ(EditProfileController::avatarFor(path("me.png"), "http://x/a.png"), QUrl::fromLocalFile(path("me.png")));
  EXPECT_EQ(EditProfileController::avatarFor("", "http://x/a.png"), QUrl("http://x/a.png"));
  EXPECT_TRUE(EditProfileController::avatarFor("", "").toString().endsWith("images/profile.jpg"));
}

int main(int argc, char** argv) {
  // The platform must be set before QGuiApplication is constructed, because the constructor loads
  // it. "offscreen" replaces any value already set and lets these tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
