// Filtering, safety stamping and display order of the one-pass scan's findings.

#include <algorithm>
#include <functional>
#include <unicode/locid.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Scan/CandidateDisplayOrder.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"

namespace corvane {

namespace {

bool isExcludedApplication(const ScanCandidate& candidate, const std::set<std::string>& excludedIdentifiers) {
    if (excludedIdentifiers.empty()) return false;
    const std::string* identifier = metadataValue(candidate, "bundleIdentifier");
    if (identifier == nullptr) identifier = metadataValue(candidate, "inferredBundleIdentifier");
    if (identifier == nullptr || *identifier == "unknown") return false;
    const std::string lowered = asciiLowercased(*identifier);
    return std::any_of(excludedIdentifiers.begin(), excludedIdentifiers.end(),
                       [&](const std::string& excluded) { return asciiLowercased(excluded) == lowered; });
}

bool isExcludedCloudProvider(const ScanCandidate& candidate, const std::set<CloudProvider>& excludedProviders) {
    if (excludedProviders.empty()) return false;
    const std::string* providerName = metadataValue(candidate, "provider");
    if (providerName == nullptr) return false;
    const auto provider = cloudProviderFromCLI(*providerName);
    return provider && excludedProviders.contains(*provider);
}

bool isExcludedUpdate(const ScanCandidate& candidate, const std::set<std::string>& excludedUpdateIdentifiers) {
    if (candidate.behavior != RemovalBehavior::update) return false;
    const std::string* identifier = metadataValue(candidate, "bundleIdentifier");
    return identifier != nullptr && excludedUpdateIdentifiers.contains(*identifier);
}

} // namespace

bool VellScanEngine::passesFilters(const ScanCandidate& candidate, const CorvaneSettings& settings,
                                   const ExcludedPathMatcher& excludedPaths) {
    if (!settings.enabledModules.contains(candidate.module)) return false;
    if (!settings.enabledScanCategories.contains(candidate.kind)) return false;
    if (candidate.path && excludedPaths.excluding(*candidate.path)) return false;
    if (isExcludedApplication(candidate, settings.excludedAppBundleIdentifiers)) return false;
    if (isExcludedCloudProvider(candidate, settings.excludedCloudProviders)) return false;
    if (settings.ignoredCandidateKeys.contains(candidate.stableKey())) return false;
    if (const auto groupKey = candidate.groupKey(); groupKey && settings.ignoredGroupKeys.contains(*groupKey)) {
        return false;
    }
    return !isExcludedUpdate(candidate, settings.excludedUpdateBundleIdentifiers);
}

std::vector<ScanCandidate> VellScanEngine::filteredCandidates(const std::vector<ScanCandidate>& candidates,
                                                              const CorvaneSettings& settings,
                                                              const SafetyRuleEvaluator& safetyEvaluator,
                                                              const ExcludedPathMatcher& excludedPaths) {
    std::vector<ScanCandidate> kept;
    for (const auto& candidate : candidates) {
        if (passesFilters(candidate, settings, excludedPaths)) kept.push_back(safetyEvaluator.apply(candidate));
    }
    return kept;
}

std::vector<ScanCandidate> VellScanEngine::sortedCandidates(std::vector<ScanCandidate> candidates) {
    const CandidateDisplayOrder order;
    std::stable_sort(candidates.begin(), candidates.end(), std::cref(order));
    return candidates;
}

std::vector<ScanCandidate> VellScanEngine::progressPreviewCandidates(const std::vector<ScanCandidate>& candidates) {
    const auto count = std::min(candidates.size(), progressLiveCandidateLimit);
    return {candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<ScanIssue> VellScanEngine::progressPreviewIssues(const std::vector<ScanIssue>& issues) {
    const auto count = std::min(issues.size(), progressLiveIssueLimit);
    return {issues.begin(), issues.begin() + static_cast<std::ptrdiff_t>(count)};
}

CandidateDisplayOrder::CandidateDisplayOrder()
    : collator_(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase) {
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(allCorvaneModules())>> == 25);
    const auto policy = CorvaneDistributionPolicy::current();
    for (const auto module : allCorvaneModules()) {
        moduleTitles_[static_cast<std::size_t>(module)] = std::string(title(module, policy));
    }
}

bool CandidateDisplayOrder::operator()(const ScanCandidate& a, const ScanCandidate& b) const {
    const auto& titleA = moduleTitles_[static_cast<std::size_t>(a.module)];
    const auto& titleB = moduleTitles_[static_cast<std::size_t>(b.module)];
    if (const int order = titleA.compare(titleB); order != 0) return order < 0;
    return collator_.compare(a.displayName, b.displayName) < 0;
}

} // namespace corvane
