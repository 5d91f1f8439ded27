// The cloud connections block in its snapshot states, light and dark, over the real connections
// model with scripted clients: a connected, a ready and an unconfigured provider with its setup
// help open; a sign-in under way; a failed sign-in; and the store edition, where the settings
// screen shows no block. Each capture is written as <state>-<appearance>.png and its visible texts
// must equal the text fixture of that name. The controls must reach the model, and outside text
// must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "RenderSupport.hpp"
#include "Support/TempDir.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// Serves both as the model's clock and as the base of the stored dates, so relative texts such as
// "Synced 2 hr. ago" come out the same on whatever day the tests run.
const long long kCloudRenderNow = 1'800'000'000;

// A sign-in held until released, then failing as scripted or succeeding for "a@x.test".
struct CloudRenderScript {
    // authorize() reads `holding` and `failure` under this mutex. The tests set both before they
    // start a sign-in, so the call sees the script complete.
    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    std::optional<CloudProviderClientError> failure;
    // Atomic because revoke() counts without taking the mutex, while a test polls the model and
    // then reads the number.
    std::atomic<int> revocations{0};

    void release() {
        // Clearing the flag under the mutex keeps a waiter from checking it, finding it still set
        // and then sleeping through the notification.
        const std::lock_guard lock(mutex);
        holding = false;
        released.notify_all();
    }
};

class CloudRenderClient final : public CloudProviderClient {
public:
    // The clients of one stage share one script, so a single flag steers a sign-in at whichever
    // provider is clicked, and revocations are summed over the providers.
    CloudRenderClient(CloudProvider provider, std::shared_ptr<CloudRenderScript> script)
        : provider_(provider), script_(std::move(script)) {}
    CloudProvider provider() const override { return provider_; }
    bool isConfigured() const override { return true; }
    // Stays false even after a successful authorize(), so a row that shows as connected must get
    // that from the saved record or from the sign-in's result.
    bool isConnected() const override { return false; }
    CloudAccountInfo authorize() override {
        std::unique_lock lock(script_->mutex);
        // Returns at once when nothing is held. The predicate also covers a release that comes
        // before the wait, and spurious wake-ups.
        script_->released.wait(lock, [this] { return !script_->holding; });
        // Checked after the wait, so a sign-in that is both held and scripted to fail stays under
        // way until release() and fails then.
        if (script_->failure) throw *script_->failure;
        return {provider_, "a@x.test", std::nullopt, std::nullopt, std::nullopt};
    }
    void revoke() override { ++script_->revocations; }
    CloudFilePage listFiles(const std::optional<std::string>&) override { throw CloudProviderClientError::notAuthorized(); }
    CloudDeletionOutcome deleteFiles(const std::vector<std::string>&, const CloudDeletionConfirmation&) override {
        throw CloudProviderClientError::notAuthorized();
    }
    CloudAccountInfo accountInfo() override { return {}; }

private:
    CloudProvider provider_;
    std::shared_ptr<CloudRenderScript> script_;
};

// A model over a temporary support folder: Dropbox connected as `a@x.test` two hours ago when
// `connected`, Dropbox and Google Drive configured, OneDrive not.
struct CloudStage {
    // Declared first and therefore destroyed last: the support folder outlives the token store,
    // the script and the model built over it.
    testing::TempDir home;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<CloudRenderScript> script = std::make_shared<CloudRenderScript>();
    std::unique_ptr<CloudConnectionsViewModel> model;

    // The address is a parameter so that a test can put markup into it and check that the row
    // shows it literally.
    explicit CloudStage(bool connected, std::string email = "a@x.test") {
        if (connected) {
            CloudConnectionState record;
            record.provider = CloudProvider::dropbox;
            record.accountEmail = std::move(email);
            // Connected a day (86,400 seconds) before the fixed clock but synced 7,200 seconds
            // before it; the row's "Synced 2 hr. ago" comes from the second date.
            record.connectedAt = dateFromUnixSeconds(kCloudRenderNow - 86'400);
            record.lastSyncAt = dateFromUnixSeconds(kCloudRenderNow - 2 * 3'600);
            // Saved before the model below is built over the same folder and token store, so the
            // model starts with Dropbox connected and no sign-in has to run.
            CloudConnectionStore(home.path(), *tokens).save(record);
        }
        CloudProviderConfiguration configuration;
        // Two providers get an application id. OneDrive gets no entry, which is what makes its row
        // unconfigured and gives it the setup help.
        configuration.credentials[CloudProvider::dropbox] = {"dropbox-app", std::nullopt};
        configuration.credentials[CloudProvider::googleDrive] = {"google-app", std::nullopt};
        CloudConnectionsPresentation presentation;
        presentation.clock = [] { return dateFromUnixSeconds(kCloudRenderNow); };
        // Fixed locale and time zone, so the texts compared with the fixtures do not follow the
        // machine's settings.
        presentation.formatting = {"en_US", "UTC"};
        presentation.terms = PlatformTerms(HomeLayoutKind::freedesktop);
        // Captures a copy of the shared pointer rather than the stage, so the factory and the
        // clients it makes keep the script alive by themselves.
        auto factory = [script = script](CloudProvider provider,
                                         const CloudProviderConfiguration&) -> std::shared_ptr<CloudProviderClient> {
            if (provider == CloudProvider::iCloudDrive) return nullptr;
            return std::make_shared<CloudRenderClient>(provider, script);
        };
        model = std::make_unique<CloudConnectionsViewModel>(
            configuration, CloudConnectionStoreLocation{home.path(), tokens}, factory, presentation);
    }
    ~CloudStage() {
        // The "cloud-connecting" state ends with authorize() still waiting. Releasing it before
        // the model is reset lets that call return instead of blocking for good.
        script->release();
        model.reset();
    }

    // Polls for about ten seconds at most (2000 waits of 5 ms). qWait() runs the event loop, so a
    // result posted to this thread can arrive meanwhile. It returns true at once if no sign-in is
    // under way, so start the sign-in first; false means it is still connecting.
    bool settle(CloudProvider provider) {
        for (int i = 0; i < 2000 && model->status(provider).kind == CloudProviderStatus::Kind::connecting; ++i) {
            QTest::qWait(5);
        }
        return model->status(provider).kind != CloudProviderStatus::Kind::connecting;
    }
};

void cloudSettle(RenderedScene& scene) {
    // Five rounds of at least 10 ms each, so that work one event queues for a later one, such as
    // bindings and layout, is done before anything is grabbed or looked up.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    scene.parkPointer();
}

// Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves this function but not
// the test that called it.
void cloudCapture(RenderedScene& scene, const QString& name) {
    cloudSettle(scene);
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    // With the variable unset or empty no picture is written, and the comparison of the texts
    // below still runs.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem(), ui::testing::TextItems::textAndTextEdits);
    ui::testing::expectTextFixture("CORVANE_CLOUD_FIXTURES", "CORVANE_UPDATE_CLOUD_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

void cloudClick(RenderedScene& scene, const QString& name) {
    // A status change rebuilds the rows: draw a frame first, so the new rows are laid out.
    scene.grab(false);
    QQuickItem* item = ui::testing::findVisibleItem(scene.window()->contentItem(), name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    // Clicks the item's centre, mapped from its own coordinates to the scene's, so the event takes
    // the same route as a user's click instead of calling a handler directly.
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    cloudSettle(scene);
}

// Sets the stage up as the state names it; returns whether the edition shows the block.
bool cloudPrepare(const std::string& state, CloudStage& stage) {
    if (state == "cloud-block") stage.model->toggleInstructions(CloudProvider::oneDrive);
    if (state == "cloud-connecting") {
        // Set before connect(); otherwise the sign-in could finish before the capture. This state
        // must not call settle(), which would wait out its whole limit.
        stage.script->holding = true;
        stage.model->connect(CloudProvider::dropbox);
    }
    if (state == "cloud-error") {
        // The failure has to be in place before connect(), because authorize() reads it as soon as
        // it runs. Settling afterwards makes sure the capture shows the error and not the
        // progress.
        stage.script->failure = CloudProviderClientError::authorizationTimedOut();
        stage.model->connect(CloudProvider::dropbox);
        EXPECT_TRUE(stage.settle(CloudProvider::dropbox));
    }
    SettingsInput input;
    // The store state changes nothing in the model. It differs by the distribution policy alone,
    // from which the settings presenter decides whether the block is shown.
    if (state == "cloud-store") input.policy = CorvaneDistributionPolicy(CorvaneDistributionPolicy::appStoreFreeChannel);
    return SettingsFramePresenter::present(input).showsCloud;
}

struct CloudCase {
    const char* state;
    const char* appearance;
};

class CloudBlockRender : public ::testing::TestWithParam<CloudCase> {};

TEST_P(CloudBlockRender, MatchesItsFixture) {
    const auto& c = GetParam();
    // Only "cloud-block" starts with Dropbox connected; the sign-in states need it disconnected.
    // The stage is declared before the scene, so the scene, which holds a plain pointer to the
    // model, is destroyed first.
    CloudStage stage(std::string(c.state) == "cloud-block");
    const bool shows = cloudPrepare(c.state, stage);
    RenderedScene scene(QStringLiteral("cloud"), QString::fromLatin1(c.appearance),
                        {{QStringLiteral("cloudModel"), QVariant::fromValue<QObject*>(stage.model.get())},
                         {QStringLiteral("showsCloud"), shows}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    cloudCapture(scene, QStringLiteral("%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

// Expands to two parameters, so the four states below give eight tests.
#define CLOUD_BOTH(state) CloudCase{state, "light"}, CloudCase{state, "dark"}

INSTANTIATE_TEST_SUITE_P(States, CloudBlockRender,
                         ::testing::Values(CLOUD_BOTH("cloud-block"), CLOUD_BOTH("cloud-connecting"),
                                           CLOUD_BOTH("cloud-error"), CLOUD_BOTH("cloud-store")),
                         [](const ::testing::TestParamInfo<CloudCase>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "cloud-block" with "light" becomes "cloud_block_light".
                             std::string name = std::string(info.param.state) + "_" + info.param.appearance;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(CloudBlockRenderControls, EveryControlReachesTheModel) {
    CloudStage stage(true, "<b>a@x.test</b>");
    RenderedScene scene(QStringLiteral("cloud"), QStringLiteral("light"),
                        {{QStringLiteral("cloudModel"), QVariant::fromValue<QObject*>(stage.model.get())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    cloudSettle(scene);

    QQuickItem* detail = ui::testing::findVisibleItem(scene.item(QStringLiteral("cloudRow_dropbox")), QStringLiteral("cloudRowDetail"));
    ASSERT_NE(detail, nullptr);
    // The tags must appear as typed: an address read as rich text would lose them and turn bold.
    EXPECT_EQ(detail->property("text").toString(), QString::fromUtf8("<b>a@x.test</b> \u00b7 Synced 2 hr. ago"));
    EXPECT_EQ(detail->property("textFormat").toInt(), 0); // Text.PlainText

    cloudClick(scene, QStringLiteral("cloudButton_onedrive_setupHelp"));
    EXPECT_EQ(stage.model->instructionsVisible(), std::set<CloudProvider>{CloudProvider::oneDrive});
    EXPECT_NE(ui::testing::findVisibleItem(scene.item(QStringLiteral("cloudRow_onedrive")), QStringLiteral("cloudInstructions")), nullptr);

    cloudClick(scene, QStringLiteral("cloudButton_dropbox_review"));
    EXPECT_TRUE(stage.model->isReviewPresented());
    EXPECT_EQ(stage.model->reviewProvider(), CloudProvider::dropbox);
    // The review sheet opens over the block, modal; Escape hands closing back to the model.
    QTest::qWait(50);
    QQuickItem* sheetLoader = ui::testing::findVisibleItem(scene.window()->contentItem(), QStringLiteral("cloudReviewSheet"));
    ASSERT_NE(sheetLoader, nullptr);
    // The visible item found by name is a loader; the sheet itself is the object in its `item`
    // property.
    QObject* sheet = qvariant_cast<QObject*>(sheetLoader->property("item"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("cloudRemoteReview"));
    EXPECT_EQ(qvariant_cast<QObject*>(sheet->property("review")), stage.model->reviewObject());
    QTest::keyClick(scene.window(), Qt::Key_Escape);
    for (int i = 0; i < 200 && stage.model->isReviewPresented(); ++i) QTest::qWait(5);
    EXPECT_FALSE(stage.model->isReviewPresented());
    // Extra time after the model reports the review closed, before the next click goes to the
    // block that the modal sheet covered.
    QTest::qWait(350);

    // Holds the sign-in before the click, so that the connecting status and the row's progress can
    // be checked without a race.
    stage.script->holding = true;
    cloudClick(scene, QStringLiteral("cloudButton_google-drive_connect"));
    EXPECT_EQ(stage.model->status(CloudProvider::googleDrive), CloudProviderStatus::connecting());
    EXPECT_NE(ui::testing::findVisibleItem(scene.item(QStringLiteral("cloudRow_google-drive")), QStringLiteral("cloudRowProgress")), nullptr);
    stage.script->release();
    ASSERT_TRUE(stage.settle(CloudProvider::googleDrive));
    EXPECT_EQ(stage.model->status(CloudProvider::googleDrive).kind, CloudProviderStatus::Kind::connected);

    cloudClick(scene, QStringLiteral("cloudButton_dropbox_disconnect"));
    // Disconnecting may finish after the click returns, so this waits up to about ten seconds for
    // the status to leave `connected`.
    for (int i = 0; i < 2000 && stage.model->status(CloudProvider::dropbox).kind == CloudProviderStatus::Kind::connected;
         ++i) {
        QTest::qWait(5);
    }
    // The count is shared by the clients of all providers, so exactly one also shows that the
    // Google Drive sign-in was not revoked.
    EXPECT_EQ(stage.script->revocations.load(), 1);
    EXPECT_EQ(stage.model->status(CloudProvider::dropbox), CloudProviderStatus::disconnected());

    // Removes the record through a second store over the same folder and tokens, without telling
    // the model. The row can turn disconnected only if the refresh button makes the model read the
    // store again.
    CloudConnectionStore(stage.home.path(), *stage.tokens).remove(CloudProvider::googleDrive);
    cloudClick(scene, QStringLiteral("cloudRefresh"));
    EXPECT_EQ(stage.model->status(CloudProvider::googleDrive), CloudProviderStatus::disconnected());
}

} // namespace
} // namespace corvane::app
