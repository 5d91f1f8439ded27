/*
 * Builds the inventory's groups and later narrows the record list by them. groups() walks the
 * records once for each record-based kind and the findings once for updates and leftovers
 * together, then passes each result to addAppGroup, which drops the empty ones. apply() takes such
 * groups back and joins them to records by exact path text, so the records given to both calls
 * must spell their paths alike. Both calls are const and return new values, and only the test for
 * recent changes reads file metadata.
 */
#include "CorvaneCore/Apps/AppInventoryGrouping.hpp"

#include <algorithm>
#include <chrono>
#include <functional>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "CorvaneCore/Apps/AppNameText.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

std::string_view toString(AppGroupKind kind) { return kAppGroupKindNames.name(kind); }
std::optional<AppGroupKind> parseAppGroupKind(std::string_view rawValue) { return kAppGroupKindNames.parse(rawValue); }

void to_json(Json& json, const AppGroup& group) {
    json = Json{{"kind", group.kind},
                {"appNames", group.appNames},
                {"candidateKeys", group.candidateKeys},
                {"appPaths", group.appPaths}};
}

// Decodes into a local value first, so a missing or mistyped key throws before the caller's group
// has changed.
void from_json(const Json& json, AppGroup& group) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an application group.");
    AppGroup decoded;
    decoded.kind = requireMember<AppGroupKind>(json, "kind");
    decoded.appNames = requireMember<std::vector<std::string>>(json, "appNames");
    decoded.candidateKeys = requireMember<std::vector<std::string>>(json, "candidateKeys");
    decoded.appPaths = requireMember<std::vector<std::string>>(json, "appPaths");
    group = std::move(decoded);
}

namespace {

constexpr std::int64_t kGroupingSecondsPerDay = 86'400;
constexpr std::int64_t kGroupingRecentSeconds = 7 * kGroupingSecondsPerDay;

// Appends the group when it has members, its names in plain text order.
void addAppGroup(std::vector<AppGroup>& groups, AppGroup group) {
    if (group.appNames.empty()) return;
    // Only the names are sorted; paths and keys stay in member order. Members "Zed" at /a and
    // "Ant" at /b give the names Ant, Zed but the paths /a, /b, so the lists must not be paired by
    // index.
    std::stable_sort(group.appNames.begin(), group.appNames.end());
    groups.push_back(std::move(group));
}

AppGroup recordGroup(AppGroupKind kind, const std::vector<AppRecord>& records,
                     const std::function<bool(const AppRecord&)>& isMember) {
    AppGroup group{kind, {}, {}, {}};
    for (const auto& record : records) {
        if (!isMember(record)) continue;
        group.appNames.push_back(record.name);
        group.appPaths.push_back(record.path);
    }
    return group;
}

} // namespace

AppInventoryGrouper::AppInventoryGrouper(std::int64_t largeAppThresholdBytes, std::int64_t unusedAppThresholdDays)
    : largeAppThresholdBytes(largeAppThresholdBytes), unusedAppThresholdDays(unusedAppThresholdDays) {}

// Both cut-offs derive from the one `now` passed in, so every record is judged against the same
// instant.
std::vector<AppGroup> AppInventoryGrouper::groups(const std::vector<AppRecord>& records,
                                                  const std::vector<ScanCandidate>& scanCandidates, Date now) const {
    // Dates count in 128 bits, so no day count a caller passes overflows the cut-off.
    const Date recentCutoff = now - std::chrono::seconds(kGroupingRecentSeconds);
    // A threshold of 90 puts the cut-off 90 * 86,400 = 7,776,000 seconds before now. The cast
    // precedes the multiplication so that the product is formed in DateTicks, not in 64 bits.
    const Date unusedCutoff =
        now - std::chrono::duration<DateTicks>(static_cast<DateTicks>(unusedAppThresholdDays) * kGroupingSecondsPerDay);

    std::vector<AppGroup> groups;
    // The bound is inclusive: a record exactly at the threshold counts as large.
    addAppGroup(groups, recordGroup(AppGroupKind::large, records,
                                    [&](const AppRecord& r) { return r.sizeBytes >= largeAppThresholdBytes; }));
    // Anything but "valid" belongs here, so "unknown" is listed along with "invalid".
    addAppGroup(groups, recordGroup(AppGroupKind::unsignedApps, records,
                                    [](const AppRecord& r) { return r.signatureStatus != "valid"; }));

    AppGroup updates{AppGroupKind::updatesAvailable, {}, {}, {}};
    AppGroup leftovers{AppGroupKind::leftovers, {}, {}, {}};
    for (const auto& candidate : scanCandidates) {
        // This test and the leftover test below are independent, so a finding that meets both
        // lands in both groups.
        if (candidate.behavior == RemovalBehavior::update) {
            updates.appNames.push_back(candidate.displayName);
            updates.candidateKeys.push_back(candidate.stableKey());
            // A finding without a path still adds its name and key, but the filter cannot reach
            // any record through it.
            if (candidate.path) updates.appPaths.push_back(*candidate.path);
        }
        if (candidate.kind == CandidateKind::appLeftover) {
            leftovers.appNames.push_back(candidate.displayName);
            leftovers.candidateKeys.push_back(candidate.stableKey());
            // A leftover with no such metadata, or whose owner is not among the records, is still
            // named in the group but contributes no path.
            if (const auto* identifier = metadataValue(candidate, "inferredBundleIdentifier")) {
                for (const auto& record : records) {
                    // Several records can share one identifier and each adds its path; several
                    // findings can name the same application, and the search keeps its path from
                    // being listed twice. A record without an identifier never matches.
                    if (record.bundleIdentifier == *identifier &&
                        std::find(leftovers.appPaths.begin(), leftovers.appPaths.end(), record.path) ==
                            leftovers.appPaths.end()) {
                        leftovers.appPaths.push_back(record.path);
                    }
                }
            }
        }
    }
    addAppGroup(groups, std::move(updates));
    addAppGroup(groups, std::move(leftovers));

    // A bundle whose metadata or modification date cannot be had is left out rather than guessed
    // to be recent.
    addAppGroup(groups, recordGroup(AppGroupKind::recentlyInstalled, records, [&](const AppRecord& r) {
                    const auto metadata = FileSystemUtilities::metadata(r.path);
                    return metadata && metadata->contentModificationDate &&
                           *metadata->contentModificationDate > recentCutoff;
                }));
    // A record with no last-opened date is not called unused, since nothing shows how long it has
    // lain idle. One opened exactly at the cut-off is not unused either.
    addAppGroup(groups, recordGroup(AppGroupKind::unused, records, [&](const AppRecord& r) {
                    return r.lastOpenedAt && *r.lastOpenedAt < unusedCutoff;
                }));

    // The order comes from the raw names, not from the enum or the order of building: "unsigned"
    // goes before "unused" because "s" precedes "u".
    std::stable_sort(groups.begin(), groups.end(),
                     [](const AppGroup& a, const AppGroup& b) { return toString(a.kind) < toString(b.kind); });
    return groups;
}

// Here `query` means the parameter, which hides the member. A query of nothing but white space is
// stored empty and so matches every record.
AppInventoryFilter::AppInventoryFilter(std::string_view query, std::set<std::string> installSources,
                                       std::set<std::string> signatureStatuses, std::set<AppGroupKind> groupKinds)
    : query(trimmedWhitespaceAndNewlines(query)), installSources(std::move(installSources)),
      signatureStatuses(std::move(signatureStatuses)), groupKinds(std::move(groupKinds)) {}

std::vector<AppRecord> AppInventoryFilter::apply(const std::vector<AppRecord>& records,
                                                 const std::vector<AppGroup>& groups) const {
    // Gathers the paths of the selected kinds. If a kind is selected but its group is absent, as
    // empty groups are, it adds no path; when that holds for all selected kinds, no record passes.
    std::set<std::string, std::less<>> groupPaths;
    for (const auto& group : groups) {
        if (!groupKinds.empty() && !groupKinds.contains(group.kind)) continue;
        groupPaths.insert(group.appPaths.begin(), group.appPaths.end());
    }
    const auto matchesQuery = [&](const AppRecord& record) {
        if (query.empty()) return true;
        const auto has = [&](std::string_view text) { return AppNameText::containsIgnoringCase(text, query); };
        return has(record.name) || (record.bundleIdentifier && has(*record.bundleIdentifier)) || has(record.path) ||
               has(record.installSource) || (record.publisher && has(*record.publisher));
    };

    std::vector<AppRecord> kept;
    for (const auto& record : records) {
        if (!matchesQuery(record)) continue;
        if (!installSources.empty() && !installSources.contains(record.installSource)) continue;
        if (!signatureStatuses.empty() && !signatureStatuses.contains(record.signatureStatus)) continue;
        // Without selected kinds this test is skipped, so records that belong to no group are kept
        // too.
        if (!groupKinds.empty() && !groupPaths.contains(record.path)) continue;
        kept.push_back(record);
    }
    // Sorting comes after filtering, so only the kept records are collated, and one collator
    // serves the whole sort.
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const AppRecord& a, const AppRecord& b) { return collator.compare(a.name, b.name) < 0; });
    return kept;
}

} // namespace corvane
