#pragma once

// Whether the startup disk reports a S.M.A.R.T. status and what it is, how full the volume is,
// and how much swap the machine has been writing (the one honest SSD-load measure where the disk
// exposes no status). Nothing is guessed: without a status the verdict is "not reportable" with
// a fixed explanation. Held in memory only.
//
// One collection asks, in order:
//  1. smartctl (when installed): "smartctl -j -H /dev/<disk>" for the disk behind the volume,
//     through the process runner (30 s); the JSON's smart_status.passed gives "Verified" or
//     "Failing" (source smartctl). Its exit status is a bit mask that is non-zero also for a
//     failing disk, so only the JSON decides.
//  2. the disk utility ("diskutil info <volume>", 30 s) where it exists: its "SMART Status" line
//     (source diskutil). A run that fails, or output without that line, gives not reportable
//     from `unavailable`.
// The capacity comes from statvfs of the volume; the swap signal from the scanner's swap-write
// finding.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// The verdict: notReportable carries its explanation.
struct DiskSMARTHealth {
    enum class Kind { notReportable, verified, failing };
    Kind kind = Kind::notReportable;
    std::string explanation;  // only for notReportable

    bool operator==(const DiskSMARTHealth&) const = default;

    static DiskSMARTHealth notReportable(std::string explanation) { return {Kind::notReportable, std::move(explanation)}; }
    static DiskSMARTHealth verified() { return {Kind::verified, {}}; }
    static DiskSMARTHealth failing() { return {Kind::failing, {}}; }
};

enum class DiskSMARTSource { ioRegistry, diskutil, unavailable, smartctl };

inline constexpr EnumTable<DiskSMARTSource, 4> kDiskSMARTSourceNames{{{
    {DiskSMARTSource::ioRegistry, "IORegistry"},
    {DiskSMARTSource::diskutil, "diskutil"},
    {DiskSMARTSource::unavailable, "unavailable"},
    {DiskSMARTSource::smartctl, "smartctl"},
}}};
CORVANE_JSON_ENUM(DiskSMARTSource, kDiskSMARTSourceNames)

// The figures `df` shows: used is total less free (the blocks reserved for the administrator are
// neither used nor available to the user), available what an unprivileged user may still write,
// and the percentage used of what the user can reach (used + available).
struct DiskCapacitySnapshot {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t usedPercent = 0;  // 0...100
    // Every free block, the reserved ones included (at least the available bytes).
    std::int64_t freeBytes = 0;

    bool operator==(const DiskCapacitySnapshot&) const = default;

    // Total raised to 0; free lowered to the total, available raised to 0 and lowered to the
    // free; percent rounded half away from zero, 0 when nothing is used or reachable. Never absent.
    static DiskCapacitySnapshot make(std::int64_t totalBytes, std::int64_t freeBytes, std::int64_t availableBytes);
    // For a volume that reports no reserved blocks: free and available are one figure.
    static DiskCapacitySnapshot make(std::int64_t totalBytes, std::int64_t availableBytes);
};

struct SwapWriteRiskSignal {
    std::string signal;
    std::int64_t swapUsedBytes = 0;
    std::int64_t estimatedSwapWriteBytes = 0;
    std::int64_t swapWriteBytesPerHour = 0;
    std::string summary;

    bool operator==(const SwapWriteRiskSignal&) const = default;

    // From the scanner's swap-write finding: none for no candidate or another kind; "unknown"
    // without "writeCycleSignal"; numbers that are not plain decimal integers read as 0; the
    // summary is "trendSummary", else the finding's reason.
    static std::optional<SwapWriteRiskSignal> fromSwapCandidate(const std::optional<ScanCandidate>& candidate);
};

struct DiskHealthReport {
    DiskSMARTHealth smartHealth;
    DiskSMARTSource smartSource = DiskSMARTSource::unavailable;
    std::optional<std::string> rawSMARTStatus;
    std::optional<DiskCapacitySnapshot> capacity;
    std::optional<SwapWriteRiskSignal> swapWriteRisk;
    Date collectedAt{};

    bool operator==(const DiskHealthReport&) const = default;

    // Under the freedesktop layout it names where the status comes from here (smartctl).
    static const std::string& notReportableExplanation(HomeLayoutKind layout = HomeLayoutKind::macOS);
    // "verified" → verified, "failing" → failing (trimmed, any case); anything else or nothing →
    // notReportable with the explanation.
    static DiskSMARTHealth evaluateSMARTStatus(const std::optional<std::string>& status,
                                               HomeLayoutKind layout = HomeLayoutKind::macOS);
    // None for a total of 0 or less; available clamped into 0...total.
    static std::optional<DiskCapacitySnapshot> evaluateCapacity(std::int64_t totalBytes, std::int64_t availableBytes);
    static std::optional<DiskCapacitySnapshot> evaluateCapacity(std::int64_t totalBytes, std::int64_t freeBytes,
                                                                std::int64_t availableBytes);
};

struct DiskutilInfo {
    std::optional<std::string> smartStatus;
    std::optional<std::int64_t> totalBytes;
    std::optional<std::int64_t> availableBytes;

    bool operator==(const DiskutilInfo&) const = default;
};

struct DiskHealthCollector {
    using RunProcess = std::function<ProcessOutput(const std::string&, const std::vector<std::string>&)>;
    static constexpr double processTimeoutSeconds = 30;

    std::string diskutilPath = "/usr/sbin/diskutil";
    std::string volumePath = "/";
    // Absent: smartctl is not installed and is not asked.
    std::optional<std::string> smartctlPath = installedSmartctlPath();
    // Where the disk behind the volume is looked up.
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path sysRoot = "/sys";
    // Whose words the not-reported explanation uses.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    // Must be safe to call from any thread. By default the process runner with a 30 s time-out.
    RunProcess runProcess = defaultRunProcess();

    // Never throws; may block while the tools run.
    DiskHealthReport collect(const std::optional<ScanCandidate>& swapCandidate, Date now) const;

    static std::optional<DiskutilInfo> parseDiskutilInfo(std::string_view output);
    // "(500107862016 Bytes)" anywhere, else the first run of at least four digits; beyond 64
    // bits saturates.
    static std::optional<std::int64_t> parseByteToken(std::string_view value);
    // smart_status.passed of "smartctl -j" output: "Verified" or "Failing"; none otherwise.
    static std::optional<std::string> parseSmartctlStatus(std::string_view output);

    static std::optional<std::string> installedSmartctlPath();
    static RunProcess defaultRunProcess();

private:
    std::optional<std::string> smartctlStatus() const;
    std::optional<DiskCapacitySnapshot> volumeCapacity() const;
};

// The report as JSON keyed by field name: "smartHealth" as {"kind": "notReportable" | "verified"
// | "failing"} with "explanation" for notReportable, enumerations as raw values, absent values
// left out.
void to_json(Json& json, const DiskHealthReport& report);
void to_json(Json& json, const DiskCapacitySnapshot& capacity);
void from_json(const Json& json, DiskCapacitySnapshot& capacity);
void to_json(Json& json, const SwapWriteRiskSignal& signal);
void from_json(const Json& json, SwapWriteRiskSignal& signal);

} // namespace corvane
