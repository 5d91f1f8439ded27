#include "CorvaneCore/Insights/ActivitySummaryBuilder.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane {

namespace {

// An optional sign followed by ASCII digits only, within the 64-bit signed range.
std::optional<std::int64_t> activityDecimalInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate negatively so that the smallest value fits.
    std::int64_t value = 0;
    for (char character : text) {
        if (character < '0' || character > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, character - '0', &value)) {
            return std::nullopt;
        }
    }
    if (negative) return value;
    if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return -value;
}

std::optional<std::string> activityMetadata(const ActivityEvent& event, const char* key) {
    const auto found = event.metadata.find(key);
    if (found == event.metadata.end()) return std::nullopt;
    return found->second;
}

bool activityMetadataIs(const ActivityEvent& event, const char* key, std::string_view value) {
    const auto found = event.metadata.find(key);
    return found != event.metadata.end() && found->second == value;
}

} // namespace

const std::vector<ProductAnnouncement>& ProductAnnouncementCatalog::defaultAnnouncements() {
    static const std::vector<ProductAnnouncement> announcements = [] {
        const Date published = dateFromUnixSeconds(1767225600); // 2026-01-01T00:00:00Z
        return std::vector<ProductAnnouncement>{
            {"release-readiness-audit", "Release readiness audit",
             "Corvane now tracks app bundle, signing, notarization, DMG, update manifest, backend, helper, "
             "accessibility, and localization readiness evidence.",
             published, std::nullopt},
            {"local-first-activity", "Local-first activity history",
             "Activity history, recommendations, health changes, and support exports remain local unless diagnostics "
             "or communications are explicitly enabled.",
             published, std::nullopt},
        };
    }();
    return announcements;
}

std::optional<std::int64_t> ActivitySummaryBuilder::healthScore(const ActivityEvent& event) {
    if (const auto stored = activityMetadata(event, "healthScore"); stored && !stored->empty()) {
        if (const auto value = activityDecimalInteger(*stored)) return value;
    }
    constexpr std::string_view marker = "health score ";
    const std::string& message = event.message;
    const auto position = message.find(marker);
    if (position == std::string::npos) return std::nullopt;
    // The run of numeric characters after the marker; only an all-ASCII run reads as a number.
    const std::size_t start = position + marker.size();
    std::size_t offset = start;
    while (offset < message.size()) {
        UChar32 codePoint = 0;
        std::size_t next = offset;
        U8_NEXT(reinterpret_cast<const uint8_t*>(message.data()), next, message.size(), codePoint);
        if (codePoint < 0 || u_getNumericValue(codePoint) == U_NO_NUMERIC_VALUE) break;
        offset = next;
    }
    if (offset == start) return std::nullopt;
    return activityDecimalInteger(std::string_view(message).substr(start, offset - start));
}

std::vector<HealthHistoryPoint> ActivitySummaryBuilder::collapsingConsecutiveDuplicates(
    const std::vector<HealthHistoryPoint>& points) {
    std::vector<HealthHistoryPoint> kept;
    for (const auto& point : points) {
        if (!kept.empty() && kept.back().score == point.score && kept.back().reason == point.reason) continue;
        kept.push_back(point);
    }
    return kept;
}

std::vector<RecommendationActivityItem> ActivitySummaryBuilder::recommendationItems(
    const std::vector<ActivityEvent>& newestFirst) {
    std::vector<RecommendationActivityItem> items;
    std::set<std::string> seen;
    for (const auto& event : newestFirst) {
        if (event.type != ActivityEventType::recommendation) continue;
        const auto id = activityMetadata(event, "recommendationID");
        if (!id || !seen.insert(*id).second) continue;
        RecommendationActivityItem item;
        item.id = *id;
        item.title = activityMetadata(event, "title").value_or(event.message);
        item.detail = activityMetadata(event, "detail");
        item.actionTitle = activityMetadata(event, "actionTitle");
        item.source = activityMetadata(event, "source");
        item.module = event.module;
        item.state = activityMetadataIs(event, "state", "dismissed") ? RecommendationLifecycleState::dismissed
                                                                     : RecommendationLifecycleState::active;
        item.lastUpdatedAt = event.date;
        items.push_back(std::move(item));
    }
    std::vector<std::pair<std::string, RecommendationActivityItem>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(composedUnicode(item.title), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        if (left.second.lastUpdatedAt != right.second.lastUpdatedAt) {
            return left.second.lastUpdatedAt > right.second.lastUpdatedAt;
        }
        return left.first < right.first;
    });
    std::vector<RecommendationActivityItem> sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
    return sorted;
}

namespace {

bool isCompletedAction(const ActivityEvent& event) {
    if (event.type != ActivityEventType::actionCompleted) return false;
    const auto status = activityMetadata(event, "status");
    return !status || *status == "completed";
}

// Space freed, each byte once: a move to the Trash counts its bytes when it happens, so emptying
// the Trash later adds only what exceeds the bytes Corvane moved there since the Trash was last
// emptied (those are in the bin and were counted already). A restore from the quarantine takes
// back the bytes its item counted when it went there. Events oldest first.
std::int64_t reclaimedOnce(const std::vector<ActivityEvent>& newestFirst) {
    std::int64_t reclaimed = 0;
    std::int64_t movedToTrash = 0;  // counted, and in the Trash as far as the log knows
    for (auto event = newestFirst.rbegin(); event != newestFirst.rend(); ++event) {
        if (event->type == ActivityEventType::actionCompleted &&
            activityMetadataIs(*event, "behavior", ActivityStore::quarantineRestoreBehavior) &&
            activityMetadataIs(*event, "status", ActivityStore::restoredStatus)) {
            reclaimed -= std::min(reclaimed, std::max<std::int64_t>(event->sizeBytes, 0));
            continue;
        }
        if (!isCompletedAction(*event)) continue;
        const std::int64_t bytes = std::max<std::int64_t>(event->sizeBytes, 0);
        if (activityMetadataIs(*event, "kind", "trash") && activityMetadataIs(*event, "behavior", "removePermanently")) {
            const std::int64_t already = std::min(bytes, movedToTrash);
            reclaimed = saturatingAdd(reclaimed, bytes - already);
            movedToTrash -= already;
            continue;
        }
        reclaimed = saturatingAdd(reclaimed, bytes);
        if (activityMetadataIs(*event, "behavior", "moveToTrash")) movedToTrash = saturatingAdd(movedToTrash, bytes);
    }
    return reclaimed;
}

} // namespace

ActivitySummary ActivitySummaryBuilder::build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                                              const std::vector<ProductAnnouncement>& announcements, Date now) const {
    std::vector<ActivityEvent> ordered = events;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ActivityEvent& left, const ActivityEvent& right) { return left.date > right.date; });

    ActivitySummary summary;
    summary.generatedAt = now;
    summary.communicationsOptIn = settings.communicationsOptIn;
    auto& totals = summary.totals;
    std::vector<HealthHistoryPoint> points;
    for (const auto& event : ordered) {
        if (event.type == ActivityEventType::scanCompleted) {
            if (!summary.latestScan) summary.latestScan = event;
            totals.scanCount = saturatingAdd(totals.scanCount, 1);
            totals.reviewableSpaceBytes = saturatingAdd(totals.reviewableSpaceBytes, event.sizeBytes);
            if (const auto score = healthScore(event)) {
                HealthHistoryPoint point;
                point.id = event.id;
                point.date = event.date;
                point.score = static_cast<int>(std::clamp<std::int64_t>(*score, 0, 100));
                point.reason = activityMetadata(event, "primaryHealthReason");
                points.push_back(std::move(point));
            }
            continue;
        }
        if (event.type != ActivityEventType::actionCompleted) continue;
        totals.actionCount = saturatingAdd(totals.actionCount, 1);
        const auto status = activityMetadata(event, "status");
        if (status && *status != "completed") continue;
        const std::int64_t count = event.candidateCount < 1 ? 1 : event.candidateCount;
        if (activityMetadataIs(event, "kind", "malwareThreat")) {
            totals.threatsHandled = saturatingAdd(totals.threatsHandled, count);
        }
        if (activityMetadataIs(event, "kind", "maintenanceTask")) {
            totals.maintenanceTasksRun = saturatingAdd(totals.maintenanceTasksRun, count);
        }
        if (activityMetadataIs(event, "behavior", "update")) {
            totals.appsUpdated = saturatingAdd(totals.appsUpdated, count);
        }
        if (activityMetadataIs(event, "behavior", "moveToTrash") || activityMetadataIs(event, "behavior", "removePermanently")) {
            totals.filesRemovedOrMoved = saturatingAdd(totals.filesRemovedOrMoved, count);
        }
    }

    totals.reclaimedSpaceBytes = reclaimedOnce(ordered);

    std::stable_sort(points.begin(), points.end(),
                     [](const HealthHistoryPoint& left, const HealthHistoryPoint& right) { return left.date < right.date; });
    summary.healthHistory = collapsingConsecutiveDuplicates(points);

    for (auto& item : recommendationItems(ordered)) {
        if (item.state == RecommendationLifecycleState::dismissed) {
            summary.dismissedRecommendations.push_back(std::move(item));
        } else {
            summary.activeRecommendations.push_back(std::move(item));
        }
    }

    if (settings.communicationsOptIn) {
        summary.visibleAnnouncements = announcements;
        std::stable_sort(summary.visibleAnnouncements.begin(), summary.visibleAnnouncements.end(),
                         [](const ProductAnnouncement& left, const ProductAnnouncement& right) {
                             return left.publishedAt > right.publishedAt;
                         });
    }
    return summary;
}

} // namespace corvane
