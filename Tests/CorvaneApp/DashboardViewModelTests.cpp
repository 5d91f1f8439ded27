// The dashboard's value (`Screens.dashboard`) over the real view model: built from what the view model publishes, rebuilt when a
// scan ends, announced once per burst of changes, and always current when read.

#include "CorvaneApp/DashboardScreen/DashboardPublisher.hpp"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// One safe cache finding per run, of its module.
class DashboardScriptedScanner final : public VellScanModuleScanning {
public:
    explicit DashboardScriptedScanner(CorvaneModule module) : module_(module) {}

    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&,
                              const VellScanLiveProgressHandler&) const override {
        ScanCandidate candidate;
        candidate.module = module_;
        candidate.kind = CandidateKind::userCache;
        candidate.displayName = "cache";
        candidate.path = "~/Library/Caches/" + std::string(toString(module_));
        candidate.sizeBytes = 2000;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::moveToTrash;
        return {{candidate}, {}};
    }

private:
    CorvaneModule module_;
};

struct DashboardViewModelTest : ::testing::Test {
    corvane::testing::TempDir home;

    std::unique_ptr<CorvaneViewModel> makeModel(std::function<Date()> clock = {}) {
        auto engine = std::make_shared<VellScanEngine>();
        engine->cleanScanner = std::make_shared<DashboardScriptedScanner>(CorvaneModule::clean);
        engine->fileScanner = std::make_shared<DashboardScriptedScanner>(CorvaneModule::files);
        ViewModelContext context;
        context.paths = CorvanePaths(home.path());
        context.engine = std::move(engine);
        context.clock = std::move(clock);
        auto model = std::make_unique<CorvaneViewModel>(std::move(context));
        // From the published start-up readiness on.
        EXPECT_TRUE(vmtest::OperationsFixture::waitForReadiness(*model));
        QCoreApplication::processEvents(); // what the start-up readiness queued
        return model;
    }

    static bool waitForScanEnd(CorvaneViewModel& model) {
        if (!model.isScanning()) return true;
        QEventLoop loop;
        QObject::connect(&model, &CorvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        return !model.isScanning();
    }
};

TEST_F(DashboardViewModelTest, FollowsTheScanFromFirstRunToResults) {
    auto model = makeModel();
    const AppScreens screens(*model);
    QVariantMap dashboard = screens.dashboard();
    EXPECT_EQ(dashboard.value("headline").toString(), "Ready for a first scan.");
    EXPECT_EQ(dashboard.value("heroEyebrow").toString(), "RIDEV EDOZ");
    const QVariantList buttons = dashboard.value("buttons").toList();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].toMap().value("action").toString(), "runScan");
    EXPECT_EQ(dashboard.value("careTiles").toList().size(), 11);

    // While the scan runs, the value read is already the running one.
    model->runVellScan();
    ASSERT_TRUE(model->isScanning());
    EXPECT_EQ(screens.dashboard().value("heroEyebrow").toString(), "VELLSCAN IN PROGRESS");
    ASSERT_TRUE(waitForScanEnd(*model));

    dashboard = screens.dashboard();
    EXPECT_EQ(dashboard.value("heroEyebrow").toString(), "RIDEV EDOZ");
    EXPECT_EQ(dashboard.value("orb").toMap().value("caption").toString(), "health score");
    const auto& presentation = screens.dashboardPublisher().presentation();
    ASSERT_EQ(presentation.buttons.size(), 2u);
    EXPECT_EQ(presentation.buttons[0].action, DashboardButtonAction::reviewResults);
    EXPECT_EQ(presentation.statusTiles[4].value, "2");
    for (const auto& tile : presentation.careTiles) {
        if (tile.module == CorvaneModule::clean || tile.module == CorvaneModule::files) {
            EXPECT_EQ(tile.countText, "1") << toString(tile.module);
            EXPECT_EQ(tile.dotColor.name, "energy") << toString(tile.module);
        } else {
            // This engine has no scanner for them: the scan did not cover them, so they are not scanned.
            EXPECT_EQ(tile.countText, "\u2013") << toString(tile.module);
            EXPECT_EQ(tile.detail, "Not scanned yet") << toString(tile.module);
        }
    }
}

TEST_F(DashboardViewModelTest, AnnouncesABurstOfChangesOnce) {
    auto model = makeModel();
    const AppScreens screens(*model);
    QSignalSpy spy(&screens, &AppScreens::dashboardChanged);
    emit model->reportChanged();
    emit model->healthChanged();
    emit model->settingsChanged();
    emit model->readinessChanged();
    EXPECT_EQ(spy.count(), 0); // queued, not yet delivered
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    emit model->scanStateChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(DashboardViewModelTest, SettingsChangesReachTheStatusPanel) {
    auto model = makeModel();
    const AppScreens screens(*model);
    model->setVellScanDepth(VellScanDepth::deep);
    EXPECT_EQ(screens.dashboardPublisher().presentation().statusTiles[1].value, "Deep");
    model->setVellScanDepth(VellScanDepth::balanced);
    EXPECT_EQ(screens.dashboardPublisher().presentation().statusTiles[1].value, "Balanced");
}

TEST_F(DashboardViewModelTest, TheProtectionTileReadsTheDatabaseCardsOfTheViewModel) {
    // The built-in rules and signatures, as the view model's cards show them on a given day: within
    // both windows (7 days for signatures), and past them. Without cards the tile reads "Ready"
    // (the presenter's table covers that state; the view model always builds both cards).
    const Date issued = MalwareDatabasePayload::bundledIssuedAt();
    const struct {
        const char* label;
        long long daysAfterIssue;
        const char* value;
    } cases[] = {{"current", 1, "Current"}, {"stale", 30, "Review"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Date day = issued + std::chrono::hours(24 * c.daysAfterIssue);
        auto model = makeModel([day] { return day; });
        const AppScreens screens(*model);
        ASSERT_EQ(model->databaseStatusCards().size(), 2u);
        const auto& tile = screens.dashboardPublisher().presentation().statusTiles[2];
        EXPECT_EQ(tile.label, "Protection");
        EXPECT_EQ(tile.value, c.value);
    }
}

} // namespace
} // namespace corvane::app
