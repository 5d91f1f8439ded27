#pragma once

// Builds what the activity screen and the dashboard show from the local activity log: totals,
// the latest scan, the health trend, the recommendations' lifecycle and the announcements the
// user opted into. Stateless; reads no file.

#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Scan/ActivitySummary.hpp"

namespace corvane {

namespace ProductAnnouncementCatalog {
// The built-in announcements, made once.
const std::vector<ProductAnnouncement>& defaultAnnouncements();
} // namespace ProductAnnouncementCatalog

class ActivitySummaryBuilder {
public:
    // Events in any order; of the settings only communicationsOptIn is read. Sums that would
    // leave the 64-bit range stay at its end.
    ActivitySummary build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                          const std::vector<ProductAnnouncement>& announcements, Date now) const;

    // Drops a point when the last kept one has the same score and the same reason (absent and
    // empty reasons differ).
    static std::vector<HealthHistoryPoint> collapsingConsecutiveDuplicates(const std::vector<HealthHistoryPoint>& points);
    // Metadata "healthScore" as a decimal integer, else the number after "health score " in the
    // message; not clamped.
    static std::optional<std::int64_t> healthScore(const ActivityEvent& event);
    // Events newest first in; the newest recommendation event per identifier, sorted newest first
    // and then by composed title.
    static std::vector<RecommendationActivityItem> recommendationItems(const std::vector<ActivityEvent>& newestFirst);
};

} // namespace corvane
