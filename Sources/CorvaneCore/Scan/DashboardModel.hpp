#pragma once

// One-moment summary of the machine for a summary surface (the widget snapshot): health score and
// reasons, the latest scan, reclaimed space and handled threats, the permission checklist's state,
// the top recommendations, the current system readings and a few tool shortcuts. DashboardBuilder
// assembles it from records other parts have produced; it only selects and caps.
//
// JSON keys are the field names; absent optional fields are left out, every other key is required.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/Scan/ActivitySummary.hpp"

namespace corvane {

struct DashboardAction {
    std::string title;
    CorvaneModule module = CorvaneModule::vellScan;
    bool enabled = true;

    bool operator==(const DashboardAction&) const = default;
};

struct DashboardSystemSummary {
    std::optional<StorageMetric> storage;
    MemoryMetric memory;
    BatteryMetric battery;
    ProtectionMetric protection;

    bool operator==(const DashboardSystemSummary&) const = default;
};

struct DashboardModel {
    std::int64_t healthScore = 100;
    std::vector<std::string> healthReasons;
    std::optional<Date> latestScanDate;
    std::int64_t reclaimedSpaceBytes = 0;
    std::int64_t threatsHandled = 0;
    std::int64_t pendingRecommendationCount = 0;
    PermissionReadinessStatus permissionStatus = PermissionReadinessStatus::ready;
    std::int64_t permissionCompletionPercent = 100;
    std::vector<PermissionChecklistItem> incompleteSetupItems;
    DashboardAction primaryScanAction;
    std::vector<CorvaneRecommendation> topRecommendations;
    DashboardSystemSummary systemSummary;
    std::vector<CorvaneTool> quickLinks;

    bool operator==(const DashboardModel&) const = default;
};

void to_json(Json& json, const DashboardAction& action);
void from_json(const Json& json, DashboardAction& action);
void to_json(Json& json, const DashboardSystemSummary& summary);
void from_json(const Json& json, DashboardSystemSummary& summary);
void to_json(Json& json, const DashboardModel& model);
void from_json(const Json& json, DashboardModel& model);

class DashboardBuilder {
public:
    static constexpr std::size_t topRecommendationLimit = 6;

    DashboardBuilder() = default;

    // The latest scan date is the activity log's latest scan, else the report's completion, else
    // absent. Items of the checklist that need action or are unavailable are the incomplete setup
    // items. The first six recommendations and the first quickLinkLimit tools are kept, in the
    // order given. A negative limit counts as 0.
    DashboardModel build(const std::optional<ScanReport>& report, const HealthSummary& health,
                         const ActivitySummary& activitySummary, const PermissionReadinessReport& permissionReport,
                         const std::vector<CorvaneRecommendation>& recommendations,
                         const SystemSnapshot& systemSnapshot, const std::vector<CorvaneTool>& tools,
                         std::int64_t quickLinkLimit) const;
};

} // namespace corvane
