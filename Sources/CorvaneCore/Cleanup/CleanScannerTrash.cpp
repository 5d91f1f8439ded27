// The Trash finder: one finding per non-empty Trash bin, with a coverage notice for bins holding
// items the current user cannot read or remove.

#include <chrono>
#include <limits>
#include <system_error>

#include <unistd.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr std::size_t kMaximumBlockedItems = 20;
constexpr std::size_t kBlockedPreviewCount = 5;
constexpr std::size_t kBlockedRecoveryCount = 3;

std::string joinFirst(const std::vector<std::string>& items, std::size_t count, const std::string& separator) {
    std::string joined;
    for (std::size_t index = 0; index < items.size() && index < count; ++index) {
        if (index > 0) joined += separator;
        joined += items[index];
    }
    return joined;
}

} // namespace

std::vector<ScanCandidate> CleanScanner::scanTrashBins(const ScanContext& context, std::vector<ScanIssue>& issues) const {
    std::vector<ScanCandidate> candidates;
    const auto desktopBins = desktopTrashBins(trash.get(), context.homeDirectory, context.homeLayout);
    for (const auto& bin : trashBinsToScan(context.homeDirectory, context.systemRoot, desktopBins, ::geteuid())) {
        std::error_code error;
        if (!std::filesystem::exists(bin.root, error) || !std::filesystem::exists(bin.contents, error)) continue;
        // The row is the bin as du counts it: the trashed items, their info records beside them and
        // the bin's own folders, to the scan's depth below the items' folder; a measure that left
        // something out says so. A bin where nothing but its folders (and hidden bookkeeping) was
        // found has no row; one that holds what could not be read has.
        fsu::WalkOptions walk;
        const int depth = context.maximumTraversalDepth;
        walk.maximumDepth = bin.root == bin.contents || depth == std::numeric_limits<int>::max() ? depth : depth + 1;
        walk.cancellationToken = context.cancellationToken.get();
        walk.countFolderBlocks = true;
        walk.countLinkedFilesOnce = true;
        const auto measured = fsu::measuredDirectorySize(bin.root, walk);
        if (measured.bytes <= 0) continue;

        auto blocked = permissionBlockedPaths(bin.contents, context.homeDirectory, kMaximumBlockedItems);
        if (measured.fileCount == 0 && blocked.empty()) continue;
        if (!blocked.empty()) {
            ScanIssue issue;
            issue.module = CorvaneModule::clean;
            issue.message = "Trash contains " + std::to_string(blocked.size()) +
                            " item(s) Corvane cannot read or remove with current permissions.";
            issue.recovery = "Corvane will preserve blocked items and report them for manual review: " +
                             joinFirst(blocked, kBlockedRecoveryCount, ", ");
            issues.push_back(std::move(issue));
        }

        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = CandidateKind::trash;
        // The home's own bin is on the startup drive of a Mac; here it is simply the home's.
        candidate.displayName =
            bin.external ? "External drive trash"
                         : std::string(PlatformTerms(context.homeLayout.kind())[PlatformTerm::startupDriveAtSentenceStart]) +
                               " trash";
        candidate.path = fsu::pathRelativeToHome(bin.root, context.homeDirectory);
        candidate.sizeBytes = measured.bytes;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::removePermanently;
        candidate.reason =
            "Trash contents are already marked for deletion. Corvane still requires review before permanent removal.";
        candidate.metadata = {{"volumeType", bin.external ? "external" : "startup"}};
        if (measured.partial) candidate.metadata[std::string(sizeIsPartialMetadataKey)] = "true";
        if (!blocked.empty()) {
            candidate.metadata["blockedItemCount"] = std::to_string(blocked.size());
            candidate.metadata["blockedItemsPreview"] = joinFirst(blocked, kBlockedPreviewCount, "\n");
            candidate.metadata["permissionLimited"] = "true";
        }
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace corvane
