#pragma once

// Review cards for the one-pass scan's result list. Findings that would be reviewed and handled
// the same way (same module, kind, safety class, removal behaviour, selection disposition, a fixed
// set of descriptive metadata and review group) share one card with a title, a sentence on how it
// is handled, a count, a byte total and a path to show. Cards come ordered so that what can be
// cleaned at once comes first and blocked findings last. Grouping is a pure function of its input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane {

struct ScanResultGroup {
    std::string id; // the grouping key shared by the card's candidates; unique within one grouping
    CorvaneModule module = CorvaneModule::clean;
    CandidateKind kind = CandidateKind::userCache;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    VellScanSelectionDisposition disposition = VellScanSelectionDisposition::needsReview;
    std::string title;
    std::string detail;
    int count = 0;                 // at least 1 in a grouping's output
    // Sum of sizes, saturating; a finding inside another card's finding counts there, so a list's
    // cards add up to its total, and a card of storage-map nodes (a map of the disk) holds 0.
    std::int64_t totalBytes = 0;
    std::optional<std::string> representativePath;

    bool operator==(const ScanResultGroup&) const = default;
};

// Keys are the field names; "representativePath" is left out when absent. Every other key is
// required on reading, enumerations must be known raw values and integers must fit.
void to_json(nlohmann::json& json, const ScanResultGroup& group);
void from_json(const nlohmann::json& json, ScanResultGroup& group);

// The thirteen "|"-joined components that decide a candidate's card: module, kind, safety,
// behaviour, disposition, metadata "provider", "source", "leftoverRole", "cacheRole",
// "artifactCategory", "scanRootName", "cloudProvider" (empty when absent), then the group key.
std::string scanResultGroupingKey(const ScanCandidate& candidate);
// The same key appended to `key`, with the candidate's disposition already worked out.
void appendScanResultGroupingKey(std::string& key, const ScanCandidate& candidate,
                                 VellScanSelectionDisposition disposition);

// The grouper's cards built one candidate at a time, for a caller that walks a long list for
// other reasons too: add() each candidate of the list whose nesting is given, in list order, then
// cards() gives what ScanResultGrouper::groups() gives for that list. The candidates must stay in
// place until then. A candidate joining a card allocates nothing, unless it lies inside another
// finding, holds one or is listed twice; only a new card does.
class ScanResultCardCollector {
public:
    // Card titles in `layout`'s words (see title(CandidateKind, HomeLayoutKind)).
    explicit ScanResultCardCollector(const FindingNesting& nesting, HomeLayoutKind layout = HomeLayoutKind::macOS)
        : nesting_(nesting), layout_(layout) {}
    // Also hands back the candidate's selection disposition, worked out once for both.
    VellScanSelectionDisposition add(const ScanCandidate& candidate);
    std::vector<ScanResultGroup> cards();

private:
    struct Card {
        const ScanCandidate* first = nullptr;
        VellScanSelectionDisposition disposition = VellScanSelectionDisposition::needsReview;
        std::string key;
        int count = 0;
        // The card's bytes; a folder listed with its own children counts once.
        FindingNesting::Total bytes;
        const std::string* path = nullptr;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::vector<Card> cards_;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> indexByKey_;
    const FindingNesting& nesting_;
    std::size_t added_ = 0; // the position of the next candidate
    std::string key_; // the key being looked up, reused from candidate to candidate
    HomeLayoutKind layout_;
};

struct ScanResultGrouper {
    HomeLayoutKind layout = HomeLayoutKind::macOS;

    // Every candidate ends up in exactly one card; no candidates give no cards.
    std::vector<ScanResultGroup> groups(const std::vector<ScanCandidate>& candidates) const;
    std::vector<ScanResultGroup> groups(const ScanReport& report) const { return groups(report.candidates); }
};

} // namespace corvane
