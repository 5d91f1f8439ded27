/*
 * Pins down the parts of the cloud client that can be tested without a request: building API
 * addresses, accepting item ids, wording rejections, and reading numbers, dates and skip tokens
 * out of provider answers. Most tests walk a table of inputs and expected results and print the
 * input on a mismatch. The address tests build a CloudProviderClientCore through one helper, while
 * the others call static functions and need no client. Bad input shows up as an empty optional in
 * the parsers, but as a thrown CloudProviderClientError when the API base is unusable.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudClientTestSupport.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"

namespace corvane {
namespace {

using testing::cloudClientFailure;
using ErrorCase = CloudProviderClientError::Case;

// Builds a OneDrive core in which the API base is the part the tests vary. The transport and token
// store are passed by reference, so callers declare them before the core and keep them alive as
// long as it. The default credentials hold a client id without a secret.
CloudProviderClientCore clientCoreTestCore(const std::string& apiBase, CloudHTTPTransporting& transport,
                                           SecureTokenStoring& tokens,
                                           std::optional<CloudProviderCredentials> credentials = CloudProviderCredentials{
                                               "cid", std::nullopt}) {
    return CloudProviderClientCore(CloudProvider::oneDrive, {"scope"}, {}, credentials,
                                   CloudProviderEndpoints{"https://auth.example.com/a", "https://auth.example.com/t",
                                                          std::nullopt, apiBase},
                                   transport, tokens, CloudDeletionGuard{}, std::nullopt,
                                   CloudProviderClientCore::defaultReceiverFactory(),
                                   CloudProviderClientCore::defaultBrowserOpener());
}

TEST(CloudProviderClientCoreURLs, PathsSegmentsAndQueryItemsAreJoinedAndEncoded) {
    struct Case {
        const char* base;
        const char* path;
        std::vector<std::string> segments;
        std::vector<std::pair<std::string, std::string>> query;
        std::string expected;
    };
    // A path keeps its slashes, but a segment is encoded as one piece: "a/../b" becomes
    // "a%2F..%2Fb" and cannot climb out of its folder. A trailing slash on the base is not
    // doubled, and the base's own query and fragment are dropped. In query items a plus must
    // become %2B, because many servers read a bare plus as a space, and an empty value still keeps
    // its equals sign.
    const Case cases[] = {
        {"https://api.example.com/2", "files/list_folder", {}, {}, "https://api.example.com/2/files/list_folder"},
        {"https://api.example.com/v1.0/", "me/drive", {}, {}, "https://api.example.com/v1.0/me/drive"},
        {"https://api.example.com", "drive/v3/files", {"a/../b"}, {}, "https://api.example.com/drive/v3/files/a%2F..%2Fb"},
        {"https://api.example.com/x?key=old#frag", "drive/v3/files", {"id 1?#%"}, {{"q", "trashed = false"}},
         "https://api.example.com/x/drive/v3/files/id%201%3F%23%25?q=trashed%20%3D%20false"},
        {"https://api.example.com", "me/drive/root/children", {},
         {{"$top", "50"}, {"$skiptoken", "a+b&c=d"}, {"caf\xC3\xA9", ""}},
         "https://api.example.com/me/drive/root/children?%24top=50&%24skiptoken=a%2Bb%26c%3Dd&caf%C3%A9="},
    };
    testing::CloudClientBrokenTokenStore tokens;
    for (const auto& [base, path, segments, query, expected] : cases) {
        URLSessionCloudHTTPTransport transport;
        const auto core = clientCoreTestCore(base, transport, tokens);
        EXPECT_EQ(core.apiURL(path, segments, query), expected) << base;
    }
    URLSessionCloudHTTPTransport transport;
    // In turn: an empty base, one without a scheme, a bare path, and a scheme without a host. The
    // core is built outside the checked lambda, so the error has to come from apiURL and not from
    // the constructor.
    for (const char* broken : {"", "api.example.com/v1", "/relative", "https://"}) {
        const auto core = clientCoreTestCore(broken, transport, tokens);
        EXPECT_EQ(cloudClientFailure([&] { core.apiURL("me"); }).errorCase, ErrorCase::invalidResponse) << broken;
    }
}

TEST(CloudProviderClientCoreURLs, OnlyUsableIdsAreSent) {
    // An empty id would leave no segment, and URL resolution treats "." and ".." as steps in the
    // path even though nothing in them gets encoded. Ids that merely contain dots pass, since the
    // slash in "./a" is encoded when it is sent as a segment.
    for (const char* id : {"", ".", ".."}) EXPECT_FALSE(CloudProviderClientCore::isSendableItemID(id)) << id;
    for (const char* id : {"...", "a", "./a", "a/..", " "}) EXPECT_TRUE(CloudProviderClientCore::isSendableItemID(id)) << id;
}

TEST(CloudProviderClientCoreAnswers, RejectionMessagesKeepTheProviderTextOrTheBodyStart) {
    // Stands in for a provider's own way of finding its message; an empty result makes
    // rejectionMessage fall back to the raw body.
    const auto summary = [](const nlohmann::json& body) { return CloudClientJSON::string(body, "error_summary"); };
    std::string long160;
    // 160 characters but 480 bytes, which shows that the limit counts characters and does not cut
    // one in half.
    for (int index = 0; index < 160; ++index) long160 += "\xE2\x82\xAC"; // euro sign, three bytes each
    struct Case {
        int status;
        std::string body;
        std::string expected;
    };
    // The provider's message is kept in full, here 400 letters, while a raw body is cut to 160
    // characters. Each invalid byte turns into U+FFFD, so FF FE gives two replacement marks. A
    // null message or a body that is not an object counts as no message. The literals are split
    // before "bad" because b, a and d are hex digits and would otherwise join the escape.
    const Case cases[] = {
        {409, R"({"error_summary":")" + std::string(400, 'z') + R"("})", "HTTP 409: " + std::string(400, 'z')},
        {400, std::string(500, 'q'), "HTTP 400: " + std::string(160, 'q')},
        {400, long160 + "tail", "HTTP 400: " + long160},
        {502, "\xFF\xFE" "bad", "HTTP 502: \xEF\xBF\xBD\xEF\xBF\xBD" "bad"},
        {500, "", "HTTP 500: "},
        {404, R"({"error_summary":null})", R"(HTTP 404: {"error_summary":null})"},
        {403, R"(["error_summary"])", R"(HTTP 403: ["error_summary"])"},
    };
    for (const auto& [status, body, expected] : cases) {
        EXPECT_EQ(CloudProviderClientCore::rejectionMessage(status, body, summary), expected) << body;
    }
}

TEST(CloudProviderClientCoreAnswers, NumbersAreClampedAndWrongTypesAreMissing) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* value;
        std::optional<std::int64_t> integer;
        std::optional<std::int64_t> integerText;
    };
    // The integer reader accepts JSON numbers and the text reader accepts JSON strings, so no row
    // fills both columns. Fractions are cut towards zero (-5.9 gives -5), and values beyond 64
    // signed bits stop at the nearest limit: 9.3e18 lies above about 9.22e18 and becomes the
    // largest. Text must be a whole number with an optional sign, without spaces or trailing
    // letters.
    const Case cases[] = {
        {"5", 5, std::nullopt},
        {"-5", -5, std::nullopt},
        {"5.9", 5, std::nullopt},
        {"-5.9", -5, std::nullopt},
        {"1e300", largest, std::nullopt},
        {"-1e300", smallest, std::nullopt},
        {"9223372036854775807", largest, std::nullopt},
        {"18446744073709551615", largest, std::nullopt},
        {"9.3e18", largest, std::nullopt},
        {R"("1234")", std::nullopt, 1234},
        {R"("+12")", std::nullopt, 12},
        {R"("-12")", std::nullopt, -12},
        {R"("99999999999999999999")", std::nullopt, largest},
        {R"("-9223372036854775808")", std::nullopt, smallest},
        {R"("-99999999999999999999")", std::nullopt, smallest},
        {R"("12a")", std::nullopt, std::nullopt},
        {R"("1.5")", std::nullopt, std::nullopt},
        {R"("")", std::nullopt, std::nullopt},
        {R"("-")", std::nullopt, std::nullopt},
        {R"(" 12")", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
    };
    for (const auto& [value, integer, integerText] : cases) {
        // The value is spliced in as raw JSON, so rows that carry their own quotes arrive as
        // strings.
        const auto object = nlohmann::json::parse(std::string(R"({"n":)") + value + "}");
        EXPECT_EQ(CloudClientJSON::integer(object, "n"), integer) << value;
        EXPECT_EQ(CloudClientJSON::integerText(object, "n"), integerText) << value;
        EXPECT_EQ(CloudClientJSON::integer(object, "missing"), std::nullopt);
    }
    // A body that is not an object reads as a missing value and does not throw.
    EXPECT_EQ(CloudClientJSON::integer(nlohmann::json::array({1}), "n"), std::nullopt);
    EXPECT_EQ(CloudClientJSON::string(nlohmann::json("text"), "n"), std::nullopt);
}

TEST(CloudProviderClientCoreAnswers, DatesWithAndWithoutFractionalSeconds) {
    const Date whole = *parseISO8601("2026-07-08T09:10:11Z");
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    // Nine fractional digits fill a nanosecond count, and a tenth is accepted without changing it.
    // An offset is applied before comparing: 11:10:11.250+02:00 is 09:10:11.250 UTC. A point
    // without digits, a missing zone and a day that does not exist, such as 30 February, are
    // refused.
    const Case cases[] = {
        {"2026-07-08T09:10:11Z", whole},
        {"2026-07-08T09:10:11.5Z", whole + std::chrono::milliseconds(500)},
        {"2026-07-08T09:10:11.123456789Z", whole + std::chrono::nanoseconds(123'456'789)},
        {"2026-07-08T09:10:11.1234567891Z", whole + std::chrono::nanoseconds(123'456'789)},
        {"2026-07-08T11:10:11.250+02:00", whole + std::chrono::milliseconds(250)},
        {"2026-07-08T09:10:11.Z", std::nullopt},
        {"2026-07-08T09:10:11.5", std::nullopt},
        {"2026-07-08T09:10:11", std::nullopt},
        {"2026-02-30T09:10:11Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CloudClientJSON::parseInternetDate(text), expected) << text;
    }
}

TEST(CloudProviderClientCoreAnswers, SkipTokenComesFromEitherSpellingOfTheQueryItem) {
    struct Case {
        const char* link;
        std::optional<std::string> token;
    };
    // The item's name is matched after decoding, with or without the dollar sign, and its value is
    // decoded too, so "a%20b" gives "a b". An item without an equals sign has no token. Relative
    // links work, but a raw space in the link makes the whole link unreadable, even though the
    // item is there.
    const Case cases[] = {
        {"https://graph.example.com/v1.0/me/drive/root/children?$skiptoken=abc", "abc"},
        {"https://graph.example.com/v1.0/me/drive/root/children?%24skiptoken=a%20b", "a b"},
        {"https://graph.example.com/x?$top=5&skiptoken=two", "two"},
        {"https://graph.example.com/x?$top=5", std::nullopt},
        {"https://graph.example.com/x", std::nullopt},
        {"https://graph.example.com/x?$skiptoken", std::nullopt},
        {"?skiptoken=relative", "relative"},
        {"has space?$skiptoken=x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [link, token] : cases) EXPECT_EQ(OneDriveClient::skiptoken(link), token) << link;
}

} // namespace
} // namespace corvane
