#pragma once

// Scores a scan report from 0 to 100 with the reasons behind the score. Starting from 100, these
// checks run in this order; each that fires adds its reason and takes off its deduction:
//   1. malware threats: 15 each, at most 40;
//   2. safe cleanup above 10 GiB: 15, else above 1 GiB: 8;
//   3. blocked findings: 5;
//   4. update findings: 2 each, at most 10;
//   5. local AI findings above 50 GiB in total: 10;
//   6. SSD swap-wear and memory-pressure signals: 3 each, at most 12;
//   7. high-risk findings: a reason, no deduction;
//   8. no reason so far: "No urgent Corvane issues detected in the current scan scope.".
// Thresholds are strict. Only the report's candidates are read. Stateless.

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

class HealthScorer {
public:
    // Under the freedesktop layout the reasons speak of this computer's memory, not the Mac's chip.
    // No default: a caller that left the layout out would speak of a Mac.
    explicit HealthScorer(HomeLayoutKind layout) : layout_(layout) {}

    // Dated now.
    HealthSummary score(const ScanReport& report) const;
    HealthSummary score(const ScanReport& report, Date generatedAt) const;

private:
    HomeLayoutKind layout_ = HomeLayoutKind::macOS;
};

} // namespace corvane
