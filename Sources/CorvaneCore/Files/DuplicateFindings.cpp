// Exact duplicates: grouping identical files, the keep choice per group, and one finding for
// every copy that is not kept.

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

// What removing the copies would free: a copy whose file keeps another name frees nothing.
std::int64_t sumAllocated(const std::vector<DuplicateSelectionDecision>& decisions, bool includeKeep, bool onlyRemove) {
    std::int64_t total = 0;
    for (const auto& decision : decisions) {
        if (onlyRemove && decision.role != DuplicateSelectionRole::remove) continue;
        if (!includeKeep && decision.role == DuplicateSelectionRole::keep) continue;
        if (decision.file.linkCount > 1) continue;
        total += decision.file.allocatedSize;
    }
    return total;
}

} // namespace

std::vector<DuplicateGroup> FileScanner::duplicateGroups(const std::vector<FileMetadata>& files,
                                                         const ScanCancellationToken* cancellationToken,
                                                         const FileAnalysisProgressHandler& progressHandler) const {
    std::vector<DuplicateGroup> groups;
    for (auto& group : groupFilesByContent(files, cancellationToken, progressHandler)) {
        DuplicateGroup duplicate;
        duplicate.hash = std::move(group.sha256);
        duplicate.files.reserve(group.members.size());
        for (std::size_t member : group.members) duplicate.files.push_back(files[member]);
        std::stable_sort(duplicate.files.begin(), duplicate.files.end(),
                         [](const FileMetadata& a, const FileMetadata& b) { return a.url.string() < b.url.string(); });
        // Names of one file (hard links: one device and inode) are one file, never copies of each
        // other; the group keeps the first name of each and is a group only with two files left.
        std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
        std::erase_if(duplicate.files, [&](const FileMetadata& file) {
            return file.inode != 0 && !seen.insert({file.deviceID, file.inode}).second;
        });
        if (duplicate.files.size() < 2) continue;
        groups.push_back(std::move(duplicate));
    }
    return groups;
}

std::vector<DuplicateSmartSelectionGroup> FileScanner::smartDuplicateSelectionGroups(
    const std::vector<FileMetadata>& files, const DuplicateSelectionContext& selectionContext,
    const ScanCancellationToken* cancellationToken, const FileAnalysisProgressHandler& progressHandler) const {
    const DuplicateSmartSelector selector;
    std::vector<DuplicateSmartSelectionGroup> selections;
    for (const auto& group : duplicateGroups(files, cancellationToken, progressHandler)) {
        if (selectionContext.ignoredGroupKeys.count("duplicate:" + group.hash) > 0) continue;
        selections.push_back(selector.select(group, selectionContext));
    }
    return selections;
}

std::map<std::string, std::string> FileScanner::duplicateHashByPath(const std::vector<FileMetadata>& files,
                                                                    const ScanCancellationToken* cancellationToken) const {
    std::map<std::string, std::string> hashes;
    for (const auto& group : duplicateGroups(files, cancellationToken)) {
        for (const auto& file : group.files) hashes[FileSystemUtilities::standardizedPath(file.url).string()] = group.hash;
    }
    return hashes;
}

FileCandidateBatch FileScanner::duplicateCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                                    const FileScanScope& scope,
                                                    const DuplicateSelectionContext& selectionContext,
                                                    std::optional<int> limit,
                                                    const FileAnalysisProgressHandler& progressHandler) const {
    FileCandidateBatch batch;
    auto groups = smartDuplicateSelectionGroups(files, selectionContext, context.cancellationToken.get(), progressHandler);
    // Where the finding limit cuts the list, the copies that free the most space are the ones kept:
    // groups by the size of one copy, largest first (then by hash, so the order is the same on every run).
    const auto copyBytes = [](const DuplicateSmartSelectionGroup& group) {
        return group.decisions.empty() ? std::int64_t{0} : group.decisions.front().file.allocatedSize;
    };
    std::sort(groups.begin(), groups.end(), [&](const DuplicateSmartSelectionGroup& a, const DuplicateSmartSelectionGroup& b) {
        if (copyBytes(a) != copyBytes(b)) return copyBytes(a) > copyBytes(b);
        return a.duplicateHash < b.duplicateHash;
    });
    for (const auto& group : groups) {
        const auto keeper = group.recommendedKeep();
        if (!keeper) continue;
        const std::int64_t selectedBytes = sumAllocated(group.decisions, false, true);
        const std::int64_t reviewableBytes = sumAllocated(group.decisions, false, false);
        const std::string keeperPath = FileSystemUtilities::pathRelativeToHome(keeper->file.url, context.homeDirectory);
        for (const auto& decision : group.decisions) {
            if (decision.role == DuplicateSelectionRole::keep) continue;
            if (limit && static_cast<int>(batch.candidates.size()) >= *limit) {
                batch.limitReached = true;
                return batch;
            }
            const std::string candidatePath =
                FileSystemUtilities::pathRelativeToHome(decision.file.url, context.homeDirectory);
            ScanCandidate candidate;
            candidate.module = CorvaneModule::files;
            candidate.kind = CandidateKind::duplicateFile;
            candidate.displayName = decision.file.url.filename().string();
            candidate.path = candidatePath;
            candidate.sizeBytes = decision.file.allocatedSize;
            candidate.safety = SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::moveToTrash;
            candidate.reason =
                decision.role == DuplicateSelectionRole::review
                    ? "This file is an exact duplicate by size and SHA-256 hash, but cloud state or user rules require "
                      "manual review before removal."
                    : "This file is an exact duplicate by size and SHA-256 hash. Corvane's smart selection recommends this "
                      "copy for removal after review because " + decision.reason;
            candidate.metadata = duplicateMetadata(group, decision, *keeper, candidatePath, keeperPath, selectedBytes,
                                                   reviewableBytes, context, scope);
            if (decision.file.linkCount > 1) candidate.metadata[std::string(reclaimableBytesMetadataKey)] = "0";
            candidate.detectedAt = std::chrono::system_clock::now();
            const std::string stableKey = candidate.stableKey();
            if (selectionContext.ignoredCandidateKeys.count(stableKey) > 0) continue;
            batch.candidates.push_back(candidate.replacing(std::nullopt, std::nullopt, std::nullopt, {{"stableKey", stableKey}}));
        }
    }
    return batch;
}

Metadata FileScanner::duplicateMetadata(const DuplicateSmartSelectionGroup& group, const DuplicateSelectionDecision& decision,
                                        const DuplicateSelectionDecision& keeper, const std::string& candidatePath,
                                        const std::string& keeperPath, std::int64_t selectedBytes,
                                        std::int64_t reviewableBytes, const ScanContext& context,
                                        const FileScanScope& scope) const {
    const auto countRole = [&](DuplicateSelectionRole role) {
        return std::count_if(group.decisions.begin(), group.decisions.end(),
                             [&](const DuplicateSelectionDecision& d) { return d.role == role; });
    };
    const auto reviewCount = countRole(DuplicateSelectionRole::review);
    Metadata metadata{
        {"duplicateHash", group.duplicateHash},
        {"duplicateGroupKey", "duplicate:" + group.duplicateHash},
        {"groupCount", std::to_string(group.decisions.size())},
        {"groupReviewCount", std::to_string(reviewCount)},
        {"groupSelectedCount", std::to_string(countRole(DuplicateSelectionRole::remove))},
        {"groupReclaimableBytes", std::to_string(reviewableBytes)},
        {"smartSelectionVersion", DuplicateSmartSelector::metadataVersion},
        {"smartSelectionRole", std::string(toString(decision.role))},
        {"smartSelectionScore", std::to_string(decision.score)},
        {"smartSelectionReason", decision.reason},
        {"pathPriority", std::string(toString(decision.pathPriority))},
        {"pathPriorityScore", std::to_string(decision.pathPriorityScore)},
        {"cloudState", std::string(toString(decision.cloudState))},
        {"recommendedKeepName", keeper.file.url.filename().string()},
        {"recommendedKeepPath", keeperPath},
        {"recommendedKeepScore", std::to_string(keeper.score)},
        {"recommendedKeepReason", keeper.reason},
        {"recommendedKeepPathPriority", std::string(toString(keeper.pathPriority))},
        {"recommendedKeepCloudState", std::string(toString(keeper.cloudState))},
        {"smartSelectedBytes", std::to_string(selectedBytes)},
        {"candidatePath", candidatePath},
    };
    using namespace FilePresentationMetadata;
    mergeKeepingExisting(metadata, FilePresentationMetadata::metadata(decision.file, context.homeDirectory));
    mergeKeepingExisting(metadata, FilePresentationMetadata::metadata(keeper.file, context.homeDirectory, "recommendedKeep"));
    mergeKeepingExisting(metadata, scopeMetadata(decision.file.url, scope, context.homeDirectory));

    metadata["reviewFields"] = "name,location,creationDate,size,preview,metadata";
    auto valueOr = [&](const char* key, const char* fallback) {
        auto it = metadata.find(key);
        return it == metadata.end() ? std::string(fallback) : it->second;
    };
    metadata["previewAvailable"] = valueOr("quickLookAvailable", "true");
    metadata["recommendedKeepPreviewAvailable"] = valueOr("recommendedKeepQuickLookAvailable", "true");
    if (decision.creationDate) metadata["creationDate"] = formatISO8601(*decision.creationDate);
    if (keeper.creationDate) metadata["recommendedKeepCreationDate"] = formatISO8601(*keeper.creationDate);
    if (decision.cloudProvider) metadata["cloudProvider"] = std::string(title(*decision.cloudProvider));
    if (keeper.cloudProvider) metadata["recommendedKeepCloudProvider"] = std::string(title(*keeper.cloudProvider));
    if (decision.userRule) metadata["userRule"] = *decision.userRule;
    if (keeper.userRule) metadata["recommendedKeepUserRule"] = *keeper.userRule;
    const bool eligible = decision.role == DuplicateSelectionRole::remove && reviewCount == 0;
    if (eligible) {
        metadata["batchCleanupEligible"] = "true";
        metadata["batchCleanupReason"] = "exact-duplicate-smart-selection";
    }
    metadata["manualReviewRequired"] = eligible ? "false" : "true";
    // The file as the scan saw it: a copy edited, replaced or resized since then is no longer known
    // to be a duplicate, and the executor refuses it.
    if (decision.file.inode != 0) {
        metadata[std::string(itemDeviceMetadataKey)] = std::to_string(decision.file.deviceID);
        metadata[std::string(itemInodeMetadataKey)] = std::to_string(decision.file.inode);
        metadata[std::string(itemSizeMetadataKey)] = std::to_string(decision.file.logicalSize);
        if (decision.file.contentModificationDate) {
            metadata[std::string(itemModificationMetadataKey)] =
                std::to_string(decision.file.contentModificationDate.unixNanoseconds());
        }
    }
    return metadata;
}

} // namespace corvane
