#pragma once

// Two small value services that organise the application inventory for review.
//
// AppInventoryGrouper sorts records and the Applications scan's findings into named groups:
// large, unsigned, recently installed (bundle changed in the last 7 days) and unused (last opened
// before the threshold) applications from the records; applications with updates (findings whose
// behaviour is update) and with leftovers (findings of kind appLeftover) from the findings. A
// group exists only with at least one member, and the groups come out in the plain text order of
// their kinds' raw values: large, leftovers, recentlyInstalled, unsigned, unused, updatesAvailable.
//
// Membership travels by path, not by name: two applications may share a name, and an update
// finding is named "<name> update check". `appPaths` lists the member records' paths; for updates
// the findings' paths (the application's own path); for leftovers the paths of the records whose
// bundle identifier is a finding's "inferredBundleIdentifier". AppInventoryFilter keeps the records
// whose path is in a selected group, and matches its search text, install sources and signature
// statuses.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// `unsigned` is a C++ keyword, so that case is spelled unsignedApps; its raw value is "unsigned".
enum class AppGroupKind { large, leftovers, updatesAvailable, unsignedApps, recentlyInstalled, unused };

inline constexpr EnumTable<AppGroupKind, 6> kAppGroupKindNames{{{
    {AppGroupKind::large, "large"},
    {AppGroupKind::leftovers, "leftovers"},
    {AppGroupKind::updatesAvailable, "updatesAvailable"},
    {AppGroupKind::unsignedApps, "unsigned"},
    {AppGroupKind::recentlyInstalled, "recentlyInstalled"},
    {AppGroupKind::unused, "unused"},
}}};

std::string_view toString(AppGroupKind kind);
std::optional<AppGroupKind> parseAppGroupKind(std::string_view rawValue);

CORVANE_JSON_ENUM(AppGroupKind, kAppGroupKindNames)

struct AppGroup {
    AppGroupKind kind = AppGroupKind::large;
    // The members' names (records' names, findings' display names) in plain text order; a name
    // shared by two members is listed twice.
    std::vector<std::string> appNames;
    // For the groups made from findings, the findings' stable keys in finding order; else empty.
    std::vector<std::string> candidateKeys;
    // The member applications' paths, in member order.
    std::vector<std::string> appPaths;

    bool operator==(const AppGroup&) const = default;
};

// Keys "kind", "appNames", "candidateKeys", "appPaths"; all required when read.
void to_json(Json& json, const AppGroup& group);
void from_json(const Json& json, AppGroup& group);

class AppInventoryGrouper {
public:
    AppInventoryGrouper(std::int64_t largeAppThresholdBytes, std::int64_t unusedAppThresholdDays);

    std::int64_t largeAppThresholdBytes;
    std::int64_t unusedAppThresholdDays;

    // Reads one modification date per record from the file system (without following a link).
    std::vector<AppGroup> groups(const std::vector<AppRecord>& records, const std::vector<ScanCandidate>& scanCandidates,
                                 Date now) const;
};

class AppInventoryFilter {
public:
    // The query is kept without white space and line breaks at either end.
    AppInventoryFilter(std::string_view query, std::set<std::string> installSources = {},
                       std::set<std::string> signatureStatuses = {}, std::set<AppGroupKind> groupKinds = {});

    std::string query;
    std::set<std::string> installSources;     // empty accepts all
    std::set<std::string> signatureStatuses;  // empty accepts all
    std::set<AppGroupKind> groupKinds;        // empty accepts all

    // The records that pass every test, by name in the current locale ignoring case (ties keep
    // their order). The query matches ignoring case in the name, bundle identifier, path, install
    // source or publisher; group kinds keep the records whose path a selected group lists.
    std::vector<AppRecord> apply(const std::vector<AppRecord>& records, const std::vector<AppGroup>& groups) const;
};

} // namespace corvane
