#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "CorvaneCore/Backend/AccountBackendClient.hpp"
#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "Support/LoopbackHttpsServer.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

struct AccountRoadTest : vmtest::OperationsFixture {
    corvane::testing::LoopbackHttpsServer server;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();

    std::unique_ptr<CorvaneViewModel> makeAccountModel() {
        environment["CORVANE_BACKEND_ALLOWED_HOSTS"] = "127.0.0.1";
        environment["CORVANE_BACKEND_BASE_URL"] = server.url("");
        ViewModelContext context;
        context.tokenStore = tokens;
        context.httpsSession.certificateAuthorityFile = server.certificateFile();
        context.httpsSession.proxy = "";
        return makeModel(std::move(context));
    }
    std::filesystem::path recordFile() const { return AccountSessionService::defaultRecordURL(CorvanePaths(home.path())); }
};

TEST_F(AccountRoadTest, SignInSendsTheTrimmedFieldsToTheConfiguredHostAndKeepsTheTokenInTheStore) {
    server.script("/v1/account/sign-in", {200, R"({"accountID":"ACC-1","accessToken":"secret-token"})"});
    auto model = makeAccountModel();
    EXPECT_EQ(model->accountBackendURLInputText().toStdString(), server.url(""));
    model->setAccountEmailInput(" ada@example.com \n");
    model->setAccountAuthorizationCodeInput(" 123456 ");
    model->signInWithBackend();
    EXPECT_EQ(model->accountMessage(), "Backend sign-in completed.");
    EXPECT_EQ(model->accountAuthorizationCodeInputText(), "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/account/sign-in");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body.at("email"), "ada@example.com");
    EXPECT_EQ(body.at("authorizationCode"), "123456");

    const auto descriptor = AccountBackendClient::tokenDescriptor("ada@example.com");
    EXPECT_EQ(secureTokenServiceName(descriptor), "Corvane.account.auth");
    EXPECT_EQ(tokens->load(descriptor), "secret-token");
    ASSERT_TRUE(std::filesystem::exists(recordFile()));
    const std::string record = [&] {
        std::ifstream stream(recordFile());
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }();
    EXPECT_EQ(record.find("secret-token"), std::string::npos);

    model->signOutAccount();
    EXPECT_EQ(model->accountMessage(), "Signed out locally.");
    EXPECT_EQ(model->accountEmailInputText(), "");
    EXPECT_EQ(tokens->load(descriptor), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1u);  // sign-out never calls the backend
}

TEST_F(AccountRoadTest, NothingIsSentWithoutBothFieldsOrToAnUnconfiguredOrPlainHost) {
    server.script("/v1/account/sign-in", {200, R"({"accountID":"ACC-1","accessToken":"secret-token"})"});
    auto model = makeAccountModel();
    model->setAccountEmailInput("ada@example.com");
    model->setAccountAuthorizationCodeInput("   ");
    model->signInWithBackend();
    EXPECT_EQ(model->accountMessage(), "Enter the e-mail address and the authorization code to sign in.");

    model->setAccountAuthorizationCodeInput("123456");
    // Each refusal is a sentence a person reads, never the error's raw case.
    const struct {
        std::string field;
        std::string message;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(server.port()),
         "Backend sign-in failed: the backend address must start with https://."},
        {"https://localhost:" + std::to_string(server.port()),
         "Backend sign-in failed: the backend host \u201Clocalhost\u201D is not one Corvane sends account details to."},
        {"../../etc/passwd",
         "Backend sign-in failed: the backend address \u201C../../etc/passwd\u201D is not a web address "
         "(https://host/\u2026)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        model->setAccountBackendURLInput(QString::fromStdString(c.field));
        model->signInWithBackend();
        EXPECT_EQ(model->accountMessage(), c.message);
        EXPECT_EQ(model->accountAuthorizationCodeInputText(), "123456");
    }
    EXPECT_TRUE(server.requests().empty());

    // A 2xx answer without a token stores nothing and keeps the code.
    server.script("/v1/account/sign-in", {200, R"({"accountID":"ACC-1"})"});
    model->setAccountBackendURLInput(QString::fromStdString(server.url("")));
    model->signInWithBackend();
    EXPECT_EQ(model->accountMessage(), "Backend sign-in failed: the access token is missing.");
    EXPECT_EQ(model->accountAuthorizationCodeInputText(), "123456");
    EXPECT_EQ(tokens->load(AccountBackendClient::tokenDescriptor("ada@example.com")), std::nullopt);
}

TEST_F(AccountRoadTest, SignOutWithoutARecordStillWritesASignedOutOneAndDeletionNeedsASession) {
    auto model = makeAccountModel();
    model->signOutAccount();
    EXPECT_EQ(model->accountMessage(), "Signed out locally.");
    EXPECT_TRUE(std::filesystem::exists(recordFile()));

    // Nobody is signed in: "Delete account data" asks for no confirmation and says why.
    model->requestAccountDataDeletionConfirmation();
    EXPECT_EQ(model->pendingAccountConfirmationAction(), std::nullopt);
    EXPECT_EQ(model->accountMessage(), "Account data can be deleted only for a signed-in account. Sign in first.");

    model->requestBackendAccountDeletion();
    EXPECT_EQ(model->accountMessage(), "Backend account deletion request failed: the account ID is missing.");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace corvane::app
