#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include <unistd.h>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Monitoring/CommandLineRedaction.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kScannerGiB = 1'073'741'824;
constexpr std::int64_t kHeavyProcessBytes = 1'572'864'000;   // 1500 MiB
constexpr std::int64_t kHeavyLocalAIBytes = 536'870'912;     // 512 MiB

const char* const kSwapReason =
    "Swap writes consume internal SSD write cycles. Reduce concurrent local AI jobs, browser tabs, VM workloads, and "
    "memory-heavy startup items when swap stays elevated.";
const char* const kSwapRecommendation =
    "Lower local model context/batch size, close idle model servers, stop unused VMs, and move inactive model "
    "libraries to external storage when possible.";
const char* const kSustainedReductionPlan =
    "Sustained swap writes are trending up. Close idle local AI servers, reduce context length and batch size, stop "
    "unused VMs, and move inactive model libraries to external storage after review.";
const char* const kReductionPlan =
    "Close idle local AI servers; reduce context length, batch size, and parallel workers; quit memory-heavy browsers "
    "or VMs; disable model servers from login items.";
// The same advice where the swap is not on a soldered internal SSD (no Apple processor): the disk
// that holds the swap wears, and programs start from startup entries.
const char* const kDiskSwapReason =
    "Swap writes add wear to the disk that holds the swap. Reduce concurrent local AI jobs, browser tabs, VM "
    "workloads, and memory-heavy startup entries when swap stays elevated.";
const char* const kDiskReductionPlan =
    "Close idle local AI servers; reduce context length, batch size, and parallel workers; quit memory-heavy browsers "
    "or VMs; remove model servers from startup entries.";
// The Mac's chip shares one unified memory; elsewhere it is simply the memory.
std::string memoryReason(HomeLayoutKind layout) {
    return "This process is using enough " + std::string(PlatformTerms(layout)[PlatformTerm::unifiedMemory]) +
           " to contribute to swap pressure. Review whether it is an active workload before quitting or reducing its "
           "memory footprint.";
}
std::string baselineReason(HomeLayoutKind layout) {
    return "No active swap pressure was detected. Keep monitoring local AI and VM workloads because " +
           std::string(PlatformTerms(layout)[PlatformTerm::unifiedMemory]) + " pressure can change quickly.";
}

// The entries both swap results share: counters, the delta and the trend.
Metadata scannerSwapMetadata(std::int64_t swapUsedBytes, const VMStatSnapshot& vmStat,
                             const std::optional<SwapHealthDelta>& delta, const SwapHealthTrendSummary& trend) {
    Metadata metadata = AppleSiliconHealthScanner::trendMetadata(trend);
    metadata["swapUsedBytes"] = std::to_string(swapUsedBytes);
    metadata["estimatedSwapWriteBytes"] = std::to_string(vmStat.estimatedSwapWriteBytes());
    metadata["deltaSwapWriteBytes"] = std::to_string(delta ? delta->writeBytes : 0);
    metadata["swapWriteBytesPerHour"] = std::to_string(delta ? delta->writeBytesPerHour() : 0);
    metadata["monitoringWindowSeconds"] = std::to_string(delta ? saturatedInt64(delta->intervalSeconds) : 0);
    return metadata;
}

ScanCandidate scannerSiliconCandidate() {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.behavior = RemovalBehavior::revealOnly;
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

} // namespace

AppleSiliconHealthScanner::AppleSiliconHealthScanner() : readings_(makeSystemSiliconHealthReadings()) {}

AppleSiliconHealthScanner::AppleSiliconHealthScanner(std::shared_ptr<const SiliconHealthReading> readings)
    : readings_(std::move(readings)) {}

AppleSiliconHealthScanner AppleSiliconHealthScanner::withStoresIn(CorvanePaths stores) const {
    AppleSiliconHealthScanner scanner = *this;
    scanner.stores_ = std::move(stores);
    return scanner;
}

std::string AppleSiliconHealthScanner::writeCycleSignal(std::int64_t swapUsedBytes, std::int64_t estimatedSwapWriteBytes,
                                                        const std::optional<SwapHealthDelta>& delta,
                                                        const SwapHealthTrendSummary& trend) {
    if (trend.signal == SwapHealthTrendSignal::high) return "high";
    if (trend.signal == SwapHealthTrendSignal::elevated) return "elevated";
    const std::int64_t rate = std::max(trend.writeBytesPerHour, delta ? delta->writeBytesPerHour() : std::int64_t{0});
    if (swapUsedBytes >= 8 * kScannerGiB || rate >= 20 * kScannerGiB) return "high";
    if (swapUsedBytes >= 2 * kScannerGiB || estimatedSwapWriteBytes >= 128 * kScannerGiB || rate >= 5 * kScannerGiB) {
        return "elevated";
    }
    if (trend.signal == SwapHealthTrendSignal::normal) return "normal";
    return "moderate";
}

ScanCandidate AppleSiliconHealthScanner::swapCandidate(const std::optional<SwapUsageSnapshot>& swapUsage,
                                                       const VMStatSnapshot& vmStat,
                                                       const std::optional<SwapHealthDelta>& delta,
                                                       const SwapHealthTrendSummary& trend, bool isAppleSilicon) {
    const std::int64_t used = swapUsage ? swapUsage->usedBytes : 0;
    const std::string signal = writeCycleSignal(used, vmStat.estimatedSwapWriteBytes(), delta, trend);
    ScanCandidate candidate = scannerSiliconCandidate();
    candidate.kind = CandidateKind::ssdSwapWriteRisk;
    candidate.displayName = isAppleSilicon ? "Unified memory SSD swap writes" : "Swap writes";
    candidate.sizeBytes = std::max(used, vmStat.estimatedSwapWriteBytes());
    candidate.safety = signal == "high" ? SafetyClassification::highRisk : SafetyClassification::reviewRecommended;
    candidate.reason = isAppleSilicon ? kSwapReason : kDiskSwapReason;
    candidate.metadata = scannerSwapMetadata(used, vmStat, delta, trend);
    candidate.metadata["appleSilicon"] = metadataFlag(isAppleSilicon);
    candidate.metadata["swapTotalBytes"] = std::to_string(swapUsage ? swapUsage->totalBytes : 0);
    candidate.metadata["pageouts"] = std::to_string(vmStat.pageouts);
    candidate.metadata["swapouts"] = std::to_string(vmStat.swapouts);
    candidate.metadata["writeCycleSignal"] = signal;
    candidate.metadata["recommendation"] = kSwapRecommendation;
    candidate.metadata["reductionPlan"] = trend.sustainedPressure ? kSustainedReductionPlan
                                          : isAppleSilicon        ? kReductionPlan
                                                                  : kDiskReductionPlan;
    return candidate;
}

ScanCandidate AppleSiliconHealthScanner::healthyBaselineCandidate(const std::optional<SwapUsageSnapshot>& swapUsage,
                                                                  const VMStatSnapshot& vmStat,
                                                                  const std::optional<SwapHealthDelta>& delta,
                                                                  const SwapHealthTrendSummary& trend,
                                                                  HomeLayoutKind layout) {
    ScanCandidate candidate = scannerSiliconCandidate();
    candidate.kind = CandidateKind::ssdSwapWriteRisk;
    candidate.displayName = "Swap write baseline";
    candidate.sizeBytes = 0;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.reason = baselineReason(layout);
    candidate.metadata = scannerSwapMetadata(swapUsage ? swapUsage->usedBytes : 0, vmStat, delta, trend);
    candidate.metadata["writeCycleSignal"] = trend.signal == SwapHealthTrendSignal::high       ? "high"
                                             : trend.signal == SwapHealthTrendSignal::elevated ? "elevated"
                                                                                               : "normal";
    candidate.metadata["recommendation"] =
        "Watch for sustained swap growth during local LLM, image generation, and virtualization workloads.";
    candidate.metadata["reductionPlan"] =
        "Keep local model servers closed when idle and lower model context or batch size when memory pressure rises.";
    return candidate;
}

std::vector<MemoryProcessSnapshot> AppleSiliconHealthScanner::actionableMemoryProcesses(
    const std::vector<MemoryProcessSnapshot>& processes, std::int64_t currentPID) {
    std::vector<MemoryProcessSnapshot> kept;
    for (const auto& process : processes) {
        if (process.pid == currentPID || isCorvaneProcess(process.command)) continue;
        if (process.residentBytes >= kHeavyProcessBytes ||
            (isLikelyLocalAIWorkload(process.command) && process.residentBytes >= kHeavyLocalAIBytes)) {
            kept.push_back(process);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.residentBytes > b.residentBytes; });
    return kept;
}

ScanCandidate AppleSiliconHealthScanner::memoryPressureCandidate(const MemoryProcessSnapshot& process,
                                                                 std::int64_t physicalMemory, HomeLayoutKind layout) {
    const bool terminable = isTerminableLocalAIWorkload(process.command);
    const std::string kind = workloadKind(process.command);
    const std::string shownCommand = redactedCommandLine(process.command);
    std::int64_t percent = 0;
    if (physicalMemory > 0) {
        const double share = static_cast<double>(process.residentBytes) / static_cast<double>(physicalMemory) * 100.0;
        percent = std::max<std::int64_t>(0, saturatedInt64(share));
    }

    ScanCandidate candidate = scannerSiliconCandidate();
    candidate.kind = CandidateKind::memoryPressure;
    // The name comes from the shown line too: a program may put anything in its first argument.
    candidate.displayName = processDisplayName(shownCommand);
    candidate.path = shownCommand;
    candidate.sizeBytes = process.residentBytes;
    candidate.safety = percent >= 25 ? SafetyClassification::reviewRecommended : SafetyClassification::safeWithAppClosed;
    candidate.behavior = terminable ? RemovalBehavior::terminateProcess : RemovalBehavior::revealOnly;
    candidate.reason = memoryReason(layout);
    candidate.metadata = {
        {"pid", std::to_string(process.pid)},
        {"processCommand", shownCommand},
        {"residentBytes", std::to_string(process.residentBytes)},
        {"physicalMemoryPercent", std::to_string(percent)},
        {"workloadKind", kind},
        {"localAIWorkload", metadataFlag(kind == "local-ai")},
        {"swapReductionWorkflow", terminable ? "quit-confirmed-local-ai-workload" : "quit-or-reconfigure-workload"},
        {"recommendedControl", recommendedControl(kind, layout)},
        {"terminationEligible", metadataFlag(terminable)},
        {"terminationSignal", terminable ? "TERM" : "none"},
        {"terminationPolicy", terminable ? "local-ai-swap-pressure-confirmed" : "review-only"},
        {"reductionActionTitle", terminable ? "Quit model server" : "Review workload"},
        {"managementAction",
         terminable ? "Confirm before quitting this local AI process with SIGTERM. Save active generations or chats first."
                    : "Review this workload and reconfigure or quit it from the owning app if swap pressure remains "
                      "elevated."},
    };
    if (process.startTimeTicks) candidate.metadata["processStartTimeTicks"] = std::to_string(*process.startTimeTicks);
    return candidate;
}

SiliconHealthScanResult AppleSiliconHealthScanner::scan(const ScanContext& context) const {
    SiliconHealthScanResult result;
    SiliconHealthReadings readings;
    try {
        if (readings_) readings = readings_->read();
    } catch (...) {
        readings = {};
    }

    const CorvanePaths paths = stores_ ? *stores_ : CorvanePaths(context.homeDirectory, context.homeLayout);
    const SwapHealthBaselineStore baselineStore(paths.defaultSiliconHealthBaselineURL());
    const SwapHealthTrendStore trendStore(paths.defaultSiliconHealthTrendURL());

    const auto previous = baselineStore.load();
    const SwapHealthBaseline current{context.now, readings.vmStat.pageouts, readings.vmStat.swapouts,
                                     readings.vmStat.estimatedSwapWriteBytes()};
    const auto delta = swapDelta(previous, current);
    try {
        baselineStore.save(current);
    } catch (...) {
        // A baseline that cannot be written only costs the next scan its delta.
    }

    const SwapHealthTrendSample sample{context.now,
                                       readings.swapUsage ? readings.swapUsage->usedBytes : 0,
                                       readings.swapUsage ? readings.swapUsage->totalBytes : 0,
                                       readings.vmStat.pageouts,
                                       readings.vmStat.swapouts,
                                       readings.vmStat.estimatedSwapWriteBytes()};
    std::vector<SwapHealthTrendSample> samples;
    try {
        samples = trendStore.append(sample);
    } catch (...) {
        samples = trendStore.load();
        samples.push_back(sample);
        samples = trendStore.pruned(std::move(samples), context.now);
    }
    const auto trend = swapTrendSummary(samples);

    if (!readings.isAppleSilicon) {
        ScanIssue issue;
        issue.module = CorvaneModule::siliconHealth;
        const bool desktop = context.homeLayout.kind() == HomeLayoutKind::freedesktop;
        issue.message = desktop ? limitedComputerMessage : limitedMacMessage;
        issue.recovery = desktop ? limitedComputerRecovery : limitedMacRecovery;
        result.issues.push_back(std::move(issue));
    }

    if (readings.swapUsage && (readings.swapUsage->usedBytes > 0 || readings.vmStat.estimatedSwapWriteBytes() > 0)) {
        result.candidates.push_back(swapCandidate(readings.swapUsage, readings.vmStat, delta, trend, readings.isAppleSilicon));
    }
    const auto heavy = actionableMemoryProcesses(readings.processes, static_cast<std::int64_t>(::getpid()));
    for (std::size_t index = 0; index < heavy.size() && index < maximumMemoryPressureFindings; ++index) {
        result.candidates.push_back(
            memoryPressureCandidate(heavy[index], readings.physicalMemoryBytes, context.homeLayout.kind()));
    }
    if (result.candidates.empty()) {
        result.candidates.push_back(
            healthyBaselineCandidate(readings.swapUsage, readings.vmStat, delta, trend, context.homeLayout.kind()));
    }
    return result;
}

} // namespace corvane
