#pragma once

// The texts with which the scan screens name and explain each one-pass depth, beyond the title
// and run-button title that live with the depth itself. `summary` and `commitmentSummary` depend
// on the edition: without a policy they ask the running program's edition at each call. The
// budget summary is composed from the depth's Files budgets and its traversal depth, with numbers
// grouped by commas whatever the locale.

#include <cstdint>
#include <string>

#include "CorvaneCore/Files/FileScanOptions.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"

namespace corvane {

std::string vellScanDepthSummary(VellScanDepth depth);
std::string vellScanDepthSummary(VellScanDepth depth, const CorvaneDistributionPolicy& policy);
std::string vellScanDepthCommitmentSummary(VellScanDepth depth);
std::string vellScanDepthCommitmentSummary(VellScanDepth depth, const CorvaneDistributionPolicy& policy);
std::string vellScanDepthCoverageNote(VellScanDepth depth);

// "Traversal: up to 4 levels. File budget: 2,500 per root, 7,500 total. Analysis: 1,500
// duplicate-analysis files, similar-image analysis off. Scope: skips dependency and build folders."
std::string vellScanDepthBudgetSummary(VellScanDepth depth);
std::string vellScanBudgetSummary(const FileScanOptions& options, int traversalDepth);

// Decimal digits with a comma between groups of three from the right: 2500 -> "2,500".
std::string commaGroupedNumber(std::int64_t value);

} // namespace corvane
