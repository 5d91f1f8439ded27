/*
 * These tests check how addresses are parsed and which update endpoints a policy lets through.
 * WebAddress::parse splits text into scheme and host or returns nothing, and
 * RemoteUpdateEndpointPolicy::validate then judges an endpoint built from such an address. The
 * policy's answer is a DatabaseUpdateResult in which applied means allowed and rejected carries
 * the reason. Because only the first failing check is reported, several cases break two rules at
 * once to pin the order. The last test fixes the path and byte limit of each kind and the JSON
 * form of an endpoint.
 */
#include "CorvaneCore/Safety/RemoteUpdateEndpoint.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

struct AddressCase {
    const char* text;
    // When this is false the fields below are ignored, because there is no parsed address to
    // compare them with.
    bool valid;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    bool isFile;
};

TEST(WebAddress, ParsesSchemeAndHostOfWellFormedAddresses) {
    // Well-formed is a looser condition than usable: an address without scheme or host still
    // parses, and refusing it is left to the policy. Scheme and host keep the letter case they
    // were written in, and user information, port and the brackets around an IPv6 address are not
    // part of the host. Raw spaces, line breaks, non-ASCII bytes and a percent sign without two
    // hex digits make the whole text invalid.
    const AddressCase cases[] = {
        {"https://updates.corvane.app/v1/updates/appcast.json", true, "https", "updates.corvane.app", false},
        {"https://user:pw@Updates.Corvane.App:8443/x?y=1#z", true, "https", "Updates.Corvane.App", false},
        {"https://[::1]:8443/x", true, "https", "::1", false},
        {"HTTPS://updates.corvane.app", true, "HTTPS", "updates.corvane.app", false},
        {"http://updates.corvane.app/a%20b", true, "http", "updates.corvane.app", false},
        {"file:///tmp/update.json", true, "file", std::nullopt, true},
        {"FILE:///tmp/update.json", true, "FILE", std::nullopt, true},
        {"https:///no-host", true, "https", std::nullopt, false},
        {"https:", true, "https", std::nullopt, false},
        {"updates.corvane.app/x", true, std::nullopt, std::nullopt, false},
        {"//updates.corvane.app/x", true, std::nullopt, "updates.corvane.app", false},
        {"", false, {}, {}, false},
        {"https://updates corvane.app", false, {}, {}, false},
        {"https://updates.corvane.app/\xc3\xa9", false, {}, {}, false},
        {"https://updates.corvane.app/%zz", false, {}, {}, false},
        {"https://updates.corvane.app/%2", false, {}, {}, false},
        {"https://updates.corvane.app/\n", false, {}, {}, false},
    };
    for (const auto& c : cases) {
        const auto parsed = WebAddress::parse(c.text);
        // ASSERT rather than EXPECT, since a mismatch here would leave nothing sensible to compare
        // below.
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->text(), c.text);
        EXPECT_EQ(parsed->scheme(), c.scheme) << c.text;
        EXPECT_EQ(parsed->host(), c.host) << c.text;
        EXPECT_EQ(parsed->isFileURL(), c.isFile) << c.text;
    }
}

// The text must be one that parse accepts, because the optional is dereferenced directly.
WebAddress endpointAddress(const char* text) { return *WebAddress::parse(text); }

struct PolicyCase {
    const char* name;
    RemoteUpdateEndpointPolicy policy;
    RemoteUpdateEndpoint endpoint;
    DatabaseUpdateStatus status;
    const char* message;
};

// The order matters for the reported reason: a file address with a limit of 0 gets the size
// message even under a policy that would accept the file.
TEST(RemoteUpdateEndpointPolicy, ChecksSizeThenFileThenSchemeThenHost) {
    using enum DatabaseUpdateStatus;
    const RemoteUpdateEndpointPolicy production{{"updates.corvane.app"}, false, 1'073'741'824};
    // Differs from production only in the flag that admits local files, so any difference in
    // outcome comes from that flag.
    const RemoteUpdateEndpointPolicy audit{{"updates.corvane.app"}, true, 1'073'741'824};
    // The endpoint's host is lowered before the lookup but the list entries are not, so an entry
    // with a capital letter can match no host, not even one spelled the same way.
    const RemoteUpdateEndpointPolicy upperCaseEntry{{"Updates.corvane.app"}, false, 1'073'741'824};
    // The default of 1024 bytes lies well inside the permitted range, so cases that don't set a
    // size are decided by the later checks.
    const auto endpoint = [](const char* url, std::int64_t bytes = 1024) {
        return RemoteUpdateEndpoint{RemoteUpdateKind::safetyRules, endpointAddress(url), bytes};
    };
    const char* allowed = "Update endpoint is allowed.";
    const char* sizeInvalid = "Update endpoint size limit is invalid.";
    const char* notHTTPS = "Update endpoints must use HTTPS.";
    const char* notListed = "Update endpoint host is not allowlisted.";
    // The ceiling is inclusive: 1,073,741,824 passes and one byte more is refused. Schemes are
    // compared exactly, so capitals fail, while host case is ignored. Hosts must match as a whole:
    // neither a sub-domain nor a longer name that starts with the listed one is enough. Text
    // before the @ is user information, so that case is judged by the host after it.
    const PolicyCase cases[] = {
        {"allowed", production, endpoint("https://updates.corvane.app/v1/x"), applied, allowed},
        {"limit zero beats a file URL", audit, endpoint("file:///tmp/x", 0), rejected, sizeInvalid},
        {"limit above ceiling beats plain HTTP", production, endpoint("http://updates.corvane.app", 1'073'741'825),
         rejected, sizeInvalid},
        {"limit equal to the ceiling", production, endpoint("https://updates.corvane.app", 1'073'741'824), applied,
         allowed},
        {"file URL allowed for audits", audit, endpoint("file:///tmp/x"), applied,
         "Local file URL accepted for local update audit endpoint."},
        {"file URL refused in production", production, endpoint("file:///tmp/x"), rejected,
         "Local file URLs are not allowed for production update endpoints."},
        {"plain HTTP", production, endpoint("http://updates.corvane.app/x"), rejected, notHTTPS},
        {"scheme in capitals", production, endpoint("HTTPS://updates.corvane.app/x"), rejected, notHTTPS},
        {"no scheme", production, endpoint("updates.corvane.app/x"), rejected, notHTTPS},
        {"host in other case", production, endpoint("https://UPDATES.Corvane.app/x"), applied, allowed},
        {"port does not matter", production, endpoint("https://updates.corvane.app:8443/x"), applied, allowed},
        {"sub-domain", production, endpoint("https://cdn.updates.corvane.app/x"), rejected, notListed},
        {"suffix trick", production, endpoint("https://updates.corvane.app.evil.example/x"), rejected, notListed},
        {"user part is not the host", production, endpoint("https://updates.corvane.app@evil.example/x"), rejected,
         notListed},
        {"no host", production, endpoint("https:///x"), rejected, notListed},
        {"upper-case entry matches nothing", upperCaseEntry, endpoint("https://updates.corvane.app/x"), rejected,
         notListed},
    };
    for (const auto& c : cases) {
        const auto result = c.policy.validate(c.endpoint);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        // Validation judges an address and not a database, so it has no version to report, even
        // when the endpoint is allowed.
        EXPECT_FALSE(result.version.has_value()) << c.name;
    }
}

TEST(RemoteUpdateEndpoint, KindsAndJson) {
    EXPECT_EQ(relativePath(RemoteUpdateKind::safetyRules), "v1/updates/safety-rules.json");
    EXPECT_EQ(relativePath(RemoteUpdateKind::malwareDatabase), "v1/updates/malware-database.json");
    EXPECT_EQ(relativePath(RemoteUpdateKind::appUpdateManifest), "v1/updates/appcast.json");
    // The limits are whole mebibytes: 5 for the rules, 50 for the malware database and 1 for the
    // manifest.
    EXPECT_EQ(byteLimit(RemoteUpdateKind::safetyRules), 5'242'880);
    EXPECT_EQ(byteLimit(RemoteUpdateKind::malwareDatabase), 52'428'800);
    EXPECT_EQ(byteLimit(RemoteUpdateKind::appUpdateManifest), 1'048'576);

    const RemoteUpdateEndpoint endpoint{RemoteUpdateKind::malwareDatabase,
                                        endpointAddress("https://updates.corvane.app/v1/updates/malware-database.json"),
                                        52'428'800};
    const Json json = endpoint;
    EXPECT_EQ(json, Json::parse(R"({"kind":"malwareDatabase","maximumBytes":52428800,
                                    "url":"https://updates.corvane.app/v1/updates/malware-database.json"})"));
    EXPECT_EQ(json.get<RemoteUpdateEndpoint>(), endpoint);
    Json badKind = json;
    badKind["kind"] = "MalwareDatabase";
    EXPECT_THROW(badKind.get<RemoteUpdateEndpoint>(), CorvaneError);
    Json badURL = json;
    // The spaces make this unparsable; a plain word would parse as an address without a scheme and
    // raise no error here.
    badURL["url"] = "not a url";
    EXPECT_THROW(badURL.get<RemoteUpdateEndpoint>(), CorvaneError);
}

} // namespace
} // namespace corvane
