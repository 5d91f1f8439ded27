/*
 * Tests the HTTP transport for cloud requests, partly through its static helpers and partly by
 * sending real requests to a local HTTPS server whose log shows what arrived. Refusals and
 * transport failures arrive as CloudProviderClientError, which a helper turns into an optional
 * value, while HTTP statuses such as 500 come back as ordinary responses. The server outlives the
 * single tests, so its log is cleared before each one. A last test covers the scripted transport,
 * which answers from a table of routes.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/ScriptedCloudHTTPTransport.hpp"
#include "Support/LoopbackHttpsServer.hpp"

namespace corvane {
namespace {

using testing::LoopbackHttpsServer;
using testing::ScriptedAnswer;

// One server for the suite: starting it makes a certificate.
class CloudHTTPTransportTest : public ::testing::Test {
protected:
    // The suite owns this raw pointer: it is created before the first test of the fixture and
    // deleted after the last.
    static void SetUpTestSuite() { server_ = new LoopbackHttpsServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Some tests count the logged requests exactly, so entries left by an earlier test would break
    // them.
    void SetUp() override { server_->clearRequests(); }

    // Hands over the server's own certificate file so that its certificate is accepted. A
    // transport built without it fails, as the unknown certificate test shows.
    static URLSessionCloudHTTPTransport transport(double timeoutSeconds = 30) {
        return URLSessionCloudHTTPTransport(timeoutSeconds, URLSessionCloudHTTPTransport::defaultMaximumResponseBytes,
                                            HttpsSessionConfiguration{server_->certificateFile(), std::string()});
    }
    // Sends no headers of its own, which lets a test observe the default User-Agent of the
    // transport.
    static CloudHTTPResponse get(const std::string& path, double timeoutSeconds = 30) {
        return transport(timeoutSeconds).send(CloudHTTPRequest{server_->url(path), "GET", {}, std::nullopt});
    }

    static LoopbackHttpsServer* server_;
};

LoopbackHttpsServer* CloudHTTPTransportTest::server_ = nullptr;

// Returns a copy of the error, so that tests can examine it after the catch block has ended. An
// empty result means the body finished without throwing.
std::optional<CloudProviderClientError> transportTestFailure(const std::function<void()>& body) {
    try {
        body();
        return std::nullopt;
    } catch (const CloudProviderClientError& error) {
        return error;
    }
}

struct TransportEndpointCase {
    std::string url;
    bool allowed;
};

TEST(CloudHTTPTransportEndpoint, CredentialsGoToHttpsOrPlainHttpOnLoopbackOnly) {
    // Letter case in scheme and host does not matter. The host must match as a whole:
    // 127.0.0.1.example.com begins like a loopback address but is a different host. The loopback
    // exception covers plain http only, so ftp and gopher are refused there too, and https without
    // a host is refused.
    const TransportEndpointCase cases[] = {
        {"https://api.example.com/2/files", true},
        {"HTTPS://api.example.com/", true},
        {"http://127.0.0.1:8123/token", true},
        {"http://LOCALHOST/token", true},
        {"http://[::1]:9/token", true},
        {"https://127.0.0.1:1/token", true},
        {"http://api.example.com/token", false},
        {"http://127.0.0.1.example.com/token", false},
        {"file:///etc/passwd", false},
        {"file://localhost/etc/passwd", false},
        {"ftp://127.0.0.1/token", false},
        {"gopher://localhost:70/x", false},
        {"api.example.com/token", false},
        {"https:///no-host", false},
    };
    for (const auto& [url, allowed] : cases) {
        const auto failure = transportTestFailure([&] { URLSessionCloudHTTPTransport::checkEndpoint(url); });
        EXPECT_EQ(!failure, allowed) << url;
        if (failure) {
            EXPECT_EQ(std::string(failure->what()), "Refusing to send credentials to a non-HTTPS endpoint: " + url);
        }
    }
}

TEST(CloudHTTPTransportEndpoint, TimeOutTextHasAFractionalDigit) {
    // A whole number gains one decimal, while 0.25 keeps both of its digits, so the text is not
    // rounded to a fixed precision.
    EXPECT_EQ(URLSessionCloudHTTPTransport::timeoutText(30), "timed out after 30.0s");
    EXPECT_EQ(URLSessionCloudHTTPTransport::timeoutText(2.5), "timed out after 2.5s");
    EXPECT_EQ(URLSessionCloudHTTPTransport::timeoutText(0.25), "timed out after 0.25s");
}

TEST_F(CloudHTTPTransportTest, RefusedAddressesSendNothing) {
    const auto port = std::to_string(server_->port());
    for (const auto& url : {"http://127.0.0.2:" + port + "/x", "ftp://127.0.0.1:" + port + "/x",
                            std::string("file://localhost/etc/hostname")}) {
        const auto failure = transportTestFailure([&] { transport().send(CloudHTTPRequest{url, "POST", {}, "secret"}); });
        ASSERT_TRUE(failure) << url;
        EXPECT_EQ(failure->errorCase(), CloudProviderClientError::Case::insecureEndpointURL);
    }
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(CloudHTTPTransportTest, ReturnsEveryStatusWithLowerCasedHeadersAndSendsTheRequestAsGiven) {
    ScriptedAnswer answer(500, R"({"error":"busy"})");
    answer.headers = {{"X-Request-Id", "r-1"}};
    // The script is registered without a query, yet it answers a request that carries ?cursor=1.
    // The log keeps the query.
    server_->script("/api/files", answer);
    const auto response = transport().send(CloudHTTPRequest{
        server_->url("/api/files?cursor=1"), "POST", {{"User-Agent", "Mine/2"}, {"X-Call", "list"}}, "a=b"});
    EXPECT_EQ(response.statusCode, 500);
    EXPECT_FALSE(response.succeeded());
    EXPECT_EQ(response.body, R"({"error":"busy"})");
    EXPECT_EQ(response.headers.at("x-request-id"), "r-1");
    EXPECT_EQ(response.headers.count("X-Request-Id"), 0u);

    const auto empty = get("/status/204");
    EXPECT_EQ(empty.statusCode, 204);
    EXPECT_TRUE(empty.body.empty());
    // A redirect comes back as it is, never followed.
    EXPECT_EQ(get("/redirect?to=/status/200").statusCode, 302);

    const auto logged = server_->requests();
    // Three entries also prove that the redirect was not followed, since following it would have
    // logged a fourth request. The assertion is fatal because the lines below index into the list.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].method, "POST");
    EXPECT_EQ(logged[0].path, "/api/files?cursor=1");
    EXPECT_EQ(logged[0].header("User-Agent"), "Mine/2");
    EXPECT_EQ(logged[0].header("X-Call"), "list");
    EXPECT_EQ(logged[0].body, "a=b");
    EXPECT_EQ(logged[1].header("User-Agent"), "Corvane/1");
}

TEST_F(CloudHTTPTransportTest, BodiesUpToTheCapPassAndOneByteMoreIsUnreadable) {
    // The cap is inclusive: exactly that many bytes are returned whole, and one more is refused,
    // with and without ?length=no. The endless body shows that reading stops by itself instead of
    // waiting for the end.
    constexpr auto cap = URLSessionCloudHTTPTransport::defaultMaximumResponseBytes;
    EXPECT_EQ(get("/bytes/" + std::to_string(cap)).body.size(), static_cast<std::size_t>(cap));
    EXPECT_EQ(get("/bytes/" + std::to_string(cap) + "?length=no").body.size(), static_cast<std::size_t>(cap));
    for (const auto& path : {"/bytes/" + std::to_string(cap + 1), "/bytes/" + std::to_string(cap + 1) + "?length=no",
                             std::string("/endless")}) {
        const auto failure = transportTestFailure([&] { get(path); });
        ASSERT_TRUE(failure) << path;
        EXPECT_EQ(failure->errorCase(), CloudProviderClientError::Case::invalidResponse) << path;
    }
}

TEST_F(CloudHTTPTransportTest, ASilentServerTimesOutWithTheTransportsOwnWords) {
    ScriptedAnswer silent(200, "late");
    // Eight seconds is well beyond the two second limit used below, so the time-out fires before
    // the answer is due.
    silent.delaySeconds = 8;
    server_->script("/silent", silent);
    const auto failure = transportTestFailure([] { get("/silent", 2.0); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()), "Network transport failed: timed out after 2.0s");
}

TEST_F(CloudHTTPTransportTest, AnUnknownCertificateIsATransportFailure) {
    const auto failure = transportTestFailure([] {
        // Built directly instead of through the fixture's helper, so it is not given the server's
        // certificate file. The 5 is the time-out in seconds.
        URLSessionCloudHTTPTransport(5).send(CloudHTTPRequest{server_->url("/status/200"), "GET", {}, std::nullopt});
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCase(), CloudProviderClientError::Case::transportFailed);
}

TEST(ScriptedCloudHTTPTransport, AnswersRoutesInTurnAndRecordsEveryRequest) {
    // The route is written with a lower-case method and no query, yet it matches a GET with ?x=1.
    // Its two answers are used in order and the last one repeats, so the third request gets
    // "second" again.
    ScriptedCloudHTTPTransport scripted({
        {"get", "/2/users/get_current_account",
         {CloudHTTPResponse::json(nlohmann::json{{"b", 1}, {"a", 2}}), CloudHTTPResponse::json(std::string("second"), 201)}},
    });
    const CloudHTTPRequest request{"https://api.example.com/2/users/get_current_account?x=1", "GET", {}, std::nullopt};
    const auto first = scripted.send(request);
    // The keys come out sorted because nlohmann::json keeps objects in key order, whatever order
    // they were written in.
    EXPECT_EQ(first.body, R"({"a":2,"b":1})");
    // The scripted header keeps its capitals, whereas the real transport returns header names in
    // lower case.
    EXPECT_EQ(first.headers, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(scripted.send(request).statusCode, 201);
    EXPECT_EQ(scripted.send(request).body, "second");
    // A request without a matching route gets a 404 response instead of an exception, and it is
    // still recorded: 3 + 1 = 4 requests.
    const auto missing = scripted.send(CloudHTTPRequest{"https://api.example.com/other", "POST", {}, std::nullopt});
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body, R"({"error":"no scripted route"})");
    EXPECT_EQ(scripted.requestCount("get", "/2/users/get_current_account"), 3u);
    EXPECT_EQ(scripted.requestCount("POST", "/other"), 1u);
    EXPECT_EQ(scripted.requests().size(), 4u);
}

} // namespace
} // namespace corvane
