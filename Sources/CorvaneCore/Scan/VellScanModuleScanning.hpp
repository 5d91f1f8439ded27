#pragma once

// The one shape every care module's scanner takes inside the one-pass scan. The engine calls each
// module through this interface in its fixed order; an adapter per module knows which of its
// scanner's operations to call and with which arguments, and turns the scanner's own progress
// record into the common live progress below.
//
// Adapters for the clean, tune and files scanners live in WiredModuleScanners.hpp; a module whose
// scanner is not wired into an engine is simply not run (the engine says which ones).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct CorvaneSettings;

// What a running scanner reports about itself between its start and its end.
struct VellScanLiveProgress {
    // The item the scanner is at, as it gives it (an absolute path); the engine writes it
    // home-relative.
    std::optional<std::string> currentPath;
    std::int64_t scannedItemCount = 0;
    std::optional<std::int64_t> estimatedItemCount;
    std::optional<std::string> currentWorkDescription;
    // The scanner's own count of findings so far.
    std::int64_t candidateCount = 0;
    // The module's own fraction, as reported (the engine clamps it only for the overall fraction).
    double fractionComplete = 0;

    bool operator==(const VellScanLiveProgress&) const = default;
};

using VellScanLiveProgressHandler = std::function<void(const VellScanLiveProgress&)>;

// What one module's scanner returned, in the scanner's own order.
struct VellScanModuleResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;

    bool operator==(const VellScanModuleResult&) const = default;
};

// A place a module knows holds what must not be cleaned without a look: no finding at it, inside
// it or around it is classed below `safety` (SafetyAgreement.hpp).
struct SafetyFloor {
    std::filesystem::path location; // absolute
    SafetyClassification safety = SafetyClassification::reviewRecommended;

    bool operator==(const SafetyFloor&) const = default;
};

class VellScanModuleScanning {
public:
    virtual ~VellScanModuleScanning() = default;

    // The places of this module's own kind that exist now under the context's home, asked of every
    // wired scanner whether or not its module runs, so another module's finding there keeps this
    // module's class. None by default.
    virtual std::vector<SafetyFloor> safetyFloors(const ScanContext&) const { return {}; }

    // One module's scan. `context` is the engine's derived context (depth clamped, the settings'
    // large-file threshold, the scan's token). `liveProgress` is empty when nobody listens; a
    // scanner without live progress ignores it. Must not throw: what cannot be inspected becomes
    // an issue. A scanner stopped by the context's token returns what it has.
    virtual VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                                      const VellScanLiveProgressHandler& liveProgress) const = 0;
};

// The work text of a Local AI scan's progress: "Inventorying Local AI locations" for the stage
// "inventory", "Finalizing Local AI map" for "finishing"; while "measuring", the scanner's own
// text when it has already read files of the artifact, else "Mapping <artifact name>", else
// "Mapping Local AI artifacts". The stage is given as its raw text.
std::string localAIProgressDescription(std::string_view stage, std::int64_t scannedFilesInArtifact,
                                       const std::optional<std::string>& currentWorkDescription,
                                       const std::optional<std::string>& currentArtifactName);

} // namespace corvane
