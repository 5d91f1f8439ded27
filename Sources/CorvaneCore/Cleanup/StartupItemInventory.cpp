/*
 * Builds two views from scan findings and converts both to and from JSON. The inventory filters a
 * given list of candidates, fills gaps in their metadata with fallback words, then sorts and
 * tallies the rows. The persistence report runs a scan of its own and keeps the startup findings
 * whose text mentions one application. Neither view keeps state between calls. Each from_json
 * fills a local value and assigns it at the very end, so input that fails halfway leaves the
 * caller's object unchanged.
 */
#include "CorvaneCore/Cleanup/StartupItemInventory.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include <unicode/locid.h>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {

namespace {

// Shared by both views. The inventory also lets in other kinds that carry its metadata flag, while
// the persistence report accepts these three alone.
bool isStartupKind(CandidateKind kind) {
    return kind == CandidateKind::brokenLoginItem || kind == CandidateKind::loginItem ||
           kind == CandidateKind::backgroundItem;
}

// The fallback stands in only for a missing key; a value that is present but empty is returned as
// the empty string.
std::string metadataOr(const ScanCandidate& candidate, const char* key, const char* fallback) {
    const auto* value = metadataValue(candidate, key);
    return value ? *value : fallback;
}

// Run before any member is looked up, so that an array, string or null fails with a message naming
// the record.
void requireObject(const Json& json, const char* record) {
    if (!json.is_object()) throw CorvaneError(std::string("Expected a JSON object for ") + record + ".");
}

} // namespace

BackgroundItemInventoryModel BackgroundItemInventoryPresenter::inventory(
    const std::vector<ScanCandidate>& candidates) const {
    BackgroundItemInventoryModel model;
    for (const auto& candidate : candidates) {
        const auto* inventoryFlag = metadataValue(candidate, "backgroundInventory");
        // The flag has to be exactly "true"; a finding marked "1" or "True" is dropped unless its
        // kind already qualifies.
        if (!isStartupKind(candidate.kind) && !(inventoryFlag && *inventoryFlag == "true")) continue;
        const auto* escalation = metadataValue(candidate, "guardEscalation");
        // The values fill the struct by position. Most neighbours are strings, so a new or moved
        // field must be matched here in the same order, or the values land in the wrong fields
        // without a compile error.
        model.items.push_back({
            candidate.stableKey(),
            candidate.displayName,
            metadataOr(candidate, "itemType", "background-item"),
            metadataOr(candidate, "ownerApp", "unknown"),
            metadataOr(candidate, "publisher", "unknown"),
            metadataOr(candidate, "codeSignStatus", "unknown"),
            metadataOr(candidate, "launchFrequency", "unknown"),
            metadataOr(candidate, "currentRunningState", "unknown"),
            escalation && *escalation == "true",
            StartupItemAttributes::nonEmptyPieces(metadataOr(candidate, "suspicionReasons", ""), ','),
        });
    }

    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    // The sort is stable, so items of one type whose names differ only in case, such as "Backup"
    // and "backup", keep the order in which the candidates came in.
    std::stable_sort(model.items.begin(), model.items.end(), [&](const auto& a, const auto& b) {
        if (a.itemType != b.itemType) return a.itemType < b.itemType;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    // The set drops repeats and orders the types: rows of "login-item", "launch-agent" and
    // "login-item" give "launch-agent", "login-item".
    std::set<std::string> types;
    for (const auto& item : model.items) {
        types.insert(item.itemType);
        if (item.guardEscalation) ++model.suspiciousCount;
    }
    model.sourceTypes.assign(types.begin(), types.end());
    return model;
}

// Joins the candidate's identifying values into one lowercase text and looks in it for the
// application's bundle identifier, then its name, then its path. One hit is enough. It is a plain
// substring search, so the name "Notes" matches the label "com.example.notes.helper".
bool TuneScanner::isRelated(const ScanCandidate& candidate, const AppRecord& app) {
    std::string haystack;
    auto add = [&haystack](const std::string& value) {
        // The space keeps the end of one value from running into the start of the next: "ab" and
        // "cd" become "ab cd", in which "bc" is not found.
        if (!haystack.empty()) haystack += ' ';
        haystack += lowercased(value);
    };
    for (const char* key : {"relatedBundleIdentifier", "label", "program", "executablePath", "relatedAppPath",
                            "parentAppPath", "ownerApp"}) {
        if (const auto* value = metadataValue(candidate, key)) add(*value);
    }
    if (candidate.path) add(*candidate.path);

    auto found = [&haystack](const std::string& needle) {
        // Searching for an empty string succeeds at position 0, so without this test an
        // application with an empty name would be related to every item.
        return !needle.empty() && haystack.find(needle) != std::string::npos;
    };
    if (app.bundleIdentifier && found(lowercased(*app.bundleIdentifier))) return true;
    if (found(lowercased(app.name))) return true;
    return !app.path.empty() && found(lowercased(FileSystemUtilities::standardizedPath(app.path).string()));
}

// Every call runs a scan with the given context, so the cost is that of the scan and not of the
// matching.
LaunchItemPersistenceReport TuneScanner::launchItemPersistenceReport(const AppRecord& app,
                                                                      const ScanContext& context) const {
    LaunchItemPersistenceReport report;
    report.appName = app.name;
    report.bundleIdentifier = app.bundleIdentifier;
    for (const auto& candidate : scan(context).candidates) {
        if (!isStartupKind(candidate.kind) || !isRelated(candidate, app)) continue;
        report.relatedCandidateKeys.push_back(candidate.stableKey());
        // An item without a label still counts and still adds its key, so this list can be shorter
        // than the list of keys.
        if (const auto* label = metadataValue(candidate, "label")) report.relatedLabels.push_back(*label);
        ++report.relatedItemCount;
    }
    // The two lists are sorted independently to give a steady order, so the same index in both
    // need not mean the same item.
    std::sort(report.relatedCandidateKeys.begin(), report.relatedCandidateKeys.end());
    std::sort(report.relatedLabels.begin(), report.relatedLabels.end());
    // Derived from the count, so the two agree in each report built here.
    report.hasPersistentItems = report.relatedItemCount > 0;
    return report;
}

void to_json(Json& json, const BackgroundItemInventoryItem& item) {
    json = Json{
        {"stableKey", item.stableKey},
        {"displayName", item.displayName},
        {"itemType", item.itemType},
        {"ownerApp", item.ownerApp},
        {"publisher", item.publisher},
        {"codeSignStatus", item.codeSignStatus},
        {"launchFrequency", item.launchFrequency},
        {"currentRunningState", item.currentRunningState},
        {"guardEscalation", item.guardEscalation},
        {"suspicionReasons", item.suspicionReasons},
    };
}

void from_json(const Json& json, BackgroundItemInventoryItem& item) {
    requireObject(json, "a background item");
    BackgroundItemInventoryItem decoded;
    decoded.stableKey = requireMember<std::string>(json, "stableKey");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.itemType = requireMember<std::string>(json, "itemType");
    decoded.ownerApp = requireMember<std::string>(json, "ownerApp");
    decoded.publisher = requireMember<std::string>(json, "publisher");
    decoded.codeSignStatus = requireMember<std::string>(json, "codeSignStatus");
    decoded.launchFrequency = requireMember<std::string>(json, "launchFrequency");
    decoded.currentRunningState = requireMember<std::string>(json, "currentRunningState");
    decoded.guardEscalation = requireMember<bool>(json, "guardEscalation");
    decoded.suspicionReasons = requireMember<std::vector<std::string>>(json, "suspicionReasons");
    item = std::move(decoded);
}

void to_json(Json& json, const BackgroundItemInventoryModel& model) {
    json = Json{{"items", model.items}, {"sourceTypes", model.sourceTypes}, {"suspiciousCount", model.suspiciousCount}};
}

// The rows are decoded as part of the model, so one malformed row rejects the whole inventory.
void from_json(const Json& json, BackgroundItemInventoryModel& model) {
    requireObject(json, "a background item inventory");
    BackgroundItemInventoryModel decoded;
    decoded.items = requireMember<std::vector<BackgroundItemInventoryItem>>(json, "items");
    decoded.sourceTypes = requireMember<std::vector<std::string>>(json, "sourceTypes");
    // Taken as stored; it is not counted again from the rows.
    decoded.suspiciousCount = requireInt(json, "suspiciousCount");
    model = std::move(decoded);
}

void to_json(Json& json, const LaunchItemPersistenceReport& report) {
    json = Json{
        {"appName", report.appName},
        {"relatedCandidateKeys", report.relatedCandidateKeys},
        {"relatedLabels", report.relatedLabels},
        {"relatedItemCount", report.relatedItemCount},
        {"hasPersistentItems", report.hasPersistentItems},
    };
    // Added after the literal, because an entry inside it could not be left out when the
    // identifier is absent.
    if (report.bundleIdentifier) json["bundleIdentifier"] = *report.bundleIdentifier;
}

void from_json(const Json& json, LaunchItemPersistenceReport& report) {
    requireObject(json, "a launch-item persistence report");
    LaunchItemPersistenceReport decoded;
    decoded.appName = requireMember<std::string>(json, "appName");
    decoded.bundleIdentifier = optionalMember<std::string>(json, "bundleIdentifier");
    decoded.relatedCandidateKeys = requireMember<std::vector<std::string>>(json, "relatedCandidateKeys");
    decoded.relatedLabels = requireMember<std::vector<std::string>>(json, "relatedLabels");
    decoded.relatedItemCount = requireInt(json, "relatedItemCount");
    // Read as its own member and not checked against relatedItemCount.
    decoded.hasPersistentItems = requireMember<bool>(json, "hasPersistentItems");
    report = std::move(decoded);
}

} // namespace corvane
