// The account's requests against a recording server on real sockets: what goes out on the wire and what
// each answer gives the caller.
#include "ServiceTest.h"

#include "Http.h"
#include "LocalStore.h"
#include "Model/Cart/Country.h"
#include "RemoteServices.h"

#include <QGuiApplication>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace {

class AccountServiceTest : public ServiceTest {
 protected:
  void TearDown() override { Registry::resetForTests(); }
};

using PlaceRead = std::function<QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CountryList>>>()>;

}  // namespace

TEST_F(AccountServiceTest, PlaceListsOnTheWireAndTheirAnswers) {
  LocalStore::instance().setToken("tok-places-1");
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
      server.clear();
      server.answer(path, a.status, a.body);
      const auto [reply, list] = QCoro::waitFor(call());
      const auto sent = server.requestsTo(path);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].method, "GET");
      EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-places-1");
      EXPECT_EQ(sent[0].header("ApiKey"), "TESTKEYABC");
      EXPECT_EQ(sent[0].header("Accept"), "application/json");
      EXPECT_EQ(reply.ok, a.ok);
      EXPECT_EQ(list.has_value(), a.ok) << "a refusal is nothing, never an empty list";
      EXPECT_EQ(reply.message, a.message);
      if (!list) continue;
      std::string got;
      for (const AllCountry& p : list->places)
        got += (got.empty() ? "" : ",") + std::to_string(p.id) + ":" + p.name.value_or("");
      EXPECT_EQ(got, a.places);
    }
    // Lists that do not read, and no server at all, are failures for the caller to catch.
    for (const char* bad : {R"({"data":[{"id":"x","name":"A"}]})", R"({"data":{"id":1}})", "not json"}) {
      server.answer(path, 200, bad);
      EXPECT_TRUE(throws<UnreadableAnswer>(call())) << bad;
    }
  }
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  EXPECT_TRUE(throws<NetworkError>(RemoteServices::getCountries()));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
