/*
 * Picks the values a dashboard shows out of records that are already computed, and converts the
 * result to and from JSON. DashboardBuilder::build starts from a fresh model on each call and
 * keeps no state, so its result depends only on its arguments. The nested action and system
 * summary have their own converters, which the model's converters use. Readers decode into a local
 * and move it out last, so a failed read leaves the caller's object unchanged.
 */
#include "CorvaneCore/Scan/DashboardModel.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

template <typename T>
std::vector<T> firstOf(const std::vector<T>& values, std::int64_t limit) {
    // The clamp runs on signed values before the cast, because -1 cast straight to size_t would
    // become a huge count. It also keeps the end iterator inside the vector: with 4 values, a
    // limit of 6 gives 4, 3 gives 3 and -1 gives 0.
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, static_cast<std::int64_t>(values.size())));
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)};
}

} // namespace

DashboardModel DashboardBuilder::build(const std::optional<ScanReport>& report, const HealthSummary& health,
                                       const ActivitySummary& activitySummary,
                                       const PermissionReadinessReport& permissionReport,
                                       const std::vector<CorvaneRecommendation>& recommendations,
                                       const SystemSnapshot& systemSnapshot, const std::vector<CorvaneTool>& tools,
                                       std::int64_t quickLinkLimit) const {
    DashboardModel model;
    model.healthScore = health.score;
    model.healthReasons = health.reasons;
    // The two sources are ranked, not compared: a logged scan wins even when the report completed
    // later.
    if (activitySummary.latestScan) {
        model.latestScanDate = activitySummary.latestScan->date;
    } else if (report) {
        model.latestScanDate = report->completedAt;
    }
    model.reclaimedSpaceBytes = activitySummary.totals.reclaimedSpaceBytes;
    model.threatsHandled = activitySummary.totals.threatsHandled;
    // Counts the full list, not the capped one below: with 9 recommendations this is 9 while
    // topRecommendations holds 6.
    model.pendingRecommendationCount = static_cast<std::int64_t>(recommendations.size());
    model.permissionStatus = permissionReport.overallStatus();
    model.permissionCompletionPercent = permissionReport.completionPercent();
    // Items are copied in checklist order. Any status other than these two is left out of the
    // list, though the overall status and percentage above come from the whole report.
    std::copy_if(permissionReport.items.begin(), permissionReport.items.end(),
                 std::back_inserter(model.incompleteSetupItems), [](const PermissionChecklistItem& item) {
                     return item.status == PermissionReadinessStatus::needsAction ||
                            item.status == PermissionReadinessStatus::unavailable;
                 });
    // The scan action is fixed and enabled whatever the permissions or health say; no argument
    // changes it.
    model.primaryScanAction = DashboardAction{"Run VellScan", CorvaneModule::vellScan, true};
    model.topRecommendations = firstOf(recommendations, static_cast<std::int64_t>(topRecommendationLimit));
    // Filled by position, so the order must follow the field declarations in
    // DashboardSystemSummary: storage, memory, battery, protection.
    model.systemSummary = DashboardSystemSummary{systemSnapshot.storage, systemSnapshot.memory, systemSnapshot.battery,
                                                 systemSnapshot.protection};
    model.quickLinks = firstOf(tools, quickLinkLimit);
    return model;
}

void to_json(Json& json, const DashboardAction& action) {
    json = Json{{"title", action.title}, {"module", action.module}, {"enabled", action.enabled}};
}

void from_json(const Json& json, DashboardAction& action) {
    DashboardAction decoded;
    decoded.title = requireMember<std::string>(json, "title");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    // Required even though the struct defaults to true, so an action without the key is refused
    // and not taken as enabled.
    decoded.enabled = requireMember<bool>(json, "enabled");
    action = std::move(decoded);
}

void to_json(Json& json, const DashboardSystemSummary& summary) {
    json = Json{{"memory", summary.memory}, {"battery", summary.battery}, {"protection", summary.protection}};
    // Storage is the only reading that may be missing; the other three are plain members and are
    // written every time.
    if (summary.storage) json["storage"] = *summary.storage;
}

void from_json(const Json& json, DashboardSystemSummary& summary) {
    DashboardSystemSummary decoded;
    decoded.storage = optionalMember<StorageMetric>(json, "storage");
    decoded.memory = requireMember<MemoryMetric>(json, "memory");
    decoded.battery = requireMember<BatteryMetric>(json, "battery");
    decoded.protection = requireMember<ProtectionMetric>(json, "protection");
    summary = std::move(decoded);
}

// The keys here must match those the reader below asks for, since it requires all of them except
// the scan date. The new object replaces any earlier content of json, including an old
// "latestScanDate".
void to_json(Json& json, const DashboardModel& model) {
    json = Json{
        {"healthScore", model.healthScore},
        {"healthReasons", model.healthReasons},
        {"reclaimedSpaceBytes", model.reclaimedSpaceBytes},
        {"threatsHandled", model.threatsHandled},
        {"pendingRecommendationCount", model.pendingRecommendationCount},
        {"permissionStatus", model.permissionStatus},
        {"permissionCompletionPercent", model.permissionCompletionPercent},
        {"incompleteSetupItems", model.incompleteSetupItems},
        {"primaryScanAction", model.primaryScanAction},
        {"topRecommendations", model.topRecommendations},
        {"systemSummary", model.systemSummary},
        {"quickLinks", model.quickLinks},
    };
    if (model.latestScanDate) json["latestScanDate"] = dateJson(*model.latestScanDate);
}

void from_json(const Json& json, DashboardModel& model) {
    DashboardModel decoded;
    decoded.healthScore = requireInt64(json, "healthScore");
    decoded.healthReasons = requireMember<std::vector<std::string>>(json, "healthReasons");
    // No scan yet is a normal state, so this is the one field read as optional.
    decoded.latestScanDate = optionalDate(json, "latestScanDate");
    decoded.reclaimedSpaceBytes = requireInt64(json, "reclaimedSpaceBytes");
    decoded.threatsHandled = requireInt64(json, "threatsHandled");
    // Taken as stored and not recomputed from topRecommendations, which may hold fewer entries
    // because of the cap.
    decoded.pendingRecommendationCount = requireInt64(json, "pendingRecommendationCount");
    decoded.permissionStatus = requireMember<PermissionReadinessStatus>(json, "permissionStatus");
    decoded.permissionCompletionPercent = requireInt64(json, "permissionCompletionPercent");
    decoded.incompleteSetupItems = requireMember<std::vector<PermissionChecklistItem>>(json, "incompleteSetupItems");
    decoded.primaryScanAction = requireMember<DashboardAction>(json, "primaryScanAction");
    // The limits of build are not applied again here, so the lists come back at the length they
    // were written.
    decoded.topRecommendations = requireMember<std::vector<CorvaneRecommendation>>(json, "topRecommendations");
    decoded.systemSummary = requireMember<DashboardSystemSummary>(json, "systemSummary");
    decoded.quickLinks = requireMember<std::vector<CorvaneTool>>(json, "quickLinks");
    model = std::move(decoded);
}

} // namespace corvane
