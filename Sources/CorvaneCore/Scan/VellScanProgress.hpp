#pragma once

// What the one-pass scan has done so far, handed to the scan's progress callback at every step:
// the phase, the running module, how many modules are done, what has been found with a bounded
// preview, what the running scanner is doing, and when. `fractionComplete` turns it into the one
// overall fraction a progress bar shows. A plain value, equal when all eighteen fields are equal.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct VellScanProgress {
    enum class Phase { preparing, scanning, filtering, finished, cancelled };

    Phase phase = Phase::preparing;
    // The module whose scanner runs; absent outside the scanning phase.
    std::optional<CorvaneModule> currentModule;
    std::int64_t completedModules = 0;
    std::int64_t totalModules = 0;
    // Shown findings of finished modules plus the running scanner's own count beyond them.
    std::int64_t foundCandidates = 0;
    std::int64_t foundIssues = 0;
    // Shown findings per module; the running module's entry is at least its scanner's own count.
    std::map<CorvaneModule, std::int64_t> moduleCandidateCounts;
    std::map<CorvaneModule, std::int64_t> moduleIssueCounts;
    std::optional<Date> activeModuleStartedAt;
    // At most the first 200 shown findings in display order, and the first 50 issues.
    std::vector<ScanCandidate> liveCandidates;
    std::vector<ScanIssue> liveIssues;
    // Home-relative ("~/...") when under the home folder.
    std::optional<std::string> currentItemPath;
    std::int64_t scannedItemCount = 0;
    std::optional<std::int64_t> estimatedItemCount;
    std::optional<std::string> currentWorkDescription;
    // The running module's own fraction as its scanner reported it, unclamped.
    std::optional<double> moduleFractionComplete;
    Date startedAt{};
    Date updatedAt{};

    bool operator==(const VellScanProgress&) const = default;

    // The overall fraction in 0...1: 0.01 while preparing; while scanning
    // (completed + module share) / total x 0.92 kept within 0.02...0.92, the module share being 0
    // without a running module, 0.35 without a module fraction, else the fraction kept within
    // 0.02...0.95; 0.96 while filtering; 1.0 when finished; completed / total (at most 0.99) when
    // cancelled. With no modules: 1.0 when finished, else 0.
    double fractionComplete() const;
};

inline constexpr EnumTable<VellScanProgress::Phase, 5> kVellScanProgressPhaseNames{{{
    {VellScanProgress::Phase::preparing, "preparing"},
    {VellScanProgress::Phase::scanning, "scanning"},
    {VellScanProgress::Phase::filtering, "filtering"},
    {VellScanProgress::Phase::finished, "finished"},
    {VellScanProgress::Phase::cancelled, "cancelled"},
}}};

std::string_view toString(VellScanProgress::Phase phase);
std::optional<VellScanProgress::Phase> parseVellScanProgressPhase(std::string_view rawValue);

} // namespace corvane
