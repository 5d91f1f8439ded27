#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Cloud/CloudClientTestSupport.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"

namespace corvane {
namespace {

using testing::cloudClientFailure;
using testing::cloudClientPath;
using testing::cloudClientQuery;
using testing::ScriptedAnswer;
using ErrorCase = CloudProviderClientError::Case;
using QueryItems = std::vector<std::pair<std::string, std::string>>;

class GoogleDriveClientServerTest : public testing::CloudClientServerTest<CloudProvider::googleDrive> {
protected:
    GoogleDriveClient client(CloudHTTPTransporting& transport, std::optional<std::string> revokePath = "/revoke") {
        return GoogleDriveClient(CloudProviderCredentials{"cid", std::nullopt}, endpoints("", revokePath), transport,
                                 tokens_, guard_,
                                 CloudLocalCacheLookup([](const std::string& path) { return path == "/Notes.txt"; }));
    }
    GoogleDriveClient client() { return client(transport_); }
};

TEST_F(GoogleDriveClientServerTest, ListingAsksForUntrashedFilesAndMapsThem) {
    server_->script("/drive/v3/files", ScriptedAnswer(200, R"({"files":[
        {"id":"1","name":"Notes.txt","size":"2048","modifiedTime":"2026-05-06T07:08:09.500Z","mimeType":"text/plain"},
        {"id":"2","name":"Photo.jpg","size":45,"modifiedTime":"2026-05-06T07:08:09Z"},
        {"id":"3","name":"Plan","mimeType":"application/vnd.google-apps.document"},
        {"id":"4","name":"Folder","mimeType":"application/vnd.google-apps.folder","modifiedTime":"May 6"},
        {"id":"5","size":"-3"},
        {"id":"6","name":"Odd","size":"12a"},
        {"name":"no id"},
        {"id":7,"name":"numeric id"}],
        "nextPageToken":"p-2"})"));
    auto drive = client();

    const auto first = drive.listFiles(std::nullopt);

    const Date modified = *parseISO8601("2026-05-06T07:08:09Z");
    const std::vector<CloudRemoteFile> expected{
        {"1", "Notes.txt", "/Notes.txt", 2048, modified + std::chrono::milliseconds(500), true,
         CloudProvider::googleDrive, false},
        {"2", "Photo.jpg", "/Photo.jpg", 45, modified, false, CloudProvider::googleDrive, false},
        {"3", "Plan", "/Plan", 0, std::nullopt, false, CloudProvider::googleDrive, false},
        {"4", "Folder", "/Folder", 0, std::nullopt, false, CloudProvider::googleDrive, true},
        {"5", "5", "/5", -3, std::nullopt, false, CloudProvider::googleDrive, false},
        {"6", "Odd", "/Odd", 0, std::nullopt, false, CloudProvider::googleDrive, false},
    };
    EXPECT_EQ(first.files, expected);
    EXPECT_EQ(first.nextCursor, "p-2");

    server_->script("/drive/v3/files", ScriptedAnswer(200, R"({"files":[]})"));
    const auto last = drive.listFiles("p 2+&=/");
    EXPECT_TRUE(last.files.empty());
    EXPECT_EQ(last.nextCursor, std::nullopt);

    const QueryItems firstQuery{{"pageSize", "200"},
                                {"q", "trashed = false"},
                                {"fields", "nextPageToken,files(id,name,size,modifiedTime,mimeType,parents,trashed)"}};
    auto secondQuery = firstQuery;
    secondQuery.emplace_back("pageToken", "p 2+&=/");
    const auto calls = requests();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(cloudClientQuery(calls[0]), firstQuery);
    EXPECT_EQ(cloudClientQuery(calls[1]), secondQuery);
    for (const auto& call : calls) {
        EXPECT_EQ(call.method, "GET");
        EXPECT_EQ(cloudClientPath(call), "/drive/v3/files");
        EXPECT_EQ(call.header("Authorization"), "Bearer at-1");
        EXPECT_TRUE(call.body.empty());
    }
    // Spaces travel as %20, never as "+", which a server reads as a literal plus in a path query.
    EXPECT_NE(calls[0].path.find("q=trashed%20%3D%20false"), std::string::npos) << calls[0].path;
}

TEST_F(GoogleDriveClientServerTest, AccountFactsAndRejections) {
    std::string html = "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body>";
    html += std::string(300, '.') + "</body></html>";
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::optional<CloudAccountInfo> expected;
        std::string failure;
    };
    const Case cases[] = {
        {"Full",
         {200, R"({"user":{"emailAddress":"bo@example.com","displayName":"Bo"},
                   "storageQuota":{"usage":"1500","limit":"16106127360"}})"},
         CloudAccountInfo{CloudProvider::googleDrive, "bo@example.com", "Bo", 1500, 16106127360}, ""},
        {"NumbersAreNotCounts", {200, R"({"user":{"emailAddress":5},"storageQuota":{"usage":1500}})"},
         CloudAccountInfo{CloudProvider::googleDrive, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ""},
        {"HugeUsage", {200, R"({"storageQuota":{"usage":"99999999999999999999","limit":"+7"}})"},
         CloudAccountInfo{CloudProvider::googleDrive, std::nullopt, std::nullopt, INT64_MAX, 7}, ""},
        {"Forbidden", {403, R"({"error":{"code":403,"message":"Drive API has not been used in project 1."}})"},
         std::nullopt, "The provider rejected the request: HTTP 403: Drive API has not been used in project 1."},
        {"BadGatewayPage", {502, html}, std::nullopt, "The provider rejected the request: HTTP 502: " + html.substr(0, 160)},
        {"ErrorWithoutMessage", {400, R"({"error":"invalid_token"})"}, std::nullopt,
         R"(The provider rejected the request: HTTP 400: {"error":"invalid_token"})"},
        {"NotAnObject", {200, R"(["user"])"}, std::nullopt, "The provider returned an unreadable response."},
    };
    auto drive = client();
    for (const auto& [name, answer, expected, failure] : cases) {
        server_->clearRequests();
        server_->script("/drive/v3/about", answer);
        if (expected) {
            EXPECT_EQ(drive.accountInfo(), *expected) << name;
        } else {
            const auto thrown = cloudClientFailure([&] { drive.accountInfo(); });
            ASSERT_TRUE(thrown.errorCase) << name;
            EXPECT_EQ(thrown.message, failure) << name;
        }
        const auto calls = requests();
        ASSERT_FALSE(calls.empty()) << name;
        EXPECT_EQ(calls[0].method, "GET");
        EXPECT_EQ(cloudClientQuery(calls[0]), (QueryItems{{"fields", "user,storageQuota"}})) << name;
    }
}

TEST_F(GoogleDriveClientServerTest, DeletionTrashesEachIdAsOneEncodedSegment) {
    server_->script("/drive/v3/files/a%2F..%2Fb", ScriptedAnswer(200, R"({"id":"a/../b","trashed":true})"));
    server_->script("/drive/v3/files/ok", ScriptedAnswer(200, R"({"id":"ok","trashed":true})"));
    server_->script("/drive/v3/files/gone", ScriptedAnswer(404, R"({"error":{"message":"File not found"}})"));
    server_->script("/drive/v3/files/b", ScriptedAnswer(200, "{}"));
    auto drive = client();
    const std::vector<std::string> ids{"ok", "gone", "a/../b", "..", ".", ""};
    const auto confirmation = guard_.issueConfirmation(CloudProvider::googleDrive, ids, std::chrono::system_clock::now());

    const auto outcome = drive.deleteFiles(ids, confirmation);

    const CloudDeletionOutcome expected{CloudProvider::googleDrive,
                                        CloudDeletionMode::providerTrash,
                                        {"a/../b", "ok"},
                                        {{"", "The item identifier is not valid."},
                                         {".", "The item identifier is not valid."},
                                         {"..", "The item identifier is not valid."},
                                         {"gone", "HTTP 404"}}};
    EXPECT_EQ(outcome, expected);
    const auto calls = requests();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "/drive/v3/files/a%2F..%2Fb");
    EXPECT_EQ(calls[1].path, "/drive/v3/files/gone");
    EXPECT_EQ(calls[2].path, "/drive/v3/files/ok");
    for (const auto& call : calls) {
        EXPECT_EQ(call.method, "PATCH");
        EXPECT_EQ(call.header("Content-Type"), "application/json");
        EXPECT_EQ(nlohmann::json::parse(call.body), nlohmann::json({{"trashed", true}}));
    }
}

TEST_F(GoogleDriveClientServerTest, ATransportErrorFailsOnlyItsItem) {
    server_->script("/drive/v3/files/a", ScriptedAnswer(200, "{}"));
    testing::CloudClientFailingTransport failing(transport_, "/files/b");
    auto drive = client(failing);
    const auto confirmation = guard_.issueConfirmation(CloudProvider::googleDrive, {"a", "b"}, std::chrono::system_clock::now());

    const auto outcome = drive.deleteFiles({"b", "a"}, confirmation);

    EXPECT_EQ(outcome.deletedItemIDs, std::vector<std::string>{"a"});
    EXPECT_EQ(outcome.failures,
              (std::vector<CloudDeletionFailure>{{"b", "Network transport failed: connection reset"}}));
}

TEST_F(GoogleDriveClientServerTest, RevokeSendsTheTokenInTheBodyWithoutAuthorization) {
    server_->script("/revoke", ScriptedAnswer(200, ""));
    seedAccessToken("ya29.a+b/c=d&e f");
    GoogleDriveClient drive(CloudProviderCredentials{"cid", std::nullopt},
                            CloudProviderEndpoints{server_->url("/authorize"), server_->url("/token"),
                                                   server_->url("/revoke?token=stale#x"), server_->url("")},
                            transport_, tokens_);

    drive.revoke();

    const auto calls = requests();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "POST");
    EXPECT_EQ(calls[0].path, "/revoke");
    EXPECT_EQ(calls[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(calls[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(calls[0].body, "token=ya29.a%2Bb%2Fc%3Dd%26e%20f");
    EXPECT_FALSE(hasStoredTokens());
    EXPECT_FALSE(drive.isConnected());

    // Without readable tokens nothing is sent, and the entry is still removed; a refusal at the
    // provider changes nothing either.
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        ScriptedAnswer answer;
        std::size_t sent;
    };
    const Case cases[] = {
        {"NothingStored", std::nullopt, {200, ""}, 0},
        {"Unreadable", "{not json", {200, ""}, 0},
        {"Refused", nlohmann::json(CloudOAuthTokens{"at-2", std::nullopt, std::nullopt, "Bearer", std::nullopt}).dump(),
         {400, R"({"error":"invalid_token"})"}, 1},
    };
    for (const auto& [name, stored, answer, sent] : cases) {
        server_->clearRequests();
        server_->script("/revoke", answer);
        tokens_.deleteToken(CloudOAuthSession::tokenDescriptor(CloudProvider::googleDrive));
        if (stored) tokens_.save(*stored, CloudOAuthSession::tokenDescriptor(CloudProvider::googleDrive));
        drive.revoke();
        EXPECT_EQ(requests().size(), sent) << name;
        EXPECT_FALSE(hasStoredTokens()) << name;
    }
}

} // namespace
} // namespace corvane
