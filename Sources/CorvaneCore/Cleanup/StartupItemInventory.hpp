#pragma once

// Two read-only views over the startup findings of the tune scanner:
//  * the background-item inventory: every launch item, login item and background item as a
//    compact row of its attributes, sorted by item type (code-point order) and then by display
//    name (case-insensitive, in the user's locale), with the count of suspicious ones;
//  * the launch-item persistence report of one installed application: which startup items
//    relate to it (TuneScanner::launchItemPersistenceReport).
//
// JSON: keys are the field names. All keys are written and required when reading, except the
// report's "bundleIdentifier", which is left out when absent and read as absent when missing.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct BackgroundItemInventoryItem {
    std::string stableKey;
    std::string displayName;
    std::string itemType;            // "background-item" when the finding names none
    std::string ownerApp;            // "unknown" when the finding names none; likewise below
    std::string publisher;
    std::string codeSignStatus;
    std::string launchFrequency;
    std::string currentRunningState;
    bool guardEscalation = false;
    std::vector<std::string> suspicionReasons;

    bool operator==(const BackgroundItemInventoryItem&) const = default;
};

struct BackgroundItemInventoryModel {
    std::vector<BackgroundItemInventoryItem> items;
    std::vector<std::string> sourceTypes;  // distinct item types, ascending
    int suspiciousCount = 0;

    bool operator==(const BackgroundItemInventoryModel&) const = default;
};

class BackgroundItemInventoryPresenter {
public:
    // Keeps launch items, login items, background items and any finding marked
    // "backgroundInventory" = "true"; maintenance tasks and other findings fall out. Pure.
    BackgroundItemInventoryModel inventory(const std::vector<ScanCandidate>& candidates) const;
};

struct LaunchItemPersistenceReport {
    std::string appName;
    std::optional<std::string> bundleIdentifier;
    std::vector<std::string> relatedCandidateKeys;  // ascending, duplicates kept
    std::vector<std::string> relatedLabels;         // "label" values that exist, ascending
    int relatedItemCount = 0;
    bool hasPersistentItems = false;

    bool operator==(const LaunchItemPersistenceReport&) const = default;
};

void to_json(Json& json, const BackgroundItemInventoryItem& item);
void from_json(const Json& json, BackgroundItemInventoryItem& item);
void to_json(Json& json, const BackgroundItemInventoryModel& model);
void from_json(const Json& json, BackgroundItemInventoryModel& model);
void to_json(Json& json, const LaunchItemPersistenceReport& report);
void from_json(const Json& json, LaunchItemPersistenceReport& report);

} // namespace corvane
