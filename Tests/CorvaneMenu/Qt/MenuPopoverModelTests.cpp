#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "MenuAgentFixture.hpp"

namespace corvane::menu {
namespace {

using testing::kAgentNow;
using testing::MenuAgentFixture;

// A scanner that holds each run (numbered from 0 in the order they start) until the test lets
// it finish, or the model shuts down.
class ScanGate {
public:
    MenuAgentScanRunner runner() {
        return [this](const ScanContext& context, const CorvaneSettings&) {
            std::unique_lock lock(mutex_);
            const int run = started_++;
            while (!released_.contains(run) && !(context.cancellationToken && context.cancellationToken->isCancelled())) {
                changed_.wait_for(lock, std::chrono::milliseconds(50));
            }
            ScanReport report;
            report.startedAt = context.now;
            report.completedAt = context.now;
            return report;
        };
    }
    void release(int run) {
        std::lock_guard lock(mutex_);
        released_.insert(run);
        changed_.notify_all();
    }
    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    std::set<int> released_;
};

bool modelWaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20'000); }

class MenuPopoverModelTest : public ::testing::Test {
protected:
    std::unique_ptr<MenuPopoverModel> makeModel(std::string_view channel = "direct") {
        return std::make_unique<MenuPopoverModel>(fixture.environment(channel), gate.runner());
    }
    static bool refreshed(MenuPopoverModel& model, int times) {
        QSignalSpy finished(&model, &MenuPopoverModel::refreshFinished);
        model.refresh();
        return modelWaitFor([&] { return finished.count() >= times && !model.isRefreshing(); });
    }
    std::vector<ActivityEvent> events() const { return ActivityStore(fixture.paths().defaultActivityURL()).load(); }

    MenuAgentFixture fixture;
    ScanGate gate;
};

TEST_F(MenuPopoverModelTest, PublishesARefreshInOrder) {
    auto model = makeModel();
    EXPECT_EQ(model->statusItemTitle(), "Corvane");
    EXPECT_EQ(model->scheduleSummary(), MenuScheduleSummary::empty());
    EXPECT_FALSE(model->hasRefreshed());

    std::vector<std::string> order;
    const auto note = [&](const char* name) { return [&order, name] { order.emplace_back(name); }; };
    QObject::connect(model.get(), &MenuPopoverModel::monitorDisabledChanged, note("monitorDisabled"));
    QObject::connect(model.get(), &MenuPopoverModel::monitorSamplesChanged, note("monitorSamples"));
    QObject::connect(model.get(), &MenuPopoverModel::dashboardChanged, note("dashboard"));
    QObject::connect(model.get(), &MenuPopoverModel::lastRefreshedAtChanged, note("lastRefreshedAt"));
    QObject::connect(model.get(), &MenuPopoverModel::hasRefreshedChanged, note("hasRefreshed"));
    QObject::connect(model.get(), &MenuPopoverModel::stateChanged, note("stateChanged"));
    QObject::connect(model.get(), &MenuPopoverModel::refreshFinished, note("refreshFinished"));
    ASSERT_TRUE(refreshed(*model, 1));

    EXPECT_EQ(order, (std::vector<std::string>{"monitorSamples", "dashboard", "lastRefreshedAt", "hasRefreshed",
                                               "stateChanged", "refreshFinished"}));
    EXPECT_TRUE(model->hasRefreshed());
    EXPECT_EQ(model->lastRefreshedAt(), kAgentNow);
    ASSERT_TRUE(model->dashboard());
    EXPECT_EQ(model->statusItemTitle(), model->dashboard()->statusItemTitle);
    EXPECT_EQ(model->dashboardMap().value("statusItemTitle").toString().toStdString(), model->statusItemTitle());
    EXPECT_EQ(model->lastRefreshedAtTime().toSecsSinceEpoch(), 1'900'000'000);
}

TEST_F(MenuPopoverModelTest, ARefreshAskedForMeanwhileRunsOnceAfter) {
    auto model = makeModel();
    QSignalSpy finished(model.get(), &MenuPopoverModel::refreshFinished);
    model->refresh();
    model->refresh();
    model->refresh();
    ASSERT_TRUE(modelWaitFor([&] { return finished.count() >= 2 && !model->isRefreshing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(MenuPopoverModelTest, MonitorOffShowsOffAndPublishesTheSeries) {
    CorvaneSettings settings;
    settings.menuMonitorEnabled = false;
    fixture.saveSettings(settings);
    auto model = makeModel();
    QSignalSpy disabled(model.get(), &MenuPopoverModel::monitorDisabledChanged);
    ASSERT_TRUE(refreshed(*model, 1));
    EXPECT_TRUE(model->monitorDisabled());
    EXPECT_EQ(disabled.count(), 1);
    EXPECT_EQ(model->statusItemTitle(), "Corvane Off");

    fixture.saveSettings(CorvaneSettings{});
    ASSERT_TRUE(refreshed(*model, 1));
    fixture.advance(std::chrono::seconds(30));
    fixture.setTicks(200, 0, 200, 1'400);
    ASSERT_TRUE(refreshed(*model, 1));
    EXPECT_FALSE(model->monitorDisabled());
    EXPECT_EQ(model->samples(MenuMonitorKind::cpu).size(), 1U);
    EXPECT_EQ(model->samples(MenuMonitorKind::memory).size(), 2U);
    EXPECT_TRUE(model->samples(MenuMonitorKind::devices).empty());
    EXPECT_TRUE(model->samples(QStringLiteral("devices")).isEmpty());
    EXPECT_EQ(model->samples(QStringLiteral("memory")).size(), 2);
    EXPECT_TRUE(model->monitorSampleMap().contains("memoryUsedBytes"));
}

TEST_F(MenuPopoverModelTest, AScanRunsOnceAndEndsWithTheScoreTitle) {
    auto model = makeModel();
    ASSERT_TRUE(refreshed(*model, 1));
    QSignalSpy state(model.get(), &MenuPopoverModel::stateChanged);
    model->runVellScan();
    model->runVellScan();
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->statusItemTitle(), "Scanning...");
    EXPECT_EQ(state.count(), 1);
    ASSERT_TRUE(modelWaitFor([&] { return gate.started() == 1; }));

    QSignalSpy finished(model.get(), &MenuPopoverModel::refreshFinished);
    gate.release(0);
    ASSERT_TRUE(modelWaitFor([&] { return finished.count() >= 1 && !model->isRefreshing(); }));
    EXPECT_EQ(gate.started(), 1);
    EXPECT_FALSE(model->isScanning());
    ASSERT_TRUE(model->lastReport());
    ASSERT_TRUE(model->dashboard() && model->dashboard()->healthScore);
    EXPECT_EQ(model->statusItemTitle(), "Corvane " + std::to_string(*model->dashboard()->healthScore));
    const auto log = events();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].message.rfind("VellScan completed with health score ", 0), 0U) << log[0].message;
}

TEST_F(MenuPopoverModelTest, CancelHidesTheScanWhichStillLands) {
    auto model = makeModel();
    model->runVellScan();
    QSignalSpy state(model.get(), &MenuPopoverModel::stateChanged);
    model->cancelScan();
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(state.count(), 1);
    EXPECT_NE(model->statusItemTitle(), "Scanning...");

    ASSERT_TRUE(modelWaitFor([&] { return gate.started() == 1; }));
    gate.release(0);
    ASSERT_TRUE(modelWaitFor([&] { return model->lastReport().has_value() && model->hasRefreshed() && !model->isRefreshing(); }));
    EXPECT_EQ(events().size(), 1U);
    ASSERT_TRUE(model->dashboard() && model->dashboard()->healthScore);
}

TEST_F(MenuPopoverModelTest, ACancelledRunEndingLeavesTheNewerRunShown) {
    auto model = makeModel();
    model->runVellScan();
    ASSERT_TRUE(modelWaitFor([&] { return gate.started() == 1; }));
    model->cancelScan();
    model->runVellScan();
    ASSERT_TRUE(modelWaitFor([&] { return gate.started() == 2; }));
    gate.release(0);  // the cancelled run ends first
    ASSERT_TRUE(modelWaitFor([&] { return events().size() == 1 && !model->isRefreshing() && model->hasRefreshed(); }));
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->statusItemTitle(), "Scanning...");
    gate.release(1);
    ASSERT_TRUE(modelWaitFor([&] { return !model->isScanning(); }));
    ASSERT_TRUE(modelWaitFor([&] { return events().size() == 2; }));
}

TEST_F(MenuPopoverModelTest, TheRealScanWithNoModuleStillRecordsItsEvent) {
    CorvaneSettings settings;
    settings.enabledModules.clear();
    fixture.saveSettings(settings);
    MenuPopoverModel model(fixture.environment());
    model.runVellScan();
    ASSERT_TRUE(modelWaitFor([&] { return !model.isScanning(); }));
    ASSERT_TRUE(model.lastReport());
    EXPECT_TRUE(model.lastReport()->candidates.empty());
    const auto log = events();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].message, "VellScan completed with health score 100.");
}

} // namespace
} // namespace corvane::menu
