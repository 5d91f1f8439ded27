#pragma once

// The module scanner of the cloud care module. For every detected sync root it lists a bounded
// number of large files and of files that exist only at the provider, each with the cloud state
// its evidence shows and the action scope that state permits; what lies beyond those bounds
// becomes one summary finding per root and kind, so a huge cloud folder adds a bounded number of
// review rows. After the roots it looks for local copies of cloud files (CloudRedundantCopies).
//
// Budgets apply per root, not per provider: each root indexes at most 5,000 files (a root with
// more raises an issue and only the first 5,000 listed count), and lists at most 40 large files
// and 40 provider-only files one by one. The scanner never changes anything on disk and never
// fails: a root that cannot be listed yields nothing.
//
// Findings' metadata is read elsewhere: the one-pass scan drops findings whose "provider" names an
// excluded provider, and the eviction and deletion services read "cloudState",
// "cloudStateSource", "evictionSupported" and "providerTrashSupported" before they act.

#include <cstdint>
#include <vector>

#include "CorvaneCore/Foundation/CloudStateEvidence.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct CloudScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

class CloudScanner {
public:
    static constexpr int maximumLargeFilesPerProvider = 40;
    static constexpr int maximumProviderOnlyFilesPerProvider = 40;
    static constexpr std::int64_t maximumCloudFilesForDuplicateCheck = 5000;
    // The deepest folder level indexed inside a sync root (also capped by the scan's depth).
    static constexpr int maximumCloudIndexDepth = 6;

    // `reader` answers the platform's per-item sync status; it must outlive the scanner.
    explicit CloudScanner(const CloudItemStatusReading& reader = LinuxCloudItemStatusReader::shared())
        : reader_(&reader) {}

    // Uses the context's home folder, traversal depth, large-file threshold and token.
    CloudScanResult scan(const ScanContext& context) const;

private:
    const CloudItemStatusReading* reader_;
};

namespace CloudScanTexts {
inline constexpr const char* noRootsMessage = "No locally synced cloud providers were detected.";
inline constexpr const char* noRootsRecovery = "Connect iCloud Drive, Google Drive, OneDrive, or Dropbox, then scan again.";
inline constexpr const char* budgetRecovery =
    "Results are scoped to the indexed portion. Run Deep Scan or choose a narrower cloud folder before local eviction "
    "or cleanup.";
inline constexpr const char* fileReason =
    "Large cloud-synced files require clear local/cloud state before local eviction or cloud deletion.";
} // namespace CloudScanTexts

} // namespace corvane
