#include "CorvaneCore/Cloud/CloudRedundantCopies.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::CloudRedundantCopies {

namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

namespace {

bool redundantCopyInsideAnyRoot(const fs::path& file, const std::vector<fs::path>& standardizedRoots) {
    const std::string path = FSU::standardizedPath(file).string();
    return std::any_of(standardizedRoots.begin(), standardizedRoots.end(), [&](const fs::path& root) {
        const std::string rootText = root.string();
        if (path == rootText) return true;
        if (rootText == "/") return true;
        return path.size() > rootText.size() && path.starts_with(rootText) && path[rootText.size()] == '/';
    });
}

struct RedundantCopyCloudFile {
    const CloudRoot* root;
    const FileMetadata* file;
};

} // namespace

std::vector<fs::path> searchRoots(const ScanContext& context) {
    static constexpr UserFolder folders[] = {UserFolder::desktop, UserFolder::documents, UserFolder::downloads,
                                             UserFolder::movies,  UserFolder::music,     UserFolder::pictures};
    std::vector<fs::path> found;
    std::set<fs::path> seen;
    for (const UserFolder userFolder : folders) {
        // Every place of the folder: the name as written and where the desktop puts it.
        for (const auto& folder : context.homeLayout.userFolders(context.homeDirectory, userFolder)) {
            std::error_code error;
            if (!fs::is_directory(folder, error) || !seen.insert(FSU::standardizedPath(folder)).second) continue;
            found.push_back(folder);
        }
    }
    return found;
}

std::vector<ScanCandidate> candidates(const ScanContext& context, const std::vector<CloudIndexedRoot>& roots,
                                      const CloudItemStatusReading& reader, FSU::UnreadableTally* unreadable) {
    const std::int64_t threshold = context.largeFileThresholdBytes;
    std::vector<RedundantCopyCloudFile> cloudFiles;
    std::set<std::int64_t> cloudLengths;
    for (const auto& indexed : roots) {
        for (const auto& file : indexed.files) {
            if (file.isDirectory || file.allocatedSize < threshold) continue;
            cloudFiles.push_back({&indexed.root, &file});
            cloudLengths.insert(file.logicalSize);
        }
    }
    if (cloudFiles.empty()) return {};

    std::vector<fs::path> standardizedRoots;
    for (const auto& indexed : roots) standardizedRoots.push_back(FSU::standardizedPath(indexed.root.url));

    const auto* token = context.cancellationToken.get();
    const int depth = std::min(context.maximumTraversalDepth, maximumLocalDepth);
    std::vector<FileMetadata> localFiles;
    std::set<std::int64_t> localLengths;
    FSU::WalkOptions walk;
    walk.maximumDepth = depth;
    walk.cancellationToken = token;
    walk.maximumFileCount = maximumLocalFilesPerFolder;
    walk.additionalSkippedDirectoryNames = FSU::highVolumeSkippedDirectoryNames();
    walk.unreadable = unreadable;
    for (const auto& folder : searchRoots(context)) {
        FSU::noteIfUnlistable(folder, unreadable);
        auto files = FSU::recursivelyEnumerateFiles(folder, walk);
        for (auto& file : files) {
            if (file.isDirectory || file.allocatedSize < threshold) continue;
            if (!cloudLengths.contains(file.logicalSize)) continue;
            if (redundantCopyInsideAnyRoot(file.url, standardizedRoots)) continue;
            localLengths.insert(file.logicalSize);
            localFiles.push_back(std::move(file));
        }
    }
    if (localFiles.empty()) return {};

    // One grouping over the cloud files that share a length with a local file, then the local
    // files: cloud entries come first, so a group's first member is the cloud file that comes
    // first in root and listing order, and each file is read at most once.
    std::vector<FileMetadata> grouped;
    std::vector<RedundantCopyCloudFile> groupedCloud;
    for (const auto& cloud : cloudFiles) {
        if (!localLengths.contains(cloud.file->logicalSize)) continue;
        grouped.push_back(*cloud.file);
        groupedCloud.push_back(cloud);
    }
    const std::size_t cloudCount = grouped.size();
    grouped.insert(grouped.end(), localFiles.begin(), localFiles.end());
    const auto groups = groupFilesByContent(grouped, token);

    struct Match {
        std::size_t cloudIndex;
        const std::string* sha256;
    };
    std::vector<std::optional<Match>> matches(localFiles.size());
    for (const auto& group : groups) {
        if (group.members.empty() || group.members.front() >= cloudCount) continue;
        for (const std::size_t member : group.members) {
            if (member >= cloudCount) matches[member - cloudCount] = Match{group.members.front(), &group.sha256};
        }
    }

    std::vector<ScanCandidate> found;
    std::set<std::string> reported;
    for (std::size_t index = 0; index < localFiles.size(); ++index) {
        if (!matches[index]) continue;
        const auto& local = localFiles[index];
        const auto& cloud = groupedCloud[matches[index]->cloudIndex];
        const std::string displayPath = FSU::pathRelativeToHome(local.url, context.homeDirectory);
        if (!reported.insert(displayPath).second) continue;

        const auto evidence = cloudStateEvidence(cloud.file->url, nullptr, nullptr, reader);
        const bool blocked = evidence.state == CloudFileState::unknown || evidence.state == CloudFileState::cloudOnly;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::cloud;
        candidate.kind = CandidateKind::cloudFile;
        candidate.displayName = local.url.filename().string();
        candidate.path = displayPath;
        candidate.sizeBytes = local.allocatedSize;
        candidate.safety = blocked ? SafetyClassification::blocked : SafetyClassification::reviewRecommended;
        candidate.behavior = blocked ? RemovalBehavior::unsupported : RemovalBehavior::moveToTrash;
        candidate.reason = blocked ? blockedReason : reviewReason;
        candidate.metadata = {
            {"provider", std::string(toString(cloud.root->provider))},
            {"accountHint", cloud.root->accountHint.value_or("default")},
            {"cloudState", std::string(toString(evidence.state))},
            {"redundantLocalCopy", "true"},
            {"duplicateHash", *matches[index]->sha256},
            {"localCopyPath", displayPath},
            {"cloudOriginalPath", FSU::pathRelativeToHome(cloud.file->url, context.homeDirectory)},
            {"cloudOriginalName", cloud.file->url.filename().string()},
            {"actionScope", "local-copy-only"},
        };
        candidate.detectedAt = std::chrono::system_clock::now();
        found.push_back(std::move(candidate));
    }
    return found;
}

} // namespace corvane::CloudRedundantCopies
