/*
 * Exercises the HTTPS exchange against a server on the loopback interface that answers from a
 * script and logs what reaches it. One server lives for the whole suite, and its log is cleared
 * before each test, so assertions about logged requests concern the running test alone. A test
 * builds a valid request, changes what it is about, performs it and looks at which alternative the
 * outcome holds, a failure or a response. Answers have to be scripted before the exchange that
 * needs them.
 */
#include "CorvaneCore/Platform/HttpsTransport.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "Support/LoopbackHttpsServer.hpp"

namespace corvane {
namespace {

using testing::LoopbackHttpsServer;
using testing::ScriptedAnswer;

class HttpsTransportTest : public ::testing::Test {
protected:
    // The server is started once for the suite and destroyed in TearDownTestSuite, so server() may
    // be dereferenced only between those two calls.
    static void SetUpTestSuite() { server_ = std::make_unique<LoopbackHttpsServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { server().clearRequests(); }

    static LoopbackHttpsServer& server() { return *server_; }

    // Gives a request that can succeed as it stands, with expectedHost naming the host the
    // loopback URL uses. The 4096 byte limit is far above the scripted bodies, so a test that
    // fails on size or time has changed those fields itself.
    static HttpsRequest exchangeRequest(const std::string& path) {
        HttpsRequest request;
        request.url = server().url(path);
        request.expectedHost = "127.0.0.1";
        request.maximumResponseBytes = 4096;
        request.timeoutMilliseconds = 20'000;
        return request;
    }

    static HttpsOutcome perform(const HttpsRequest& request) {
        return performHttpsExchange(request, {server().certificateFile(), ""});
    }

private:
    static inline std::unique_ptr<LoopbackHttpsServer> server_;
};

// Each case spoils one property of an otherwise valid request, so the failure kind can be put down
// to that property. The URLs built here keep the real server's port.
TEST_F(HttpsTransportTest, RefusesWhatItCannotSendSafelyBeforeConnecting) {
    struct Case {
        const char* name;
        // Edits a fresh request in place, so no change carries over into the next case.
        std::function<void(HttpsRequest&)> change;
        HttpsFailure::Kind kind;
    };
    const Case cases[] = {
        {"host other than the vetted one", [](HttpsRequest& r) { r.expectedHost = "localhost"; }, HttpsFailure::Kind::refused},
        {"a user part that hides the host",
         [](HttpsRequest& r) { r.url = "https://127.0.0.1@localhost:" + std::to_string(server().port()) + "/x"; },
         HttpsFailure::Kind::refused},
        {"plain http", [](HttpsRequest& r) { r.url = "http://127.0.0.1:" + std::to_string(server().port()) + "/x"; },
         HttpsFailure::Kind::refused},
        {"a header with a line break", [](HttpsRequest& r) { r.headerLines = {"X-A: b\r\nX-Injected: c"}; },
         HttpsFailure::Kind::refused},
        {"a method that is not a token", [](HttpsRequest& r) { r.method = "GET /x"; }, HttpsFailure::Kind::refused},
        {"no room for a response", [](HttpsRequest& r) { r.maximumResponseBytes = 0; }, HttpsFailure::Kind::refused},
        {"no time", [](HttpsRequest& r) { r.timeoutMilliseconds = 0; }, HttpsFailure::Kind::timedOut},
    };
    for (const auto& c : cases) {
        auto request = exchangeRequest("/fixture/none");
        c.change(request);
        const auto outcome = perform(request);
        // get_if gives null when the outcome holds a response, which makes an accepted request a
        // test failure instead of an exception.
        const auto* failure = std::get_if<HttpsFailure>(&outcome);
        ASSERT_NE(failure, nullptr) << c.name;
        EXPECT_EQ(failure->kind, c.kind) << c.name << ": " << failure->text;
    }
    // The error kinds alone would not show when the refusal happened; an empty log shows that no
    // case got as far as a request the server recorded.
    EXPECT_TRUE(server().requests().empty());
}

// With successOnly a 500 or 301 still yields a response with its status and location, but an empty
// body; everyStatus keeps the body as well. A redirect is a response, not a failure, and its
// Location value comes back as sent, still relative.
TEST_F(HttpsTransportTest, ReadsBodiesAsTheCallerAsksAndReturnsRedirectsUnfollowed) {
    ScriptedAnswer failed{500, "server trouble"};
    server().script("/failed", failed);
    ScriptedAnswer moved{301, "moved"};
    moved.headers = {{"Location", "/elsewhere"}};
    server().script("/moved", moved);
    struct Case {
        const char* path;
        HttpsBodyReading reading;
        long status;
        std::string body;
        std::optional<std::string> location;
    };
    const Case cases[] = {
        {"/failed", HttpsBodyReading::successOnly, 500, "", std::nullopt},
        {"/failed", HttpsBodyReading::everyStatus, 500, "server trouble", std::nullopt},
        {"/moved", HttpsBodyReading::successOnly, 301, "", "/elsewhere"},
        {"/moved", HttpsBodyReading::everyStatus, 301, "moved", "/elsewhere"},
    };
    for (const auto& c : cases) {
        auto request = exchangeRequest(c.path);
        request.bodyReading = c.reading;
        const auto outcome = perform(request);
        const auto* response = std::get_if<HttpsResponse>(&outcome);
        ASSERT_NE(response, nullptr) << c.path;
        EXPECT_EQ(response->statusCode, c.status) << c.path;
        EXPECT_EQ(response->body, c.body) << c.path;
        EXPECT_EQ(response->location, c.location) << c.path;
    }
    // The server would have logged a second request if a redirect had been followed.
    for (const auto& logged : server().requests()) EXPECT_NE(logged.path, "/elsewhere");
    // A reference starting with a slash replaces path and query, so /a/b?q=1 becomes /elsewhere.
    // One without a slash replaces just the last segment, so c against /a/b gives /a/c.
    EXPECT_EQ(resolveWebReference(server().url("/a/b?q=1"), "/elsewhere"), server().url("/elsewhere"));
    EXPECT_EQ(resolveWebReference(server().url("/a/b"), "c"), server().url("/a/c"));
}

TEST_F(HttpsTransportTest, SendsMethodBodyAndHeadersAsGiven) {
    server().script("/echo", {200, "ok"});
    auto request = exchangeRequest("/echo");
    request.method = "PUT";
    // The doubled backslash puts the six ASCII characters of a JSON escape into the body, not the
    // letter itself, so a transport that re-encoded the JSON would fail the comparison below.
    request.body = std::string("{\"a\":\"\\u00e9\"}");
    request.headerLines = {"Content-Type: application/json", "User-Agent: Other/2"};
    const auto outcome = perform(request);
    ASSERT_TRUE(std::holds_alternative<HttpsResponse>(outcome));
    const auto logged = server().requests();
    // Has to stop the test on a mismatch, since the lines below index the first entry.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, "PUT");
    EXPECT_EQ(logged[0].body, *request.body);
    EXPECT_EQ(logged[0].header("Content-Type"), "application/json");
    EXPECT_EQ(logged[0].header("User-Agent"), "Other/2") << "a given header replaces the default";
    // Neither header was given, so neither may be added: Expect can make a client wait for the
    // server before sending the body, and Accept-Encoding invites a compressed answer.
    EXPECT_EQ(logged[0].header("Expect"), std::nullopt);
    EXPECT_EQ(logged[0].header("Accept-Encoding"), std::nullopt);
}

} // namespace
} // namespace corvane
