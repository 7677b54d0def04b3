// A suite against one lms-devserver of its own, reset before each test, with the seeded student signed in.
#pragma once

#include "devserver_process.hpp"

#include <gtest/gtest.h>

namespace devtest {

template <class Suite>
class SignedInSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new DevServerProcess(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        http = server->client();
        ASSERT_EQ(http->Post("/__admin/reset")->status, 200);
        token = login(*http, "student@vellora.test");
        ASSERT_FALSE(token.empty());
    }
    // GET with the API headers; expects `status` and gives the decoded body.
    json get(const std::string &path, const std::string &tok = "", int status = 200)
    {
        auto r = http->Get(path, apiHeaders(tok));
        EXPECT_TRUE(r) << path;
        if (!r) return json();
        EXPECT_EQ(r->status, status) << path << " " << r->body.substr(0, 200);
        return body(r);
    }

    static inline DevServerProcess *server = nullptr;
    std::unique_ptr<httplib::Client> http;
    std::string token;
};

} // namespace devtest
