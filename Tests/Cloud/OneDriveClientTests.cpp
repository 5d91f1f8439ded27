#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Cloud/CloudClientTestSupport.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"

namespace corvane {
namespace {

using testing::cloudClientFailure;
using testing::cloudClientPath;
using testing::cloudClientQuery;
using testing::ScriptedAnswer;
using QueryItems = std::vector<std::pair<std::string, std::string>>;

class OneDriveClientServerTest : public testing::CloudClientServerTest<CloudProvider::oneDrive> {
protected:
    OneDriveClient client() {
        return OneDriveClient(CloudProviderCredentials{"cid", std::nullopt}, endpoints("/v1.0", std::nullopt), transport_,
                              tokens_, guard_);
    }
};

TEST_F(OneDriveClientServerTest, AccountFactsWithTheUserCallOnlyWhenTheOwnerHasNoAddress) {
    struct Case {
        const char* name;
        const char* drive;
        std::optional<ScriptedAnswer> me; // none: the user call must not happen
        CloudAccountInfo expected;
    };
    const Case cases[] = {
        {"OwnerAddress", R"({"owner":{"user":{"email":"cy@example.com","displayName":"Cy"}},"quota":{"used":10,"total":100}})",
         std::nullopt, {CloudProvider::oneDrive, "cy@example.com", "Cy", 10, 100}},
        {"MailNullFallsBackToPrincipalName", R"({"owner":{"user":{"displayName":"Cy"}},"quota":{"used":10}})",
         ScriptedAnswer(200, R"({"mail":null,"userPrincipalName":"cy@contoso.example"})"),
         {CloudProvider::oneDrive, "cy@contoso.example", "Cy", 10, std::nullopt}},
        {"Mail", R"({"owner":{"user":{"email":7}}})",
         ScriptedAnswer(200, R"({"mail":"cy@mail.example","userPrincipalName":"cy@contoso.example"})"),
         {CloudProvider::oneDrive, "cy@mail.example", std::nullopt, std::nullopt, std::nullopt}},
        {"UserCallRefused", R"({"owner":{"user":{}},"quota":{"total":"100","used":2.5}})",
         ScriptedAnswer(401, R"({"error":{"message":"expired"}})"),
         {CloudProvider::oneDrive, std::nullopt, std::nullopt, 2, std::nullopt}},
        {"UserCallUnreadable", R"({})", ScriptedAnswer(200, "<html>"),
         {CloudProvider::oneDrive, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    auto oneDrive = client();
    for (const auto& [name, drive, me, expected] : cases) {
        server_->clearRequests();
        server_->script("/v1.0/me/drive", ScriptedAnswer(200, drive));
        server_->script("/v1.0/me", me.value_or(ScriptedAnswer(500, "")));
        EXPECT_EQ(oneDrive.accountInfo(), expected) << name;
        EXPECT_EQ(requestsTo("/v1.0/me/drive").size(), 1u) << name;
        EXPECT_EQ(requestsTo("/v1.0/me").empty(), !me.has_value()) << name;
        for (const auto& call : requests()) {
            EXPECT_EQ(call.method, "GET");
            EXPECT_TRUE(call.body.empty());
            EXPECT_EQ(call.header("Content-Type"), std::nullopt);
        }
    }

    server_->script("/v1.0/me/drive", ScriptedAnswer(429, R"({"error":{"code":"tooMany","message":"Slow down"}})"));
    EXPECT_EQ(cloudClientFailure([&] { oneDrive.accountInfo(); }).message,
              "The provider rejected the request: HTTP 429: Slow down");
}

TEST_F(OneDriveClientServerTest, ListingMapsTopLevelItemsAndTakesTheSkipToken) {
    struct Case {
        const char* nextLink; // JSON text of "@odata.nextLink", or nullptr for none
        std::optional<std::string> nextCursor;
    };
    const Case cases[] = {
        {R"("https://graph.example.com/v1.0/me/drive/root/children?$top=50&$skiptoken=s%2B1%3D")", "s+1="},
        {R"("https://graph.example.com/v1.0/me/drive/root/children?skiptoken=plain&$skiptoken=second")", "plain"},
        {R"("https://graph.example.com/v1.0/me/drive/root/children?$top=50")", std::nullopt},
        {R"("https://graph.example.com/v1.0/me/drive/root/children")", std::nullopt},
        {R"("not a link ?$skiptoken=x")", std::nullopt},
        {R"(42)", std::nullopt},
        {nullptr, std::nullopt},
    };
    auto oneDrive = client();
    for (const auto& [nextLink, nextCursor] : cases) {
        std::string page = R"({"value":[
            {"id":"A1","name":"Report.docx","size":300,"lastModifiedDateTime":"2026-02-03T04:05:06.789Z",
             "parentReference":{"path":"/drive/root:"},"file":{"mimeType":"x"}},
            {"id":"A2","name":"Photos","folder":{"childCount":3},"parentReference":{"id":"r"}},
            {"id":"A3","folder":null,"size":-1},
            {"name":"no id"}])";
        if (nextLink) page += std::string(R"(,"@odata.nextLink":)") + nextLink;
        page += "}";
        server_->script("/v1.0/me/drive/root/children", ScriptedAnswer(200, page));
        const auto result = oneDrive.listFiles(std::nullopt);
        EXPECT_EQ(result.nextCursor, nextCursor) << (nextLink ? nextLink : "none");
        const std::vector<CloudRemoteFile> expected{
            {"A1", "Report.docx", "/drive/root:/Report.docx", 300,
             *parseISO8601("2026-02-03T04:05:06Z") + std::chrono::milliseconds(789), false, CloudProvider::oneDrive,
             false},
            {"A2", "Photos", "/Photos", 0, std::nullopt, false, CloudProvider::oneDrive, true},
            {"A3", "A3", "/A3", -1, std::nullopt, false, CloudProvider::oneDrive, true},
        };
        EXPECT_EQ(result.files, expected);
    }

    server_->clearRequests();
    oneDrive.listFiles(std::nullopt);
    oneDrive.listFiles("s+1=&x");
    const QueryItems first{{"$top", "50"}, {"$select", "id,name,size,lastModifiedDateTime,parentReference,file,folder"}};
    auto next = first;
    next.emplace_back("$skiptoken", "s+1=&x");
    const auto calls = requests();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(cloudClientPath(calls[0]), "/v1.0/me/drive/root/children");
    EXPECT_EQ(cloudClientQuery(calls[0]), first);
    EXPECT_EQ(cloudClientQuery(calls[1]), next);
}

TEST_F(OneDriveClientServerTest, DeletionSendsEachItemToTheRecycleBin) {
    server_->script("/v1.0/me/drive/items/01AB%21123", ScriptedAnswer(204, ""));
    server_->script("/v1.0/me/drive/items/02CD", ScriptedAnswer(404, R"({"error":{"message":"Item not found"}})"));
    server_->script("/v1.0/me/drive/items/x%2F..%2F..%2Fdrive", ScriptedAnswer(204, ""));
    auto oneDrive = client();
    const std::vector<std::string> ids{"01AB!123", "02CD", "x/../../drive", ".."};
    const auto confirmation = guard_.issueConfirmation(CloudProvider::oneDrive, ids, std::chrono::system_clock::now());

    const auto outcome = oneDrive.deleteFiles(ids, confirmation);

    EXPECT_EQ(outcome, (CloudDeletionOutcome{CloudProvider::oneDrive,
                                             CloudDeletionMode::providerRecycleBin,
                                             {"01AB!123", "x/../../drive"},
                                             {{"..", "The item identifier is not valid."}, {"02CD", "HTTP 404"}}}));
    const auto calls = requests();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "/v1.0/me/drive/items/01AB%21123");
    EXPECT_EQ(calls[1].path, "/v1.0/me/drive/items/02CD");
    EXPECT_EQ(calls[2].path, "/v1.0/me/drive/items/x%2F..%2F..%2Fdrive");
    for (const auto& call : calls) {
        EXPECT_EQ(call.method, "DELETE");
        EXPECT_EQ(call.header("Authorization"), "Bearer at-1");
        EXPECT_TRUE(call.body.empty());
    }
}

TEST_F(OneDriveClientServerTest, RevokeOnlyForgetsTheTokens) {
    auto oneDrive = client();
    ASSERT_TRUE(oneDrive.isConnected());
    oneDrive.revoke();
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(hasStoredTokens());
    EXPECT_FALSE(oneDrive.isConnected());
}

} // namespace
} // namespace corvane
