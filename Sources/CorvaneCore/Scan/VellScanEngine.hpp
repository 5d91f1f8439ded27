#pragma once

// VellScan, the one-pass scan: runs the scanner of every enabled care module in one fixed order
// (clean, guard, tune, apps, files, storage map, cloud, local AI, silicon health), each with the
// same derived context, merges what they find, drops what the settings switch off, lets the
// safety rules stamp each finding, lets the stricter class hold where findings of a place meet
// (SafetyAgreement.hpp), orders the findings for display and returns one report. It
// writes nothing; it is a synchronous computation that callers run on a worker thread.
//
// Pause and cancel: between modules the engine waits while the token argument is paused and stops
// when it is cancelled, keeping everything the finished modules found; inside a module the scanner
// sees the derived context's token. A stopped scan is not an error but a partial report, and its
// last two progress values carry the phase cancelled.
//
// Progress: every published value holds the findings of the finished modules filtered, stamped
// and ordered. The engine keeps that list as it goes (each finished module's findings are filtered
// once and merged into the ordered list), so a live callback only adds the running scanner's own
// counts instead of re-filtering and re-sorting everything.
//
// The engine holds one scanner per module; a module without a scanner is not run even when
// enabled (unavailableScanModules names them).

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "CorvaneCore/Scan/VellScanModuleScanning.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane {

using VellScanProgressHandler = std::function<void(const VellScanProgress&)>;

class VellScanEngine {
public:
    using Scanner = std::shared_ptr<const VellScanModuleScanning>;

    static constexpr std::size_t progressLiveCandidateLimit = 200;
    static constexpr std::size_t progressLiveIssueLimit = 50;

    VellScanEngine() = default;
    VellScanEngine(Scanner cleanScanner, Scanner guardScanner, Scanner tuneScanner, Scanner appScanner,
                   Scanner fileScanner, Scanner storageMapScanner, Scanner cloudScanner, Scanner localAIScanner,
                   Scanner appleSiliconHealthScanner);

    Scanner cleanScanner;
    Scanner guardScanner;
    Scanner tuneScanner;
    Scanner appScanner;
    Scanner fileScanner;
    Scanner storageMapScanner;
    Scanner cloudScanner;
    Scanner localAIScanner;
    Scanner appleSiliconHealthScanner;

    // clean, guardModule, tune, apps, files, storageMap, cloud, localAI, siliconHealth.
    static const std::array<CorvaneModule, 9>& scanOrder();
    // The scanner serving a module; empty for a module that is not wired or not a care module.
    Scanner scanner(CorvaneModule module) const;

    // The modules of settings.enabledModules that have a scanner, in scan order; any other module
    // in that set is ignored.
    std::vector<CorvaneModule> enabledScanModules(const CorvaneSettings& settings) const;
    // The enabled modules of the scan order that have no scanner here, in scan order.
    std::vector<CorvaneModule> unavailableScanModules(const CorvaneSettings& settings) const;

    // The safety floors of every wired scanner, enabled or not, in scan order (SafetyAgreement.hpp).
    std::vector<SafetyFloor> safetyFloors(const ScanContext& context) const;

    // The context every scanner sees: the caller's home, root, system-path switch and now; the
    // traversal depth bounded by the settings' one-pass depth (0 when negative); the settings'
    // large-file threshold; the token argument when given, else the context's token.
    static ScanContext derivedContext(const ScanContext& context, const CorvaneSettings& settings,
                                      const std::shared_ptr<ScanCancellationToken>& cancellationToken);

    // The whole one-pass scan. Never fails; always returns a report, also after cancellation. The
    // progress handler is called on this thread, in publication order, and must return quickly.
    ScanReport scan(const ScanContext& context, const CorvaneSettings& settings,
                    const SafetyRuleEvaluator& safetyEvaluator,
                    const std::shared_ptr<ScanCancellationToken>& cancellationToken = {},
                    const VellScanProgressHandler& progressHandler = {}) const;

    // ---- Filtering, stamping and ordering (VellScanCandidateFilter.cpp)

    // Drops, in this order, candidates whose module or kind is not enabled, whose path is an
    // excluded path or lies below one (`excludedPaths`, made once per scan from the settings and the
    // scanned home, so a full path, "~/…" and a trailing slash all name the same folder), whose application identifier
    // ("bundleIdentifier", else "inferredBundleIdentifier"; never "unknown") is excluded ignoring
    // ASCII case, whose "provider" names an excluded cloud provider, whose stable key or group key
    // is ignored, or that update an application whose "bundleIdentifier" is excluded from updates
    // (exact). Each survivor, in input order, gets the safety evaluator's decision and stamps.
    static std::vector<ScanCandidate> filteredCandidates(const std::vector<ScanCandidate>& candidates,
                                                         const CorvaneSettings& settings,
                                                         const SafetyRuleEvaluator& safetyEvaluator,
                                                         const ExcludedPathMatcher& excludedPaths);
    // True when no filter rule drops the candidate.
    static bool passesFilters(const ScanCandidate& candidate, const CorvaneSettings& settings,
                              const ExcludedPathMatcher& excludedPaths);
    // Display order: module title (of the running edition) by code points, then display name in
    // the current locale ignoring case; a stable sort.
    static std::vector<ScanCandidate> sortedCandidates(std::vector<ScanCandidate> candidates);

    // The previews carried by progress values: the first 200 candidates, the first 50 issues.
    static std::vector<ScanCandidate> progressPreviewCandidates(const std::vector<ScanCandidate>& candidates);
    static std::vector<ScanIssue> progressPreviewIssues(const std::vector<ScanIssue>& issues);
};

} // namespace corvane
