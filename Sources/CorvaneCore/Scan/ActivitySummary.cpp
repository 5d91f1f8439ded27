/*
 * Converts the activity records to and from JSON, and maps the recommendation state to its raw
 * text through one shared name table. The summary's converters sit on top: they hand each nested
 * record or list to that type's own converter, so a change to a small record's keys also changes
 * the summary's layout. Readers fill a local record and assign it to the caller's only at the end,
 * so an exception on the way leaves the caller's record untouched. A field added to a record has
 * to be added to both its writer and its reader.
 */
#include "CorvaneCore/Scan/ActivitySummary.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

std::string_view toString(RecommendationLifecycleState state) { return kRecommendationLifecycleStateNames.name(state); }

std::optional<RecommendationLifecycleState> parseRecommendationLifecycleState(std::string_view rawValue) {
    return kRecommendationLifecycleStateNames.parse(rawValue);
}

void to_json(Json& json, const RecommendationActivityItem& item) {
    // Assigning a new object discards whatever json held before, so an optional key from earlier
    // content cannot linger when the field is absent. Dates go through dateJson here and come back
    // through requireDate, which keeps the two directions in one format.
    json = Json{{"id", item.id}, {"title", item.title}, {"state", item.state}, {"lastUpdatedAt", dateJson(item.lastUpdatedAt)}};
    if (item.detail) json["detail"] = *item.detail;
    if (item.actionTitle) json["actionTitle"] = *item.actionTitle;
    if (item.module) json["module"] = *item.module;
    if (item.source) json["source"] = *item.source;
}

void from_json(const Json& json, RecommendationActivityItem& item) {
    RecommendationActivityItem decoded;
    decoded.id = requireMember<std::string>(json, "id");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = optionalMember<std::string>(json, "detail");
    decoded.actionTitle = optionalMember<std::string>(json, "actionTitle");
    decoded.module = optionalMember<CorvaneModule>(json, "module");
    // The state has no fallback when read: the default of active in the struct serves new records,
    // not JSON that lacks the key.
    decoded.state = requireMember<RecommendationLifecycleState>(json, "state");
    decoded.lastUpdatedAt = requireDate(json, "lastUpdatedAt");
    decoded.source = optionalMember<std::string>(json, "source");
    item = std::move(decoded);
}

void to_json(Json& json, const HealthHistoryPoint& point) {
    json = Json{{"id", point.id}, {"date", dateJson(point.date)}, {"score", point.score}};
    if (point.reason) json["reason"] = *point.reason;
}

void from_json(const Json& json, HealthHistoryPoint& point) {
    HealthHistoryPoint decoded;
    // Unlike the free-form ids of recommendations and announcements, this one is read through the
    // UUID helper, because it names a scan event.
    decoded.id = requireUUID(json, "id");
    decoded.date = requireDate(json, "date");
    // The score is an int, so it uses the int reader and not the 64-bit one that the totals use.
    decoded.score = requireInt(json, "score");
    decoded.reason = optionalMember<std::string>(json, "reason");
    point = std::move(decoded);
}

void to_json(Json& json, const ActivityTotals& totals) {
    json = Json{
        {"scanCount", totals.scanCount},
        {"actionCount", totals.actionCount},
        {"reviewableSpaceBytes", totals.reviewableSpaceBytes},
        {"reclaimedSpaceBytes", totals.reclaimedSpaceBytes},
        {"threatsHandled", totals.threatsHandled},
        {"appsUpdated", totals.appsUpdated},
        {"filesRemovedOrMoved", totals.filesRemovedOrMoved},
        {"maintenanceTasksRun", totals.maintenanceTasksRun},
    };
}

// All eight counters are required, so totals that lack one are refused and not filled up with
// zero. A new counter added here in the same way would make JSON written before it unreadable.
void from_json(const Json& json, ActivityTotals& totals) {
    ActivityTotals decoded;
    decoded.scanCount = requireInt64(json, "scanCount");
    decoded.actionCount = requireInt64(json, "actionCount");
    decoded.reviewableSpaceBytes = requireInt64(json, "reviewableSpaceBytes");
    decoded.reclaimedSpaceBytes = requireInt64(json, "reclaimedSpaceBytes");
    decoded.threatsHandled = requireInt64(json, "threatsHandled");
    decoded.appsUpdated = requireInt64(json, "appsUpdated");
    decoded.filesRemovedOrMoved = requireInt64(json, "filesRemovedOrMoved");
    decoded.maintenanceTasksRun = requireInt64(json, "maintenanceTasksRun");
    // A plain copy is enough, since the record holds only integers.
    totals = decoded;
}

void to_json(Json& json, const ProductAnnouncement& announcement) {
    json = Json{{"id", announcement.id},
                {"title", announcement.title},
                {"detail", announcement.detail},
                {"publishedAt", dateJson(announcement.publishedAt)}};
    if (announcement.url) json["url"] = *announcement.url;
}

void from_json(const Json& json, ProductAnnouncement& announcement) {
    ProductAnnouncement decoded;
    decoded.id = requireMember<std::string>(json, "id");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.publishedAt = requireDate(json, "publishedAt");
    // The link stays plain text and is not parsed as a WebAddress here.
    decoded.url = optionalMember<std::string>(json, "url");
    announcement = std::move(decoded);
}

void to_json(Json& json, const ActivitySummary& summary) {
    json = Json{
        {"generatedAt", dateJson(summary.generatedAt)},
        {"totals", summary.totals},
        {"healthHistory", summary.healthHistory},
        {"activeRecommendations", summary.activeRecommendations},
        {"dismissedRecommendations", summary.dismissedRecommendations},
        {"visibleAnnouncements", summary.visibleAnnouncements},
        {"communicationsOptIn", summary.communicationsOptIn},
    };
    // Added after the object is built because the initializer list cannot leave out a key. A log
    // without a scan gives a summary without "latestScan".
    if (summary.latestScan) json["latestScan"] = *summary.latestScan;
}

void from_json(const Json& json, ActivitySummary& summary) {
    ActivitySummary decoded;
    decoded.generatedAt = requireDate(json, "generatedAt");
    decoded.totals = requireMember<ActivityTotals>(json, "totals");
    decoded.latestScan = optionalMember<ActivityEvent>(json, "latestScan");
    // Empty lists still need their key: the writer emits [] for them, and the reader does not
    // treat a missing key as an empty list. The order of elements is kept as found, with no
    // sorting in either direction.
    decoded.healthHistory = requireMember<std::vector<HealthHistoryPoint>>(json, "healthHistory");
    decoded.activeRecommendations = requireMember<std::vector<RecommendationActivityItem>>(json, "activeRecommendations");
    decoded.dismissedRecommendations =
        requireMember<std::vector<RecommendationActivityItem>>(json, "dismissedRecommendations");
    decoded.visibleAnnouncements = requireMember<std::vector<ProductAnnouncement>>(json, "visibleAnnouncements");
    decoded.communicationsOptIn = requireMember<bool>(json, "communicationsOptIn");
    summary = std::move(decoded);
}

} // namespace corvane
