/*
 * Checks how backend requests are built and which telemetry entries may leave the machine.
 * BackendRequestFactory turns arguments into an endpoint, a path under its version prefix and a
 * body, without judging the values. That judgement belongs to TelemetrySanitizer, whose sanitize()
 * drops entries and whose validate() reports whether a payload would pass untouched. Both requests
 * and telemetry events are also taken through JSON and back.
 */
#include "CorvaneCore/Backend/BackendRequest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/TelemetrySanitizer.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

using RequestBody = std::map<std::string, std::string>;

TEST(BackendRequestFactory, BuildsEachContractsPathAndBody) {
    const BackendRequestFactory v1{"v1"};
    struct Case {
        BackendRequest built;
        BackendEndpoint endpoint;
        std::string path;
        RequestBody body;
    };
    // Values go in as given: the blanks around the address and the empty code both survive. An
    // absent signature leaves its key out, whereas an empty string sends the key with an empty
    // value. The version is put between slashes unchecked, so an empty one gives
    // "//account/sign-in".
    const Case cases[] = {
        {v1.accountSignIn(" A@x.test ", ""), BackendEndpoint::accountSignIn, "/v1/account/sign-in",
         {{"email", " A@x.test "}, {"authorizationCode", ""}}},
        {v1.deleteAccountData("acct_1"), BackendEndpoint::deleteAccountData, "/v1/privacy/delete-account-data",
         {{"accountID", "acct_1"}}},
        {v1.telemetry({"scan", {{"count", "12"}}}), BackendEndpoint::telemetry, "/v1/telemetry", {{"count", "12"}}},
        {v1.diagnosticsUpload("b1", "ff", "c1"), BackendEndpoint::diagnosticsUpload, "/v1/support/diagnostics",
         {{"supportBundleID", "b1"}, {"redactedArchiveSHA256", "ff"}, {"consentToken", "c1"}}},
        {v1.malwareSampleSubmission("s1", "ee", "c1", std::nullopt), BackendEndpoint::malwareSampleSubmission,
         "/v1/guard/malware-samples", {{"sampleID", "s1"}, {"archiveSHA256", "ee"}, {"consentToken", "c1"}}},
        {v1.malwareSampleSubmission("s1", "ee", "c1", std::string()), BackendEndpoint::malwareSampleSubmission,
         "/v1/guard/malware-samples",
         {{"sampleID", "s1"}, {"archiveSHA256", "ee"}, {"consentToken", "c1"}, {"signatureID", ""}}},
        {BackendRequestFactory{""}.accountSignIn("a", "b"), BackendEndpoint::accountSignIn, "//account/sign-in",
         {{"email", "a"}, {"authorizationCode", "b"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built.endpoint, c.endpoint) << c.path;
        EXPECT_EQ(c.built.method, "POST") << c.path;
        EXPECT_EQ(c.built.path, c.path);
        // The factory sets no headers, not even for the deletion request, so a request built here
        // holds no account token.
        EXPECT_TRUE(c.built.headers.empty()) << c.path;
        EXPECT_EQ(c.built.body, c.body) << c.path;
    }
}

TEST(BackendRequestFactory, ProductionSurfaceHasOneSampleRequestPerEndpointInOrder) {
    const auto requests = BackendRequestFactory{"v1"}.productionSurfaceRequests();
    // Compared with the list of endpoint names, so a new endpoint without a sample request fails
    // here. It is an ASSERT because the loop indexes both lists together.
    ASSERT_EQ(requests.size(), kBackendEndpointNames.allCases().size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].endpoint, kBackendEndpointNames.allCases()[i]);
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_TRUE(requests[i].headers.empty());
        EXPECT_TRUE(requests[i].path.starts_with("/v1/")) << requests[i].path;
    }
    // The fixed indexes rely on the endpoint order that the loop has just confirmed; inserting an
    // endpoint in the middle shifts them.
    EXPECT_EQ(requests[1].body, (RequestBody{{"event", "audit"}}));
    EXPECT_EQ(requests[2].body, (RequestBody{{"accountID", "acct_audit"}}));
    // A SHA-256 digest written in hexadecimal has 64 characters, so the samples have the right
    // length for these fields.
    EXPECT_EQ(requests[3].body.at("redactedArchiveSHA256"), std::string(64, 'a'));
    EXPECT_EQ(requests[4].body.at("archiveSHA256"), std::string(64, 'b'));
    EXPECT_EQ(requests[4].body.at("signatureID"), "signature_audit");
    EXPECT_EQ(requests[3].body.at("consentToken"), requests[4].body.at("consentToken"));
    EXPECT_EQ(requests[3].body.at("consentToken").size(), 13u);
    EXPECT_EQ(requests[0].body.at("authorizationCode").size(), 10u);
}

TEST(BackendRequest, JsonRoundTripsAndRequiresEveryKey) {
    // A signature is passed so that the optional body entry takes part in the round trip too.
    const auto request = BackendRequestFactory{"v1"}.malwareSampleSubmission("s", "h", "c", std::string("sig"));
    const nlohmann::json json = request;
    EXPECT_EQ(json.at("endpoint"), "malwareSampleSubmission");
    EXPECT_EQ(json.get<BackendRequest>(), request);
    for (const char* key : {"endpoint", "method", "path", "headers", "body"}) {
        // Each round starts from a fresh copy, so exactly one key is missing at a time and the
        // failure message names it.
        auto broken = json;
        broken.erase(key);
        EXPECT_THROW(broken.get<BackendRequest>(), CorvaneError) << key;
    }
    auto unknown = json;
    // Endpoint names are matched by exact case. From JSON a wrong name throws, while
    // parseBackendEndpoint answers nullopt and leaves the decision to its caller.
    unknown["endpoint"] = "AccountSignIn";
    EXPECT_THROW(unknown.get<BackendRequest>(), CorvaneError);
    EXPECT_EQ(parseBackendEndpoint("telemetry"), BackendEndpoint::telemetry);
    EXPECT_EQ(parseBackendEndpoint("Telemetry"), std::nullopt);
}

TEST(TelemetrySanitizer, KeepsOnlyEntriesThatIdentifyNothing) {
    struct Case {
        std::string key;
        std::string value;
        bool kept;
    };
    // A forbidden word rules out a key wherever it occurs, so "cloudFileCount" is dropped though
    // "count" is kept. Values are judged by exact case: "in /Users/ann/x" is dropped but "in
    // /users/ann" stays. A dot counts against a value when it joins two characters, as in "14.5"
    // or "a x.y b"; at either end, or next to another dot, it does not.
    const Case cases[] = {
        // keys: forbidden words anywhere, any letter case
        {"count", "12", true},
        {"module", "clean", true},
        {"filePath", "x", false},
        {"Path", "x", false},
        {"sourcePath", "x", false},
        {"appBundle", "x", false},
        {"bundleIdentifier", "x", false},
        {"sha256Hash", "x", false},
        {"fileHash", "x", false},
        {"cloudFileCount", "3", false},
        {"inventorySize", "3", false},
        {"file_name", "x", false},
        {"FileName", "x", false},
        // values: paths, user folders, file-name look-alikes
        {"where", "/tmp/x", false},
        {"where", "~/Desktop", false},
        {"where", "in /Users/ann/x", false},
        {"where", "in /home/ann/x", false},
        {"where", "in /users/ann", true},
        {"where", "report.pdf", false},
        {"version", "14.5", false},
        {"note", "a x.y b", false},
        {"version", "v2", true},
        {"status", "ok", true},
        {"note", "ends with a dot.", true},
        {"note", ".hidden", true},
        {"note", "a..b", true},
        {"note", "", true},
    };
    const TelemetrySanitizer sanitizer;
    for (const auto& c : cases) {
        const auto event = sanitizer.sanitize("scan", {{c.key, c.value}});
        // A dropped entry vanishes without an error, while the event itself is still produced and
        // carries its name under "event".
        EXPECT_EQ(event.payload.contains(c.key), c.kept) << c.key << " = " << c.value;
        EXPECT_EQ(event.payload.at("event"), "scan") << c.key;
        // validate() gets the raw entry here, so the two methods must agree on every row: what one
        // would drop, the other has to refuse.
        EXPECT_EQ(sanitizer.validate({"scan", {{c.key, c.value}}}), c.kept) << c.key << " = " << c.value;
    }
}

TEST(TelemetrySanitizer, SetsTheEventNameAndValidatesWhatItProduced) {
    const TelemetrySanitizer sanitizer;
    // The caller's own "event" entry is overwritten with the real name, so "spoofed" ends up as
    // "scan" and the result still has three entries.
    const auto event = sanitizer.sanitize("scan", {{"count", "12"}, {"module", "clean"}, {"event", "spoofed"}});
    EXPECT_EQ(event, (PrivacyPreservingTelemetryEvent{"scan", {{"count", "12"}, {"module", "clean"}, {"event", "scan"}}}));
    EXPECT_TRUE(sanitizer.validate(event));
    // Only the payload is judged, not the name, so a name full of dots passes as long as it is not
    // repeated in the payload.
    EXPECT_TRUE(sanitizer.validate({"anything.at.all", {}}));
    // The name comes back as the "event" value, where it looks like a file name.
    EXPECT_FALSE(sanitizer.validate(sanitizer.sanitize("scan.done", {})));
    // The builder sends the payload only: no "event" entry, no name.
    EXPECT_EQ(BackendRequestFactory{"v1"}.telemetry({"scan", {{"count", "1"}}}).body, (RequestBody{{"count", "1"}}));

    const nlohmann::json json = event;
    EXPECT_EQ(json.get<PrivacyPreservingTelemetryEvent>(), event);
    // In JSON the name has a key of its own, separate from the "event" entry inside the payload.
    EXPECT_EQ(json.at("name"), "scan");
}

} // namespace
} // namespace corvane
