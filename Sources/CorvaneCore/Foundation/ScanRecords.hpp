#pragma once

// The records every scanner produces and every later stage reads: one finding (ScanCandidate),
// one thing a scanner could not inspect (ScanIssue), one scan's result (ScanReport), the inputs
// handed to every scanner (ScanContext) and the machine's health score (HealthSummary).
// All are plain values; the only shared object is the cancellation token a context may carry.
//
// JSON: nlohmann to_json/from_json in namespace corvane, keys exactly the field names. Dates are
// whole-second ISO 8601, ids upper-case UUID text, enumerations their raw values. "path" is left
// out when absent (missing or null reads as absent); every other key is required, and a missing
// key, a wrong type or an unknown raw value makes the record unreadable (CorvaneError).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

namespace corvane {

using Metadata = std::map<std::string, std::string>;

// One finding of any scanner. Equality compares all eleven fields; identity in lists is `id`.
// A default-made candidate gets a fresh random id, so scanners can leave `id` out.
struct ScanCandidate {
    std::string id = makeUUID();
    CorvaneModule module = CorvaneModule::clean;
    CandidateKind kind = CandidateKind::userCache;
    std::string displayName{};
    // Absent where a finding has no single file location; under the home folder it is written
    // in the "~/..." form.
    std::optional<std::string> path{};
    std::int64_t sizeBytes = 0;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    std::string reason{};
    // Scanner-specific facts; "duplicateHash", "perceptualHash", "signatureID" and "taskKey"
    // take part in the keys below.
    Metadata metadata{};
    Date detectedAt{};

    bool operator==(const ScanCandidate&) const = default;

    // Identity across scans: module|kind|path-or-displayName|duplicateHash|signatureID, always four
    // separators, no escaping. A present but empty path is used as it is (not the display name).
    std::string stableKey() const;

    // The review group: the first of "duplicateHash", "perceptualHash", "signatureID", "taskKey"
    // present gives "duplicate:", "similar-image:", "malware:" or "maintenance:" plus its value
    // (an empty value still gives the bare prefix); none of them gives no group.
    std::optional<std::string> groupKey() const;

    // A copy of the same finding: given safety/behaviour/reason replace the old ones, absent ones
    // keep them; `metadata` is merged over the old entries (given keys overwrite, none removed).
    ScanCandidate replacing(std::optional<SafetyClassification> safety,
                            std::optional<RemovalBehavior> behavior,
                            std::optional<std::string> reason,
                            const Metadata& metadata = {}) const;
};

// The finding's metadata entry `key`, or null when there is none.
const std::string* metadataValue(const ScanCandidate& candidate, const std::string& key);
// The entry `key` is present and exactly `value` (other spellings, "True" for "true", do not count).
bool hasMetadataValue(const ScanCandidate& candidate, const std::string& key, std::string_view value);

// Something a scanner was unable to inspect, shown beside the results as a coverage notice.
struct ScanIssue {
    std::string id = makeUUID();
    CorvaneModule module = CorvaneModule::clean;
    std::string message{};
    std::string recovery{}; // what the user can do about it

    bool operator==(const ScanIssue&) const = default;
};

// The result of one scan.
struct ScanReport {
    Date startedAt{};
    Date completedAt{};
    std::vector<ScanCandidate> candidates{};
    std::vector<ScanIssue> issues{};

    bool operator==(const ScanReport&) const = default;

    // What acting on the safeDefault candidates that "Clean safe items" takes at once frees: those
    // auto-selected by their disposition (moved to the Trash or quarantined), as the selection
    // plan's selectedBytes counts them; a safe finding with a workflow of its own (the Trash) is not.
    std::int64_t safeDefaultBytes() const;
    // Sum of sizes of candidates that are not blocked and whose behaviour moves, deletes,
    // quarantines or runs a provider command. Sums saturate instead of overflowing. In both, a
    // finding inside another finding of the same sum (a folder's own children) adds nothing, and
    // each finding adds what acting on it frees (reclaimableBytes: a name of a file that keeps
    // another name adds nothing). Storage-map nodes, a map of the disk, add nothing to either.
    std::int64_t totalReclaimableBytes() const;
    // Number of candidates per module; a module without candidates has no entry.
    std::map<CorvaneModule, int> candidateCountByModule() const;
};

// The inputs of one scan, handed unchanged to every scanner. No text form, no equality.
struct ScanContext {
    // The user's home folder: the base of every per-user location a scanner inspects.
    std::filesystem::path homeDirectory{};
    // The file system root as scanners see it: "Applications", "Library/LaunchAgents",
    // "Library/LaunchDaemons" and "Volumes" are looked up below it.
    std::filesystem::path systemRoot = "/";
    // When true, scanners that know system-wide locations inspect them too.
    bool includeSystemPaths = false;
    // Where the named locations stand on this machine (see HomeLayout); as named by default.
    HomeLayout homeLayout = HomeLayout::macOS();
    // How many folder levels a directory walk may descend.
    int maximumTraversalDepth = 0;
    // The size from which a file counts as large.
    std::int64_t largeFileThresholdBytes = 0;
    // The scan's reference time.
    Date now{};
    // Shared pause and cancel control; empty when the scan cannot be paused or cancelled.
    std::shared_ptr<ScanCancellationToken> cancellationToken{};

    // True at once without a token; otherwise the token's wait (false when cancelled).
    bool waitIfPaused() const;
};

// The machine's health score, 0 to 100.
struct HealthSummary {
    int score = 100;
    std::vector<std::string> reasons{};
    Date generatedAt{};

    HealthSummary() = default;
    // Clamps the score into 0...100. Reading from JSON keeps the stored score as it is.
    HealthSummary(long long score, std::vector<std::string> reasons, Date generatedAt);

    bool operator==(const HealthSummary&) const = default;
};

void to_json(Json& json, const ScanCandidate& candidate);
void from_json(const Json& json, ScanCandidate& candidate);
void to_json(Json& json, const ScanIssue& issue);
void from_json(const Json& json, ScanIssue& issue);
void to_json(Json& json, const ScanReport& report);
void from_json(const Json& json, ScanReport& report);
void to_json(Json& json, const HealthSummary& summary);
void from_json(const Json& json, HealthSummary& summary);

} // namespace corvane
