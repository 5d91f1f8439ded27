#pragma once

// The scanner of the Silicon Health module. Every byte swapped out wears the machine's SSD (on
// unified-memory Macs the soldered one), and local AI servers, virtual machines, browsers and
// developer tools are the usual causes. One scan reads swap and memory, keeps the baseline and
// trend (SwapHealthTrend.hpp) among the program's stores (else under the scan context's home
// folder), and reports:
//  - one SSD swap-write finding when swap is in use or has been written since start-up;
//  - up to five memory-pressure findings for the largest memory-heavy processes (local AI
//    servers may be offered for termination with SIGTERM);
//  - the "Swap write baseline" card when there is neither;
//  - on a machine without an Apple processor, the notice that the checks are limited.
//
// Command lines can carry secrets ("--api-key=…", "TOKEN=…", "https://user:pass@…"), and a
// finding's path and metadata end up in the activity log and the audit: both show the line with
// such values replaced by "<redacted>" (CommandLineRedaction.hpp). Classification, display name
// and advice read the whole line.
//
// Memory-pressure findings carry "processStartTimeTicks" when the reading knows the start time,
// so that the termination policy refuses a pid that another process has taken since the scan.
//
// The parsers and classifiers are pure functions of their text; the scan never throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Monitoring/SiliconHealthReadings.hpp"
#include "CorvaneCore/Monitoring/SiliconHealthRecords.hpp"
#include "CorvaneCore/Monitoring/SwapHealthTrend.hpp"

namespace corvane {

struct SiliconHealthScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

class AppleSiliconHealthScanner {
public:
    // The system's own readings (makeSystemSiliconHealthReadings()).
    AppleSiliconHealthScanner();
    explicit AppleSiliconHealthScanner(std::shared_ptr<const SiliconHealthReading> readings);

    // This scanner with its two stores in the support folder of `stores`, wherever the scanned home
    // is (a snapshot run keeps its stores apart from the user's, a bench scans a generated home).
    AppleSiliconHealthScanner withStoresIn(CorvanePaths stores) const;

    // Never throws. Uses the stores' paths (else the context's home folder) and `now`.
    SiliconHealthScanResult scan(const ScanContext& context) const;

    // ---- Readings of the platform tools' text

    // "vm.swapusage: total = 2048.00M  used = 1239.50M  free = 808.50M  (encrypted)"; nothing
    // when the pattern or one of its labels is missing.
    static std::optional<SwapUsageSnapshot> parseSwapUsage(std::string_view text);
    // "1239.50M" → 1,299,709,952: K, M, G, T, P in powers of 1024, no letter for bytes, toward
    // zero; text that is not a number counts as 0, beyond 64 bits saturates.
    static std::int64_t parseByteToken(std::string_view token);
    // vm_stat output; never fails (page size 4096 and zero counters stand in for what is missing).
    static VMStatSnapshot parseVMStat(std::string_view text);
    // "pid args... rss-in-KiB" lines; largest resident size first (stable).
    static std::vector<MemoryProcessSnapshot> parseMemoryProcesses(std::string_view text);

    // ---- Classification of a command line

    static bool isLikelyLocalAIWorkload(std::string_view command);
    static bool isTerminableLocalAIWorkload(std::string_view command);
    static bool isCorvaneProcess(std::string_view command);
    // "local-ai", "virtualization", "browser", "developer" or "process".
    static std::string workloadKind(std::string_view command);
    static std::string processDisplayName(std::string_view command);
    // The developer workload's control names the layout's device stand-ins.
    static std::string recommendedControl(std::string_view workloadKind, HomeLayoutKind layout = HomeLayoutKind::macOS);

    // ---- Baseline and trend

    static std::optional<SwapHealthDelta> swapDelta(const std::optional<SwapHealthBaseline>& previous,
                                                    const std::optional<SwapHealthBaseline>& current);
    static SwapHealthTrendSummary swapTrendSummary(std::vector<SwapHealthTrendSample> samples);
    // "trendSampleCount", "trendWindowSeconds", "trendSwapWriteBytes", "trendSwapWriteBytesPerHour",
    // "projectedDailySwapWriteBytes", "trendSignal", "sustainedSwapPressure", "trendSummary".
    static Metadata trendMetadata(const SwapHealthTrendSummary& summary);

    // ---- Findings

    // Processes other than `currentPID` and the product's own with at least 1500 MiB resident
    // (512 MiB for a local AI workload), largest first (stable).
    static std::vector<MemoryProcessSnapshot> actionableMemoryProcesses(const std::vector<MemoryProcessSnapshot>& processes,
                                                                        std::int64_t currentPID);
    static ScanCandidate memoryPressureCandidate(const MemoryProcessSnapshot& process, std::int64_t physicalMemory,
                                                 HomeLayoutKind layout = HomeLayoutKind::macOS);
    static ScanCandidate swapCandidate(const std::optional<SwapUsageSnapshot>& swapUsage, const VMStatSnapshot& vmStat,
                                       const std::optional<SwapHealthDelta>& delta, const SwapHealthTrendSummary& trend,
                                       bool isAppleSilicon);
    static ScanCandidate healthyBaselineCandidate(const std::optional<SwapUsageSnapshot>& swapUsage,
                                                  const VMStatSnapshot& vmStat,
                                                  const std::optional<SwapHealthDelta>& delta,
                                                  const SwapHealthTrendSummary& trend,
                                                  HomeLayoutKind layout = HomeLayoutKind::macOS);
    // "high", "elevated", "normal" or "moderate".
    static std::string writeCycleSignal(std::int64_t swapUsedBytes, std::int64_t estimatedSwapWriteBytes,
                                        const std::optional<SwapHealthDelta>& delta,
                                        const SwapHealthTrendSummary& trend);

    static constexpr std::size_t maximumMemoryPressureFindings = 5;
    static constexpr const char* limitedMacMessage = "Apple Silicon health checks are limited on this Mac.";
    static constexpr const char* limitedMacRecovery =
        "Corvane still reports swap usage when available, but soldered unified-memory SSD protection is designed for "
        "Apple Silicon Macs.";
    // The same notice on a computer that is no Mac (the freedesktop layout).
    static constexpr const char* limitedComputerMessage = "Checks made for Apple processors do not apply to this computer.";
    static constexpr const char* limitedComputerRecovery =
        "Corvane still reports swap usage and swap writes when available.";

private:
    std::shared_ptr<const SiliconHealthReading> readings_;
    std::optional<CorvanePaths> stores_;
};

} // namespace corvane
