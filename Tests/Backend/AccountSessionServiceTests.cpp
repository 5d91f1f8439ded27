/*
 * Runs account sign-in, sign-out and data deletion, and after each step checks what was sent,
 * which token is stored and what the record file holds. The fixture tests use a scripted transport
 * and an in-memory token store, while the last two go through makeAccountBackendClient to an HTTPS
 * server on the loopback address. Within a fixture test, service() can be called repeatedly:
 * record path and token store stay the same, so one service sees what another left behind. The
 * transport is replaced on every such call, so request counts cover the latest service only.
 */
#include "CorvaneCore/Backend/AccountSessionService.hpp"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Backend/BackendErrorCapture.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "Support/LoopbackHttpsServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using SessionResponses = std::map<BackendEndpoint, BackendTransportResponse>;

// Reads in binary so that comparisons are byte for byte, line ends included. A file that cannot be
// opened gives empty text rather than an error, so a missing record still fails a comparison with
// "{}\n".
std::string sessionFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A token store whose every call fails, standing for a locked or absent secret service.
class SessionFailingTokenStore final : public SecureTokenStoring {
public:
    void save(const std::string&, const SecureTokenDescriptor&) override { throw failure(); }
    std::optional<std::string> load(const SecureTokenDescriptor&) override { throw failure(); }
    void deleteToken(const SecureTokenDescriptor&) override { throw failure(); }
    void deleteTokens(SecureTokenKind, const std::string&) override { throw failure(); }

private:
    // Each override throws a fresh value from here. The test that uses this store checks the error
    // type alone, so the status and the text carry no meaning for it.
    static SecureTokenStoreError failure() { return SecureTokenStoreError::unexpectedStatus(-1, "locked"); }
};

// The sign-in answer is 201 with a surplus member, so the tests relying on it also show that
// success is not limited to 200 and that unknown members are ignored. Both endpoints are scripted
// so that one default serves sign-in and deletion.
const SessionResponses kSessionSignedInAnswers{
    {BackendEndpoint::accountSignIn, {201, {{"accountID", "acct_7"}, {"accessToken", "tok-7"}, {"extra", "x"}}}},
    {BackendEndpoint::deleteAccountData, {200, {}}},
};

// GoogleTest creates a new fixture object for each test, so every test starts with its own home
// folder and an empty token store.
class AccountSessionServiceTest : public ::testing::Test {
protected:
    // Asks the service for its default location instead of spelling the path out, so these tests
    // follow if that location moves.
    std::filesystem::path recordURL() const { return AccountSessionService::defaultRecordURL(CorvanePaths(home_.path())); }

    // A service over a scripted transport and the shared in-memory token store.
    AccountSessionService service(const SessionResponses& responses = kSessionSignedInAnswers) {
        // Replacing the transport drops the earlier request log. A test that signs in through one
        // service() and deletes through a second therefore finds one request in transport_, not
        // two.
        transport_ = std::make_shared<InMemoryBackendTransport>(responses);
        // Client and service receive the same store, so the token saved at sign-in is there for a
        // deletion made through a later service.
        return {recordURL(), AccountBackendClient{{"v1"}, transport_, tokens_}, tokens_};
    }

    // The lookup needs the same kind, address and name that sign-in saves under, and yields
    // nullopt when nothing is stored there.
    std::optional<std::string> storedToken(const std::string& email) const {
        return tokens_->load({SecureTokenKind::account, email, "auth"});
    }

    testing::TempDir home_;
    std::shared_ptr<InMemoryTokenStore> tokens_ = std::make_shared<InMemoryTokenStore>();
    // Null until the first service() call, so a test must build a service before it looks at the
    // requests.
    std::shared_ptr<InMemoryBackendTransport> transport_;
};

TEST_F(AccountSessionServiceTest, SignInStoresTheTokenAndThenTheRecord) {
    const auto record = service().signIn("A@x.test", "code-1");
    EXPECT_EQ(record, (AccountRecord{"acct_7", "A@x.test"}));
    // Comparing the whole file pins the key order, the two-space indent and the final newline, so
    // a change in JSON formatting shows up here as well as a change in content.
    EXPECT_EQ(sessionFileText(recordURL()), "{\n  \"accountEmail\": \"A@x.test\",\n  \"accountID\": \"acct_7\"\n}\n");
    EXPECT_EQ(storedToken("A@x.test"), "tok-7");
    EXPECT_EQ(service().loadRecord(), record) << "another service value reads the same file";
}

TEST_F(AccountSessionServiceTest, AFailedSignInLeavesNothingStored) {
    struct Case {
        const char* name;
        BackendTransportResponse answer;
        BackendClientError error;
    };
    // The 401 answer carries a complete body, so only its status can cause the refusal. In the 200
    // answers an empty value counts as a missing one: {"accountID": "a", "accessToken": ""} gives
    // missingField("accessToken"), just as leaving the member out does.
    const std::vector<Case> cases{
        {"rejected", {401, {{"accountID", "a"}, {"accessToken", "t"}}}, BackendClientError::transportRejected(401)},
        {"redirected", {302, {}}, BackendClientError::transportRejected(302)},
        {"empty identifier", {200, {{"accountID", ""}, {"accessToken", "t"}}}, BackendClientError::missingField("accountID")},
        {"no token", {200, {{"accountID", "a"}}}, BackendClientError::missingField("accessToken")},
        {"empty token", {200, {{"accountID", "a"}, {"accessToken", ""}}}, BackendClientError::missingField("accessToken")},
    };
    for (const auto& c : cases) {
        auto subject = service({{BackendEndpoint::accountSignIn, c.answer}});
        const auto error = backendErrorOf([&] { (void)subject.signIn("a@x.test", "code"); });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(std::filesystem::exists(recordURL())) << c.name;
        EXPECT_EQ(storedToken("a@x.test"), std::nullopt) << c.name;
        // The transport logs one entry per request, nullopt where no token went along. The ASSERT
        // stops the test before index 0 is read from an empty list.
        ASSERT_EQ(transport_->bearerTokens().size(), 1u) << c.name;
        EXPECT_EQ(transport_->bearerTokens()[0], std::nullopt) << c.name << ": sign-in carries no token";
        EXPECT_EQ(transport_->requests()[0].body,
                  (std::map<std::string, std::string>{{"email", "a@x.test"}, {"authorizationCode", "code"}}));
    }
}

TEST_F(AccountSessionServiceTest, ARecordThatWouldNotReadBackIsRefusedBeforeTheTokenIsSaved) {
    // Within the backend's 1 MiB answer, but past the record file's own read cap.
    const std::string huge(AccountSessionService::maximumRecordBytes, 'a');
    struct Case {
        const char* name;
        std::string email;
        std::string accountID;
        BackendClientError error;
        // How many requests go out before the refusal. The address is known beforehand, so an
        // oversized one is refused with 0 sent; the identifier arrives in the answer, so that case
        // needs 1.
        std::size_t sent;
    };
    const Case cases[] = {
        {"an identifier past the cap", "a@x.test", huge, BackendClientError::invalidField("accountID"), 1},
        {"an e-mail past the cap", huge + "@x.test", "acct_7", BackendClientError::invalidField("accountEmail"), 0},
    };
    for (const auto& c : cases) {
        auto subject = service({{BackendEndpoint::accountSignIn, {200, {{"accountID", c.accountID}, {"accessToken", "t"}}}}});
        EXPECT_EQ(backendErrorOf([&] { (void)subject.signIn(c.email, "code"); }), c.error) << c.name;
        EXPECT_EQ(transport_->requests().size(), c.sent) << c.name;
        EXPECT_EQ(storedToken(c.email), std::nullopt) << c.name;
        EXPECT_FALSE(std::filesystem::exists(recordURL())) << c.name;
    }
}

TEST_F(AccountSessionServiceTest, SignOutRemovesTheTokenWhateverTheRecordSays) {
    const struct {
        const char* name;
        std::string record;
    } cases[] = {
        {"a record past the read cap",
         R"({"accountEmail":"a@x.test","accountID":")" + std::string(AccountSessionService::maximumRecordBytes, 'a') + R"("})"},
        {"a record that is not JSON", "{not json"},
        {"a record of another address", R"({"accountEmail":"b@x.test","accountID":"b"})"},
    };
    for (const auto& c : cases) {
        // Saved again in each round because the sign-out below removes the account token. The
        // second token differs in kind alone, so it shows that the deletion is limited to
        // SecureTokenKind::account.
        tokens_->save("tok-a", {SecureTokenKind::account, "a@x.test", "auth"});
        tokens_->save("cloud", {SecureTokenKind::cloudProvider, "a@x.test", "auth"});
        // The temporary folder's write() is given a path relative to its root, so the absolute
        // record path is shortened first.
        home_.write(std::filesystem::relative(recordURL(), home_.path()).string(), c.record);
        EXPECT_EQ(service().signOut(), AccountRecord{}) << c.name;
        EXPECT_EQ(storedToken("a@x.test"), std::nullopt) << c.name;
        EXPECT_EQ(tokens_->load({SecureTokenKind::cloudProvider, "a@x.test", "auth"}), "cloud") << c.name << ": not an account token";
    }
}

TEST_F(AccountSessionServiceTest, ASignInWhoseRecordCannotBeWrittenTakesItsTokenBack) {
    // The record's folder is a regular file, so the record can never be written.
    home_.write("blocked");
    auto subject = service();
    // The path is a plain field and can be redirected after construction. The backend still
    // answers normally, so it is the write of the record that fails.
    subject.recordURL = home_.path() / "blocked" / "account-session.json";
    EXPECT_THROW((void)subject.signIn("a@x.test", "code"), CorvaneError);
    // A token left behind here would belong to a sign-in that the caller was told had failed.
    EXPECT_EQ(storedToken("a@x.test"), std::nullopt);
}

TEST_F(AccountSessionServiceTest, DeletionSendsTheStoredTokenAndEndsSignedOut) {
    (void)service().signIn("a@x.test", "code");
    // A second service with a fresh transport has to find account and token in the file and the
    // store, and its log holds the deletion alone.
    auto subject = service();
    const auto sent = subject.requestAccountDataDeletion();
    EXPECT_EQ(sent, BackendRequestFactory{"v1"}.deleteAccountData("acct_7"));
    ASSERT_EQ(transport_->requests().size(), 1u);
    EXPECT_EQ(transport_->requests()[0], sent);
    EXPECT_EQ(transport_->bearerTokens()[0], "tok-7");
    EXPECT_EQ(sessionFileText(recordURL()), "{}\n");
    EXPECT_EQ(storedToken("a@x.test"), std::nullopt);

    // The first deletion left "{}" in the record, so the second stops at the missing identifier,
    // before any token is looked at.
    const auto again = backendErrorOf([&] { (void)subject.requestAccountDataDeletion(); });
    EXPECT_EQ(again, BackendClientError::missingField("accountID"));
    EXPECT_EQ(transport_->requests().size(), 1u) << "nothing sent the second time";
}

TEST_F(AccountSessionServiceTest, DeletionNeedsTheWholeRecordAndItsTokenBeforeSendingAnything) {
    struct Case {
        const char* name;
        std::string recordFile;
        BackendClientError error;
    };
    const Case cases[] = {
        {"e-mail in another letter case", R"({"accountEmail":"A@x.test","accountID":"acct_7"})", BackendClientError::missingToken()},
        {"no identifier", R"({"accountEmail":"a@x.test"})", BackendClientError::missingField("accountID")},
        {"no e-mail", R"({"accountID":"acct_7"})", BackendClientError::missingField("accountEmail")},
        {"no record at all", "", BackendClientError::missingField("accountID")},
    };
    // Saved once for all rounds, since no refused deletion may remove it; the last check in the
    // loop confirms that each time.
    tokens_->save("tok-7", {SecureTokenKind::account, "a@x.test", "auth"});
    for (const auto& c : cases) {
        // Clears the previous round's file, without which the last case would still find a record.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(recordURL());
        if (!c.recordFile.empty()) home_.write(std::filesystem::relative(recordURL(), home_.path()).string(), c.recordFile);
        auto subject = service();
        const auto error = backendErrorOf([&] { (void)subject.requestAccountDataDeletion(); });
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(transport_->requests().empty()) << c.name;
        EXPECT_EQ(storedToken("a@x.test"), "tok-7") << c.name;
    }
}

TEST_F(AccountSessionServiceTest, ARejectedDeletionKeepsTokenAndRecord) {
    (void)service().signIn("a@x.test", "code");
    const std::string before = sessionFileText(recordURL());
    // Scripts only the deletion, with a 403. Token and record must both survive it, so that the
    // same deletion can be requested again.
    auto subject = service({{BackendEndpoint::deleteAccountData, {403, {}}}});
    EXPECT_EQ(backendErrorOf([&] { (void)subject.requestAccountDataDeletion(); }), BackendClientError::transportRejected(403));
    EXPECT_EQ(sessionFileText(recordURL()), before);
    EXPECT_EQ(storedToken("a@x.test"), "tok-7");
}

TEST_F(AccountSessionServiceTest, SignOutDeletesTheTokenAndWritesTheEmptyRecord) {
    // No file at all: the folder and "{}" are created.
    EXPECT_EQ(service().signOut(), AccountRecord{});
    EXPECT_EQ(sessionFileText(recordURL()), "{}\n");

    (void)service().signIn("a@x.test", "code");
    EXPECT_EQ(service().signOut(), AccountRecord{});
    EXPECT_EQ(storedToken("a@x.test"), std::nullopt);
    EXPECT_EQ(sessionFileText(recordURL()), "{}\n");

    // The token is already gone: the record is reset all the same.
    home_.write(std::filesystem::relative(recordURL(), home_.path()).string(), R"({"accountEmail":"b@x.test","accountID":"b"})");
    EXPECT_EQ(service().signOut(), AccountRecord{});
    EXPECT_EQ(sessionFileText(recordURL()), "{}\n");
    EXPECT_TRUE(transport_->requests().empty()) << "sign-out sends nothing";

    // A store that fails: nothing changes.
    (void)service().signIn("a@x.test", "code");
    const std::string signedIn = sessionFileText(recordURL());
    // Sign-out needs no backend client, so nullopt is enough here. The store's failure must
    // surface before the record is reset; otherwise the file would say signed out while the token
    // was still stored.
    AccountSessionService failing{recordURL(), std::nullopt, std::make_shared<SessionFailingTokenStore>()};
    EXPECT_THROW((void)failing.signOut(), SecureTokenStoreError);
    EXPECT_EQ(sessionFileText(recordURL()), signedIn);

    // Without a store, tokens are left alone.
    AccountSessionService recordOnly{recordURL(), std::nullopt, nullptr};
    EXPECT_EQ(recordOnly.signOut(), AccountRecord{});
    // This is the token from the sign-in just above, which the service without a store had no
    // means to reach.
    EXPECT_EQ(storedToken("a@x.test"), "tok-7");
}

TEST_F(AccountSessionServiceTest, UnusableRecordFilesReadAsSignedOutAndAreMovedAsideBeforeReplacement) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{not json"},
        {"not an object", R"(["a"])"},
        {"wrong member type", R"({"accountID": 7})"},
        {"over the cap", R"({"accountID":")" + std::string(AccountSessionService::maximumRecordBytes, 'a') + R"("})"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the count of moved files below starts from zero.
        testing::TempDir folder;
        const auto file = folder.write("account-session.json", c.text);
        const AccountSessionService subject{file, std::nullopt, nullptr};
        EXPECT_EQ(subject.loadRecord(), AccountRecord{}) << c.name;
        EXPECT_EQ(subject.signOut(), AccountRecord{}) << c.name;
        EXPECT_EQ(sessionFileText(file), "{}\n") << c.name;
        int movedAside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            // Only the fixed part of the name is compared, as what follows the last hyphen is left
            // open. Exactly one such file must exist after a load and a sign-out, and it must hold
            // the original bytes.
            if (entry.path().filename().string().starts_with("account-session.json.unreadable-")) {
                ++movedAside;
                EXPECT_EQ(sessionFileText(entry.path()), c.text) << c.name;
            }
        }
        EXPECT_EQ(movedAside, 1) << c.name;
    }
}

TEST_F(AccountSessionServiceTest, WithoutABackendClientNothingIsSent) {
    const AccountSessionService subject{recordURL(), std::nullopt, tokens_};
    EXPECT_EQ(backendErrorOf([&] { (void)subject.signIn("a@x.test", "c"); }), BackendClientError::backendNotConfigured());
    // No record exists either, yet the error is backendNotConfigured and not
    // missingField("accountID"): the client is checked before the record is.
    EXPECT_EQ(backendErrorOf([&] { (void)subject.requestAccountDataDeletion(); }), BackendClientError::backendNotConfigured());
    EXPECT_FALSE(std::filesystem::exists(recordURL()));
}

TEST(AccountSessionOverLoopback, SignInAndDeletionThroughTheAppsClient) {
    testing::LoopbackHttpsServer server;
    testing::TempDir home;
    // The token contains quotation marks, escaped in the JSON. It must be stored decoded and reach
    // the Authorization header in that form, without backslashes.
    server.script("/v1/account/sign-in", {201, R"({"accountID":"acct_9","accessToken":"tok \"9\""})"});
    server.script("/v1/privacy/delete-account-data", {200, "{}"});
    const std::map<std::string, std::string> variables{{"CORVANE_BACKEND_ALLOWED_HOSTS", "127.0.0.1"}};
    auto tokens = std::make_shared<InMemoryTokenStore>();
    // The address is passed with blanks, a newline and a path of its own. The surrounding space is
    // trimmed and the path plays no part: the logged requests begin at /v1, not at /ignored.
    const auto client = makeAccountBackendClient("  " + server.url("/ignored") + "\n", variables, tokens,
                                                 {server.certificateFile(), ""});
    const AccountSessionService subject{AccountSessionService::defaultRecordURL(CorvanePaths(home.path())), client, tokens};

    EXPECT_EQ(subject.signIn("a@x.test", "code"), (AccountRecord{"acct_9", "a@x.test"}));
    EXPECT_EQ(tokens->load({SecureTokenKind::account, "a@x.test", "auth"}), "tok \"9\"");
    (void)subject.requestAccountDataDeletion();

    const auto logged = server.requests();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].path, "/v1/account/sign-in");
    EXPECT_EQ(logged[0].header("Authorization"), std::nullopt);
    // Bodies are compared as parsed JSON, so key order and spacing on the wire do not matter.
    EXPECT_EQ(nlohmann::json::parse(logged[0].body), nlohmann::json({{"email", "a@x.test"}, {"authorizationCode", "code"}}));
    EXPECT_EQ(logged[1].path, "/v1/privacy/delete-account-data");
    EXPECT_EQ(logged[1].header("Authorization"), "Bearer tok \"9\"");
    EXPECT_EQ(nlohmann::json::parse(logged[1].body), nlohmann::json({{"accountID", "acct_9"}}));
    EXPECT_EQ(subject.loadRecord(), AccountRecord{});
    EXPECT_EQ(tokens->load({SecureTokenKind::account, "a@x.test", "auth"}), std::nullopt);

    // A typed address whose host is not configured is refused before anything is built.
    EXPECT_EQ(backendErrorOf([&] { (void)makeAccountBackendClient(server.url("/"), {}, tokens); }),
              BackendClientError::disallowedBackendHost("127.0.0.1"));
}

TEST(AccountSessionOverLoopback, ASignInRedirectedElsewhereIsRejectedAndNotFollowed) {
    testing::LoopbackHttpsServer server;
    testing::TempDir home;
    // The body would make a valid sign-in, so the 302 status alone must cause the refusal.
    testing::ScriptedAnswer moved{302, R"({"accountID":"acct_9","accessToken":"tok"})"};
    // The target is this same server under another host name, and that name is on the allowed list
    // below. A client that followed the redirect would get through and leave a second request in
    // the log, which is what the count of 1 rules out.
    moved.headers = {{"Location", "https://localhost:" + std::to_string(server.port()) + "/v1/account/sign-in"}};
    server.script("/v1/account/sign-in", moved);
    auto tokens = std::make_shared<InMemoryTokenStore>();
    const auto client = makeAccountBackendClient(server.url("/"), {{"CORVANE_BACKEND_ALLOWED_HOSTS", "127.0.0.1,localhost"}},
                                                 tokens, {server.certificateFile(), ""});
    const AccountSessionService subject{CorvanePaths(home.path()).accountSessionURL(), client, tokens};

    EXPECT_EQ(backendErrorOf([&] { (void)subject.signIn("a@x.test", "code"); }), BackendClientError::transportRejected(302));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(tokens->load({SecureTokenKind::account, "a@x.test", "auth"}), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(subject.recordURL));
}

} // namespace
} // namespace corvane
