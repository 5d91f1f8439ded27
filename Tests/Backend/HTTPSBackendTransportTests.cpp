/*
 * Runs the HTTPS transport against a loopback server that the whole suite shares. A test scripts
 * an answer for a path, sends a request through a newly built transport, and compares the decoded
 * response or the error with what it expects. Many then read the server's request log, which shows
 * what really went over the wire, or that nothing did. Because server and log are shared, the log
 * is emptied before each test, while scripted answers are set by the tests themselves.
 */
#include "CorvaneCore/Backend/HTTPSBackendTransport.hpp"

#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Backend/BackendErrorCapture.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "Support/LoopbackHttpsServer.hpp"

namespace corvane {
namespace {

using testing::LoggedRequest;
using testing::LoopbackHttpsServer;
using testing::ScriptedAnswer;
using TransportBody = std::map<std::string, std::string>;

// The server is static because gtest builds a new fixture object for each test. It is created once
// before the first test and destroyed after the last, so it costs one start-up rather than one per
// test.
class HTTPSBackendTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<LoopbackHttpsServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    // Tests assert exact log sizes such as 1 or 0, so requests left by an earlier test would make
    // them fail.
    void SetUp() override { server().clearRequests(); }

    // Dereferences the pointer unchecked, so it may be used only between SetUpTestSuite and
    // TearDownTestSuite, not in static initialisers.
    static LoopbackHttpsServer& server() { return *server_; }

    // Base address with a path of its own (which requests replace), 127.0.0.1 the only host.
    static HTTPSBackendTransport transport(std::int64_t cap = 1'048'576, double timeoutSeconds = 20.0,
                                           bool trustsServer = true) {
        auto base = WebAddress::parse(server().url("/base/ignored/"));
        HttpsSessionConfiguration session{std::nullopt, ""};
        // Without this file the session has nothing that vouches for the loopback certificate,
        // which is how the unknown-certificate test makes the connection fail.
        if (trustsServer) session.certificateAuthorityFile = server().certificateFile();
        // The cap and the time-out are passed on as given, so a test can hand in a refused value
        // such as 0 and see the error come from send.
        return HTTPSBackendTransport(BackendEnvironment::make(*base, {"127.0.0.1"}), timeoutSeconds, cap, session);
    }

    // `depth` arrays, one inside the other.
    static std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

    // The endpoint is telemetry whatever the path, so the path alone picks the scripted answer.
    // The defaulted empty map stands for a request without a body.
    static BackendRequest post(const std::string& path, TransportBody body = {}) {
        return {BackendEndpoint::telemetry, "POST", path, {}, std::move(body)};
    }

private:
    static inline std::unique_ptr<LoopbackHttpsServer> server_;
};

TEST_F(HTTPSBackendTransportTest, SendsFixedHeadersTheBearerTokenAndACompactJsonBodyToTheHostRoot) {
    // Scripted once for all cases: clearRequests in the loop empties the log but must leave this
    // answer in place.
    server().script("/v1/telemetry", {201, R"({"ok":"yes"})"});
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::map<std::string, std::string> headers;
        TransportBody body;
        std::optional<std::string> authorization;
        std::string accept;
    };
    // An empty token and an absent one differ: the empty string still sends "Bearer " with nothing
    // after it, while nullopt sends no Authorization header at all. The last case spells its
    // header in lower case to show that names are matched without regard to case.
    const Case cases[] = {
        {"token", std::string("t0k"), {}, {{"count", "3"}, {"module", "clean"}}, "Bearer t0k", "application/json"},
        {"empty token", std::string(), {}, {{"a", "b"}}, "Bearer ", "application/json"},
        {"no token, empty body", std::nullopt, {}, {}, std::nullopt, "application/json"},
        {"a request header replaces a fixed one", std::nullopt, {{"accept", "text/plain"}}, {{"a", "b"}}, std::nullopt,
         "text/plain"},
    };
    for (const auto& c : cases) {
        server().clearRequests();
        auto request = post("/v1/telemetry", c.body);
        request.headers = c.headers;
        const auto response = transport().send(request, c.token);
        EXPECT_EQ(response, (BackendTransportResponse{201, {{"ok", "yes"}}})) << c.name;

        const auto logged = server().requests();
        // ASSERT rather than EXPECT, because the lines below index logged[0].
        ASSERT_EQ(logged.size(), 1u) << c.name;
        EXPECT_EQ(logged[0].method, "POST") << c.name;
        EXPECT_EQ(logged[0].path, "/v1/telemetry") << c.name << ": the base address's own path is dropped";
        EXPECT_EQ(logged[0].header("Authorization"), c.authorization) << c.name;
        EXPECT_EQ(logged[0].header("Accept"), c.accept) << c.name;
        EXPECT_EQ(logged[0].header("Content-Type"), "application/json") << c.name;
        EXPECT_EQ(logged[0].header("User-Agent"), "Corvane/1") << c.name;
        EXPECT_EQ(logged[0].header("Cookie"), std::nullopt) << c.name;
        // Counts both spellings. Had the transport added the request's "accept" beside its own
        // "Accept", the count would be 2.
        int accepts = 0;
        for (const auto& [name, value] : logged[0].headers) accepts += name == "Accept" || name == "accept";
        EXPECT_EQ(accepts, 1) << c.name;
        // An empty map sends no bytes, not "{}", although Content-Type is still present.
        if (c.body.empty()) {
            EXPECT_EQ(logged[0].body, "") << c.name;
        } else {
            // dump() without arguments writes no spaces, and std::map keeps its keys sorted, so
            // the first case must arrive as {"count":"3","module":"clean"}.
            EXPECT_EQ(logged[0].body, nlohmann::json(c.body).dump()) << c.name;
        }
    }
}

// Error statuses such as 401 and 500 come back as ordinary responses, not exceptions. Decoding is
// lenient in the same way: a body that is not a JSON object leaves the map empty and keeps the
// status.
TEST_F(HTTPSBackendTransportTest, ReturnsEveryStatusWithItsBodyDecodedToAStringMap) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        BackendTransportResponse expected;
    };
    // Strings are taken without their quotes, and other values as compact JSON text, so 3 becomes
    // "3" and null becomes "null". In the nesting case, 255 arrays inside the outer object make
    // 256 levels, which are still kept.
    const Case cases[] = {
        {"server error with a body", {500, R"({"error":"x"})"}, {500, {{"error", "x"}}}},
        {"a number becomes its text", {200, R"({"count": 3, "name": "n"})"}, {200, {{"count", "3"}, {"name", "n"}}}},
        {"other values become their JSON text", {200, R"({"ok": true, "none": null, "list": [1,"a"]})"},
         {200, {{"ok", "true"}, {"none", "null"}, {"list", R"([1,"a"])"}}}},
        {"an array gives an empty body", {200, R"(["a","b"])"}, {200, {}}},
        {"text that is not JSON gives an empty body", {409, "conflict"}, {409, {}}},
        {"no body", {204, ""}, {204, {}}},
        {"unauthorised", {401, R"({"error":"denied"})"}, {401, {{"error", "denied"}}}},
        // Each non-string member is written out again as JSON text, which walks it level by level.
        {"nesting at the limit is kept", {200, "{\"n\":" + nested(255) + "}"}, {200, {{"n", nested(255)}}}},
        {"a member nested 100,000 deep gives an empty body", {200, "{\"n\":" + nested(100'000) + "}"}, {200, {}}},
    };
    for (const auto& c : cases) {
        // Each pass scripts the same path again, so the new answer has to replace the previous
        // one.
        server().script("/v1/answer", c.answer);
        EXPECT_EQ(transport().send(post("/v1/answer", {{"a", "b"}}), std::nullopt), c.expected) << c.name;
    }
}

// The limit has to hold both when the server states the length up front and when the size shows
// only as bytes arrive. The cap itself is allowed: 4096 bytes pass and 4097 fail.
TEST_F(HTTPSBackendTransportTest, HoldsTheResponseCapWithAndWithoutAnnouncedLength) {
    constexpr std::int64_t cap = 4096;
    // A JSON object of exactly `size` bytes.
    const auto bodyOf = [](std::int64_t size) { return R"({"k":")" + std::string(size - 8, 'a') + R"("})"; };
    struct Case {
        const char* name;
        std::int64_t size;
        bool announced;
        bool accepted;
    };
    const Case cases[] = {
        {"exactly the cap, announced", cap, true, true},
        {"exactly the cap, unannounced", cap, false, true},
        {"one byte more, announced", cap + 1, true, false},
        {"one byte more, unannounced", cap + 1, false, false},
        {"far more, unannounced", 2'000'000, false, false},
    };
    for (const auto& c : cases) {
        ScriptedAnswer answer{200, bodyOf(c.size)};
        answer.sendsLength = c.announced;
        server().script("/v1/sized", answer);
        std::optional<BackendTransportResponse> response;
        // The lambda stores the response outside itself, because backendErrorOf hands back only
        // the error, or nullopt when nothing was thrown.
        const auto error = backendErrorOf([&] { response = transport(cap).send(post("/v1/sized"), std::nullopt); });
        if (c.accepted) {
            EXPECT_EQ(error, std::nullopt) << c.name;
            ASSERT_TRUE(response) << c.name;
            // Takes off the same 8 bytes as bodyOf, which proves that the value arrived whole and
            // was not cut at the cap.
            EXPECT_EQ(response->body.at("k").size(), static_cast<std::size_t>(c.size - 8)) << c.name;
        } else {
            EXPECT_EQ(error, BackendClientError::responseTooLarge()) << c.name;
        }
    }
}

// Fixes the order of the checks as well as their results: the cap is judged first, so cap 0 with a
// foreign host reports the cap.
TEST_F(HTTPSBackendTransportTest, RefusesBeforeAnyConnection) {
    struct Case {
        const char* name;
        std::int64_t cap;
        std::string path;
        BackendClientError error;
    };
    const Case cases[] = {
        {"cap 0", 0, "/v1/telemetry", BackendClientError::invalidResponseLimit()},
        {"negative cap", -1, "/v1/telemetry", BackendClientError::invalidResponseLimit()},
        {"largest cap", std::numeric_limits<std::int64_t>::max(), "/v1/telemetry", BackendClientError::invalidResponseLimit()},
        {"cap checked before the address", 0, "//evil.test/x", BackendClientError::invalidResponseLimit()},
        {"a path naming another host", 1024, "//evil.test/x", BackendClientError::disallowedBackendHost("evil.test")},
        {"a path naming another scheme", 1024, "http://127.0.0.1/x", BackendClientError::disallowedBackendHost("127.0.0.1")},
        {"host written with capitals", 1024, "//LOCALHOST/x", BackendClientError::disallowedBackendHost("LOCALHOST")},
        {"a reference that forms no address", 1024, "https://[::1/x", BackendClientError::disallowedBackendHost("unknown")},
    };
    for (const auto& c : cases) {
        const auto error = backendErrorOf([&] { (void)transport(c.cap).send(post(c.path, {{"a", "b"}}), std::string("t")); });
        EXPECT_EQ(error, c.error) << c.name;
    }
    // The log is not cleared inside the loop, so this one check covers all eight cases.
    EXPECT_TRUE(server().requests().empty());
}

// A line break ends a header on the wire, so the text after it would be read as a second header,
// here an Authorization the caller never passed as a token. The request is refused as a whole
// instead of being sent with a trimmed value.
TEST_F(HTTPSBackendTransportTest, ARequestHeaderCannotAddHeadersOfItsOwn) {
    auto request = post("/v1/telemetry");
    request.headers = {{"X-Note", "a\r\nAuthorization: Bearer stolen"}};
    // Handlers are tried in order, so a BackendClientError lands in the first one and fails the
    // test. The refusal has to be a CorvaneError of another kind, with exactly this message.
    try {
        (void)transport().send(request, std::nullopt);
        ADD_FAILURE() << "a header with a line break was sent";
    } catch (const BackendClientError& error) {
        ADD_FAILURE() << error.what();
    } catch (const CorvaneError& error) {
        EXPECT_EQ(std::string(error.what()), "The backend request cannot be sent: a request header holds a line break.");
    }
    EXPECT_TRUE(server().requests().empty());
}

// The 302 is handed to the caller like any other status, body included, so the bearer token is not
// carried on to the address in Location.
TEST_F(HTTPSBackendTransportTest, NeverFollowsARedirect) {
    ScriptedAnswer moved{302, R"({"moved":"yes"})"};
    // Leads to the same server under the name localhost. With the target scripted as well, a
    // followed redirect would get a real answer and show up as "followed" or as a second log
    // entry.
    moved.headers = {{"Location", "https://localhost:" + std::to_string(server().port()) + "/v1/elsewhere"}};
    server().script("/v1/moved", moved);
    server().script("/v1/elsewhere", {200, R"({"followed":"yes"})"});
    const auto response = transport().send(post("/v1/moved", {{"a", "b"}}), std::string("secret"));
    EXPECT_EQ(response, (BackendTransportResponse{302, {{"moved", "yes"}}}));
    const auto logged = server().requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].path, "/v1/moved");
}

TEST_F(HTTPSBackendTransportTest, AStalledServerEndsInInvalidHTTPResponseAtTheTimeOut) {
    // The server stays silent for 30 s: only the time-out can end the exchange with this error.
    ScriptedAnswer stalled{200, R"({"late":"yes"})"};
    stalled.delaySeconds = 30.0;
    server().script("/v1/stalled", stalled);
    // The 0.5 s time-out is far below the 30 s delay, so the test ends early instead of waiting
    // for the answer.
    const auto error = backendErrorOf([&] { (void)transport(1024, 0.5).send(post("/v1/stalled"), std::nullopt); });
    EXPECT_EQ(error, BackendClientError::invalidHTTPResponse());
}

// The certificate is judged during the TLS handshake, before any HTTP is sent, so neither the
// token nor the body leaves the client. The empty log at the end shows this.
TEST_F(HTTPSBackendTransportTest, AnUnknownCertificateFailsBeforeAnyRequestIsRead) {
    server().script("/v1/telemetry", {200, "{}"});
    try {
        (void)transport(1024, 20.0, false).send(post("/v1/telemetry", {{"a", "b"}}), std::string("secret"));
        ADD_FAILURE() << "an untrusted server was accepted";
    } catch (const BackendConnectionError& error) {
        // Only the presence of a message is checked, since its wording belongs to the TLS library
        // and can differ between builds.
        EXPECT_NE(std::string(error.what()), "") << "carries the library's own words";
    }
    EXPECT_TRUE(server().requests().empty());
}

} // namespace
} // namespace corvane
