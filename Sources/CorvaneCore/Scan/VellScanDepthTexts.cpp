#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

#include <algorithm>

namespace corvane {

std::string vellScanDepthSummary(VellScanDepth depth) {
    return vellScanDepthSummary(depth, CorvaneDistributionPolicy::current());
}

std::string vellScanDepthSummary(VellScanDepth depth, const CorvaneDistributionPolicy& policy) {
    if (policy.isAppStoreFreeEdition()) {
        return "Read-only pass for silicon health, memory pressure, and swap write trends.";
    }
    switch (depth) {
    case VellScanDepth::quick:
        return "Fast first pass for common cleanup, protection, app, file, cloud, local AI, and silicon health "
               "locations.";
    case VellScanDepth::balanced:
        return "Recommended routine scan with broader user-space coverage and bounded review volume.";
    case VellScanDepth::deep:
        return "High-commitment scan with the widest local budgets for deeper file, app, cloud, and Local AI review.";
    }
    return {};
}

std::string vellScanDepthCommitmentSummary(VellScanDepth depth) {
    return vellScanDepthCommitmentSummary(depth, CorvaneDistributionPolicy::current());
}

std::string vellScanDepthCommitmentSummary(VellScanDepth depth, const CorvaneDistributionPolicy& policy) {
    switch (depth) {
    case VellScanDepth::quick:
        return std::string("Best for a fast health check. It prioritizes common cleanup and ") +
               (policy.isAppStoreFreeEdition() ? "privacy" : "protection") +
               " locations over exhaustive file review.";
    case VellScanDepth::balanced:
        return "Recommended for routine cleanup. It checks broader user-space locations while keeping scan time and "
               "review volume bounded.";
    case VellScanDepth::deep:
        return "Best for deep review. It scans the widest default local scope, may take longer, and keeps "
               "dependency/build trees out of VellScan unless selected directly.";
    }
    return {};
}

std::string vellScanDepthCoverageNote(VellScanDepth depth) {
    switch (depth) {
    case VellScanDepth::quick:
        return "Quick Scan is intentionally bounded for speed; capped areas produce coverage notices instead of "
               "pretending to be exhaustive.";
    case VellScanDepth::balanced:
        return "Balanced Scan expands file indexing, enables a bounded similar-image pass, and keeps review work "
               "realistic.";
    case VellScanDepth::deep:
        return "Deep Scan uses the widest default VellScan budget while still skipping dependency and build folders "
               "that can overwhelm memory.";
    }
    return {};
}

std::string vellScanDepthBudgetSummary(VellScanDepth depth) {
    return vellScanBudgetSummary(FileScanOptions::vellScan(depth), maximumSharedTraversalDepth(depth));
}

std::string vellScanBudgetSummary(const FileScanOptions& options, int traversalDepth) {
    std::string text = "Traversal: up to " + std::to_string(traversalDepth) + " levels. File budget: ";
    text += options.maximumFilesPerRoot ? commaGroupedNumber(*options.maximumFilesPerRoot) + " per root"
                                        : "all files per root";
    text += ", ";
    text += options.maximumTotalFiles ? commaGroupedNumber(*options.maximumTotalFiles) + " total" : "no file cap";
    text += ". Analysis: ";
    text += options.maximumDuplicateAnalysisFiles
                ? commaGroupedNumber(*options.maximumDuplicateAnalysisFiles) + " duplicate-analysis files"
                : "all duplicate candidates";
    text += ", ";
    if (!options.maximumSimilarImageAnalysisFiles) {
        text += "all similar-image candidates";
    } else if (*options.maximumSimilarImageAnalysisFiles == 0) {
        text += "similar-image analysis off";
    } else {
        text += commaGroupedNumber(*options.maximumSimilarImageAnalysisFiles) + " similar-image files";
    }
    if (options.maximumSimilarImageFileBytes) {
        const std::int64_t mebibytes = std::max<std::int64_t>(*options.maximumSimilarImageFileBytes / 1'048'576, 1);
        text += ", images up to " + commaGroupedNumber(mebibytes) + " MB";
    }
    text += ". Scope: ";
    text += options.skippedDirectoryNames.empty() ? "no fast-mode folder skips" : "skips dependency and build folders";
    text += ".";
    return text;
}

std::string commaGroupedNumber(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t signLength = value < 0 ? 1 : 0;
    std::string grouped;
    const std::size_t count = digits.size() - signLength;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) grouped += ',';
        grouped += digits[signLength + i];
    }
    return digits.substr(0, signLength) + grouped;
}

} // namespace corvane
