/*
 * Checks which backend addresses are accepted, from an address already parsed, from environment
 * variables and from a typed field, and then the JSON form of the result and the text of the
 * errors. The address tests are tables run through backendErrorOf, which turns a thrown
 * BackendClientError into a value and gives nullopt when the call succeeds. Expectations about the
 * resulting environment sit inside the callback, so they run only for accepted addresses, while
 * the comparison after it covers every row.
 */
#include "CorvaneCore/Backend/BackendEnvironment.hpp"

#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "Backend/BackendErrorCapture.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"

namespace corvane {
namespace {

// Throws a runtime_error for text that does not parse. backendErrorOf catches BackendClientError
// only, so a mistyped address in a table fails the test instead of passing for an expected
// refusal.
WebAddress environmentAddress(const std::string& text) {
    auto parsed = WebAddress::parse(text);
    if (!parsed) throw std::runtime_error("not an address: " + text);
    return *parsed;
}

TEST(BackendEnvironment, ValidatingInitialiserChecksSchemeHostAndAllowedSet) {
    struct Case {
        const char* name;
        std::string baseURL;
        std::set<std::string> allowedHosts;
        std::optional<BackendClientError> error;
    };
    const Case cases[] = {
        {"plain https", "https://api.corvane.test", {"api.corvane.test"}, std::nullopt},
        {"scheme in capitals", "HTTPS://api.corvane.test/v0", {"api.corvane.test"}, std::nullopt},
        {"capitalised host matches a lower-case entry", "https://API.Corvane.TEST", {"api.corvane.test"}, std::nullopt},
        {"capitalised entry matches nothing", "https://api.corvane.test", {"API.corvane.test"},
         BackendClientError::disallowedBackendHost("api.corvane.test")},
        {"plain http", "http://api.corvane.test", {"api.corvane.test"}, BackendClientError::insecureBackendURL()},
        {"no scheme", "api.corvane.test/x", {"api.corvane.test"}, BackendClientError::insecureBackendURL()},
        {"https without a host", "https:///v1", {"api.corvane.test"}, BackendClientError::invalidBackendURL("https:///v1")},
        {"host off the set", "https://other.test", {"api.corvane.test"}, BackendClientError::disallowedBackendHost("other.test")},
        {"sub-domain of an allowed host", "https://cdn.api.corvane.test", {"api.corvane.test"},
         BackendClientError::disallowedBackendHost("cdn.api.corvane.test")},
    };
    for (const auto& c : cases) {
        const auto error = backendErrorOf([&] {
            const auto environment = BackendEnvironment::make(environmentAddress(c.baseURL), c.allowedHosts);
            EXPECT_EQ(environment.baseURL.text(), c.baseURL) << c.name;
            EXPECT_EQ(environment.allowedHosts, c.allowedHosts) << c.name;
        });
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(BackendEnvironment, FromEnvironmentReadsTheTwoVariables) {
    using Variables = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Variables variables;
        std::optional<BackendClientError> error;
        std::set<std::string> allowedHosts; // when it succeeds
    };
    // This host is not the built-in one, which is why the row without a host list ends in a
    // refusal.
    const std::string base = "https://api.corvane.test/root";
    // An empty base address counts as absent, but a leading blank is not trimmed and makes the
    // address invalid. The host list is split at commas, each piece trimmed and lower-cased and
    // empty pieces dropped: " API.Corvane.test ,\n\tMirror.Corvane.TEST ,," leaves exactly two
    // hosts. Without the list variable the set holds the built-in host alone.
    const Case cases[] = {
        {"base address absent", {}, BackendClientError::backendNotConfigured(), {}},
        {"base address empty", {{"CORVANE_BACKEND_BASE_URL", ""}}, BackendClientError::backendNotConfigured(), {}},
        {"base address not an address", {{"CORVANE_BACKEND_BASE_URL", "https://api corvane"}},
         BackendClientError::invalidBackendURL("https://api corvane"), {}},
        {"base address untrimmed", {{"CORVANE_BACKEND_BASE_URL", " " + base}},
         BackendClientError::invalidBackendURL(" " + base), {}},
        {"hosts only separators and blanks", {{"CORVANE_BACKEND_BASE_URL", base}, {"CORVANE_BACKEND_ALLOWED_HOSTS", ", ,"}},
         BackendClientError::disallowedBackendHost("api.corvane.test"), {}},
        {"hosts trimmed and folded",
         {{"CORVANE_BACKEND_BASE_URL", base}, {"CORVANE_BACKEND_ALLOWED_HOSTS", " API.Corvane.test ,\n\tMirror.Corvane.TEST ,,"}},
         std::nullopt, {"api.corvane.test", "mirror.corvane.test"}},
        {"hosts absent: only the built-in host", {{"CORVANE_BACKEND_BASE_URL", base}},
         BackendClientError::disallowedBackendHost("api.corvane.test"), {}},
        {"built-in host without the variable", {{"CORVANE_BACKEND_BASE_URL", std::string("https://") + kBuiltInBackendHost}},
         std::nullopt, {kBuiltInBackendHost}},
        {"http base address", {{"CORVANE_BACKEND_BASE_URL", "http://api.corvane.test"}, {"CORVANE_BACKEND_ALLOWED_HOSTS", "api.corvane.test"}},
         BackendClientError::insecureBackendURL(), {}},
    };
    for (const auto& c : cases) {
        const auto error = backendErrorOf([&] {
            const auto environment = BackendEnvironment::fromEnvironment(c.variables);
            EXPECT_EQ(environment.allowedHosts, c.allowedHosts) << c.name;
        });
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(BackendEnvironment, ATypedAddressIsUsedOnlyWhenItsHostIsConfigured) {
    using Variables = std::map<std::string, std::string>;
    // No base address is given here: the typed field supplies the address and the variables only
    // decide which hosts may be used.
    const Variables configured{{"CORVANE_BACKEND_ALLOWED_HOSTS", "api.corvane.test"}};
    struct Case {
        const char* name;
        std::string field;
        Variables variables;
        std::optional<BackendClientError> error;
    };
    // Unlike the environment variable, the typed field is trimmed first, and errors quote the
    // trimmed text: " https:x " is reported as "https:x". Typing a host never adds it to the set,
    // so an address outside the configured hosts is refused even when it is well formed.
    const Case cases[] = {
        {"configured host, trimmed field, capitals", "  \nhttps://API.corvane.test/x\t", configured, std::nullopt},
        {"host typed but not configured", "https://evil.test", configured, BackendClientError::disallowedBackendHost("evil.test")},
        {"not configured at all: only the built-in host", "https://api.corvane.test", {},
         BackendClientError::disallowedBackendHost("api.corvane.test")},
        {"no host", " https:x ", configured, BackendClientError::invalidBackendURL("https:x")},
        {"not an address", "api corvane", configured, BackendClientError::invalidBackendURL("api corvane")},
        {"plain http", "http://api.corvane.test", configured, BackendClientError::insecureBackendURL()},
    };
    for (const auto& c : cases) {
        const auto error = backendErrorOf([&] {
            const auto environment = BackendEnvironment::fromBackendField(c.field, c.variables);
            // Just one row is accepted, so a single fixed set is enough here.
            EXPECT_EQ(environment.allowedHosts, std::set<std::string>{"api.corvane.test"}) << c.name;
        });
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(BackendEnvironment, JsonKeepsBothFieldsAsWrittenWithoutRepeatingTheChecks) {
    const auto environment = BackendEnvironment::make(environmentAddress("https://api.corvane.test/a"), {"api.corvane.test", "b.test"});
    const nlohmann::json json = environment;
    // The hosts live in a std::set, so the array comes out in sorted order whatever order they
    // were given in.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"baseURL":"https://api.corvane.test/a","allowedHosts":["api.corvane.test","b.test"]})"));
    EXPECT_EQ(json.get<BackendEnvironment>(), environment);

    // make() would refuse this plain http address, yet decoding accepts it along with an empty
    // host set. Code that reads an environment from JSON cannot take it as proof that the checks
    // were passed.
    const auto unchecked = nlohmann::json::parse(R"({"baseURL":"http://elsewhere.test","allowedHosts":[]})").get<BackendEnvironment>();
    EXPECT_EQ(unchecked.baseURL.text(), "http://elsewhere.test");
    EXPECT_TRUE(unchecked.allowedHosts.empty());
    // A missing key must surface as the project's own CorvaneError, so callers need not handle the
    // JSON library's exceptions.
    EXPECT_THROW(nlohmann::json::parse(R"({"baseURL":"https://a.test"})").get<BackendEnvironment>(), CorvaneError);
}

TEST(BackendClientError, TextIsTheCaseWithItsPayloadQuoted) {
    // Text payloads are put in quotation marks, with inner quotes and backslashes escaped: a"b\c
    // is printed as "a\"b\\c". Numbers stand bare, and a case without a payload is its name alone.
    const std::pair<BackendClientError, const char*> cases[] = {
        {BackendClientError::transportRejected(401), "transportRejected(401)"},
        {BackendClientError::missingField("accountID"), "missingField(\"accountID\")"},
        {BackendClientError::disallowedBackendHost("a\"b\\c"), "disallowedBackendHost(\"a\\\"b\\\\c\")"},
        {BackendClientError::missingToken(), "missingToken"},
        {BackendClientError::invalidResponseLimit(), "invalidResponseLimit"},
    };
    for (const auto& [error, text] : cases) EXPECT_STREQ(error.what(), text);
    // Equality takes in both the case and its payload, and the tables above depend on that to tell
    // one refusal from another.
    EXPECT_NE(BackendClientError::missingField("a"), BackendClientError::invalidField("a"));
    EXPECT_NE(BackendClientError::transportRejected(401), BackendClientError::transportRejected(403));
}

} // namespace
} // namespace corvane
