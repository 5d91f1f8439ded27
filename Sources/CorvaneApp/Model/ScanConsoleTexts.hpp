#pragma once

// What the scan screens show of a running or finished scan, derived from the view model's
// published scan state each time a screen reads it: the meter's fraction and percentage, the stage
// caption, remaining, elapsed and last-update times, the detail and work lines, the modules of the
// scan console and the per-module counts. Stores nothing; "now" is the scan clock's last tick, so
// the times move in whole steps while a scan runs and stand still otherwise.
//
// A short-lived reader over the view model's values: it holds references and must not outlive them.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {

struct ScanConsoleState {
    bool isScanning = false;
    VellScanControlState controlState{false, false, false, false};
    const std::optional<VellScanProgress>& progress;
    Date now{};
    const std::optional<ScanReport>& report;
    const std::vector<CorvaneModule>& activeScanModules;
    const std::set<CorvaneModule>& enabledModules;
    // Seconds the running scan has spent paused (a pause still open counted up to `now`): the
    // estimate of what remains leaves them out, so it comes back from a pause where it was.
    double pausedSeconds = 0;
};

class ScanConsoleTexts {
public:
    explicit ScanConsoleTexts(const ScanConsoleState& state) : state_(state) {}

    bool scanWasCancelled() const;
    // The progress's fraction; 0.01 while scanning without one; else 1.0 with a report, 0.0 without.
    double scanProgressFraction() const;
    std::string scanProgressPercentText() const;
    std::string scanStageText() const;
    std::string scanRemainingText() const;
    std::string scanElapsedText() const;
    std::string scanCurrentModuleElapsedText() const;
    std::string scanLastUpdateText() const;
    std::string scanProgressDetailText() const;
    std::string scanWorkDetailText() const;
    // The running or last scan's modules; else the modules the next full scan would run.
    std::vector<CorvaneModule> scanDisplayModules() const;
    bool isModuleInActiveScanScope(CorvaneModule module) const;
    // Live counts for a module of the running scan, else the last report's.
    std::int64_t displayCandidateCount(CorvaneModule module) const;
    std::int64_t displayIssueCount(CorvaneModule module) const;

private:
    double secondsSince(Date moment) const;

    const ScanConsoleState& state_;
};

} // namespace corvane::app
