// The cloud connections model over a temporary support folder, an in-memory token store and
// scripted clients, and the settings block's presenter: statuses from records and credentials,
// a sign-in that succeeds, times out or cannot save its record (no token may stay behind), a
// disconnection, a model released while its sign-in runs, the open instructions, the review's
// state, and the texts, tones and controls of every status.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"
#include "CorvaneApp/Cloud/CloudSettingsPresenter.hpp"
#include "Cloud/CloudLoopbackBrowser.hpp"
#include "CorvaneCore/Cloud/CloudClientFactory.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Cloud/ScriptedCloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

// Equals the initial value of the fixture's clockSeconds, so a record stamped by the model's clock
// compares equal to one built from this constant. Changing only one of the two breaks the expected
// connectedAt and lastSyncAt of the sign-in test.
const Date kCloudNow = dateFromUnixSeconds(1'800'000'000);

// The scripted client and the assertions both address the token store through this descriptor, so
// a check on it sees exactly what a sign-in stored. The middle value is also what the successful
// sign-in test expects as the saved record's tokenReference.
SecureTokenDescriptor cloudTestTokens(CloudProvider provider) {
    return {SecureTokenKind::cloudProvider, "oauth-tokens", std::string(slug(provider))};
}

// A client whose sign-in stores a token and answers as scripted, optionally held until released.
class ScriptedCloudClient final : public CloudProviderClient {
public:
    // Shared by the fixture and the clients the factory builds, because a test never gets hold of
    // the client the model uses. The authorizing thread reads failure and info, so a test must set
    // them before it calls connect; the counters are atomic because the client's calls may run on
    // another thread than the assertions.
    struct Script {
        std::mutex mutex;
        std::condition_variable released;
        bool holding = false;
        std::optional<CloudProviderClientError> failure;
        CloudAccountInfo info;
        std::atomic<int> authorizations{0};
        std::atomic<int> revocations{0};

        // Clears the flag under the mutex, so a waiting authorize cannot test the flag, miss the
        // notification and then sleep forever.
        void release() {
            const std::lock_guard lock(mutex);
            holding = false;
            released.notify_all();
        }
    };

    ScriptedCloudClient(CloudProvider provider, std::shared_ptr<Script> script, std::shared_ptr<SecureTokenStoring> tokens)
        : provider_(provider), script_(std::move(script)), tokens_(std::move(tokens)) {}

    CloudProvider provider() const override { return provider_; }
    bool isConfigured() const override { return true; }
    bool isConnected() const override { return tokens_->load(cloudTestTokens(provider_)).has_value(); }
    // Blocks the calling thread while the script is holding, so it must not run on the thread that
    // will call release. A scripted failure throws before the token is saved, while a normal
    // return leaves the token in the store already. A record save that fails afterwards therefore
    // leaves a token for the model to remove. The provider is filled in last because one script
    // serves clients of different providers.
    CloudAccountInfo authorize() override {
        ++script_->authorizations;
        std::unique_lock lock(script_->mutex);
        script_->released.wait(lock, [this] { return !script_->holding; });
        if (script_->failure) throw *script_->failure;
        tokens_->save("{\"access_token\":\"t\"}", cloudTestTokens(provider_));
        auto info = script_->info;
        info.provider = provider_;
        return info;
    }
    // Removes the token as well as counting, so the count tells a revocation through a client from
    // a disconnection that found no client and cleared the token another way.
    void revoke() override {
        ++script_->revocations;
        tokens_->deleteToken(cloudTestTokens(provider_));
    }
    CloudFilePage listFiles(const std::optional<std::string>&) override { throw CloudProviderClientError::notAuthorized(); }
    CloudDeletionOutcome deleteFiles(const std::vector<std::string>&, const CloudDeletionConfirmation&) override {
        throw CloudProviderClientError::notAuthorized();
    }
    CloudAccountInfo accountInfo() override { return script_->info; }

private:
    CloudProvider provider_;
    std::shared_ptr<Script> script_;
    std::shared_ptr<SecureTokenStoring> tokens_;
};

// Tests keep their models in local variables, so a model is destroyed before these members. That
// order matters because the model's clock and factory closures capture the fixture by pointer.
class CloudConnectionsTest : public ::testing::Test {
protected:
    corvane::testing::TempDir home;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<ScriptedCloudClient::Script> script = std::make_shared<ScriptedCloudClient::Script>();
    // Read afresh at each call of the model's clock, so adding seconds ages the shown times
    // without building a new model.
    std::atomic<long long> clockSeconds{1'800'000'000};
    std::atomic<int> clientsBuilt{0};
    // Checked on each factory call rather than when the model is built, so a test can withdraw the
    // clients from a model that already exists.
    bool factoryYieldsNone = false;

    // Gives each listed provider a client id made from its slug, such as "client-dropbox". A
    // provider with an entry but no record reads as disconnected, one with neither as
    // notConfigured; the default argument therefore configures none.
    CloudProviderConfiguration configuration(std::set<CloudProvider> configured = {}) const {
        CloudProviderConfiguration c;
        for (const auto provider : configured) c.credentials[provider] = {"client-" + std::string(slug(provider)), {}};
        return c;
    }

    // Builds a new store over the same folder and tokens at each call, so assertions check what
    // was persisted and not what a model holds in memory.
    CloudConnectionStore store() const { return CloudConnectionStore(home.path(), *tokens); }

    // An empty directory means the temporary home; the failing save test passes another one. The
    // fixed locale, time zone and platform terms keep texts such as "Synced 2 hr. ago" the same on
    // every machine.
    std::unique_ptr<CloudConnectionsViewModel> makeModel(CloudProviderConfiguration c,
                                                         std::filesystem::path directory = {}) {
        CloudConnectionsPresentation presentation;
        presentation.clock = [this] { return dateFromUnixSeconds(clockSeconds.load()); };
        presentation.formatting = {"en_US", "UTC"};
        presentation.terms = PlatformTerms(HomeLayoutKind::macOS);
        auto factory = [this](CloudProvider provider,
                              const CloudProviderConfiguration&) -> std::shared_ptr<CloudProviderClient> {
            // iCloud Drive never gets a client, matching the standard factory, whatever the flag
            // says.
            if (factoryYieldsNone || provider == CloudProvider::iCloudDrive) return nullptr;
            ++clientsBuilt;
            return std::make_shared<ScriptedCloudClient>(provider, script, tokens);
        };
        return std::make_unique<CloudConnectionsViewModel>(
            std::move(c), CloudConnectionStoreLocation{directory.empty() ? home.path() : directory, tokens}, factory,
            presentation);
    }

    static CloudConnectionState record(CloudProvider provider, std::optional<std::string> email,
                                       std::optional<Date> lastSync) {
        CloudConnectionState state;
        state.provider = provider;
        state.accountEmail = std::move(email);
        state.scopes = {"files.metadata.read"};
        state.connectedAt = kCloudNow;
        state.lastSyncAt = lastSync;
        return state;
    }

    // Runs the event loop until the model publishes a change that leaves `provider` off
    // `connecting`; false when that never came.
    static bool waitUntilSettled(CloudConnectionsViewModel& model, CloudProvider provider) {
        // A sign-in can settle inside connect itself, as it does when no client can be built. Its
        // change has then already been published, and waiting for another would run until the
        // guard fires.
        if (model.status(provider).kind != CloudProviderStatus::Kind::connecting) return true;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The loop is the connection's context object, so the connection ends with it and the
        // lambda cannot run later with dangling references to these locals.
        QObject::connect(&model, &CloudConnectionsViewModel::changed, &loop, [&] {
            if (model.status(provider).kind != CloudProviderStatus::Kind::connecting) loop.quit();
        });
        guard.start(30'000);
        loop.exec();
        // A change that quits the loop leaves the guard running, which gives true. A single-shot
        // timer is no longer active once it has fired, so after 30 seconds without a suitable
        // change the result is false.
        return guard.isActive();
    }

    // Runs the event loop until the model's next change.
    static bool waitForChange(CloudConnectionsViewModel& model) {
        // Has no early return, so it suits waits where the status alone cannot show that the task
        // has finished. Call it before events are processed elsewhere, since a change published
        // earlier is not seen and the wait would end in a time-out.
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&model, &CloudConnectionsViewModel::changed, &loop, &QEventLoop::quit);
        guard.start(30'000);
        loop.exec();
        return guard.isActive();
    }

    // Rows come in the order Dropbox, Google Drive, OneDrive, so index 2 is OneDrive. QList's
    // value returns a default for an index out of range, so a missing row yields an empty map and
    // a failed comparison instead of a crash.
    static QVariantMap row(const CloudConnectionsViewModel& model, int index) {
        return model.block().value(QStringLiteral("rows")).toList().value(index).toMap();
    }
};

// No token is stored for any provider here, so Dropbox counts as connected on the strength of its
// record alone, even without credentials.
TEST_F(CloudConnectionsTest, StatusesFollowTheSavedRecordsThenTheCredentials) {
    // Dropbox: a record but no credentials; Google Drive: credentials only; OneDrive: neither.
    store().save(record(CloudProvider::dropbox, std::nullopt, std::nullopt));
    const auto model = makeModel(configuration({CloudProvider::googleDrive}));

    struct Case { CloudProvider provider; CloudProviderStatus::Kind kind; const char* pill; const char* detail; };
    const std::vector<Case> cases{
        {CloudProvider::dropbox, CloudProviderStatus::Kind::connected, "Connected", "Connected to Dropbox."},
        {CloudProvider::googleDrive, CloudProviderStatus::Kind::disconnected, "Not connected",
         "Credentials ready. Connect to list and review files in this account."},
        {CloudProvider::oneDrive, CloudProviderStatus::Kind::notConfigured, "Not configured",
         "No API credentials found for Microsoft OneDrive. Open Setup help for the exact keys."},
    };
    const auto rows = model->block().value(QStringLiteral("rows")).toList();
    // Has to be an ASSERT, because the loop below indexes rows by the position of each case.
    ASSERT_EQ(rows.size(), qsizetype(cases.size())) << "one row per REST provider, no iCloud Drive row";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(model->status(c.provider).kind, c.kind) << title(c.provider);
        const auto shown = rows[qsizetype(i)].toMap();
        EXPECT_EQ(shown.value("title").toString().toStdString(), title(c.provider));
        EXPECT_EQ(shown.value("pillText").toString(), c.pill);
        EXPECT_EQ(shown.value("detail").toString(), c.detail);
    }
    EXPECT_EQ(model->status(CloudProvider::dropbox).record, store().connection(CloudProvider::dropbox));
    EXPECT_FALSE(model->statuses().contains(CloudProvider::iCloudDrive));
    // A provider absent from the status map reads as disconnected, so asking for iCloud Drive is
    // allowed and gives a plain default.
    EXPECT_EQ(model->status(CloudProvider::iCloudDrive), CloudProviderStatus::disconnected());

    // An unreadable connection file counts as no records.
    home.write(CloudConnectionStore::fileName, "{not json");
    // The refresh reads the file again. Dropbox loses its record, and having no credentials either
    // it drops to notConfigured rather than to disconnected.
    model->refresh();
    EXPECT_EQ(model->status(CloudProvider::dropbox), CloudProviderStatus::notConfigured());
}

TEST_F(CloudConnectionsTest, ASuccessfulSignInSavesTheRecordAndShowsTheAccount) {
    script->info.email = "a@x.test";
    script->info.usedBytes = 1'000;
    script->info.quotaBytes = 2'000;
    const auto model = makeModel(configuration({CloudProvider::dropbox}));
    // Returns while the status is still connecting, and the outcome arrives only through the event
    // loop. The two checks below therefore hold even though the script does not hold the client
    // back.
    model->connect(CloudProvider::dropbox);
    EXPECT_EQ(row(*model, 0).value("pillText").toString(), QString::fromUtf8("Connecting\u2026"));
    EXPECT_TRUE(row(*model, 0).value("showsProgress").toBool());
    ASSERT_TRUE(waitUntilSettled(*model, CloudProvider::dropbox));

    CloudConnectionState expected;
    expected.provider = CloudProvider::dropbox;
    expected.accountEmail = "a@x.test";
    // The scopes come from the Dropbox client's own list, since the scripted account info sets
    // none. Both dates come from the model's clock, and the quota fields from the account info.
    expected.scopes = DropboxClient::scopes();
    expected.connectedAt = kCloudNow;
    expected.lastSyncAt = kCloudNow;
    expected.tokenReference = "oauth-tokens";
    expected.quotaUsedBytes = 1'000;
    expected.quotaTotalBytes = 2'000;
    EXPECT_EQ(model->status(CloudProvider::dropbox), CloudProviderStatus::connected(expected));
    EXPECT_EQ(store().connection(CloudProvider::dropbox), expected);
    EXPECT_TRUE(tokens->load(cloudTestTokens(CloudProvider::dropbox)).has_value());

    // The row text is worked out from the clock on each read, with no refresh. The clock goes from
    // 1'800'000'000 to 1'800'007'200 while lastSyncAt stays, and the difference of 7'200 seconds
    // reads as two hours.
    clockSeconds += 2 * 3'600;
    EXPECT_EQ(row(*model, 0).value("detail").toString(), QString::fromUtf8("a@x.test \u00b7 Synced 2 hr. ago"));
}

// The cases fail on either side of the token save. The time-out throws before a token exists,
// while in the other case the client has stored its token and only then does writing the record
// fail, so the model has to take the token back out.
TEST_F(CloudConnectionsTest, FailedSignInsShowTheErrorAndLeaveNoRecordOrToken) {
    struct Case {
        const char* name;
        bool blockStore; // the support folder path runs through a file, so the save fails
        std::optional<CloudProviderClientError> failure;
        const char* text; // empty: the write error's own text
    };
    const std::vector<Case> cases{
        {"time-out", false, CloudProviderClientError::authorizationTimedOut(),
         "Authorization timed out before the provider redirected back."},
        {"save fails", true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script->failure = c.failure;
        // The write returns the path of a regular file, and "Corvane" is appended beneath it. No
        // directory can be created under a file, so saving the record there fails without any
        // change of permissions.
        const auto directory = c.blockStore ? home.write(std::string("blocker-") + c.name) / "Corvane" : home.path();
        const auto model = makeModel(configuration({CloudProvider::dropbox}), directory);
        model->connect(CloudProvider::dropbox);
        ASSERT_TRUE(waitUntilSettled(*model, CloudProvider::dropbox));
        const auto status = model->status(CloudProvider::dropbox);
        EXPECT_EQ(status.kind, CloudProviderStatus::Kind::error);
        // The wording of a write error depends on the system, so that case only requires some
        // text, and that the row shows the same text.
        if (*c.text) {
            EXPECT_EQ(status.errorText, c.text);
        }
        EXPECT_FALSE(status.errorText.empty());
        EXPECT_EQ(row(*model, 0).value("pillText").toString(), "Error");
        EXPECT_EQ(row(*model, 0).value("detail").toString().toStdString(), status.errorText);
        EXPECT_EQ(row(*model, 0).value("buttons").toList().value(0).toMap().value("action").toString(), "connect");
        EXPECT_FALSE(tokens->load(cloudTestTokens(CloudProvider::dropbox)).has_value()) << "no token left behind";
        EXPECT_FALSE(CloudConnectionStore(directory, *tokens).connection(CloudProvider::dropbox));
        // An error lives only in the model. A refresh derives the status again from the missing
        // record and the present credentials, which gives disconnected.
        model->refresh();
        EXPECT_EQ(model->status(CloudProvider::dropbox), CloudProviderStatus::disconnected());
    }

    // With no client there is no task to wait for: connect sets the error before it returns, so
    // the check follows without running the event loop.
    factoryYieldsNone = true;
    const auto model = makeModel(configuration({CloudProvider::dropbox}));
    model->connect(CloudProvider::dropbox);
    EXPECT_EQ(model->status(CloudProvider::dropbox),
              CloudProviderStatus::error("No client could be created. Check the credential configuration."));
}

TEST_F(CloudConnectionsTest, DisconnectRevokesAndRemovesTheRecordAndTokens) {
    store().save(record(CloudProvider::googleDrive, "a@x.test", kCloudNow));
    tokens->save("t", cloudTestTokens(CloudProvider::googleDrive));
    const auto model = makeModel(configuration({CloudProvider::googleDrive}));
    model->disconnect(CloudProvider::googleDrive);
    EXPECT_EQ(model->status(CloudProvider::googleDrive).kind, CloudProviderStatus::Kind::connected)
        << "no intermediate status";
    // Revocation finishes through the event loop, which is why the status above is still
    // connected. Only after this change may the record, the token and the count be checked.
    ASSERT_TRUE(waitForChange(*model));
    EXPECT_EQ(script->revocations.load(), 1);
    EXPECT_EQ(model->status(CloudProvider::googleDrive), CloudProviderStatus::disconnected());
    EXPECT_FALSE(store().connection(CloudProvider::googleDrive));
    EXPECT_FALSE(tokens->load(cloudTestTokens(CloudProvider::googleDrive)));

    // Without a client the record goes at once, and the status follows the configuration.
    store().save(record(CloudProvider::oneDrive, std::nullopt, std::nullopt));
    // No client is left to delete this token, so its absence below shows that the model clears the
    // store itself.
    tokens->save("t", cloudTestTokens(CloudProvider::oneDrive));
    model->refresh();
    factoryYieldsNone = true;
    model->disconnect(CloudProvider::oneDrive);
    EXPECT_EQ(model->status(CloudProvider::oneDrive), CloudProviderStatus::notConfigured());
    EXPECT_FALSE(store().connection(CloudProvider::oneDrive));
    EXPECT_FALSE(tokens->load(cloudTestTokens(CloudProvider::oneDrive)));
}

// Holding the script keeps the sign-in unfinished during the refresh. The refresh finds
// credentials but no record yet and replaces connecting with disconnected; the later result still
// overrides that.
TEST_F(CloudConnectionsTest, ARefreshDuringSignInFallsBackAndTheSignInStillDecides) {
    script->holding = true;
    const auto model = makeModel(configuration({CloudProvider::dropbox}));
    model->connect(CloudProvider::dropbox);
    model->refresh();
    EXPECT_EQ(model->status(CloudProvider::dropbox), CloudProviderStatus::disconnected());
    script->release();
    // The status has already left connecting, so waitUntilSettled would return at once, before the
    // sign-in had delivered its result.
    ASSERT_TRUE(waitForChange(*model));
    EXPECT_EQ(model->status(CloudProvider::dropbox).kind, CloudProviderStatus::Kind::connected);
}

TEST_F(CloudConnectionsTest, AModelReleasedDuringSignInStillSavesTheRecord) {
    script->holding = true;
    auto model = makeModel(configuration({CloudProvider::oneDrive}));
    model->connect(CloudProvider::oneDrive);
    // Must come before the reset. The destructor waits for the task, and the scripted authorize
    // wakes only when holding is cleared, so the opposite order would hang.
    script->release();
    model.reset(); // waits for the task; its status goes nowhere
    EXPECT_TRUE(store().connection(CloudProvider::oneDrive));
    // Runs whatever the task queued before the model went away, so a late result that still
    // touched the destroyed model would show up inside this test.
    QCoreApplication::processEvents();
}

TEST_F(CloudConnectionsTest, QuittingCancelsASignInThatWaitsForTheBrowser) {
    // A real client and its loopback listener; the provider's token endpoint is scripted.
    ScriptedCloudHTTPTransport transport(
        {{"POST", "/oauth2/token", {CloudHTTPResponse{200, {}, R"({"access_token":"at","token_type":"bearer"})"}}}});
    std::mutex mutex;
    std::condition_variable opened;
    std::string signInPage;
    auto factory = [&](CloudProvider provider,
                       const CloudProviderConfiguration& c) -> std::shared_ptr<CloudProviderClient> {
        // The receiver is the real loopback listener, but the function that opens the browser only
        // records the page's address and reports success. It takes the mutex because the sign-in
        // may call it from a thread other than the test's.
        return CloudProviderClientFactory::makeClient(provider, c, transport, *tokens, {}, std::nullopt,
                                                      CloudProviderClientCore::defaultReceiverFactory(),
                                                      [&](const std::string& url) {
                                                          const std::lock_guard lock(mutex);
                                                          signInPage = url;
                                                          opened.notify_all();
                                                          return true;
                                                      });
    };
    CloudConnectionsPresentation presentation;
    presentation.formatting = {"en_US", "UTC"};
    auto model = std::make_unique<CloudConnectionsViewModel>(
        configuration({CloudProvider::dropbox}), CloudConnectionStoreLocation{home.path(), tokens}, factory, presentation);
    model->connect(CloudProvider::dropbox);
    {
        std::unique_lock lock(mutex);
        // The predicate covers a page that was recorded before this wait began, when the
        // notification has already passed.
        ASSERT_TRUE(opened.wait_for(lock, std::chrono::seconds(30), [&] { return !signInPage.empty(); }));
    }
    std::string redirect, state;
    for (const auto& [name, value] : cloudQueryItems(splitCloudURL(signInPage).query.value_or(""))) {
        if (name == "redirect_uri") redirect = value.value_or("");
        // The state is sent back unchanged in the callback, so an unanswered request cannot be put
        // down to a state that did not match.
        if (name == "state") state = value.value_or("");
    }
    // Drops the fixed prefix, and stoi stops at the first character that is not a digit: a
    // remainder of "49152/callback" gives 49152.
    const int port = std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()));
    ASSERT_TRUE(testing::loopbackBrowserConnect(port).valid()) << "the sign-in waits for the browser";

    // The browser comes back only once quitting has begun.
    std::string answer;
    std::thread browser([&] {
        // The delay lets the reset below start first. If the destructor merely waited for the
        // browser, this late callback would complete the sign-in, and the checks on the answer,
        // the requests and the token would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        answer = testing::loopbackBrowserGet(port, "/callback?code=c&state=" + state);
    });
    model.reset();
    // The answer is written by the browser thread, so it may be read only after the join.
    browser.join();
    EXPECT_EQ(answer, "") << "the listener closed when the app quit";
    EXPECT_TRUE(transport.requests().empty()) << "no token exchange started";
    EXPECT_FALSE(tokens->load(cloudTestTokens(CloudProvider::dropbox)).has_value()) << "no token stored";
    EXPECT_FALSE(store().connection(CloudProvider::dropbox));
    QCoreApplication::processEvents();
}

TEST_F(CloudConnectionsTest, InstructionsToggleAndSurviveRefreshes) {
    const auto model = makeModel(configuration());
    model->toggleProviderInstructions(QStringLiteral("onedrive"));
    EXPECT_EQ(model->instructionsVisible(), std::set<CloudProvider>{CloudProvider::oneDrive});
    const auto shown = row(*model, 2);
    EXPECT_TRUE(shown.value("showsInstructions").toBool());
    EXPECT_EQ(shown.value("instructions").toStringList().size(),
              qsizetype(CloudProviderConfiguration::setupInstructions(CloudProvider::oneDrive).size()));
    EXPECT_EQ(shown.value("buttons").toList().value(0).toMap().value("accessibilityHint").toString(),
              "Hides the credential setup instructions.");
    model->refresh();
    EXPECT_TRUE(row(*model, 2).value("showsInstructions").toBool());
    model->toggleProviderInstructions(QStringLiteral("onedrive"));
    // An unknown slug is ignored. The call before it has closed OneDrive's instructions again, so
    // the set must still be empty afterwards.
    model->toggleProviderInstructions(QStringLiteral("not-a-provider"));
    EXPECT_TRUE(model->instructionsVisible().empty());
}

TEST_F(CloudConnectionsTest, ReviewKeepsItsProviderAndEachClientIsFresh) {
    const auto model = makeModel(configuration());
    EXPECT_FALSE(model->isReviewPresented());
    EXPECT_EQ(model->reviewProviderSlug(), "");
    model->openReview(QStringLiteral("google-drive"));
    EXPECT_TRUE(model->isReviewPresented());
    EXPECT_EQ(model->reviewProvider(), CloudProvider::googleDrive);
    // The sheet's review is of that provider, and its close button closes the presentation.
    QPointer<RemoteReviewModel> review = qobject_cast<RemoteReviewModel*>(model->reviewObject());
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->provider(), CloudProvider::googleDrive);
    review->close();
    EXPECT_FALSE(model->isReviewPresented());
    EXPECT_EQ(model->reviewObject(), nullptr);
    // The model lets go of the review at once, but the object is deleted later, since close runs
    // inside the review itself. Deferred deletions have to be sent explicitly here, as no event
    // loop is running to handle them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(review.isNull());
    // Closing twice is harmless, and the provider of the last review stays readable after the
    // sheet has gone.
    model->closeReview();
    EXPECT_FALSE(model->isReviewPresented());
    EXPECT_EQ(model->reviewProviderSlug(), "google-drive");
    const auto first = model->makeClient(CloudProvider::googleDrive);
    const auto second = model->makeClient(CloudProvider::googleDrive);
    ASSERT_TRUE(first && second);
    // Both clients are still held here, so different addresses prove two objects and not one
    // reused allocation.
    EXPECT_NE(first, second);
    EXPECT_EQ(model->makeClient(CloudProvider::iCloudDrive), nullptr);
}

// Missing credentials do not stop a client from being built; they show in isConfigured instead. A
// null result is kept for a provider without a REST client.
TEST(CloudStandardClientFactory, BuildsAClientForEveryRestProviderOnly) {
    const auto factory = CloudConnectionsViewModel::standardClientFactory();
    const CloudProviderConfiguration unconfigured;
    for (const auto provider : remoteAPIProviders()) {
        const auto client = factory(provider, unconfigured);
        ASSERT_NE(client, nullptr) << title(provider);
        EXPECT_EQ(client->provider(), provider);
        EXPECT_FALSE(client->isConfigured());
    }
    EXPECT_EQ(factory(CloudProvider::iCloudDrive, unconfigured), nullptr);
}

TEST(CloudSettingsPresenter, EachStatusHasItsPillDetailAndControls) {
    using S = CloudProviderStatus;
    CloudConnectionState withBoth;
    withBoth.provider = CloudProvider::dropbox;
    withBoth.accountEmail = "a@x.test";
    withBoth.lastSyncAt = kCloudNow - std::chrono::minutes(5);
    auto emptyEmail = withBoth;
    // An empty address is to read like a missing one: the detail starts at "Synced", with no
    // leading separator.
    emptyEmail.accountEmail = "";
    auto neither = withBoth;
    neither.accountEmail.reset();
    neither.lastSyncAt.reset();
    struct Case {
        S status;
        const char* pill;
        const char* tone;
        const char* detail;
        std::vector<std::string> actions;
    };
    const std::vector<Case> cases{
        {S::connected(withBoth), "Connected", "brand", "a@x.test \u00b7 Synced 5 min. ago", {"review", "disconnect"}},
        {S::connected(emptyEmail), "Connected", "brand", "Synced 5 min. ago", {"review", "disconnect"}},
        {S::connected(neither), "Connected", "brand", "Connected to Dropbox.", {"review", "disconnect"}},
        {S::connecting(), "Connecting\u2026", "energy",
         "Waiting for the provider sign-in page to redirect back to Corvane\u2026", {}},
        {S::disconnected(), "Not connected", "neutral",
         "Credentials ready. Connect to list and review files in this account.", {"connect"}},
        {S::notConfigured(), "Not configured", "energy",
         "No API credentials found for Dropbox. Open Setup help for the exact keys.", {"setupHelp"}},
        {S::error("Token exchange failed: invalid_grant"), "Error", "danger", "Token exchange failed: invalid_grant",
         {"connect"}},
    };
    for (const auto& c : cases) {
        CloudSettingsInput input;
        // Only Dropbox is given a status. The row order is fixed and Dropbox comes first, so the
        // front row is the one under test in every case.
        input.statuses[CloudProvider::dropbox] = c.status;
        // The presenter takes the time from its input, so lastSyncAt, set five minutes before
        // kCloudNow, always reads as "5 min. ago".
        input.now = kCloudNow;
        const auto p = CloudSettingsPresenter::present(input);
        const auto& shown = p.rows.front();
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(shown.pillText, c.pill);
        EXPECT_EQ(shown.pillTone, c.tone);
        EXPECT_EQ(shown.detail, c.detail);
        std::vector<std::string> actions;
        for (const auto& button : shown.buttons) actions.push_back(button.action);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(shown.showsProgress, c.status.kind == S::Kind::connecting);
    }
}

TEST(CloudSettingsPresenter, RowsControlsAndStatementReadAsWritten) {
    CloudSettingsInput input;
    input.statuses[CloudProvider::oneDrive] = CloudProviderStatus::connected(CloudConnectionState{});
    // Dropbox is left out of the input on purpose. It still gets a row, and its first button below
    // is Connect, so a missing status is shown as disconnected.
    input.statuses[CloudProvider::googleDrive] = CloudProviderStatus::notConfigured();
    const auto p = CloudSettingsPresenter::present(input);
    ASSERT_EQ(p.rows.size(), 3u);
    struct Expect { const char* id; const char* title; const char* symbol; const char* accent; };
    const std::vector<Expect> rows{{"dropbox", "Dropbox", "shippingbox", "sky"},
                                   {"google-drive", "Google Drive", "globe.badge.chevron.backward", "amber"},
                                   {"onedrive", "Microsoft OneDrive", "cloud", "blue"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(p.rows[i].id, rows[i].id);
        EXPECT_EQ(p.rows[i].title, rows[i].title);
        EXPECT_EQ(p.rows[i].symbol, rows[i].symbol);
        EXPECT_EQ(p.rows[i].accent, rows[i].accent);
        EXPECT_EQ(p.rows[i].accessibilityLabel, std::string(rows[i].title) + " connection");
    }
    // Compares the whole button, so a change to its action, its look, its label or either
    // accessibility text fails here.
    EXPECT_EQ(p.rows[0].buttons.front(),
              (CloudSettingsButton{"connect", "primary", "brand", "Connect", "Connect Dropbox",
                                   "Opens the provider sign-in page in your browser and stores the token in your "
                                   "keychain."}));
    EXPECT_EQ(p.rows[1].buttons.front(),
              (CloudSettingsButton{"setupHelp", "quiet", "brand", "Setup help",
                                   "Show setup instructions for Google Drive",
                                   "Shows which environment variables or config file keys to set."}));
    EXPECT_EQ(p.rows[2].buttons[0].accessibilityLabel, "Review Microsoft OneDrive files");
    EXPECT_EQ(p.rows[2].buttons[1].accessibilityHint,
              "Removes the stored token and connection record for Microsoft OneDrive.");
    EXPECT_EQ(p.statementFootnote,
              "Deletions go to Google Drive trash, the OneDrive recycle bin, or Dropbox's time-limited recovery "
              "window, depending on the provider. Tokens are stored in your macOS keychain; connection metadata is "
              "stored locally in Application Support.");

    // The platform terms change the words for the token store and the data folder. The input's
    // default terms gave the macOS wording above, and here only the part of the footnote that
    // differs is searched for.
    input.terms = PlatformTerms(HomeLayoutKind::freedesktop);
    const auto freedesktop = CloudSettingsPresenter::present(input);
    EXPECT_NE(freedesktop.statementFootnote.find("your system keyring (Secret Service); connection metadata is stored "
                                           "locally in your data folder."),
              std::string::npos);
}

} // namespace
} // namespace corvane::app
