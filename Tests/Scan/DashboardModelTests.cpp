#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using Status = PermissionReadinessStatus;
using Severity = PermissionReadinessSeverity;

PermissionChecklistItem item(PermissionRequirementID id, Status status, Severity severity = Severity::recommended) {
    PermissionChecklistItem row;
    row.id = id;
    row.title = std::string(toString(id));
    row.status = status;
    row.severity = severity;
    row.affectedModules = {CorvaneModule::clean};
    row.message = "Message.";
    row.recovery = "No action needed.";
    return row;
}

std::vector<CorvaneRecommendation> recommendations(int count) {
    std::vector<CorvaneRecommendation> list;
    for (int i = 0; i < count; ++i) {
        CorvaneRecommendation recommendation;
        recommendation.id = "r" + std::to_string(i);
        recommendation.title = "Recommendation " + std::to_string(i);
        list.push_back(recommendation);
    }
    return list;
}

std::vector<CorvaneTool> tools(int count) {
    std::vector<CorvaneTool> list;
    for (int i = 0; i < count; ++i) {
        CorvaneTool tool;
        tool.displayName = "Tool " + std::to_string(i);
        list.push_back(tool);
    }
    return list;
}

class DashboardBuilderTest : public ::testing::Test {
protected:
    DashboardModel build(const std::optional<ScanReport>& report, int recommendationCount = 0, int toolCount = 0,
                         std::int64_t limit = 6) const {
        return DashboardBuilder().build(report, health, activity, permissions, recommendations(recommendationCount),
                                        snapshot, tools(toolCount), limit);
    }

    HealthSummary health{72, {"First reason.", "Second reason."}, dateFromUnixSeconds(50)};
    ActivitySummary activity;
    PermissionReadinessReport permissions;
    SystemSnapshot snapshot;
};

TEST_F(DashboardBuilderTest, LatestScanDatePrefersTheActivityLog) {
    ScanReport report;
    report.completedAt = dateFromUnixSeconds(9000);
    EXPECT_FALSE(build(std::nullopt).latestScanDate.has_value());
    EXPECT_EQ(build(report).latestScanDate, dateFromUnixSeconds(9000));
    ActivityEvent scan;
    scan.date = dateFromUnixSeconds(100);
    activity.latestScan = scan;
    EXPECT_EQ(build(report).latestScanDate, dateFromUnixSeconds(100));
}

TEST_F(DashboardBuilderTest, CopiesScoresTotalsAndAlwaysOffersTheScanAction) {
    activity.totals.reclaimedSpaceBytes = 5'000'000'000;
    activity.totals.threatsHandled = 3;
    const auto model = build(std::nullopt);
    EXPECT_EQ(model.healthScore, 72);
    EXPECT_THAT(model.healthReasons, ElementsAre("First reason.", "Second reason."));
    EXPECT_EQ(model.reclaimedSpaceBytes, 5'000'000'000);
    EXPECT_EQ(model.threatsHandled, 3);
    EXPECT_EQ(model.primaryScanAction, (DashboardAction{"Run VellScan", CorvaneModule::vellScan, true}));
    EXPECT_EQ(build(ScanReport{}, 3, 3).primaryScanAction, model.primaryScanAction);
}

TEST_F(DashboardBuilderTest, CapsRecommendationsAndQuickLinks) {
    struct Case {
        int recommendations;
        int tools;
        std::int64_t limit;
        std::size_t shownRecommendations;
        std::size_t shownTools;
    };
    const Case cases[] = {{9, 21, 6, 6, 6}, {0, 21, 0, 0, 0}, {4, 21, 30, 4, 21}, {6, 2, -1, 6, 0}};
    for (const auto& c : cases) {
        const auto model = build(std::nullopt, c.recommendations, c.tools, c.limit);
        EXPECT_EQ(model.pendingRecommendationCount, c.recommendations);
        ASSERT_EQ(model.topRecommendations.size(), c.shownRecommendations);
        ASSERT_EQ(model.quickLinks.size(), c.shownTools);
        if (!model.topRecommendations.empty()) {
            EXPECT_EQ(model.topRecommendations.front().id, "r0");
        }
        if (c.shownTools > 0) {
            EXPECT_EQ(model.quickLinks.back().displayName, "Tool " + std::to_string(c.shownTools - 1));
        }
    }
}

TEST_F(DashboardBuilderTest, IncompleteSetupItemsAreThoseNeedingActionOrUnavailable) {
    using ID = PermissionRequirementID;
    permissions.items = {item(ID::fullDiskAccess, Status::ready), item(ID::notifications, Status::needsAction),
                         item(ID::menuBarLoginItem, Status::notRequired),
                         item(ID::realtimeMalwareMonitor, Status::unavailable),
                         item(ID::privilegedHelper, Status::needsAction, Severity::required),
                         item(ID::cloudProviderRoots, Status::ready)};
    const auto model = build(std::nullopt);
    ASSERT_EQ(model.incompleteSetupItems.size(), 3u);
    EXPECT_EQ(model.incompleteSetupItems[0], permissions.items[1]);
    EXPECT_EQ(model.incompleteSetupItems[1], permissions.items[3]);
    EXPECT_EQ(model.incompleteSetupItems[2], permissions.items[4]);
    EXPECT_EQ(model.permissionStatus, Status::needsAction);
    EXPECT_EQ(model.permissionCompletionPercent, 50);
}

TEST_F(DashboardBuilderTest, SystemSummaryWithoutStorageHasNoStorageKey) {
    snapshot.memory.activeProcessorCount = 8;
    auto model = build(std::nullopt, 2, 2);
    EXPECT_FALSE(model.systemSummary.storage.has_value());
    EXPECT_EQ(model.systemSummary.memory.activeProcessorCount, 8);
    Json json = model;
    EXPECT_FALSE(json["systemSummary"].contains("storage"));
    EXPECT_FALSE(json.contains("latestScanDate"));
    EXPECT_EQ(json.get<DashboardModel>(), model);

    snapshot.storage = StorageMetric{"/", 1000, 400, 500};
    ScanReport report;
    report.completedAt = dateFromUnixSeconds(1'700'000'000);
    model = build(report, 1, 1);
    json = model;
    EXPECT_EQ(json["systemSummary"]["storage"]["totalBytes"], 1000);
    EXPECT_EQ(json.get<DashboardModel>(), model);
    json.erase("quickLinks");
    EXPECT_THROW(json.get<DashboardModel>(), CorvaneError);
}

TEST(PermissionReadinessReportTest, CompletionAndOverallStatus) {
    using ID = PermissionRequirementID;
    struct Case {
        const char* label;
        std::vector<PermissionChecklistItem> items;
        std::int64_t percent;
        Status overall;
        std::int64_t actionRequired;
        std::size_t blocking;
    };
    const Case cases[] = {
        {"empty", {}, 100, Status::ready, 0, 0},
        {"2 of 3 done",
         {item(ID::notifications, Status::ready), item(ID::menuBarLoginItem, Status::notRequired),
          item(ID::cloudProviderRoots, Status::needsAction)},
         67, Status::ready, 1, 0},
        {"1 of 6 done",
         {item(ID::fullDiskAccess, Status::needsAction, Severity::required),
          item(ID::privilegedHelper, Status::unavailable, Severity::required),
          item(ID::notifications, Status::needsAction), item(ID::menuBarLoginItem, Status::needsAction),
          item(ID::realtimeMalwareMonitor, Status::unavailable), item(ID::cloudProviderRoots, Status::ready)},
         17, Status::unavailable, 3, 2},
        {"recommended unavailable does not count",
         {item(ID::realtimeMalwareMonitor, Status::unavailable), item(ID::notifications, Status::ready)}, 50,
         Status::ready, 0, 0},
    };
    for (const auto& c : cases) {
        PermissionReadinessReport report{dateFromUnixSeconds(1), c.items};
        EXPECT_EQ(report.completionPercent(), c.percent) << c.label;
        EXPECT_EQ(report.overallStatus(), c.overall) << c.label;
        EXPECT_EQ(report.actionRequiredCount(), c.actionRequired) << c.label;
        EXPECT_EQ(report.blockingItems().size(), c.blocking) << c.label;
    }
}

TEST(PermissionReadinessReportTest, ItemJsonLeavesOutAbsentLinkAndRejectsUnknownValues) {
    auto row = item(PermissionRequirementID::fullDiskAccess, Status::needsAction, Severity::required);
    Json json = row;
    EXPECT_FALSE(json.contains("systemSettingsURL"));
    EXPECT_EQ(json["severity"], 2);
    EXPECT_EQ(json.get<PermissionChecklistItem>(), row);
    row.systemSettingsURL = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    EXPECT_EQ(Json(row).get<PermissionChecklistItem>(), row);

    Json badStatus = json;
    badStatus["status"] = "Ready";
    EXPECT_THROW(badStatus.get<PermissionChecklistItem>(), CorvaneError);
    Json badSeverity = json;
    badSeverity["severity"] = 3;
    EXPECT_THROW(badSeverity.get<PermissionChecklistItem>(), CorvaneError);
    Json missing = json;
    missing.erase("metadata");
    EXPECT_THROW(missing.get<PermissionChecklistItem>(), CorvaneError);
}

TEST(ActivitySummaryTest, JsonRoundTripKeepsOptionalFieldsAbsent) {
    ActivitySummary summary;
    summary.generatedAt = dateFromUnixSeconds(1'700'000'000);
    summary.totals.scanCount = 4;
    summary.totals.reclaimedSpaceBytes = 9'000'000'000;
    summary.healthHistory = {HealthHistoryPoint{makeUUID(), dateFromUnixSeconds(10), 80, std::nullopt},
                             HealthHistoryPoint{makeUUID(), dateFromUnixSeconds(20), 70, std::string()}};
    RecommendationActivityItem dismissed;
    dismissed.id = "low-free-storage";
    dismissed.title = "Free up space";
    dismissed.state = RecommendationLifecycleState::dismissed;
    dismissed.module = CorvaneModule::clean;
    summary.dismissedRecommendations = {dismissed};
    summary.visibleAnnouncements = {ProductAnnouncement{"local-first-activity", "Local-first activity history",
                                                        "Stays local.", dateFromUnixSeconds(30), std::nullopt}};

    Json json = summary;
    EXPECT_FALSE(json.contains("latestScan"));
    EXPECT_FALSE(json["healthHistory"][0].contains("reason"));
    EXPECT_EQ(json["healthHistory"][1]["reason"], "");
    EXPECT_EQ(json["dismissedRecommendations"][0]["state"], "dismissed");
    EXPECT_EQ(json.get<ActivitySummary>(), summary);

    ActivityEvent scan;
    scan.date = dateFromUnixSeconds(40);
    summary.latestScan = scan;
    EXPECT_EQ(Json(summary).get<ActivitySummary>(), summary);

    json.erase("totals");
    EXPECT_THROW(json.get<ActivitySummary>(), CorvaneError);
    EXPECT_EQ(parseRecommendationLifecycleState("Dismissed"), std::nullopt);
}

} // namespace
} // namespace corvane
