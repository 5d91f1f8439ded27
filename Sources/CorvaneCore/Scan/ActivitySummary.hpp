#pragma once

// What the activity log adds up to, as the dashboard and the scan results carry it: running
// totals, the latest scan, the health trend, the recommendations' lifecycle and the visible
// announcements. These are the records only; building a summary from the log belongs to the
// activity subsystem.
//
// JSON keys are the field names; optional fields are left out when absent and every other key
// is required; dates are whole-second ISO 8601; an unknown raw value fails the record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

inline constexpr EnumTable<RecommendationLifecycleState, 2> kRecommendationLifecycleStateNames{{{
    {RecommendationLifecycleState::active, "active"},
    {RecommendationLifecycleState::dismissed, "dismissed"},
}}};

std::string_view toString(RecommendationLifecycleState state);
std::optional<RecommendationLifecycleState> parseRecommendationLifecycleState(std::string_view rawValue);

CORVANE_JSON_ENUM(RecommendationLifecycleState, kRecommendationLifecycleStateNames)

struct RecommendationActivityItem {
    std::string id;
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> actionTitle;
    std::optional<CorvaneModule> module;
    RecommendationLifecycleState state = RecommendationLifecycleState::active;
    Date lastUpdatedAt{};
    std::optional<std::string> source;

    bool operator==(const RecommendationActivityItem&) const = default;
};

struct HealthHistoryPoint {
    std::string id; // the scan event's UUID
    Date date{};
    int score = 0;  // 0...100
    std::optional<std::string> reason;

    bool operator==(const HealthHistoryPoint&) const = default;
};

struct ActivityTotals {
    std::int64_t scanCount = 0;
    std::int64_t actionCount = 0;
    std::int64_t reviewableSpaceBytes = 0;
    std::int64_t reclaimedSpaceBytes = 0;
    std::int64_t threatsHandled = 0;
    std::int64_t appsUpdated = 0;
    std::int64_t filesRemovedOrMoved = 0;
    std::int64_t maintenanceTasksRun = 0;

    bool operator==(const ActivityTotals&) const = default;
};

struct ProductAnnouncement {
    std::string id;
    std::string title;
    std::string detail;
    Date publishedAt{};
    std::optional<std::string> url;

    bool operator==(const ProductAnnouncement&) const = default;
};

struct ActivitySummary {
    Date generatedAt{};
    ActivityTotals totals;
    std::optional<ActivityEvent> latestScan;
    std::vector<HealthHistoryPoint> healthHistory;                      // oldest first
    std::vector<RecommendationActivityItem> activeRecommendations;     // newest first
    std::vector<RecommendationActivityItem> dismissedRecommendations;  // newest first
    std::vector<ProductAnnouncement> visibleAnnouncements;             // newest first
    bool communicationsOptIn = false;

    bool operator==(const ActivitySummary&) const = default;
};

void to_json(Json& json, const RecommendationActivityItem& item);
void from_json(const Json& json, RecommendationActivityItem& item);
void to_json(Json& json, const HealthHistoryPoint& point);
void from_json(const Json& json, HealthHistoryPoint& point);
void to_json(Json& json, const ActivityTotals& totals);
void from_json(const Json& json, ActivityTotals& totals);
void to_json(Json& json, const ProductAnnouncement& announcement);
void from_json(const Json& json, ProductAnnouncement& announcement);
void to_json(Json& json, const ActivitySummary& summary);
void from_json(const Json& json, ActivitySummary& summary);

} // namespace corvane
