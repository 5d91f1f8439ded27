/*
 * These tests run RemoteUpdateFetcher against a real HTTPS server on the loopback interface,
 * against local files and against endpoints it must refuse unasked. A fetch first puts the
 * endpoint to the policy, then transfers the body under the endpoint's byte cap, and reports any
 * outcome as a result with status, message and optional data. The suite shares one server, which
 * has to be running before a fetcher is built, since the fetcher takes its certificate file from
 * it. The closing tests cover the JSON form of a result and the forming of endpoint addresses from
 * a service base.
 */
#include "CorvaneCore/Safety/RemoteUpdateFetcher.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "Support/TempDir.hpp"
#include "Support/DatabaseUpdatePrinters.hpp"
#include "Support/LoopbackHttpsServer.hpp"

namespace corvane {
namespace {

// Throws on bad text, so a mistyped address in a test shows up as an error naming that text and
// not as a puzzling fetch result.
WebAddress fetchAddress(const std::string& text) {
    auto parsed = WebAddress::parse(text);
    if (!parsed) throw std::runtime_error("not an address: " + text);
    return *parsed;
}

// The kind is the same for all endpoints made here; the tests vary only the address and the cap.
RemoteUpdateEndpoint endpoint(const std::string& url, std::int64_t maximumBytes = 1'048'576) {
    return {RemoteUpdateKind::malwareDatabase, fetchAddress(url), maximumBytes};
}

class RemoteUpdateFetcherTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one server and its
    // certificate. The fixture must be in place before any test asks for it.
    static void SetUpTestSuite() {
        server_ = std::make_unique<testing::LoopbackHttpsServer>();
        server_->writeFixture("bundle.json", fixture());
    }
    static void TearDownTestSuite() { server_.reset(); }

    // Bytes that would be mangled by any text handling: NUL, high bytes, CR LF.
    static std::string fixture() {
        // The array size counts the terminating NUL, hence the minus one. Passing the length
        // explicitly keeps the NUL inside the data, where a plain C-string constructor would stop.
        static constexpr char bytes[] = "{\"signed\":true}\0\xff\xfe\r\n";
        return std::string(bytes, sizeof bytes - 1);
    }

    // Valid only between suite set-up and tear-down, because it dereferences the shared pointer.
    static const testing::LoopbackHttpsServer& server() { return *server_; }

    // Trusts the test certificate, allows 127.0.0.1 only, no proxy, a short time-out.
    static RemoteUpdateFetcher fetcher(double timeoutSeconds = 20.0, bool allowLocalFiles = false) {
        // Each call returns a separate fetcher, so a test can change its trust settings without
        // affecting the others.
        RemoteUpdateFetcher fetcher;
        // The port is not part of the policy, so the server may listen on whichever port it gets.
        // The name localhost is deliberately absent, and one redirect case relies on that.
        fetcher.policy = {{"127.0.0.1"}, allowLocalFiles, RemoteUpdateEndpointPolicy::standardMaximumAllowedBytes};
        fetcher.timeoutSeconds = timeoutSeconds;
        fetcher.sessionConfiguration.certificateAuthorityFile = server().certificateFile();
        fetcher.sessionConfiguration.proxy = "";
        return fetcher;
    }

private:
    static inline std::unique_ptr<testing::LoopbackHttpsServer> server_;
};

struct FetchCase {
    const char* name;
    std::string path;
    std::int64_t maximumBytes;
    DatabaseUpdateStatus status;
    std::string message;
    // An absent value and an empty string differ: the 204 case succeeds with zero bytes, while a
    // rejected fetch carries no data at all.
    std::optional<std::string> data;
};

TEST_F(RemoteUpdateFetcherTest, StatusLimitsAndRedirectsAgainstTheLoopbackServer) {
    using enum DatabaseUpdateStatus;
    const std::string fetched = "Update data fetched.";
    const std::string tooLarge = "Downloaded update exceeds maximum allowed size.";
    // The port is known only at run time, so absolute redirect targets have to be put together
    // here.
    const std::string port = std::to_string(server().port());
    const std::string sameHost = "https://127.0.0.1:" + port + "/fixture/bundle.json";
    // The cap is inclusive, and it must hold both when the length is announced up front and when
    // it has to be counted as bytes arrive. The 200,001-byte body checks that the count runs on
    // across chunks, and the endless body can finish only if the transfer is broken off midway.
    // The status takes precedence over size, so a 404 with a cap of 1 reports the 404. Each
    // redirect target is put to the policy again, and the cap applies to the body finally
    // delivered.
    const FetchCase cases[] = {
        {"fixture bytes unchanged", "/fixture/bundle.json", 1024, applied, fetched, fixture()},
        {"body of exactly the cap, announced", "/bytes/1000", 1000, applied, fetched, std::string(1000, 'a')},
        {"body of exactly the cap, unannounced", "/bytes/1000?length=no", 1000, applied, fetched,
         std::string(1000, 'a')},
        {"one byte over, announced", "/bytes/1001", 1000, rejected, tooLarge, std::nullopt},
        {"one byte over, unannounced", "/bytes/1001?length=no", 1000, rejected, tooLarge, std::nullopt},
        {"one byte over a multi-chunk cap, unannounced", "/bytes/200001?length=no", 200'000, rejected, tooLarge,
         std::nullopt},
        {"an endless body is cut off at the cap", "/endless", 1'048'576, rejected, tooLarge, std::nullopt},
        {"404", "/status/404", 1024, rejected, "Update fetch returned HTTP 404.", std::nullopt},
        {"500", "/status/500", 1024, rejected, "Update fetch returned HTTP 500.", std::nullopt},
        {"204 without a body", "/status/204", 1024, applied, fetched, std::string()},
        {"a status is judged before the announced length", "/status/404", 1, rejected,
         "Update fetch returned HTTP 404.", std::nullopt},
        {"redirect to the same host, absolute", "/redirect?to=" + sameHost, 1024, applied, fetched, fixture()},
        {"redirect to the same host, relative", "/redirect?to=/fixture/bundle.json", 1024, applied, fetched, fixture()},
        {"the cap holds after a redirect", "/redirect?to=/bytes/1001", 1000, rejected, tooLarge, std::nullopt},
        {"redirect to plain HTTP", "/redirect?to=http://127.0.0.1:" + port + "/fixture/bundle.json", 1024, rejected,
         "Update fetch failed: redirect refused: Update endpoints must use HTTPS.", std::nullopt},
        {"redirect to a host off the allow-list", "/redirect?to=https://localhost:" + port + "/fixture/bundle.json",
         1024, rejected, "Update fetch failed: redirect refused: Update endpoint host is not allowlisted.",
         std::nullopt},
        {"redirect to a file", "/redirect?to=file:///etc/hostname", 1024, rejected,
         "Update fetch failed: redirect refused: Update endpoints must use HTTPS.", std::nullopt},
        {"redirect loop", "/loop", 1024, rejected, "Update fetch failed: too many redirects.", std::nullopt},
    };
    // One fetcher serves all the cases, so a refused or aborted transfer must leave nothing behind
    // that disturbs the next.
    const auto subject = fetcher();
    for (const auto& c : cases) {
        const auto asked = endpoint(server().url(c.path), c.maximumBytes);
        const auto result = subject.fetch(asked);
        // The result names the endpoint that was asked for, even after a redirect has led
        // elsewhere.
        EXPECT_EQ(result.endpoint, asked) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.data, c.data) << c.name;
    }
}

// Permission for local files covers only the address the caller passes in. A target named by a
// server must be HTTPS, otherwise a remote reply could choose which local file is read.
TEST_F(RemoteUpdateFetcherTest, ALocalFileRedirectIsRefusedEvenWhenThePolicyAllowsLocalFiles) {
    const auto result = fetcher(20.0, true).fetch(endpoint(server().url("/redirect?to=file:///etc/hostname")));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_EQ(result.message, "Update fetch failed: redirect refused: Update endpoints must use HTTPS.");
}

TEST_F(RemoteUpdateFetcherTest, ASilentServerTimesOut) {
    // Half a second keeps the test short; the default of 20 would make it wait that long for the
    // same answer.
    const auto result = fetcher(0.5).fetch(endpoint(server().url("/slow")));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_EQ(result.message, "Update fetch timed out.");
    EXPECT_FALSE(result.data.has_value());
}

TEST_F(RemoteUpdateFetcherTest, ATimeOutThatIsNotANumberOrNotPositiveEndsTheFetchAtOnce) {
    // The fixture would normally arrive at once, so a time-out message can only come from the
    // limit itself. NaN needs its own case because it fails every comparison, and a plain test for
    // zero or less would let it through.
    for (const double timeout : {0.0, -1.0, std::nan("")}) {
        const auto result = fetcher(timeout).fetch(endpoint(server().url("/fixture/bundle.json")));
        EXPECT_EQ(result.message, "Update fetch timed out.") << timeout;
    }
}

TEST_F(RemoteUpdateFetcherTest, SendsItsUserAgentAndAsksForNoCachedCopy) {
    const auto result = fetcher().fetch(endpoint(server().url("/headers")));
    // Must hold before the body is dereferenced and parsed below; on failure the message explains
    // why the fetch was refused.
    ASSERT_EQ(result.status, DatabaseUpdateStatus::applied) << result.message;
    // The server answers with the request headers it received, as a JSON object.
    const auto headers = Json::parse(*result.data);
    EXPECT_EQ(headers.at("User-Agent"), "Corvane/1");
    EXPECT_EQ(headers.at("Cache-Control"), "no-cache");
    EXPECT_FALSE(headers.contains("Accept-Encoding")) << "a compressed body would slip past the byte cap";
}

TEST_F(RemoteUpdateFetcherTest, VerifiesTheServerCertificate) {
    // The system trust store does not know the test certificate: the transfer must fail.
    auto untrusting = fetcher();
    // Without a file of its own the fetcher falls back on the system's authorities.
    untrusting.sessionConfiguration.certificateAuthorityFile.reset();
    auto result = untrusting.fetch(endpoint(server().url("/fixture/bundle.json")));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    // Only the prefix is compared, as the rest of the text comes from the library and may vary
    // between builds.
    EXPECT_TRUE(result.message.starts_with("Update fetch failed: ")) << result.message;
    EXPECT_FALSE(result.data.has_value());

    // Trusting another authority (a second test certificate for the same names) is not enough.
    testing::LoopbackHttpsServer other;
    auto wrongAuthority = fetcher();
    // The second server is needed only for its certificate; the request still goes to the shared
    // one, so host and address are right and only the issuer is wrong.
    wrongAuthority.sessionConfiguration.certificateAuthorityFile = other.certificateFile();
    result = wrongAuthority.fetch(endpoint(server().url("/fixture/bundle.json")));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_TRUE(result.message.starts_with("Update fetch failed: ")) << result.message;
}

TEST_F(RemoteUpdateFetcherTest, ANetworkFailureCarriesTheLibraryText) {
    // A port that was just free: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-filling leaves the port at 0, which asks the kernel to pick a free one during bind.
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    // Replaces the requested port 0 with the number the kernel chose, which has to be read before
    // the socket is closed.
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    ::close(probe);
    // The port is stored in network byte order, so without ntohs a little-endian machine would
    // dial a different one.
    const auto url = "https://127.0.0.1:" + std::to_string(ntohs(bound.sin_port)) + "/x";

    const auto result = fetcher().fetch(endpoint(url));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_TRUE(result.message.starts_with("Update fetch failed: ")) << result.message;
    // The prefix alone would tell the user nothing, so some library text has to follow it.
    EXPECT_GT(result.message.size(), std::string("Update fetch failed: ").size());
}

TEST(RemoteUpdateFetcher, RefusedEndpointsCarryThePolicySentenceAndAreNeverContacted) {
    // None of these addresses has a server behind it; an attempt would give another sentence.
    RemoteUpdateFetcher subject{{{"updates.corvane.test"}, false, RemoteUpdateEndpointPolicy::standardMaximumAllowedBytes},
                                5.0,
                                {std::nullopt, ""}};
    struct Case {
        const char* name;
        RemoteUpdateEndpoint endpoint;
        const char* message;
    };
    // The messages match those of the policy's own validation, with no "Update fetch failed" in
    // front, which tells a refusal from a failed transfer.
    const Case cases[] = {
        {"limit above the ceiling", endpoint("https://updates.corvane.test/x", 1'073'741'825),
         "Update endpoint size limit is invalid."},
        {"limit zero", endpoint("https://updates.corvane.test/x", 0), "Update endpoint size limit is invalid."},
        {"file address", endpoint("file:///etc/hostname"),
         "Local file URLs are not allowed for production update endpoints."},
        {"plain HTTP", endpoint("http://updates.corvane.test/x"), "Update endpoints must use HTTPS."},
        {"host off the list", endpoint("https://127.0.0.1:1/x"), "Update endpoint host is not allowlisted."},
        {"sub-domain", endpoint("https://cdn.updates.corvane.test/x"), "Update endpoint host is not allowlisted."},
    };
    for (const auto& c : cases) {
        const auto result = subject.fetch(c.endpoint);
        EXPECT_EQ(result.endpoint, c.endpoint) << c.name;
        EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_FALSE(result.data.has_value()) << c.name;
    }
}

TEST(RemoteUpdateFetcher, LocalFilesAreReadUnderTheCapWhenThePolicyAllowsThem) {
    testing::TempDir dir;
    const auto exact = dir.write("exact.json", std::string(100, 'x'));
    dir.write("with space.json", "{}");
    // The allow-list is empty, yet local files are accepted, because the policy settles file
    // addresses before it looks at hosts.
    const RemoteUpdateFetcher subject{{{}, true, RemoteUpdateEndpointPolicy::standardMaximumAllowedBytes}, 5.0, {}};

    // The file holds 100 bytes, exactly the cap, so it is still accepted.
    auto result = subject.fetch(endpoint("file://" + exact.string(), 100));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::applied);
    EXPECT_EQ(result.message, "Update data fetched.");
    EXPECT_EQ(result.data, std::string(100, 'x'));

    // Two things are checked at once: localhost counts as this machine, and %20 is decoded to a
    // space before the file is opened. Without the decoding no such file would be found.
    result = subject.fetch(endpoint("file://localhost" + dir.path().string() + "/with%20space.json"));
    EXPECT_EQ(result.data, "{}") << result.message;

    // The same file with a cap one byte smaller: the whole read is rejected and no truncated data
    // is handed back.
    result = subject.fetch(endpoint("file://" + exact.string(), 99));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_EQ(result.message, "Downloaded update exceeds maximum allowed size.");
    EXPECT_FALSE(result.data.has_value());

    result = subject.fetch(endpoint("file://" + (dir / "missing.json").string()));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_TRUE(result.message.starts_with("Update fetch failed: ")) << result.message;
    // The system's own error text must reach the message, so that a missing file can be told from
    // other read failures.
    EXPECT_NE(result.message.find("No such file or directory"), std::string::npos) << result.message;

    // The path exists and is readable under an empty host, so the foreign host name alone causes
    // this refusal.
    result = subject.fetch(endpoint("file://otherhost" + exact.string()));
    EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected);
    EXPECT_TRUE(result.message.starts_with("Update fetch failed: ")) << result.message;
}

TEST(RemoteUpdateFetchResult, JsonCarriesDataAsBase64AndLeavesItOutWhenAbsent) {
    const auto asked = endpoint("https://updates.corvane.test/v1/updates/malware-database.json", 52'428'800);
    // The explicit length of 2 is needed because the data begins with a NUL, which would otherwise
    // give an empty string.
    const RemoteUpdateFetchResult fetched{asked, DatabaseUpdateStatus::applied, std::string("\0\xff", 2),
                                         "Update data fetched."};
    const Json json = fetched;
    // The bytes 00 FF form the bit groups 000000, 001111 and 1111 filled up to 111100, which are
    // A, P and 8; one = pads the group to four characters.
    EXPECT_EQ(json.at("data"), "AP8=");
    EXPECT_EQ(json.at("status"), "applied");
    EXPECT_EQ(json.at("endpoint").at("kind"), "malwareDatabase");
    // The full comparison shows that the NUL and the high byte survive the trip through text.
    EXPECT_EQ(json.get<RemoteUpdateFetchResult>(), fetched);

    const RemoteUpdateFetchResult refused{asked, DatabaseUpdateStatus::rejected, std::nullopt,
                                          "Update fetch timed out."};
    const Json refusedJson = refused;
    EXPECT_FALSE(refusedJson.contains("data"));
    EXPECT_EQ(refusedJson.get<RemoteUpdateFetchResult>(), refused);

    Json broken = json;
    // The padding is missing, so the length is no multiple of four, and the decoder must refuse it
    // rather than guess.
    broken["data"] = "AP8";
    EXPECT_THROW(broken.get<RemoteUpdateFetchResult>(), CorvaneError);
    // Starts again from the intact document, so that the status is the only fault in the second
    // attempt.
    broken = json;
    broken["status"] = "Applied";
    EXPECT_THROW(broken.get<RemoteUpdateFetchResult>(), CorvaneError);
}

TEST(UpdateServiceEndpoint, AppendsTheKindsPathToTheBaseAddress) {
    struct Case {
        const char* base;
        RemoteUpdateKind kind;
        const char* url;
    };
    // Exactly one slash joins base and path, whether or not the base ends in one. An existing base
    // path is kept in front, and a query moves behind the appended path: /a/b?channel=beta becomes
    // /a/b, then the kind's path, then ?channel=beta.
    const Case cases[] = {
        {"https://updates.corvane.test", RemoteUpdateKind::safetyRules,
         "https://updates.corvane.test/v1/updates/safety-rules.json"},
        {"https://updates.corvane.test/", RemoteUpdateKind::malwareDatabase,
         "https://updates.corvane.test/v1/updates/malware-database.json"},
        {"https://updates.corvane.test/corvane", RemoteUpdateKind::appUpdateManifest,
         "https://updates.corvane.test/corvane/v1/updates/appcast.json"},
        {"https://updates.corvane.test/corvane/", RemoteUpdateKind::appUpdateManifest,
         "https://updates.corvane.test/corvane/v1/updates/appcast.json"},
        {"https://updates.corvane.test:8443/a/b?channel=beta", RemoteUpdateKind::safetyRules,
         "https://updates.corvane.test:8443/a/b/v1/updates/safety-rules.json?channel=beta"},
        {"https://updates.corvane.test?x=1", RemoteUpdateKind::safetyRules,
         "https://updates.corvane.test/v1/updates/safety-rules.json?x=1"},
    };
    for (const auto& c : cases) {
        const auto formed = updateServiceEndpoint(c.kind, fetchAddress(c.base));
        EXPECT_EQ(formed.url.text(), c.url) << c.base;
        EXPECT_EQ(formed.kind, c.kind);
        // The cap comes from the kind alone, so an endpoint formed this way needs no size from the
        // caller.
        EXPECT_EQ(formed.maximumBytes, byteLimit(c.kind));
    }
}

} // namespace
} // namespace corvane
