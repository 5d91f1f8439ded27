#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Cloud/ScriptedCloudHTTPTransport.hpp"
#include "Cloud/CloudLoopbackBrowser.hpp"
#include "Support/LoopbackHttpsServer.hpp"

namespace corvane {
namespace {

using testing::LoopbackHttpsServer;
using testing::ScriptedAnswer;
using ErrorCase = CloudProviderClientError::Case;

// A fixed time for the calls that take the current time as an argument, so expiry times can be
// compared exactly.
Date sessionTestNow() { return dateFromUnixSeconds(1'800'000'000); }

// Gives the error case that body threw, or nothing when it returned normally, so a call that
// wrongly succeeds fails the comparison. Exceptions of other types pass through and fail the test.
std::optional<ErrorCase> sessionTestFailure(const std::function<void()>& body) {
    try {
        body();
        return std::nullopt;
    } catch (const CloudProviderClientError& error) {
        return error.errorCase();
    }
}

// Returns the first value with that name, already decoded, which lets the tests use redirect_uri
// as a plain address. An absent name and an empty value both give an empty string.
std::string sessionTestQueryValue(const std::string& url, const std::string& name) {
    for (const auto& [itemName, value] : cloudQueryItems(splitCloudURL(url).query.value_or(""))) {
        if (itemName == name) return value.value_or("");
    }
    return {};
}

// The authorize address already has a query, old=1, so that the sign-in test can show that it is
// replaced and not extended.
CloudProviderEndpoints sessionTestEndpoints(const std::string& tokenURL) {
    return {"https://auth.example.com/authorize?old=1", tokenURL, std::nullopt, "https://api.example.com"};
}

// The flow and the refresh paths against a real token endpoint on 127.0.0.1.
class CloudOAuthSessionServerTest : public ::testing::Test {
protected:
    // One server serves the whole suite. It has to exist before the first test object is built,
    // because the member initializers below ask it for its certificate file and address.
    static void SetUpTestSuite() { server_ = new LoopbackHttpsServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // The log outlives a single test, and the tests count requests, so each starts with an empty
    // one.
    void SetUp() override { server_->clearRequests(); }

    std::vector<testing::LoggedRequest> requestsTo(const std::string& path) const {
        std::vector<testing::LoggedRequest> matching;
        for (auto& request : server_->requests()) {
            if (splitCloudURL(request.path).path == path) matching.push_back(std::move(request));
        }
        return matching;
    }

    // Members are initialized in the order of their declaration, so the transport and the store
    // must stand before the session that is built from them. They are also destroyed after it.
    URLSessionCloudHTTPTransport transport_{5, URLSessionCloudHTTPTransport::defaultMaximumResponseBytes,
                                            HttpsSessionConfiguration{server_->certificateFile(), std::string()}};
    InMemoryTokenStore tokens_;
    // The second scope contains a space, to show how it is encoded. The extra parameters are
    // listed out of alphabetical order, and the sign-in test expects them sorted in the address.
    CloudOAuthSession session_{CloudProvider::dropbox,
                               CloudProviderCredentials{"cid", std::string()},
                               sessionTestEndpoints(server_->url("/token")),
                               {"files.read", "account info"},
                               transport_,
                               tokens_,
                               {{"token_access_type", "offline"}, {"access_type", "x"}}};
    static LoopbackHttpsServer* server_;
};

LoopbackHttpsServer* CloudOAuthSessionServerTest::server_ = nullptr;

// Covers a whole sign-in: authorizeFlow() starts the listener and calls the browser function,
// which makes both requests before it returns. The listener therefore has to answer while the flow
// is still inside that function; if it began only with the wait, both reads would time out.
TEST_F(CloudOAuthSessionServerTest, BrowserSignInExchangesTheCodeWithItsVerifierAndStoresTheTokens) {
    server_->script("/token", ScriptedAnswer(200, R"({"access_token":"at-1","refresh_token":"rt-1",
                                                      "expires_in":3600,"token_type":"bearer","scope":"files.read"})"));
    std::string opened;
    const auto tokens = session_.authorizeFlow(
        [] { return std::make_unique<CloudOAuthRedirectListener>(); },
        [&opened](const std::string& url) {
            // The test is the browser: a stray guess first, then the provider's redirect.
            opened = url;
            const auto redirect = sessionTestQueryValue(url, "redirect_uri");
            // What follows the prefix reads like 50123/callback, and stoi stops at the slash,
            // which leaves 50123.
            const int port = std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()));
            const auto guessed = testing::loopbackBrowserGet(port, "/callback?code=evil&state=guess");
            const auto real =
                testing::loopbackBrowserGet(port, "/callback?code=abc&state=" + sessionTestQueryValue(url, "state"));
            // Returning false counts as a browser that did not open, so a wrong answer to either
            // request fails the flow here instead of passing silently.
            return guessed.find("400 Bad Request") != std::string::npos && real.find("200 OK") != std::string::npos;
        },
        10);

    EXPECT_EQ(tokens.accessToken, "at-1");
    EXPECT_EQ(tokens.refreshToken, "rt-1");
    EXPECT_EQ(tokens.tokenType, "bearer");
    EXPECT_TRUE(tokens.expiresAt);
    // Stored in whole seconds; the rest as returned.
    auto stored = session_.loadTokens();
    ASSERT_TRUE(stored && stored->expiresAt);
    EXPECT_EQ(unixSeconds(*stored->expiresAt), unixSeconds(*tokens.expiresAt));
    stored->expiresAt = tokens.expiresAt;
    EXPECT_EQ(stored, tokens);

    // The port is what remains between the fixed parts of the address: with port 50123 its length
    // is 31 - 26 = 5 characters.
    const auto redirect = sessionTestQueryValue(opened, "redirect_uri");
    const auto port = redirect.substr(std::string("http://127.0.0.1:").size(),
                                      redirect.size() - std::string("http://127.0.0.1:/callback").size());
    EXPECT_EQ(redirect, "http://127.0.0.1:" + port + "/callback");
    EXPECT_TRUE(opened.starts_with("https://auth.example.com/authorize?response_type=code&client_id=cid&redirect_uri="))
        << opened;
    EXPECT_NE(opened.find("&scope=files.read%20account%20info&state="), std::string::npos) << opened;
    EXPECT_TRUE(opened.ends_with("&code_challenge_method=S256&access_type=x&token_access_type=offline")) << opened;
    EXPECT_EQ(opened.find("old=1"), std::string::npos);
    EXPECT_EQ(sessionTestQueryValue(opened, "state").size(), 48u);

    const auto exchanges = requestsTo("/token");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].method, "POST");
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(exchanges[0].header("Accept"), "application/json");
    const std::string prefix = "grant_type=authorization_code&code=abc&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + port +
                               "%2Fcallback&client_id=cid&code_verifier=";
    ASSERT_TRUE(exchanges[0].body.starts_with(prefix)) << exchanges[0].body;
    // The verifier is the last field, so the rest of the body is the verifier alone, and another
    // field after it would break the length check.
    const auto verifier = exchanges[0].body.substr(prefix.size());
    EXPECT_EQ(verifier.size(), 43u); // and no client_secret: the configured one is empty
    EXPECT_EQ(CloudOAuthPKCE::s256Challenge(verifier), sessionTestQueryValue(opened, "code_challenge"));
}

TEST_F(CloudOAuthSessionServerTest, TwoRejectionsReturnTheSecondAfterOneRefresh) {
    // Without an expiry the token is not refreshed in advance, so the refresh below is caused by
    // the 401.
    session_.save(CloudOAuthTokens{"at-old", "rt-1", std::nullopt, "Bearer", "s"});
    // The one scripted answer serves both calls, so the retry is rejected as well. The session
    // must then hand the second 401 to the caller instead of refreshing again.
    server_->script("/api", ScriptedAnswer(401, R"({"error":"expired"})"));
    server_->script("/token", ScriptedAnswer(200, R"({"access_token":"at-new"})"));
    const auto response =
        session_.sendAuthorized(CloudHTTPRequest{server_->url("/api"), "GET", {{"authorization", "x"}}, std::nullopt},
                                sessionTestNow());
    EXPECT_EQ(response.statusCode, 401);
    const auto calls = requestsTo("/api");
    ASSERT_EQ(calls.size(), 2u);
    // The caller's own header, authorization in lower case with the value x, gave way to the
    // stored token.
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer at-old");
    EXPECT_EQ(calls[1].header("Authorization"), "Bearer at-new");
    const auto refreshes = requestsTo("/token");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].body, "grant_type=refresh_token&refresh_token=rt-1&client_id=cid");
    // The refresh kept what the answer left out.
    EXPECT_EQ(session_.loadTokens(), (CloudOAuthTokens{"at-new", "rt-1", std::nullopt, "Bearer", "s"}));
}

// Holds each first API answer until `expected` of them arrived, so the callers meet their 401s at once.
class SessionTestMeetingTransport final : public CloudHTTPTransporting {
public:
    SessionTestMeetingTransport(CloudHTTPTransporting& inner, int expected) : inner_(inner), expected_(expected) {}

    CloudHTTPResponse send(const CloudHTTPRequest& request) override {
        auto response = inner_.send(request);
        // Only API answers are counted and held back. A token request counted here would falsify
        // the number of callers that have met their rejection.
        if (splitCloudURL(request.url).path != "/api") return response;
        std::unique_lock guard(lock_);
        // With two expected, the third and fourth arrivals are the retries, and they return at
        // once.
        if (++arrived_ > expected_) return response;
        met_.notify_all();
        // Waiting releases the lock, so the next caller can get in and raise the count. The limit
        // of 10 seconds keeps a caller that never arrives from hanging the test.
        met_.wait_for(guard, std::chrono::seconds(10), [this] { return arrived_ >= expected_; });
        return response;
    }

private:
    CloudHTTPTransporting& inner_;
    int expected_;
    std::mutex lock_;
    std::condition_variable met_;
    int arrived_ = 0;
};

// The two sessions share nothing but the transport and the token store, so the refresh has to be
// coordinated outside a single session object. A second refresh could otherwise send rt-1 again
// after rt-2 had replaced it.
TEST_F(CloudOAuthSessionServerTest, TwoCallersMeetingARejectionRefreshOnce) {
    SessionTestMeetingTransport meeting(transport_, 2);
    CloudOAuthSession first(CloudProvider::oneDrive, {"cid", std::nullopt}, sessionTestEndpoints(server_->url("/token")),
                            {}, meeting, tokens_);
    CloudOAuthSession second(CloudProvider::oneDrive, {"cid", std::nullopt}, sessionTestEndpoints(server_->url("/token")),
                             {}, meeting, tokens_);
    first.save(CloudOAuthTokens{"at-old", "rt-1", std::nullopt, "Bearer", std::nullopt});
    server_->script("/api", ScriptedAnswer(401, ""));
    server_->script("/token", ScriptedAnswer(200, R"({"access_token":"at-new","refresh_token":"rt-2"})"));
    const CloudHTTPRequest request{server_->url("/api"), "GET", {}, std::nullopt};
    std::thread other([&] { second.sendAuthorized(request, sessionTestNow()); });
    first.sendAuthorized(request, sessionTestNow());
    other.join();

    // One refresh, so the rotated refresh token is the one kept, and both retried with the new token.
    EXPECT_EQ(requestsTo("/token").size(), 1u);
    EXPECT_EQ(first.loadTokens()->refreshToken, "rt-2");
    const auto calls = requestsTo("/api");
    ASSERT_EQ(calls.size(), 4u);
    int renewed = 0;
    for (const auto& call : calls) renewed += call.header("Authorization") == "Bearer at-new";
    EXPECT_EQ(renewed, 2);
}

// Token answers and their parsing, through the in-memory transport.
struct TokenAnswerCase {
    std::string name;
    CloudHTTPResponse answer;
    std::optional<ErrorCase> failure;
    std::string detail;
};

class CloudOAuthSessionTokenAnswers : public ::testing::TestWithParam<TokenAnswerCase> {};

TEST_P(CloudOAuthSessionTokenAnswers, FailWithTheRightCase) {
    ScriptedCloudHTTPTransport transport({{"POST", "/token", {GetParam().answer}}});
    InMemoryTokenStore tokens;
    CloudOAuthSession session(CloudProvider::dropbox, {"cid", std::nullopt},
                              sessionTestEndpoints("https://auth.example.com/token"), {}, transport, tokens);
    try {
        session.exchangeCode("c", CloudOAuthPKCE("v"), 1234, sessionTestNow());
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(error.errorCase(), GetParam().failure);
        EXPECT_EQ(error.detail(), GetParam().detail);
    }
    EXPECT_FALSE(session.loadTokens()); // a failed exchange stores nothing
}

// A 200 whose body is no JSON object is an invalid response, while an object without a usable
// access_token is a failed exchange. For a refusal the detail is the status followed by at most
// 200 characters of the body, so 1000 times e is cut to 200. In the last row the text ends with a
// two-byte character and a byte that is not valid UTF-8, both beyond the cut, and these must not
// disturb it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudOAuthSessionTokenAnswers,
    ::testing::Values(
        TokenAnswerCase{"EmptySuccess", CloudHTTPResponse{200, {}, ""}, ErrorCase::invalidResponse, ""},
        TokenAnswerCase{"NotAnObject", CloudHTTPResponse{200, {}, "[1]"}, ErrorCase::invalidResponse, ""},
        TokenAnswerCase{"NoAccessToken", CloudHTTPResponse{200, {}, R"({"access_token":""})"},
                        ErrorCase::tokenExchangeFailed, "missing access_token"},
        TokenAnswerCase{"LongRefusal", CloudHTTPResponse{400, {}, std::string(1000, 'e')},
                        ErrorCase::tokenExchangeFailed, "400: " + std::string(200, 'e')},
        TokenAnswerCase{"RefusalCountsCharacters", CloudHTTPResponse{401, {}, std::string(300, 'x') + "\xC3\xA9\xFF"},
                        ErrorCase::tokenExchangeFailed, "401: " + std::string(200, 'x')}),
    [](const auto& info) { return info.param.name; });

struct TokenLifetimeCase {
    std::string name;
    std::string answer;
    bool dueAtOnce;           // the next accessToken() refreshes
    std::optional<Date> expiresAt;
};

TEST(CloudOAuthSessionTokens, LifetimesAreReadClampedAndHonoured) {
    // A negative lifetime is treated like zero, so the token expires now and is due at once. The
    // huge one is cut to 10 times 366 days, which is 316,224,000 seconds. DecimalText keeps its
    // fraction: 90.5 becomes 90,500 ms, and a token with that much time left is not refreshed yet.
    // Text that is no number leaves the expiry unset instead of failing the exchange.
    const TokenLifetimeCase cases[] = {
        {"Number", R"({"access_token":"a","expires_in":3600})", false, sessionTestNow() + std::chrono::seconds(3600)},
        {"DecimalText", R"({"access_token":"a","expires_in":"90.5"})", false,
         sessionTestNow() + std::chrono::milliseconds(90'500)},
        {"Zero", R"({"access_token":"a","expires_in":0})", true, sessionTestNow()},
        {"Negative", R"({"access_token":"a","expires_in":-500})", true, sessionTestNow()},
        {"Huge", R"({"access_token":"a","expires_in":1e300})", false,
         sessionTestNow() + std::chrono::seconds(10LL * 366 * 24 * 3600)},
        {"Unparsable", R"({"access_token":"a","expires_in":"soon"})", false, std::nullopt},
    };
    for (const auto& [name, answer, dueAtOnce, expiresAt] : cases) {
        // The first answer goes to the exchange and the second to a refresh, so getting b below
        // proves that a refresh took place.
        ScriptedCloudHTTPTransport transport({{"POST", "/token", {CloudHTTPResponse{200, {}, answer},
                                                                   CloudHTTPResponse{200, {}, R"({"access_token":"b"})"}}}});
        InMemoryTokenStore store;
        CloudOAuthSession session(CloudProvider::googleDrive, {"cid", std::nullopt},
                                  sessionTestEndpoints("https://auth.example.com/token"), {"drive"}, transport, store);
        auto tokens = session.exchangeCode("c", CloudOAuthPKCE("v"), 1, sessionTestNow());
        EXPECT_EQ(tokens.expiresAt, expiresAt) << name;
        EXPECT_EQ(tokens.tokenType, "Bearer") << name;
        // The answers bring no refresh token, and without one a token that is due would be sent as
        // it is.
        tokens.refreshToken = "r";
        session.save(tokens);
        EXPECT_EQ(session.accessToken(sessionTestNow()), dueAtOnce ? "b" : "a") << name;
    }
}

TEST(CloudOAuthSessionTokens, RefreshFieldsAndWhatARefreshKeeps) {
    ScriptedCloudHTTPTransport transport({{"POST", "/token", {CloudHTTPResponse{200, {}, R"({"access_token":"n"})"}}}});
    InMemoryTokenStore store;
    CloudOAuthSession google(CloudProvider::googleDrive, {"cid", std::string("sec ret")},
                             sessionTestEndpoints("https://auth.example.com/token"), {"a", "b"}, transport, store);
    google.save(CloudOAuthTokens{"o", "r", sessionTestNow(), "Bearer", "kept scope"});
    const auto fresh = google.refreshTokens(sessionTestNow());
    // The answer gave no lifetime, so the old expiry is dropped; keeping it would make the new
    // token look expired at once. The refresh token and the scope are carried over.
    EXPECT_EQ(fresh, (CloudOAuthTokens{"n", "r", std::nullopt, "Bearer", "kept scope"}));
    EXPECT_EQ(transport.requests().back().body,
              "grant_type=refresh_token&refresh_token=r&client_id=cid&client_secret=sec%20ret&scope=a%20b");

    // An expired token without a refresh token is sent as it is; the provider's 401 then ends it.
    ScriptedCloudHTTPTransport api({{"GET", "/files", {CloudHTTPResponse{401, {}, ""}}}});
    InMemoryTokenStore staleStore;
    CloudOAuthSession stale(CloudProvider::dropbox, {"cid", std::nullopt},
                            sessionTestEndpoints("https://auth.example.com/token"), {}, api, staleStore);
    stale.save(CloudOAuthTokens{"old", std::nullopt, sessionTestNow() - std::chrono::seconds(10), "Bearer", std::nullopt});
    // Ten seconds past its expiry, yet returned without an error, because there is nothing to
    // refresh it with.
    EXPECT_EQ(stale.accessToken(sessionTestNow()), "old");
    EXPECT_EQ(sessionTestFailure([&] {
                  stale.sendAuthorized(CloudHTTPRequest{"https://api.example.com/files", "GET", {}, std::nullopt},
                                       sessionTestNow());
              }),
              ErrorCase::refreshUnavailable);
    EXPECT_EQ(api.requests().front().headers.at("Authorization"), "Bearer old");

    // Text that is not the stored form counts as not connected.
    staleStore.save("{not json", CloudOAuthSession::tokenDescriptor(CloudProvider::dropbox));
    EXPECT_FALSE(stale.loadTokens());
    EXPECT_EQ(sessionTestFailure([&] { stale.accessToken(sessionTestNow()); }), ErrorCase::notAuthorized);
    // Absent fields are left out of the stored text instead of written as null, and the expiry is
    // written as a UTC time.
    EXPECT_EQ(nlohmann::json(CloudOAuthTokens{"a", std::nullopt, dateFromUnixSeconds(0), "Bearer", std::nullopt}).dump(),
              R"({"accessToken":"a","expiresAt":"1970-01-01T00:00:00Z","tokenType":"Bearer"})");
}

// A receiver that hands back a fixed callback, for the flow's own checks.
class SessionTestReceiver final : public CloudOAuthRedirectReceiving {
public:
    // The flow owns the receiver and destroys it, so the count of stops lives in the test and is
    // reached through a pointer.
    explicit SessionTestReceiver(std::string state, int* stops) : state_(std::move(state)), stops_(stops) {}
    int start() override { return 4321; }
    void expectState(const std::string&) override {}
    CloudOAuthCallback waitForCallback(double) override { return {"code", state_}; }
    void stop() noexcept override { ++*stops_; }

private:
    std::string state_;
    int* stops_;
};

// The first flow has a willing browser but a callback whose state is forged, so it shows that the
// session compares the state itself. In the second the browser does not open, and the flow fails
// before the state matters.
TEST(CloudOAuthSessionFlow, WrongStateOrNoBrowserStoresNothingAndStopsTheReceiver) {
    ScriptedCloudHTTPTransport transport({{"POST", "/token", {CloudHTTPResponse{200, {}, R"({"access_token":"a"})"}}}});
    InMemoryTokenStore store;
    CloudOAuthSession session(CloudProvider::dropbox, {"cid", std::nullopt},
                              sessionTestEndpoints("https://auth.example.com/token"), {}, transport, store);
    int stops = 0;
    EXPECT_EQ(sessionTestFailure([&] {
                  session.authorizeFlow([&] { return std::make_unique<SessionTestReceiver>("forged", &stops); },
                                        [](const std::string&) { return true; }, 1);
              }),
              ErrorCase::stateMismatch);
    EXPECT_EQ(sessionTestFailure([&] {
                  session.authorizeFlow([&] { return std::make_unique<SessionTestReceiver>("forged", &stops); },
                                        [](const std::string&) { return false; }, 1);
              }),
              ErrorCase::browserLaunchFailed);
    // One stop for each flow: a failure must not leave a receiver open.
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(transport.requests().empty());
    EXPECT_FALSE(session.loadTokens());
}

// A receiver whose redirect brings the expected state back at once.
class SessionTestEchoReceiver final : public CloudOAuthRedirectReceiving {
public:
    explicit SessionTestEchoReceiver(int* stops) : stops_(stops) {}
    int start() override { return 4321; }
    // Keeps the state for the callback, so the state check passes and cannot be what ends the
    // flow.
    void expectState(const std::string& state) override { state_ = state; }
    CloudOAuthCallback waitForCallback(double) override { return {"code", state_}; }
    void stop() noexcept override { ++*stops_; }

private:
    std::string state_;
    int* stops_;
};

// A cancelled sign-in (the app quitting) ends at once wherever it stands: the listener closes, no
// code is exchanged and no token is stored.
TEST(CloudOAuthSessionFlow, ACancelledSignInClosesItsListenerAndExchangesNothing) {
    ScriptedCloudHTTPTransport transport({{"POST", "/token", {CloudHTTPResponse{200, {}, R"({"access_token":"a"})"}}}});
    InMemoryTokenStore store;
    CloudOAuthSession session(CloudProvider::dropbox, {"cid", std::nullopt},
                              sessionTestEndpoints("https://auth.example.com/token"), {}, transport, store);

    // While it waits for the redirect: the wait ends, and the redirect finds no listener.
    {
        CloudSignInCancellation cancellation;
        int port = 0;
        std::thread canceller;
        // The limit of 120 is far longer than the cancel takes, so the flow does not end by a
        // timeout. The cancel runs on its own thread and may come before or during the wait; both
        // have to end the same way.
        EXPECT_EQ(sessionTestFailure([&] {
                      session.authorizeFlow([] { return std::make_unique<CloudOAuthRedirectListener>(); },
                                            [&](const std::string& url) {
                                                const auto redirect = sessionTestQueryValue(url, "redirect_uri");
                                                port = std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()));
                                                canceller = std::thread([&cancellation] { cancellation.cancel(); });
                                                return true;
                                            },
                                            120, &cancellation);
                  }),
                  ErrorCase::authorizationCancelled);
        canceller.join();
        ASSERT_NE(port, 0);
        EXPECT_FALSE(testing::loopbackBrowserConnect(port).valid()) << "the listener is closed";
    }
    // Cancelled before it began: nothing listens and no browser opens.
    {
        CloudSignInCancellation cancellation;
        cancellation.cancel();
        bool opened = false;
        EXPECT_EQ(sessionTestFailure([&] {
                      session.authorizeFlow([] { return std::make_unique<CloudOAuthRedirectListener>(); },
                                            [&](const std::string&) { return opened = true; }, 120, &cancellation);
                  }),
                  ErrorCase::authorizationCancelled);
        EXPECT_FALSE(opened);
    }
    // The redirect came just before the cancel: its code is not exchanged.
    {
        CloudSignInCancellation cancellation;
        int stops = 0;
        // The cancel comes from inside the browser function, and the receiver would then return a
        // code with the right state at once. Only a check for the cancellation before the exchange
        // can stop that code.
        EXPECT_EQ(sessionTestFailure([&] {
                      session.authorizeFlow(
                          [&] { return std::make_unique<SessionTestEchoReceiver>(&stops); },
                          [&](const std::string&) {
                              cancellation.cancel();
                              return true;
                          },
                          120, &cancellation);
                  }),
                  ErrorCase::authorizationCancelled);
        EXPECT_GE(stops, 1);
    }
    // The three parts share the transport and the store, so these checks cover all of them.
    EXPECT_TRUE(transport.requests().empty()) << "no token exchange started";
    EXPECT_FALSE(session.loadTokens());
}

} // namespace
} // namespace corvane
