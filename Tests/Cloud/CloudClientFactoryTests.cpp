#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cloud/CloudClientTestSupport.hpp"
#include "Cloud/CloudLoopbackBrowser.hpp"
#include "CorvaneCore/Cloud/CloudClientFactory.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"
#include "CorvaneCore/Cloud/ScriptedCloudHTTPTransport.hpp"

namespace corvane {
namespace {

using testing::cloudClientFailure;
using testing::ScriptedAnswer;
using ErrorCase = CloudProviderClientError::Case;

// Returns the first item with this name and keeps three situations apart: for `?a&b=2`, asking for
// `a` gives an empty string, `b` gives "2" and `c` gives "<absent>". A missing parameter therefore
// cannot pass for an empty one.
std::string clientFactoryTestQueryValue(const std::string& url, const std::string& name) {
    for (const auto& [itemName, value] : cloudQueryItems(splitCloudURL(url).query.value_or(""))) {
        if (itemName == name) return value.value_or("");
    }
    return "<absent>";
}

// The values are positional: authorization, token, revocation, then the API base. They differ from
// the built-in endpoints, so a client that ignored its override would be noticed.
CloudProviderEndpoints clientFactoryTestEndpoints() {
    return {"https://auth.example.com/authorize", "https://auth.example.com/token", "https://auth.example.com/revoke",
            "https://api.example.com/v9"};
}

TEST(CloudClientFactory, BuildsTheProvidersClientWithItsCredentialsAndEndpoints) {
    CloudProviderConfiguration configuration;
    configuration.credentials[CloudProvider::googleDrive] = {"google-id", "secret"};
    configuration.credentials[CloudProvider::oneDrive] = {"", std::nullopt}; // an empty id configures nothing
    // iCloud Drive gets both credentials and endpoints so that the refusal below can be caused by
    // the provider itself and not by missing configuration.
    configuration.credentials[CloudProvider::iCloudDrive] = {"icloud-id", std::nullopt};
    configuration.endpointOverrides[CloudProvider::googleDrive] = clientFactoryTestEndpoints();
    configuration.endpointOverrides[CloudProvider::iCloudDrive] = clientFactoryTestEndpoints();
    // A store that throws on any use shows that building a client reads no token.
    testing::CloudClientBrokenTokenStore tokens;
    URLSessionCloudHTTPTransport transport;

    // The factory throws for an unsupported provider instead of returning an empty pointer. The
    // helper catches just `CloudProviderClientError`, so an exception of another type would escape
    // and fail the test.
    const auto iCloud = cloudClientFailure(
        [&] { CloudProviderClientFactory::makeClient(CloudProvider::iCloudDrive, configuration, transport, tokens); });
    ASSERT_TRUE(iCloud.errorCase);
    EXPECT_EQ(iCloud.errorCase, ErrorCase::unsupportedProvider);
    EXPECT_EQ(iCloud.message, "iCloud Drive does not support remote API cleanup.");

    struct Case {
        CloudProvider provider;
        bool configured;
        CloudProviderEndpoints endpoints;
    };
    // Google Drive has an override and must show it, while the other two must fall back to their
    // built-in endpoints. They are unconfigured in different ways: OneDrive has an entry with an
    // empty id, Dropbox has no entry.
    const Case cases[] = {
        {CloudProvider::googleDrive, true, clientFactoryTestEndpoints()},
        {CloudProvider::oneDrive, false, CloudProviderEndpoints::oneDrive()},
        {CloudProvider::dropbox, false, CloudProviderEndpoints::dropbox()},
    };
    for (const auto& [provider, configured, endpoints] : cases) {
        const auto client = CloudProviderClientFactory::makeClient(provider, configuration, transport, tokens);
        ASSERT_TRUE(client);
        EXPECT_EQ(client->provider(), provider);
        EXPECT_EQ(client->isConfigured(), configured) << slug(provider);
        EXPECT_FALSE(client->isConnected()) << slug(provider); // the store throws: not connected
        // Each cast is compared with the expected answer, so a wrong class fails twice. For
        // Dropbox the three casts must give null, null and non-null.
        EXPECT_EQ(dynamic_cast<GoogleDriveClient*>(client.get()) != nullptr, provider == CloudProvider::googleDrive);
        EXPECT_EQ(dynamic_cast<OneDriveClient*>(client.get()) != nullptr, provider == CloudProvider::oneDrive);
        EXPECT_EQ(dynamic_cast<DropboxClient*>(client.get()) != nullptr, provider == CloudProvider::dropbox);
        const auto* backed = dynamic_cast<const CloudCoreBackedClient*>(client.get());
        ASSERT_TRUE(backed);
        EXPECT_EQ(backed->core().provider(), provider);
        EXPECT_EQ(backed->core().endpoints(), endpoints) << slug(provider);
    }
    EXPECT_EQ(CloudProviderEndpoints::oneDrive().revokeURL, std::nullopt);
}

// The credential check has to come first. The helper does not catch the token store's own error
// type, so a store failure let through by the client would fail the test instead of passing as
// `notConfigured`.
TEST(CloudClientFactory, AClientWithoutCredentialsRefusesEveryNetworkOperation) {
    testing::CloudClientBrokenTokenStore tokens;
    ScriptedCloudHTTPTransport nothingSent({});
    const CloudDeletionGuard guard;
    for (const auto provider : remoteAPIProviders()) {
        const auto client = CloudProviderClientFactory::makeClient(provider, CloudProviderConfiguration{}, nothingSent,
                                                                   tokens, guard);
        EXPECT_FALSE(client->isConfigured());
        // The confirmation is issued by the same guard for the same provider and id as the
        // deletion, so the refusal cannot be blamed on a missing or mismatched confirmation.
        const auto confirmation = guard.issueConfirmation(provider, {"x"}, std::chrono::system_clock::now());
        // The lambdas capture `client` and `confirmation` by reference, so they must run within
        // this pass of the loop.
        const std::function<void()> operations[] = {
            [&] { client->listFiles(std::nullopt); },
            [&] { client->accountInfo(); },
            [&] { client->authorize(); },
            [&] { client->revoke(); },
            [&] { client->deleteFiles({"x"}, confirmation); },
        };
        for (const auto& operation : operations) {
            const auto thrown = cloudClientFailure(operation);
            ASSERT_TRUE(thrown.errorCase) << slug(provider);
            EXPECT_EQ(thrown.errorCase, ErrorCase::notConfigured);
            EXPECT_EQ(thrown.message, "No API credentials are configured for this provider.");
        }
    }
    // Checked once after the loop, this covers every provider and operation together: the refusals
    // happened before anything reached the transport.
    EXPECT_TRUE(nothingSent.requests().empty());
}

// A receiver that records what the sign-in asked of it and brings the expected state back.
class ClientFactoryTestReceiver final : public CloudOAuthRedirectReceiving {
public:
    // The wait time is written through a pointer because the receiver is handed over as a
    // `unique_ptr`. The caller's variable must outlive it and can be read whether or not the
    // receiver still exists.
    explicit ClientFactoryTestReceiver(std::optional<double>* waited) : waited_(waited) {}
    // Nothing listens on this port. It just gives the sign-in a number to work with.
    int start() override { return 4242; }
    void expectState(const std::string& state) override { state_ = state; }
    CloudOAuthCallback waitForCallback(double timeoutSeconds) override {
        *waited_ = timeoutSeconds;
        // Echoes the state given to `expectState`, so that call has to come first or the callback
        // carries an empty state.
        return {"code-1", state_};
    }
    void stop() noexcept override {}

private:
    std::optional<double>* waited_;
    std::string state_;
};

class CloudClientAuthorizeTest : public testing::CloudClientServerTest<CloudProvider::dropbox> {};

TEST_F(CloudClientAuthorizeTest, SignInThroughTheLoopbackListenerReturnsTheAccountReadRightAfter) {
    // The fixture's SetUp stored a token for Dropbox. Without this deletion the client would start
    // out connected, and the check before `authorize()` would fail.
    tokens_.deleteToken(CloudOAuthSession::tokenDescriptor(CloudProvider::dropbox));
    server_->script("/token", ScriptedAnswer(200, R"({"access_token":"at-new","refresh_token":"rt-1","expires_in":3600})"));
    server_->script("/2/users/get_current_account",
                    ScriptedAnswer(200, R"({"email":"dee@example.com","name":{"display_name":"Dee"}})"));
    // The answer has a used amount but no allocation, which is why the expected account has 7 used
    // bytes and no total.
    server_->script("/2/users/get_space_usage", ScriptedAnswer(200, R"({"used":7})"));
    CloudProviderConfiguration configuration;
    configuration.credentials[CloudProvider::dropbox] = {"dropbox-id", std::nullopt};
    configuration.endpointOverrides[CloudProvider::dropbox] = endpoints("/2", "/2/auth/token/revoke");
    std::string opened;
    std::string browserSaw;
    const auto client = CloudProviderClientFactory::makeClient(
        CloudProvider::dropbox, configuration, transport_, tokens_, guard_, std::nullopt,
        CloudProviderClientCore::defaultReceiverFactory(), [&](const std::string& url) {
            // The test is the browser: it follows the provider's redirect to the listener.
            opened = url;
            // `std::stoi` stops at the first character that is not a digit, so a redirect ending
            // in `:53124/callback` gives port 53124 without trimming the path.
            const auto redirect = clientFactoryTestQueryValue(url, "redirect_uri");
            const int port = std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()));
            // This request completes before the callback returns, so the listener must already be
            // answering when the browser is opened. Passing back the state from the opened URL
            // ties the redirect to this sign-in.
            browserSaw = testing::loopbackBrowserGet(
                port, "/callback?code=c-1&state=" + clientFactoryTestQueryValue(url, "state"));
            return true;
        });
    ASSERT_FALSE(client->isConnected());

    const auto account = client->authorize();

    EXPECT_EQ(account, (CloudAccountInfo{CloudProvider::dropbox, "dee@example.com", "Dee", 7, std::nullopt}));
    EXPECT_TRUE(client->isConnected());
    EXPECT_NE(browserSaw.find("200 OK"), std::string::npos);
    EXPECT_TRUE(opened.starts_with(server_->url("/authorize?"))) << opened;
    EXPECT_EQ(clientFactoryTestQueryValue(opened, "scope"), "files.content.read files.content.write account_info.read");
    EXPECT_EQ(clientFactoryTestQueryValue(opened, "token_access_type"), "offline");
    const auto calls = requests();
    // The order is token exchange, account, then space usage. The browser's request went to the
    // listener and `/authorize` was never fetched, so neither appears in the server's log.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "/token");
    // The code handed over by the browser must reach the token exchange, which links the two
    // halves of the sign-in.
    EXPECT_NE(calls[0].body.find("code=c-1"), std::string::npos) << calls[0].body;
    EXPECT_EQ(calls[1].path, "/2/users/get_current_account");
    // The account is read with the token just issued, not with the one SetUp had seeded.
    EXPECT_EQ(calls[1].header("Authorization"), "Bearer at-new");
    EXPECT_EQ(calls[2].path, "/2/users/get_space_usage");
}

TEST_F(CloudClientAuthorizeTest, SignInWaitsUpTo180SecondsWithEachProvidersParameters) {
    // The answer carries no refresh token and no lifetime, and the sign-in must still succeed
    // without them.
    server_->script("/token", ScriptedAnswer(200, R"({"access_token":"at-new"})"));
    server_->script("/drive/v3/about", ScriptedAnswer(200, R"({"user":{"emailAddress":"e@example.com"}})"));
    server_->script("/me/drive", ScriptedAnswer(200, R"({"owner":{"user":{"email":"o@example.com"}}})"));
    struct Case {
        CloudProvider provider;
        std::string scope;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string email;
    };
    const Case cases[] = {
        {CloudProvider::googleDrive, "https://www.googleapis.com/auth/drive",
         {{"access_type", "offline"}, {"prompt", "consent"}}, "e@example.com"},
        {CloudProvider::oneDrive, "Files.ReadWrite.All User.Read offline_access openid", {{"response_mode", "query"}},
         "o@example.com"},
    };
    for (const auto& [provider, scope, parameters, email] : cases) {
        CloudProviderConfiguration configuration;
        configuration.credentials[provider] = {"id", std::nullopt};
        // With an empty API path the server root is the base, so the clients' requests arrive
        // under the paths scripted above.
        configuration.endpointOverrides[provider] = endpoints("", std::nullopt);
        std::optional<double> waited;
        std::string opened;
        const auto client = CloudProviderClientFactory::makeClient(
            provider, configuration, transport_, tokens_, guard_, std::nullopt,
            [&] { return std::make_unique<ClientFactoryTestReceiver>(&waited); },
            [&](const std::string& url) {
                opened = url;
                return true;
            });
        EXPECT_EQ(client->authorize().email, email) << slug(provider);
        // `waited` starts empty, so this also fails if the sign-in never waited for a callback.
        EXPECT_EQ(waited, 180.0);
        EXPECT_EQ(clientFactoryTestQueryValue(opened, "scope"), scope);
        for (const auto& [name, value] : parameters) EXPECT_EQ(clientFactoryTestQueryValue(opened, name), value) << name;
    }

    // A browser that cannot be opened ends the sign-in before any account call.
    server_->clearRequests();
    CloudProviderConfiguration configuration;
    configuration.credentials[CloudProvider::oneDrive] = {"id", std::nullopt};
    configuration.endpointOverrides[CloudProvider::oneDrive] = endpoints("", std::nullopt);
    std::optional<double> waited;
    const auto client = CloudProviderClientFactory::makeClient(
        CloudProvider::oneDrive, configuration, transport_, tokens_, guard_, std::nullopt,
        [&] { return std::make_unique<ClientFactoryTestReceiver>(&waited); }, [](const std::string&) { return false; });
    // The launcher reports failure by returning false, which must surface as an error from
    // `authorize()`. The empty log then shows that no token exchange was tried either.
    EXPECT_EQ(cloudClientFailure([&] { client->authorize(); }).errorCase, ErrorCase::browserLaunchFailed);
    EXPECT_TRUE(requests().empty());
}

} // namespace
} // namespace corvane
