/*
 * Drives the Dropbox client against a scripted test server and checks both sides of each exchange:
 * what the client returns or throws, and the requests it sent. A test scripts the answer for a
 * path, calls the client and then reads the recorded requests, clearing them between cases so that
 * counts hold for one case. The fixture's token store and confirmation guard are shared by the
 * client and the test, so a test can seed a token or issue a confirmation that the client then
 * checks.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudClientTestSupport.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"

namespace corvane {
namespace {

using testing::cloudClientFailure;
using testing::ScriptedAnswer;
using ErrorCase = CloudProviderClientError::Case;

Date dropboxTestDate(const char* text) { return *parseISO8601(text); }

class DropboxClientServerTest : public testing::CloudClientServerTest<CloudProvider::dropbox> {
protected:
    // The client gets the same guard that the tests issue confirmations from, since it checks them
    // against that guard. Passing no revoke path builds a client without a revoke endpoint. The
    // cache lookup knows one path, written in display case, so a lookup by the lowercase path
    // would miss it.
    DropboxClient client(std::optional<std::string> revokePath = "/2/auth/token/revoke") {
        return DropboxClient(CloudProviderCredentials{"cid", std::nullopt}, endpoints("/2", revokePath), transport_,
                             tokens_, guard_,
                             CloudLocalCacheLookup([](const std::string& path) { return path == "/Docs/Report.pdf"; }));
    }
};

TEST_F(DropboxClientServerTest, FirstPageAsksForTheWholeAccountAndKeepsOnlyFiles) {
    // Eight entries, of which three are kept. The folder, the deleted and the untagged entry are
    // not files, the string is not an object, and the last file has neither a lowercase path nor
    // an ID to address it by.
    server_->script("/2/files/list_folder", ScriptedAnswer(200, R"({"entries":[
        {".tag":"folder","name":"Docs","path_lower":"/docs","path_display":"/Docs","id":"id:f"},
        {".tag":"deleted","name":"old.txt","path_lower":"/old.txt"},
        {"name":"untagged.txt","path_lower":"/untagged.txt"},
        {".tag":"file","name":"Report.pdf","path_lower":"/docs/report.pdf","path_display":"/Docs/Report.pdf",
         "id":"id:1","size":1234,"client_modified":"2026-03-04T05:06:07Z","server_modified":"2026-03-05T00:00:00Z"},
        {".tag":"file","id":"id:only","size":12.9,"client_modified":"yesterday","server_modified":"2026-03-05T01:02:03.250Z"},
        {".tag":"file","path_lower":7,"id":"id:2","path_display":"/\u00dcn/\u00e7.txt","size":"12"},
        {".tag":"file","name":"no id"},
        "not an object"],
        "cursor":"c-2","has_more":true})"));

    const auto page = client().listFiles(std::nullopt);

    // Each field has its own fallback. The ID is the lowercase path, or the item ID when that is
    // missing or not a string. The name falls back to the last part of the display path and then
    // to the ID. An unreadable client date gives way to the server date, with its 250 milliseconds
    // kept. A size of 12.9 is cut to 12, and the text "12" counts as 0.
    const std::vector<CloudRemoteFile> expected{
        {"/docs/report.pdf", "Report.pdf", "/Docs/Report.pdf", 1234, dropboxTestDate("2026-03-04T05:06:07Z"), true,
         CloudProvider::dropbox, false},
        {"id:only", "id:only", "id:only", 12,
         dropboxTestDate("2026-03-05T01:02:03Z") + std::chrono::milliseconds(250), false, CloudProvider::dropbox, false},
        {"id:2", "\xC3\xA7.txt", "/\xC3\x9Cn/\xC3\xA7.txt", 0, std::nullopt, false, CloudProvider::dropbox, false},
    };
    EXPECT_EQ(page.files, expected);
    EXPECT_EQ(page.nextCursor, "c-2");

    const auto calls = requests();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "POST");
    EXPECT_EQ(calls[0].path, "/2/files/list_folder");
    EXPECT_EQ(calls[0].header("Content-Type"), "application/json");
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer at-1");
    // Comparing parsed JSON keeps the check independent of key order and spacing.
    EXPECT_EQ(nlohmann::json::parse(calls[0].body),
              nlohmann::json::parse(R"({"path":"","recursive":true,"limit":200,"include_deleted":false})"));
}

TEST_F(DropboxClientServerTest, NextPagesFollowTheCursorOnlyWhileThereIsMore) {
    struct Case {
        const char* page;
        std::optional<std::string> nextCursor;
    };
    // A next cursor needs both has_more as a real boolean true and a cursor that is a string.
    // Anything else ends the listing without an error, and entries that are not an array give no
    // files.
    const Case cases[] = {
        {R"({"entries":[],"has_more":true,"cursor":"c-3"})", "c-3"},
        {R"({"entries":[],"has_more":false,"cursor":"c-3"})", std::nullopt},
        {R"({"entries":[],"has_more":true})", std::nullopt},
        {R"({"entries":[],"has_more":"true","cursor":"c-3"})", std::nullopt},
        {R"({"entries":[],"has_more":true,"cursor":3})", std::nullopt},
        {R"({"entries":{"a":1},"has_more":false})", std::nullopt},
    };
    auto dropbox = client();
    for (const auto& [answer, nextCursor] : cases) {
        server_->clearRequests();
        server_->script("/2/files/list_folder/continue", ScriptedAnswer(200, answer));
        // The cursor holds a space and characters that URL or form encoding would change, to show
        // that it is sent back exactly as given.
        const auto page = dropbox.listFiles("c 1/+&=");
        EXPECT_EQ(page.nextCursor, nextCursor) << answer;
        EXPECT_TRUE(page.files.empty()) << answer;
        const auto calls = requestsTo("/2/files/list_folder/continue");
        ASSERT_EQ(calls.size(), 1u) << answer;
        EXPECT_EQ(nlohmann::json::parse(calls[0].body), nlohmann::json({{"cursor", "c 1/+&="}}));
    }
}

TEST_F(DropboxClientServerTest, AccountFactsComeFromTwoCallsAndUsageFailuresAreSwallowed) {
    struct Case {
        const char* name;
        const char* account;
        ScriptedAnswer usage;
        CloudAccountInfo expected;
    };
    // Only an individual allocation gives a total; the 99 of a team allocation is dropped. Inside
    // a readable usage object missing numbers count as 0, but a refused or non-object answer
    // leaves both numbers unset. 1e30 is clamped to INT64_MAX and 7.9 is cut to 7. An email or
    // name of the wrong type is left out without spoiling the other.
    const Case cases[] = {
        {"Individual", R"({"email":"ann@example.com","name":{"display_name":"Ann"}})",
         {200, R"({"used":100,"allocation":{".tag":"individual","allocated":1000}})"},
         {CloudProvider::dropbox, "ann@example.com", "Ann", 100, 1000}},
        {"TeamAllocationAndNoName", R"({"email":"ann@example.com"})",
         {200, R"({"used":5,"allocation":{".tag":"team","allocated":99}})"},
         {CloudProvider::dropbox, "ann@example.com", std::nullopt, 5, std::nullopt}},
        {"BareIndividualAllocation", R"({"email":"ann@example.com","name":"Ann"})",
         {200, R"({"allocation":{".tag":"individual"}})"},
         {CloudProvider::dropbox, "ann@example.com", std::nullopt, 0, 0}},
        {"UsageRefused", R"({"email":5,"name":{"display_name":"Ann"}})", {500, R"({"error_summary":"x"})"},
         {CloudProvider::dropbox, std::nullopt, "Ann", std::nullopt, std::nullopt}},
        {"UsageNotAnObject", R"({})", {200, "[1]"},
         {CloudProvider::dropbox, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"UsageHugeAndFractional", R"({})", {200, R"({"used":1e30,"allocation":{".tag":"individual","allocated":7.9}})"},
         {CloudProvider::dropbox, std::nullopt, std::nullopt, INT64_MAX, 7}},
    };
    auto dropbox = client();
    for (const auto& [name, account, usage, expected] : cases) {
        server_->clearRequests();
        server_->script("/2/users/get_current_account", ScriptedAnswer(200, account));
        server_->script("/2/users/get_space_usage", usage);
        EXPECT_EQ(dropbox.accountInfo(), expected) << name;
        const auto calls = requests();
        // Both calls are made in every case, the account first, even when the usage answer turns
        // out to be useless.
        ASSERT_EQ(calls.size(), 2u) << name;
        EXPECT_EQ(calls[0].path, "/2/users/get_current_account");
        EXPECT_EQ(calls[1].path, "/2/users/get_space_usage");
        for (const auto& call : calls) {
            EXPECT_EQ(call.method, "POST");
            EXPECT_EQ(call.body, "null");
            EXPECT_EQ(call.header("Content-Type"), "application/json");
        }
    }
}

TEST_F(DropboxClientServerTest, RejectedAndUnreadableAnswersBecomeErrors) {
    // At 315 characters the summary is longer than the 160 kept of a plain body, and the expected
    // message still holds all of it.
    const std::string summary = "path/not_found/" + std::string(300, 's');
    std::string plain;
    for (int index = 0; index < 250; ++index) plain += "\xC3\xA9"; // 250 characters, 500 bytes
    plain += std::string(250, 'a');
    struct Case {
        ScriptedAnswer answer;
        ErrorCase errorCase;
        std::string message;
    };
    // The limit counts characters, not bytes: 160 of these take 320 bytes, while a cut at 160
    // bytes would keep just 80.
    std::string firstCharacters;
    for (int index = 0; index < 160; ++index) firstCharacters += "\xC3\xA9";
    // A summary is used only if it is a string; with the number 7 the raw body is shown instead. A
    // successful status does not help an answer that is empty, null or broken JSON: those become
    // an unreadable response, not a rejection.
    const Case cases[] = {
        {{409, R"({"error_summary":")" + summary + R"(","error":{".tag":"path"}})"}, ErrorCase::providerRejected,
         "The provider rejected the request: HTTP 409: " + summary},
        {{400, plain}, ErrorCase::providerRejected, "The provider rejected the request: HTTP 400: " + firstCharacters},
        {{400, std::string(500, 'p')}, ErrorCase::providerRejected,
         "The provider rejected the request: HTTP 400: " + std::string(160, 'p')},
        {{503, R"({"error_summary":7,"note":"busy"})"}, ErrorCase::providerRejected,
         R"(The provider rejected the request: HTTP 503: {"error_summary":7,"note":"busy"})"},
        {{500, ""}, ErrorCase::providerRejected, "The provider rejected the request: HTTP 500: "},
        {{200, ""}, ErrorCase::invalidResponse, "The provider returned an unreadable response."},
        {{200, "null"}, ErrorCase::invalidResponse, "The provider returned an unreadable response."},
        {{200, "{broken"}, ErrorCase::invalidResponse, "The provider returned an unreadable response."},
    };
    auto dropbox = client();
    for (const auto& [answer, errorCase, message] : cases) {
        // Both endpoints give the same answer, so the two operations must turn it into the same
        // error and text.
        server_->script("/2/users/get_current_account", answer);
        server_->script("/2/files/list_folder", answer);
        for (const auto& operation : {std::function<void()>([&] { dropbox.accountInfo(); }),
                                      std::function<void()>([&] { dropbox.listFiles(std::nullopt); })}) {
            const auto thrown = cloudClientFailure(operation);
            ASSERT_TRUE(thrown.errorCase) << message;
            EXPECT_EQ(thrown.errorCase, errorCase) << message;
            EXPECT_EQ(thrown.message, message);
        }
    }
}

TEST_F(DropboxClientServerTest, DeletionSendsOneRequestPerConfirmedIdInOrder) {
    server_->script("/2/files/delete_v2", ScriptedAnswer(200, R"({"metadata":{}})"));
    auto dropbox = client();
    // The IDs are given out of order, and both the requests and the outcome must have them sorted,
    // with /a before /b. The quotes check that a path is escaped when it is put into the JSON
    // body.
    const std::vector<std::string> ids{"/b.txt", "/a \"quoted\".txt"};
    const auto confirmation = guard_.issueConfirmation(CloudProvider::dropbox, ids, std::chrono::system_clock::now());

    const auto outcome = dropbox.deleteFiles(ids, confirmation);

    EXPECT_EQ(outcome, (CloudDeletionOutcome{CloudProvider::dropbox, CloudDeletionMode::providerDeleteRecoverableWindow,
                                             {"/a \"quoted\".txt", "/b.txt"}, {}}));
    const auto calls = requests();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(calls[0].body), nlohmann::json({{"path", "/a \"quoted\".txt"}}));
    EXPECT_EQ(nlohmann::json::parse(calls[1].body), nlohmann::json({{"path", "/b.txt"}}));
    for (const auto& call : calls) {
        EXPECT_EQ(call.method, "POST");
        EXPECT_EQ(call.path, "/2/files/delete_v2");
        EXPECT_EQ(call.header("Authorization"), "Bearer at-1");
    }

    // A confirmation already used, one for other items, one altered and one for another provider
    // are all refused before anything is sent.
    server_->clearRequests();
    auto altered = guard_.issueConfirmation(CloudProvider::dropbox, {"/c.txt"}, std::chrono::system_clock::now());
    // Swaps the first character for one that is certain to differ, whatever the token starts with.
    altered.token[0] = altered.token[0] == 'a' ? 'b' : 'a';
    // The item matches the later request, so the provider is the one thing wrong with this
    // confirmation.
    const auto other = guard_.issueConfirmation(CloudProvider::googleDrive, {"/d.txt"}, std::chrono::system_clock::now());
    const auto narrow = guard_.issueConfirmation(CloudProvider::dropbox, {"/e.txt"}, std::chrono::system_clock::now());
    EXPECT_EQ(cloudClientFailure([&] { dropbox.deleteFiles(ids, confirmation); }).errorCase,
              ErrorCase::confirmationExpired);
    EXPECT_EQ(cloudClientFailure([&] { dropbox.deleteFiles({"/c.txt"}, altered); }).errorCase,
              ErrorCase::invalidConfirmationToken);
    EXPECT_EQ(cloudClientFailure([&] { dropbox.deleteFiles({"/d.txt"}, other); }).errorCase,
              ErrorCase::invalidConfirmationToken);
    // The confirmation covers one of the two items, and the whole batch is refused. This refusal
    // does not use it up: the same confirmation is accepted below for the item it was issued for.
    EXPECT_EQ(cloudClientFailure([&] { dropbox.deleteFiles({"/e.txt", "/f.txt"}, narrow); }).errorCase,
              ErrorCase::confirmationSelectionMismatch);
    EXPECT_TRUE(requests().empty());

    // A refusal of one item is that item's failure.
    server_->script("/2/files/delete_v2", ScriptedAnswer(409, R"({"error_summary":"path_lookup/not_found/"})"));
    // The call returns normally and the failure holds just the status, without the provider's
    // summary, so one bad item does not hide the result of others.
    EXPECT_EQ(dropbox.deleteFiles({"/e.txt"}, narrow).failures, (std::vector<CloudDeletionFailure>{{"/e.txt", "HTTP 409"}}));
}

TEST_F(DropboxClientServerTest, RevokeCallsTheRevokeEndpointThenForgetsTheTokens) {
    struct Case {
        const char* name;
        std::optional<std::string> revokePath;
        ScriptedAnswer answer;
        std::size_t revocations;
    };
    // The tokens must be gone in all three cases, whether the provider accepts, refuses or has no
    // endpoint to ask. Otherwise a provider outage would keep the user from disconnecting.
    const Case cases[] = {
        {"Accepted", "/2/auth/token/revoke", {200, "null"}, 1},
        {"Refused", "/2/auth/token/revoke", {500, "down"}, 1},
        {"NoRevokeEndpoint", std::nullopt, {200, "null"}, 0},
    };
    for (const auto& [name, revokePath, answer, revocations] : cases) {
        server_->clearRequests();
        // Revoking removes the token, so every case has to store a new one before it starts.
        seedAccessToken("at-1");
        server_->script("/2/auth/token/revoke", answer);
        auto dropbox = client(revokePath);
        ASSERT_TRUE(dropbox.isConnected()) << name;
        dropbox.revoke();
        EXPECT_FALSE(dropbox.isConnected()) << name;
        EXPECT_FALSE(hasStoredTokens()) << name;
        const auto calls = requests();
        ASSERT_EQ(calls.size(), revocations) << name;
        if (revocations == 0) continue;
        EXPECT_EQ(calls[0].method, "POST");
        EXPECT_EQ(calls[0].path, "/2/auth/token/revoke");
        EXPECT_EQ(calls[0].body, "{}");
        EXPECT_EQ(calls[0].header("Authorization"), "Bearer at-1");
        EXPECT_EQ(calls[0].header("Content-Type"), "application/json");
    }

    // Only the token store's own failure reaches the caller.
    testing::CloudClientBrokenTokenStore broken;
    // With a failing store, asking for the connection answers false, but revoking has to throw:
    // the caller must not believe that the tokens were removed.
    DropboxClient unreachable(CloudProviderCredentials{"cid", std::nullopt}, endpoints("/2", "/2/auth/token/revoke"),
                              transport_, broken);
    EXPECT_FALSE(unreachable.isConnected());
    EXPECT_THROW(unreachable.revoke(), SecureTokenStoreError);
}

} // namespace
} // namespace corvane
