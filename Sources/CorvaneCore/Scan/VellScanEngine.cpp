#include "CorvaneCore/Scan/VellScanEngine.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <string>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Scan/CandidateDisplayOrder.hpp"
#include "CorvaneCore/Scan/SafetyAgreement.hpp"

namespace corvane {

namespace {

Date clockNow() { return std::chrono::system_clock::now(); }

// Everything the finished modules have contributed, kept ready for the next progress value: the
// findings filtered, stamped and in display order, and the issues in run order, with per-module
// counts of both. Each finished module is filtered once and merged into the ordered list; because
// its findings come after all earlier ones in input order, a stable merge (earlier list first on
// ties) gives exactly the stable sort of everything merged so far.
class FinishedModules {
public:
    FinishedModules(const CorvaneSettings& settings, const SafetyRuleEvaluator& safetyEvaluator,
                    const std::filesystem::path& home, std::vector<SafetyFloor> floors)
        : settings_(settings), safetyEvaluator_(safetyEvaluator), excludedPaths_(settings.excludedPaths, home),
          home_(home), floors_(std::move(floors)) {}

    const std::vector<SafetyFloor>& floors() const { return floors_; }

    void add(VellScanModuleResult result) {
        // The floors bind as soon as a module finishes, so its live findings already show the class
        // the report will give them; where modules meet is settled over the whole report at the end.
        auto shown = withOneSafetyClassPerPath(
            VellScanEngine::filteredCandidates(result.candidates, settings_, safetyEvaluator_, excludedPaths_), floors_,
            home_);
        std::stable_sort(shown.begin(), shown.end(), std::cref(order_));
        for (const auto& candidate : shown) ++candidateCounts_[candidate.module];
        std::vector<ScanCandidate> merged;
        merged.reserve(candidates_.size() + shown.size());
        std::merge(std::make_move_iterator(candidates_.begin()), std::make_move_iterator(candidates_.end()),
                   std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()),
                   std::back_inserter(merged), std::cref(order_));
        candidates_ = std::move(merged);
        for (auto& issue : result.issues) {
            ++issueCounts_[issue.module];
            issues_.push_back(std::move(issue));
        }
        ++count_;
    }

    std::int64_t count() const { return count_; }
    const std::vector<ScanCandidate>& candidates() const { return candidates_; }
    std::vector<ScanCandidate> takeCandidates() { return std::move(candidates_); }
    std::vector<ScanIssue> takeIssues() { return std::move(issues_); }

    // One progress value over what is finished, plus the running scanner's own counts.
    VellScanProgress progress(VellScanProgress::Phase phase, std::optional<CorvaneModule> currentModule,
                              std::int64_t completedModules, std::int64_t totalModules,
                              const VellScanLiveProgress* live, const std::filesystem::path& home,
                              std::optional<Date> moduleStartedAt, std::optional<double> moduleFraction,
                              Date startedAt, Date updatedAt) const {
        VellScanProgress value;
        value.phase = phase;
        value.currentModule = currentModule;
        value.completedModules = completedModules;
        value.totalModules = totalModules;
        value.moduleCandidateCounts = candidateCounts_;
        value.foundCandidates = static_cast<std::int64_t>(candidates_.size());
        const std::int64_t liveCount = live != nullptr ? live->candidateCount : 0;
        if (liveCount > 0 && currentModule) {
            auto& entry = value.moduleCandidateCounts[*currentModule];
            const std::int64_t shownOfModule = entry;
            entry = std::max(entry, liveCount);
            value.foundCandidates += std::max<std::int64_t>(0, liveCount - shownOfModule);
        }
        value.foundIssues = static_cast<std::int64_t>(issues_.size());
        value.moduleIssueCounts = issueCounts_;
        value.activeModuleStartedAt = moduleStartedAt;
        value.liveCandidates = VellScanEngine::progressPreviewCandidates(candidates_);
        value.liveIssues = VellScanEngine::progressPreviewIssues(issues_);
        if (live != nullptr) {
            if (live->currentPath) value.currentItemPath = FileSystemUtilities::pathRelativeToHome(*live->currentPath, home);
            value.scannedItemCount = live->scannedItemCount;
            value.estimatedItemCount = live->estimatedItemCount;
            value.currentWorkDescription = live->currentWorkDescription;
        }
        value.moduleFractionComplete = moduleFraction;
        value.startedAt = startedAt;
        value.updatedAt = updatedAt;
        return value;
    }

private:
    const CorvaneSettings& settings_;
    const SafetyRuleEvaluator& safetyEvaluator_;
    ExcludedPathMatcher excludedPaths_;
    std::filesystem::path home_;
    std::vector<SafetyFloor> floors_;
    CandidateDisplayOrder order_;
    std::vector<ScanCandidate> candidates_;
    std::vector<ScanIssue> issues_;
    std::map<CorvaneModule, std::int64_t> candidateCounts_;
    std::map<CorvaneModule, std::int64_t> issueCounts_;
    std::int64_t count_ = 0;
};

// A scanner must not throw; if one does anyway, the scan goes on and the module reports why it
// has no results instead of the whole scan being lost.
VellScanModuleResult runScanner(const VellScanModuleScanning& scanner, CorvaneModule module, const ScanContext& context,
                                const CorvaneSettings& settings, const VellScanLiveProgressHandler& liveProgress) {
    try {
        return scanner.scan(context, settings, liveProgress);
    } catch (const std::exception& error) {
        ScanIssue issue;
        issue.module = module;
        issue.message = std::string(title(module)) + " scan stopped early: " + error.what();
        issue.recovery = "Run VellScan again; if this repeats, scan this module on its own.";
        return {{}, {issue}};
    }
}

} // namespace

VellScanEngine::VellScanEngine(Scanner cleanScanner, Scanner guardScanner, Scanner tuneScanner, Scanner appScanner,
                               Scanner fileScanner, Scanner storageMapScanner, Scanner cloudScanner,
                               Scanner localAIScanner, Scanner appleSiliconHealthScanner)
    : cleanScanner(std::move(cleanScanner)),
      guardScanner(std::move(guardScanner)),
      tuneScanner(std::move(tuneScanner)),
      appScanner(std::move(appScanner)),
      fileScanner(std::move(fileScanner)),
      storageMapScanner(std::move(storageMapScanner)),
      cloudScanner(std::move(cloudScanner)),
      localAIScanner(std::move(localAIScanner)),
      appleSiliconHealthScanner(std::move(appleSiliconHealthScanner)) {}

const std::array<CorvaneModule, 9>& VellScanEngine::scanOrder() {
    static constexpr std::array<CorvaneModule, 9> order{
        CorvaneModule::clean,      CorvaneModule::guardModule, CorvaneModule::tune,
        CorvaneModule::apps,       CorvaneModule::files,       CorvaneModule::storageMap,
        CorvaneModule::cloud,      CorvaneModule::localAI,     CorvaneModule::siliconHealth,
    };
    return order;
}

VellScanEngine::Scanner VellScanEngine::scanner(CorvaneModule module) const {
    switch (module) {
    case CorvaneModule::clean: return cleanScanner;
    case CorvaneModule::guardModule: return guardScanner;
    case CorvaneModule::tune: return tuneScanner;
    case CorvaneModule::apps: return appScanner;
    case CorvaneModule::files: return fileScanner;
    case CorvaneModule::storageMap: return storageMapScanner;
    case CorvaneModule::cloud: return cloudScanner;
    case CorvaneModule::localAI: return localAIScanner;
    case CorvaneModule::siliconHealth: return appleSiliconHealthScanner;
    default: return {};
    }
}

std::vector<SafetyFloor> VellScanEngine::safetyFloors(const ScanContext& context) const {
    std::vector<SafetyFloor> floors;
    for (const auto module : scanOrder()) {
        const auto wired = scanner(module);
        if (!wired) continue;
        try {
            auto own = wired->safetyFloors(context);
            floors.insert(floors.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        } catch (const std::exception&) {
            // A module that cannot say where its places are adds none; its findings still meet the others'.
        }
    }
    return floors;
}

std::vector<CorvaneModule> VellScanEngine::enabledScanModules(const CorvaneSettings& settings) const {
    std::vector<CorvaneModule> modules;
    for (const auto module : scanOrder()) {
        if (settings.enabledModules.contains(module) && scanner(module)) modules.push_back(module);
    }
    return modules;
}

std::vector<CorvaneModule> VellScanEngine::unavailableScanModules(const CorvaneSettings& settings) const {
    std::vector<CorvaneModule> modules;
    for (const auto module : scanOrder()) {
        if (settings.enabledModules.contains(module) && !scanner(module)) modules.push_back(module);
    }
    return modules;
}

ScanContext VellScanEngine::derivedContext(const ScanContext& context, const CorvaneSettings& settings,
                                           const std::shared_ptr<ScanCancellationToken>& cancellationToken) {
    ScanContext derived;
    derived.homeDirectory = context.homeDirectory;
    derived.systemRoot = context.systemRoot;
    derived.includeSystemPaths = context.includeSystemPaths;
    derived.homeLayout = context.homeLayout;
    derived.maximumTraversalDepth = boundedTraversalDepth(settings.vellScanDepth, context.maximumTraversalDepth);
    derived.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    derived.now = context.now;
    derived.cancellationToken = cancellationToken ? cancellationToken : context.cancellationToken;
    return derived;
}

ScanReport VellScanEngine::scan(const ScanContext& context, const CorvaneSettings& settings,
                                const SafetyRuleEvaluator& safetyEvaluator,
                                const std::shared_ptr<ScanCancellationToken>& cancellationToken,
                                const VellScanProgressHandler& progressHandler) const {
    using Phase = VellScanProgress::Phase;
    const Date startedAt = clockNow();
    const auto modules = enabledScanModules(settings);
    const auto totalModules = static_cast<std::int64_t>(modules.size());
    const ScanContext derived = derivedContext(context, settings, cancellationToken);
    FinishedModules finished(settings, safetyEvaluator, derived.homeDirectory, safetyFloors(derived));
    const auto& home = derived.homeDirectory;

    if (progressHandler) {
        progressHandler(finished.progress(Phase::preparing, std::nullopt, 0, totalModules, nullptr, home, std::nullopt,
                                          std::nullopt, startedAt, startedAt));
    }

    for (std::size_t index = 0; index < modules.size(); ++index) {
        if (cancellationToken && !cancellationToken->waitIfPaused()) break;
        const CorvaneModule module = modules[index];
        const auto completedBefore = static_cast<std::int64_t>(index);
        const Date moduleStartedAt = clockNow();
        if (progressHandler) {
            progressHandler(finished.progress(Phase::scanning, module, completedBefore, totalModules, nullptr, home,
                                              moduleStartedAt, std::nullopt, startedAt, clockNow()));
        }
        VellScanLiveProgressHandler liveHandler;
        if (progressHandler) {
            liveHandler = [&](const VellScanLiveProgress& live) {
                progressHandler(finished.progress(Phase::scanning, module, completedBefore, totalModules, &live, home,
                                                  moduleStartedAt, live.fractionComplete, startedAt, clockNow()));
            };
        }
        finished.add(runScanner(*scanner(module), module, derived, settings, liveHandler));
        if (progressHandler) {
            progressHandler(finished.progress(Phase::scanning, module, completedBefore + 1, totalModules, nullptr, home,
                                              moduleStartedAt, 0.98, startedAt, clockNow()));
        }
    }

    const auto cancelled = [&] { return cancellationToken && cancellationToken->isCancelled(); };
    if (progressHandler) {
        progressHandler(finished.progress(cancelled() ? Phase::cancelled : Phase::filtering, std::nullopt,
                                          finished.count(), totalModules, nullptr, home, std::nullopt, std::nullopt,
                                          startedAt, clockNow()));
    }
    const Date completedAt = clockNow();
    VellScanProgress last;
    if (progressHandler) {
        last = finished.progress(cancelled() ? Phase::cancelled : Phase::finished, std::nullopt, finished.count(),
                                 totalModules, nullptr, home, std::nullopt, std::nullopt, startedAt, completedAt);
    }
    ScanReport report;
    report.startedAt = startedAt;
    report.completedAt = completedAt;
    report.candidates = withOneSafetyClassPerPath(finished.takeCandidates(), finished.floors(), home);
    report.issues = finished.takeIssues();
    if (progressHandler) progressHandler(last);
    return report;
}

} // namespace corvane
