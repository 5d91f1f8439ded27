// What follows a scan and the start-up task outside the scan screens: the open tool launched again
// against the new report, the widget snapshot written from what the app shows and kept so, and the
// readings behind them taken away from the main thread.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "CorvaneApp/Model/WidgetSnapshotService.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using AfterScanTest = vmtest::OperationsFixture;

TEST_F(AfterScanTest, AToolThatAskedForAFreshScanIsLaunchedAgainWithTheNewCountAndNotCountedTwice) {
    const auto first = cacheFinding("one.cache");
    const auto second = cacheFinding("two.cache");
    const CorvaneTool* tool = nullptr;
    for (const auto& candidate : ToolCatalog::shared().tools()) {
        if (candidate.scope.requiresFreshScan && candidate.scope.matches(first)) {
            tool = &candidate;
            break;
        }
    }
    ASSERT_NE(tool, nullptr);
    scanner->set({first, second});
    auto model = makeModel();
    model->launchTool(*tool);
    ASSERT_TRUE(model->activeToolLaunch());
    EXPECT_EQ(model->activeToolLaunch()->matchingCandidateCount, 0);
    ASSERT_TRUE(model->isScanning()); // no report yet: the launch asked for one
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::scanFinished, [&] { return !model->isScanning(); }));
    ASSERT_TRUE(model->activeToolLaunch());
    EXPECT_EQ(model->activeToolLaunch()->tool.id, tool->id);
    EXPECT_EQ(model->activeToolLaunch()->matchingCandidateCount, 2);
    EXPECT_EQ(model->activeToolLaunch()->matchingBytes, 2 * 4096);
    ASSERT_EQ(model->frequentTools().size(), 1u);
    EXPECT_EQ(model->frequentTools()[0].launchCount, 1);
}

// One checklist item that needs action.
class AfterScanPermissions final : public PermissionReadinessEvaluating {
public:
    PermissionReadinessReport evaluate(const CorvaneSettings&, const ScanContext& context,
                                       const PermissionAppState&) const override {
        PermissionReadinessReport report;
        report.generatedAt = context.now;
        PermissionChecklistItem item;
        item.status = PermissionReadinessStatus::needsAction;
        report.items.push_back(item);
        return report;
    }
};

// Recommendations that depend on the checklist: with its item they lead with tune and clean.
class AfterScanRecommendations final : public RecommendationProviding {
public:
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>&, const HealthSummary&,
                                                       const PermissionReadinessReport& permissions,
                                                       const CorvaneSettings&, const SystemSnapshot&) const override {
        std::vector<CorvaneModule> modules = {CorvaneModule::files};
        if (!permissions.items.empty()) {
            modules = {CorvaneModule::tune, CorvaneModule::clean, CorvaneModule::tune, CorvaneModule::files,
                       CorvaneModule::apps};
        }
        std::vector<CorvaneRecommendation> result;
        for (const auto module : modules) {
            CorvaneRecommendation recommendation;
            recommendation.id = "card-" + std::to_string(result.size());
            recommendation.module = module;
            recommendation.title = "Card " + std::to_string(result.size());
            result.push_back(recommendation);
        }
        return result;
    }
};

class AfterScanSchedules final : public MaintenanceScheduleRunning {
public:
    void start() override {}
    std::optional<Date> nextScheduledRun() const override { return dateFromUnixSeconds(1'800'000'000); }
};

// The widget shows what the app shows, as the app's figures change: no score and no module rows
// before a scan (the recommendations are not modules), the report's modules after a module scan
// (still no score: it covers one module), and the app's score once a VellScan covers everything.
TEST_F(AfterScanTest, TheWidgetSnapshotFollowsTheAppFromNoScoreToTheVellScansScore) {
    const auto folder = home.path() / "widget";
    services.permissions = std::make_shared<AfterScanPermissions>();
    services.recommendations = std::make_shared<AfterScanRecommendations>();
    services.schedules = std::make_shared<AfterScanSchedules>();
    services.widgetSnapshot = std::make_shared<WidgetSnapshotService>(WidgetSnapshotWriter(folder));
    scanner->set({cacheFinding("one.cache", 3'000'000), cacheFinding("two.cache", 1'000'000)});
    // A second module, with nothing to find, so that a scan of Clean alone covers part of it.
    moreScanners = [](VellScanEngine& engine) { engine.tuneScanner = std::make_shared<vmtest::OperationsScriptedScanner>(); };
    auto model = makeModel();
    const auto written = [&]() -> std::optional<WidgetSnapshot> {
        std::ifstream file(WidgetSnapshotWriter(folder).snapshotURL());
        std::stringstream text;
        text << file.rdbuf();
        try {
            return WidgetSnapshot::decodeJSON(text.str());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto rows = [](const WidgetSnapshot& snapshot) {
        std::vector<std::string> shown;
        for (const auto& status : snapshot.moduleStatuses) shown.push_back(status.id + ": " + status.detail.value_or(""));
        return shown;
    };

    model->runStartupTask();
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::widgetSnapshotRefreshed, [&] { return written().has_value(); }));
    auto snapshot = *written();
    EXPECT_EQ(snapshot.nextScheduledRunAt, dateFromUnixSeconds(1'800'000'000));
    EXPECT_EQ(snapshot.healthScore, std::nullopt) << "a score before any scan";
    ASSERT_FALSE(model->recommendations().empty());
    EXPECT_TRUE(snapshot.moduleStatuses.empty());

    model->runModuleScan(CorvaneModule::clean);
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::widgetSnapshotRefreshed,
                        [&] { return !model->isScanning() && written() && !written()->moduleStatuses.empty(); }));
    snapshot = *written();
    EXPECT_EQ(rows(snapshot), (std::vector<std::string>{"clean: 2 findings \u00B7 4 MB"}));
    EXPECT_EQ(snapshot.healthScore, std::nullopt) << "one module's scan is no score of the computer";

    ASSERT_TRUE(scan(*model));
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::widgetSnapshotRefreshed,
                        [&] { return written() && written()->healthScore.has_value(); }));
    snapshot = *written();
    EXPECT_EQ(snapshot.healthScore, model->health().score);
    EXPECT_EQ(rows(snapshot), (std::vector<std::string>{"clean: 2 findings \u00B7 4 MB"}));
}

// Remembers the thread of every reading.
class AfterScanThreadRecordingMonitor final : public SystemMonitoring {
public:
    SystemSnapshot snapshot(const CorvaneSettings&, const std::optional<ScanReport>&) const override {
        const std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        return {};
    }
    std::vector<std::thread::id> readings() const {
        const std::lock_guard lock(mutex);
        return threads;
    }

private:
    mutable std::mutex mutex;
    mutable std::vector<std::thread::id> threads;
};

TEST_F(AfterScanTest, TheSystemIsReadOffTheMainThreadAtStartAfterAScanAndOnRequest) {
    auto monitor = std::make_shared<AfterScanThreadRecordingMonitor>();
    services.systemMonitor = monitor;
    scanner->set({cacheFinding("one.cache")});
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    model->refreshReadinessAndRecommendations(std::nullopt, std::nullopt);
    EXPECT_TRUE(model->isRefreshingReadiness());
    ASSERT_TRUE(waitForReadiness(*model));
    const auto readings = monitor->readings();
    EXPECT_EQ(readings.size(), 3u) << "start, scan, request";
    for (const auto& thread : readings) EXPECT_NE(thread, std::this_thread::get_id());
}


// Reports nothing, and remembers the nice value of the thread it scans on.
class AfterScanPriorityRecordingScanner final : public VellScanModuleScanning {
public:
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&, const VellScanLiveProgressHandler&) const override {
        nice.store(::getpriority(PRIO_PROCESS, 0));
        return {};
    }
    mutable std::atomic<int> nice{-100};
};

// On a machine whose processors are all busy the window's thread must come first: the scan and
// the threads it starts run below it, and the window's thread keeps its own level.
TEST_F(AfterScanTest, TheScanRunsBelowTheWindowsThread) {
    const int window = ::getpriority(PRIO_PROCESS, 0);
    if (window > 19 - 5) GTEST_SKIP() << "the process already runs at the lowest levels";
    auto recording = std::make_shared<AfterScanPriorityRecordingScanner>();
    moreScanners = [recording](VellScanEngine& engine) { engine.tuneScanner = recording; };
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    EXPECT_EQ(recording->nice.load(), window + 5);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), window);
}

} // namespace
} // namespace corvane::app
