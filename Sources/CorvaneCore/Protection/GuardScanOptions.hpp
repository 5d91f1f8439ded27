#pragma once

// What parameterises one protection scan and what it reports while it runs: the options taken
// from the user's settings, the ordered stages of a run and the progress record handed to the
// caller. The fractions a report carries are fixed per stage (see guardEnumerationFraction and
// guardInspectionFraction), so a progress bar moves the same way on every machine.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"

namespace corvane {

struct CorvaneSettings;

struct MalwareScanOptions {
    MalwareScanDepth depth = MalwareScanDepth::quick;
    // ZIP, DMG and PKG files go to the archive path; off: they are skipped entirely.
    bool archiveScanningEnabled = true;
    // Off: DMG files are skipped even with archive scanning on (no effect on ZIP or PKG).
    bool diskImageScanningEnabled = true;
    // Adds the attachment folders of the enabled mail clients to the roots.
    bool mailAttachmentScanningEnabled = true;
    // Only "Apple Mail", "Microsoft Outlook" and "Spark" have an effect, compared exactly.
    std::set<std::string> enabledMailClients;

    bool operator==(const MalwareScanOptions&) const = default;

    // Field for field from the settings, no other rule.
    static MalwareScanOptions fromSettings(const CorvaneSettings& settings);
    // The given depth with archive, disk-image and mail-attachment scanning on and all three
    // mail clients.
    static MalwareScanOptions atDepth(MalwareScanDepth depth);
};

// Encoding writes all five keys; decoding requires all five (CorvaneError otherwise).
void to_json(Json& json, const MalwareScanOptions& options);
void from_json(const Json& json, MalwareScanOptions& options);

// The stages of one run, in the order a run passes through them.
enum class GuardScanStage {
    preparing,
    enumeratingFiles,
    scanningFiles,
    scanningArchives,
    privacyStores,
    recentItems,
    permissions,
    finishing,
};

inline constexpr EnumTable<GuardScanStage, 8> kGuardScanStageNames{{{
    {GuardScanStage::preparing, "preparing"},
    {GuardScanStage::enumeratingFiles, "enumeratingFiles"},
    {GuardScanStage::scanningFiles, "scanningFiles"},
    {GuardScanStage::scanningArchives, "scanningArchives"},
    {GuardScanStage::privacyStores, "privacyStores"},
    {GuardScanStage::recentItems, "recentItems"},
    {GuardScanStage::permissions, "permissions"},
    {GuardScanStage::finishing, "finishing"},
}}};

std::string_view toString(GuardScanStage stage);
std::optional<GuardScanStage> parseGuardScanStage(std::string_view rawValue);

// One progress report of a protection scan.
struct GuardScanProgress {
    GuardScanStage stage = GuardScanStage::preparing;
    std::int64_t scannedFiles = 0;                     // counted so far in the current stage
    std::optional<std::int64_t> estimatedTotalFiles{}; // what the current stage will inspect, when known
    std::int64_t candidateCount = 0;                   // findings of this run so far
    std::int64_t issueCount = 0;                       // issues of this run so far
    std::optional<std::string> currentPath{};          // absolute path of the file being handled
    std::string currentWorkDescription{};
    double fractionComplete = 0;                       // 0...0.98; a run never reports 1

    bool operator==(const GuardScanProgress&) const = default;
};

// Called synchronously on the scanning thread; the scan goes on when it returns.
using GuardScanProgressHandler = std::function<void(const GuardScanProgress&)>;

// The fraction while walking root `rootIndex` (0-based) of `rootCount` after `filesSeen` files
// in it: 0.04 + 0.22 * i / max(R, 1) + min(s / 20,000, 0.035), never above 0.26.
double guardEnumerationFraction(std::int64_t rootIndex, std::int64_t rootCount, std::int64_t filesSeen);
// The fraction at inspected file `position` (1-based) of `total`: 0.28 + 0.44 * n / N, never
// above 0.72.
double guardInspectionFraction(std::int64_t position, std::int64_t total);

} // namespace corvane
