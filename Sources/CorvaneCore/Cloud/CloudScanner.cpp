#include "CorvaneCore/Cloud/CloudScanner.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "CorvaneCore/Cloud/CloudRedundantCopies.hpp"
#include "CorvaneCore/Foundation/CloudProviderMetadata.hpp"
#include "CorvaneCore/Foundation/CloudSyncRoots.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

namespace {

// Sums never wrap: sizes from a metadata file may be absurd.
std::int64_t cloudScanSaturatingAdd(std::int64_t total, std::int64_t size) {
    size = std::max<std::int64_t>(size, 0);
    if (total > std::numeric_limits<std::int64_t>::max() - size) return std::numeric_limits<std::int64_t>::max();
    return total + size;
}

std::string cloudScanDisplayName(std::string name) {
    static constexpr std::string_view marker = ".icloud";
    for (auto at = name.find(marker); at != std::string::npos; at = name.find(marker, at)) name.erase(at, marker.size());
    return name;
}

struct CloudScanForm {
    RemovalBehavior behavior;
    const char* actionScope;
};

CloudScanForm cloudScanFormFor(CloudFileState state) {
    switch (state) {
    case CloudFileState::localOnly: return {RemovalBehavior::moveToTrash, "local-only-delete"};
    case CloudFileState::cloudOnly: return {RemovalBehavior::revealOnly, "cloud-only-provider-delete"};
    case CloudFileState::locallyCached:
    case CloudFileState::fullySynced: return {RemovalBehavior::moveToTrash, "cloud-and-local-delete"};
    case CloudFileState::unknown: break;
    }
    return {RemovalBehavior::unsupported, "blocked-unknown-state"};
}

const char* boolText(bool value) { return value ? "true" : "false"; }

ScanCandidate cloudFileCandidate(const CloudRoot& root, const fs::path& file, std::int64_t sizeBytes,
                                 const CloudStateEvidence& evidence, const ScanContext& context) {
    const auto form = cloudScanFormFor(evidence.state);
    ScanCandidate candidate;
    candidate.module = CorvaneModule::cloud;
    candidate.kind = CandidateKind::cloudFile;
    candidate.displayName = cloudScanDisplayName(file.filename().string());
    candidate.path = file.string();
    candidate.sizeBytes = std::max<std::int64_t>(sizeBytes, 0);
    candidate.safety = evidence.state == CloudFileState::unknown ? SafetyClassification::blocked
                                                                 : SafetyClassification::reviewRecommended;
    candidate.behavior = form.behavior;
    candidate.reason = CloudScanTexts::fileReason;
    candidate.metadata = {
        {"provider", std::string(toString(root.provider))},
        {"accountHint", root.accountHint.value_or("default")},
        {"cloudState", std::string(toString(evidence.state))},
        {"cloudStateSource", evidence.source},
        {"providerItemID", evidence.providerItemID.value_or("")},
        {"providerAPIAvailable", boolText(evidence.source == "provider-api-cache")},
        {"evictionSupported", boolText(evidence.evictionSupported)},
        {"providerTrashSupported", boolText(evidence.providerTrashSupported)},
        {"requiresDestructiveConfirmation", "true"},
        {"actionScope", form.actionScope},
        {"storageMapRootPath", root.url.string()},
        {"largeOldViewEligible", "true"},
        {"cloudRelativePath", cloudRelativePath(file, root.url)},
        {"displayPath", FSU::pathRelativeToHome(file, context.homeDirectory)},
    };
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

ScanCandidate cloudSummaryCandidate(const CloudRoot& root, bool providerOnly, std::int64_t count, std::int64_t bytes,
                                    const ScanContext& context) {
    const std::string title(toString(root.provider));
    const std::string number = std::to_string(count);
    ScanCandidate candidate;
    candidate.module = CorvaneModule::cloud;
    candidate.kind = CandidateKind::cloudFile;
    candidate.displayName = title + (providerOnly ? " cloud-only files" : " additional large files");
    candidate.path = root.url.string();
    candidate.sizeBytes = bytes;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::revealOnly;
    candidate.reason = providerOnly
                           ? "Corvane found " + number + " additional provider-only files. They are summarized to keep review actionable."
                           : "Corvane found " + number +
                                 " more large cloud files. They are summarized to avoid hundreds of review rows; open the "
                                 "provider folder or Storage Map to inspect them by folder.";
    candidate.metadata = {
        {"provider", title},
        {"accountHint", root.accountHint.value_or("default")},
        {"cloudState", providerOnly ? "cloudOnly" : "unknown"},
        {"cloudStateSource", providerOnly ? "summarized-provider-metadata" : "summarized-large-cloud-files"},
        {"actionScope", "open-provider-folder"},
        {"storageMapRootPath", root.url.string()},
        {"summarizedCloudGroup", "true"},
        {"summarizedItemCount", number},
        {"displayPath", FSU::pathRelativeToHome(root.url, context.homeDirectory)},
    };
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

void appendLargeFileCandidates(std::vector<FileMetadata> files, const CloudRoot& root,
                               const CloudProviderMetadataSnapshot* snapshot, const ScanContext& context,
                               const CloudItemStatusReading& reader, std::vector<ScanCandidate>& out) {
    std::stable_sort(files.begin(), files.end(),
                     [](const FileMetadata& a, const FileMetadata& b) { return a.allocatedSize > b.allocatedSize; });
    const std::size_t listed = std::min<std::size_t>(files.size(), CloudScanner::maximumLargeFilesPerProvider);
    for (std::size_t index = 0; index < listed; ++index) {
        const auto& file = files[index];
        out.push_back(cloudFileCandidate(root, file.url, file.allocatedSize,
                                         cloudStateEvidence(file.url, &root, snapshot, reader), context));
    }
    if (files.size() <= listed) return;
    std::int64_t bytes = 0;
    for (std::size_t index = listed; index < files.size(); ++index) bytes = cloudScanSaturatingAdd(bytes, files[index].allocatedSize);
    if (bytes < 1) return;
    out.push_back(cloudSummaryCandidate(root, false, static_cast<std::int64_t>(files.size() - listed), bytes, context));
}

void appendProviderOnlyCandidates(const CloudRoot& root, const CloudProviderMetadataSnapshot& snapshot,
                                  const ScanContext& context, std::vector<ScanCandidate>& out) {
    std::vector<CloudProviderMetadataEntry> entries;
    for (auto& entry : snapshot.providerOnlyEntries(root.url)) {
        if (entry.metadata.sizeBytes.value_or(0) >= context.largeFileThresholdBytes) entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.metadata.sizeBytes.value_or(0) > b.metadata.sizeBytes.value_or(0);
    });
    const std::size_t listed = std::min<std::size_t>(entries.size(), CloudScanner::maximumProviderOnlyFilesPerProvider);
    for (std::size_t index = 0; index < listed; ++index) {
        const auto& facts = entries[index].metadata;
        const CloudStateEvidence evidence{facts.state, facts.source, facts.providerItemID, facts.evictionSupported,
                                          facts.providerTrashSupported};
        out.push_back(cloudFileCandidate(root, root.url / entries[index].relativePath, facts.sizeBytes.value_or(0),
                                         evidence, context));
    }
    if (entries.size() <= listed) return;
    std::int64_t bytes = 0;
    for (std::size_t index = listed; index < entries.size(); ++index) {
        bytes = cloudScanSaturatingAdd(bytes, entries[index].metadata.sizeBytes.value_or(0));
    }
    out.push_back(cloudSummaryCandidate(root, true, static_cast<std::int64_t>(entries.size() - listed), bytes, context));
}

} // namespace

CloudScanResult CloudScanner::scan(const ScanContext& context) const {
    CloudScanResult result;
    const auto roots = detectCloudRoots(context);
    if (roots.empty()) {
        ScanIssue issue;
        issue.module = CorvaneModule::cloud;
        issue.message = CloudScanTexts::noRootsMessage;
        // Names only the providers that have a sync client on this desktop.
        issue.recovery = "Connect " +
                         std::string(PlatformTerms(context.homeLayout.kind())[PlatformTerm::cloudProvidersOr]) +
                         ", then scan again.";
        result.issues.push_back(std::move(issue));
        return result;
    }

    const int depth = std::min(context.maximumTraversalDepth, maximumCloudIndexDepth);
    std::vector<CloudIndexedRoot> indexed;
    FSU::UnreadableTally unreadable;
    FSU::WalkOptions walk;
    walk.maximumDepth = depth;
    walk.cancellationToken = context.cancellationToken.get();
    walk.maximumFileCount = maximumCloudFilesForDuplicateCheck + 1;
    walk.additionalSkippedDirectoryNames = FSU::highVolumeSkippedDirectoryNames();
    walk.unreadable = &unreadable;
    for (const auto& root : roots) {
        const auto snapshot = CloudProviderMetadataSnapshot::load(root.url);
        auto files = FSU::recursivelyEnumerateFiles(root.url, walk);
        if (static_cast<std::int64_t>(files.size()) > maximumCloudFilesForDuplicateCheck) {
            files.resize(static_cast<std::size_t>(maximumCloudFilesForDuplicateCheck));
            ScanIssue issue;
            issue.module = CorvaneModule::cloud;
            issue.message = std::string(toString(root.provider)) + " scan reached the configured cloud indexing budget after " +
                            std::to_string(maximumCloudFilesForDuplicateCheck) + " file(s).";
            issue.recovery = CloudScanTexts::budgetRecovery;
            result.issues.push_back(std::move(issue));
        }

        std::vector<FileMetadata> large;
        for (const auto& file : files) {
            if (file.isDirectory || file.allocatedSize < context.largeFileThresholdBytes) continue;
            if (file.url.filename() == CloudProviderMetadataSnapshot::fileName) continue;
            large.push_back(file);
        }
        const CloudProviderMetadataSnapshot* snapshotPointer = snapshot ? &*snapshot : nullptr;
        appendLargeFileCandidates(std::move(large), root, snapshotPointer, context, *reader_, result.candidates);
        if (snapshot) appendProviderOnlyCandidates(root, *snapshot, context, result.candidates);
        indexed.push_back({root, std::move(files)});
    }

    auto copies = CloudRedundantCopies::candidates(context, indexed, *reader_, &unreadable);

    // Folders in the synced roots, and the local folders searched for copies, that could not be
    // read hold files nothing here saw.
    appendUnreadableItemsIssue(result.issues, CorvaneModule::cloud, "Cloud scan", unreadable, context.homeLayout.kind());

    result.candidates.insert(result.candidates.end(), std::make_move_iterator(copies.begin()),
                             std::make_move_iterator(copies.end()));
    return result;
}

} // namespace corvane
