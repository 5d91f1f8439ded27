#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

namespace {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

constexpr std::string_view kStorageFolderReason =
    "Storage Map preview node. Open the map, inspect children, and confirm a final selection before removal.";
constexpr std::string_view kStorageFileReason = "Storage Map preview file. Reveal and confirm from the map before removal.";

// An entry's path below its folder's ("/" gets no second slash).
std::string storageChildPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The root's path as its nodes show it: absolute, without trailing slashes ("/" stays).
std::string storageRootPath(const fs::path& root) {
    std::string text = root.is_absolute() ? root.string() : fs::absolute(root).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string storageNodeName(const std::string& path) {
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name;
}

// Visits every folder of the tree with its path, depth first, as a loop over one path text that
// grows and is cut back: no recursion and no path built per level, however deep the tree.
template <typename Visit>
void forEachStorageFolder(fsu::TreeFolder& root, const std::string& rootPath, Visit visit) {
    struct Frame {
        fsu::TreeFolder* folder;
        std::size_t nextChild;
        std::size_t pathLength;
    };
    std::string path = rootPath;
    visit(root, path);
    std::vector<Frame> frames{{&root, 0, path.size()}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.nextChild >= frame.folder->folders.size()) {
            frames.pop_back();
            continue;
        }
        fsu::TreeFolder& child = frame.folder->folders[frame.nextChild++];
        path.resize(frame.pathLength);
        if (path.empty() || path.back() != '/') path += '/';
        path += child.name;
        frames.push_back(Frame{&child, 0, path.size()});
        visit(child, path);
    }
}

// Every walked folder's full size, as `du -s` gives it: its own blocks and everything inside it.
using StorageFolderSizes = std::unordered_map<const fsu::TreeFolder*, std::int64_t>;
// The folders that could not be read, or hold one that could not: their sizes are lower bounds.
using StorageIncompleteFolders = std::unordered_set<const fsu::TreeFolder*>;
// Bytes a folder's size adds for items of several hard links whose first name lies elsewhere.
using StorageLinkCorrections = std::unordered_map<const fsu::TreeFolder*, std::int64_t>;

// Every name of an item with several hard links but the one whose path sorts first counts 0, so
// the item is counted once wherever its names lie: in the totals, in its files' nodes and in the
// sizes of the folders above its first name. A folder that holds another of its names but not
// the first still holds the item, as `du -s` of that folder says: it gets the item's size as a
// correction of its own (never passed on to the folders above, which count it by their own
// names). Returns how many names were zeroed.
std::int64_t storageCountHardLinksOnce(fsu::TreeFolder& root, const std::string& rootPath,
                                       StorageLinkCorrections& corrections) {
    struct LinkName {
        std::uint64_t device;
        std::uint64_t inode;
        std::string path;
        fsu::TreeFile* file;
        const fsu::TreeFolder* folder;
    };
    std::vector<LinkName> names;
    std::unordered_map<const fsu::TreeFolder*, const fsu::TreeFolder*> parents;
    forEachStorageFolder(root, rootPath, [&](fsu::TreeFolder& folder, const std::string& path) {
        for (const auto& child : folder.folders) parents.emplace(&child, &folder);
        for (auto& file : folder.files) {
            if (file.linkCount > 1) {
                names.push_back(LinkName{file.deviceID, file.inode, storageChildPath(path, file.name), &file, &folder});
            }
        }
    });
    std::sort(names.begin(), names.end(), [](const LinkName& a, const LinkName& b) {
        return std::tie(a.device, a.inode, a.path) < std::tie(b.device, b.inode, b.path);
    });
    const auto ancestors = [&](const fsu::TreeFolder* folder, auto visit) {
        for (; folder != nullptr; folder = parents.count(folder) > 0 ? parents.at(folder) : nullptr) {
            if (!visit(folder)) return;
        }
    };
    std::int64_t zeroed = 0;
    for (std::size_t first = 0; first < names.size();) {
        std::size_t end = first + 1;
        while (end < names.size() && names[end].device == names[first].device && names[end].inode == names[first].inode) ++end;
        if (end - first > 1) {
            const std::int64_t size = names[first].file->allocatedSize;
            std::unordered_set<const fsu::TreeFolder*> holding; // the folders above the first name
            ancestors(names[first].folder, [&](const fsu::TreeFolder* folder) { return holding.insert(folder).second; });
            for (std::size_t other = first + 1; other < end; ++other) {
                names[other].file->allocatedSize = 0;
                names[other].file->logicalSize = 0;
                ++zeroed;
                // Up to the first folder that holds the item already (from there on, so do all above).
                ancestors(names[other].folder, [&](const fsu::TreeFolder* folder) {
                    if (!holding.insert(folder).second) return false;
                    corrections[folder] = saturatingAdd(corrections[folder], size);
                    return true;
                });
            }
        }
        first = end;
    }
    return zeroed;
}

// Adds the folder's own entry and its files to the totals; returns what its files occupy.
std::int64_t storageCountFolderItself(const fsu::TreeFolder& folder, StorageTreeTotals& totals) {
    ++totals.folderCount;
    totals.allocatedBytes = saturatingAdd(totals.allocatedBytes, folder.allocatedSize);
    totals.apparentBytes = saturatingAdd(totals.apparentBytes, folder.logicalSize);
    std::int64_t inside = 0;
    for (const auto& file : folder.files) {
        inside = saturatingAdd(inside, file.allocatedSize);
        totals.allocatedBytes = saturatingAdd(totals.allocatedBytes, file.allocatedSize);
        totals.apparentBytes = saturatingAdd(totals.apparentBytes, file.logicalSize);
    }
    totals.fileCount += static_cast<std::int64_t>(folder.files.size()) + folder.foldedFileCount;
    inside = saturatingAdd(inside, folder.foldedAllocatedSize);
    totals.allocatedBytes = saturatingAdd(totals.allocatedBytes, folder.foldedAllocatedSize);
    totals.apparentBytes = saturatingAdd(totals.apparentBytes, folder.foldedLogicalSize);
    return inside;
}

// Sizes every folder, children before parents, as a loop (no recursion however deep the tree).
StorageFolderSizes measureStorageFolders(const fsu::TreeFolder& root, StorageTreeTotals& totals,
                                         StorageIncompleteFolders& incomplete, const StorageLinkCorrections& corrections) {
    struct Frame {
        const fsu::TreeFolder* folder;
        std::size_t nextChild;
        std::int64_t inside;
        bool incomplete;
    };
    StorageFolderSizes sizes;
    std::vector<Frame> frames{{&root, 0, storageCountFolderItself(root, totals), root.unreadable}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.nextChild < frame.folder->folders.size()) {
            const fsu::TreeFolder& child = frame.folder->folders[frame.nextChild++];
            frames.push_back(Frame{&child, 0, storageCountFolderItself(child, totals), child.unreadable});
            continue;
        }
        // A folder's own blocks count beside what it holds, as `du` counts them.
        const std::int64_t size = saturatingAdd(frame.folder->allocatedSize, frame.inside);
        const auto correction = corrections.find(frame.folder);
        sizes.emplace(frame.folder, correction == corrections.end() ? size : saturatingAdd(size, correction->second));
        const bool partial = frame.incomplete;
        if (partial) incomplete.insert(frame.folder);
        frames.pop_back();
        if (!frames.empty()) {
            frames.back().inside = saturatingAdd(frames.back().inside, size);
            frames.back().incomplete = frames.back().incomplete || partial;
        }
    }
    return sizes;
}

// Spends the node budget depth first, largest entries first.
class StorageTreeBuilder {
public:
    explicit StorageTreeBuilder(const ScanContext& context, const StorageFolderSizes* sizes = nullptr,
                                const StorageIncompleteFolders* incomplete = nullptr)
        : context_(context), sizes_(sizes), incomplete_(incomplete) {}

    // Recurses at most `depth` levels (the map's few), never over the walked tree's depth.
    StorageNode folderNode(const fsu::TreeFolder& folder, std::string path, int depth) {
        StorageNode node = makeNode(std::move(path), sizes_->at(&folder), true);
        node.fullyRead = incomplete_ == nullptr || incomplete_->count(&folder) == 0;
        node.entryCount = folder.entryCount;
        if (depth <= 0 || !folder.listed) return node;

        struct Entry {
            const std::string* name;
            std::int64_t sizeBytes;
            const fsu::TreeFolder* folder; // null for a file
        };
        std::vector<Entry> entries;
        entries.reserve(folder.files.size() + folder.folders.size());
        for (const auto& file : folder.files) entries.push_back(Entry{&file.name, file.allocatedSize, nullptr});
        for (const auto& child : folder.folders) entries.push_back(Entry{&child.name, sizes_->at(&child), &child});
        // Names are unique within a folder, so this order is total and the same on every run.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.sizeBytes != b.sizeBytes) return a.sizeBytes > b.sizeBytes;
            return *a.name < *b.name;
        });
        const auto listed = static_cast<std::size_t>(std::min(budget_, StorageMapScanner::listedEntriesPerFolder));
        if (entries.size() > listed) entries.resize(listed);

        node.children.reserve(entries.size());
        for (const Entry& entry : entries) {
            if (!context_.waitIfPaused() || budget_ < 1) break;
            std::string childPath = storageChildPath(node.path, *entry.name);
            if (entry.folder != nullptr) {
                node.children.push_back(folderNode(*entry.folder, std::move(childPath), depth - 1));
            } else {
                node.children.push_back(makeNode(std::move(childPath), entry.sizeBytes, false));
            }
        }
        // Built largest first already; only the cut is left.
        if (node.children.size() > static_cast<std::size_t>(StorageMapScanner::keptChildrenPerFolder)) {
            node.children.resize(StorageMapScanner::keptChildrenPerFolder);
        }
        return node;
    }

    StorageNode makeNode(std::string path, std::int64_t sizeBytes, bool isDirectory) {
        --budget_;
        StorageNode node;
        node.name = storageNodeName(path);
        node.sizeBytes = sizeBytes;
        node.isDirectory = isDirectory;
        node.selectable = !fsu::isInSystemCriticalPath(path);
        node.path = std::move(path);
        return node;
    }

private:
    const ScanContext& context_;
    const StorageFolderSizes* sizes_;
    const StorageIncompleteFolders* incomplete_;
    int budget_ = StorageMapScanner::nodeBudget;
};

void appendStorageNodes(const StorageNode& node, std::vector<const StorageNode*>& all) {
    all.push_back(&node);
    for (const auto& child : node.children) appendStorageNodes(child, all);
}

std::vector<const StorageNode*> storagePreviewNodes(const StorageNode& root, int limit) {
    if (limit < 1) return {};
    std::vector<const StorageNode*> all;
    appendStorageNodes(root, all);
    std::stable_sort(all.begin(), all.end(), [](const StorageNode* a, const StorageNode* b) {
        if (a->sizeBytes != b->sizeBytes) return a->sizeBytes > b->sizeBytes;
        return a->path < b->path;
    });
    std::vector<const StorageNode*> preview;
    const auto wanted = static_cast<std::size_t>(limit);
    const auto rootEntry = std::find_if(all.begin(), all.end(), [&](const StorageNode* node) { return node->path == root.path; });
    if (rootEntry != all.end()) {
        preview.push_back(*rootEntry);
        all.erase(rootEntry);
    }
    for (const StorageNode* node : all) {
        if (preview.size() >= wanted) break;
        preview.push_back(node);
    }
    return preview;
}

std::string storageReviewActionsText() {
    std::string text;
    for (const auto action : allFileReviewActions()) {
        if (!text.empty()) text += ',';
        text += toString(action);
    }
    return text;
}

} // namespace

StorageTreeMeasurement StorageMapScanner::measureTree(const fs::path& root, const ScanContext& context,
                                                      int maximumDepth) const {
    StorageTreeMeasurement measurement;
    if (!context.waitIfPaused()) return measurement;
    const auto item = fsu::metadata(root);
    if (!item) return measurement;
    const std::string rootPath = storageRootPath(root);
    StorageTreeBuilder builder(context);
    if (!item->isDirectory) {
        measurement.totals = StorageTreeTotals{item->allocatedSize, item->logicalSize, 1, 0};
        measurement.root = builder.makeNode(rootPath, item->allocatedSize, false);
        return measurement;
    }

    fsu::TreeWalkOptions options;
    options.cancellationToken = context.cancellationToken.get();
    if (context.homeLayout.kind() == HomeLayoutKind::freedesktop) {
        // Most of a Linux home lives in dot-folders (~/.cache, ~/.local, ~/.mozilla) and in
        // build and dependency folders: counted like `du`, or the map misses where space goes.
        options.includeHidden = true;
    } else {
        options.additionalSkippedDirectoryNames = fsu::highVolumeSkippedDirectoryNames();
    }
    options.stayOnFileSystem = true;
    // Files become nodes only inside folders above the deepest kept level.
    options.keepFilesToDepth = maximumDepth - 1;
    auto tree = fsu::walkFolderTree(root, options, maximumThreads_);
    if (!tree) {
        // A folder that cannot be listed is a node of its own size.
        tree = fsu::TreeFolder{};
        tree->allocatedSize = item->allocatedSize;
        tree->logicalSize = item->logicalSize;
    }
    StorageLinkCorrections corrections;
    const std::int64_t zeroed = storageCountHardLinksOnce(*tree, rootPath, corrections);
    forEachStorageFolder(*tree, rootPath, [&](const fsu::TreeFolder& folder, const std::string& path) {
        if (!folder.unreadable) return;
        if (measurement.unreadableCount++ == 0 || path < measurement.firstUnreadablePath) measurement.firstUnreadablePath = path;
    });
    StorageIncompleteFolders incomplete;
    const StorageFolderSizes sizes = measureStorageFolders(*tree, measurement.totals, incomplete, corrections);
    measurement.totals.fileCount -= zeroed;
    measurement.root = StorageTreeBuilder(context, &sizes, &incomplete).folderNode(*tree, rootPath, maximumDepth);
    return measurement;
}

std::optional<StorageNode> StorageMapScanner::buildTree(const fs::path& root, const ScanContext& context,
                                                        int maximumDepth) const {
    return measureTree(root, context, maximumDepth).root;
}

StorageMapScanResult StorageMapScanner::scan(const ScanContext& context, const std::optional<fs::path>& root) const {
    const fs::path start = root.value_or(context.homeDirectory);
    StorageMapScanResult result;
    const auto measurement = measureTree(start, context, mapDepth);
    const auto& tree = measurement.root;
    if (!tree) {
        ScanIssue issue;
        issue.module = CorvaneModule::storageMap;
        issue.message = "Storage Map could not read " + storageRootPath(start) + ".";
        issue.recovery = std::string(unreadableFolderRecovery(context.homeLayout.kind()));
        result.issues.push_back(std::move(issue));
        return result;
    }
    result.candidates = previewCandidates(*tree, context.homeDirectory);
    if (measurement.unreadableCount > 0) {
        ScanIssue issue;
        issue.module = CorvaneModule::storageMap;
        issue.message = unreadableItemsMessage("Storage Map", measurement.unreadableCount, measurement.firstUnreadablePath);
        issue.recovery = unreadableItemsRecovery(context.homeLayout.kind());
        result.issues.push_back(std::move(issue));
    }
    return result;
}

StorageMapScanResult StorageMapScanner::scan(const ScanContext& context, const StorageMapScanScope& scope) const {
    StorageMapScanResult result;
    std::set<std::string> keys;
    for (const auto& root : scope.allRoots()) {
        auto one = scan(context, root);
        for (auto& candidate : one.candidates) {
            if (keys.insert(candidate.stableKey()).second) result.candidates.push_back(std::move(candidate));
        }
        for (auto& issue : one.issues) result.issues.push_back(std::move(issue));
    }
    return result;
}

std::vector<StorageNode> StorageMapScanner::largestPreviewNodes(const StorageNode& root, int limit) {
    std::vector<StorageNode> preview;
    for (const StorageNode* node : storagePreviewNodes(root, limit)) preview.push_back(*node);
    return preview;
}

std::vector<ScanCandidate> StorageMapScanner::previewCandidates(const StorageNode& root, const fs::path& home) {
    static const std::string reviewActions = storageReviewActionsText();
    // The home folder's path as nodes write paths: no trailing slash, so "/home/ana/" still
    // prefixes "/home/ana" itself.
    const std::string homePath = storageRootPath(home);
    std::vector<ScanCandidate> candidates;
    for (const StorageNode* entry : storagePreviewNodes(root, previewLimit)) {
        const StorageNode& node = *entry;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::storageMap;
        candidate.kind = CandidateKind::storageNode;
        candidate.displayName = node.name;
        candidate.path = node.path.starts_with(homePath) ? fsu::pathRelativeToHome(node.path, home) : node.path;
        candidate.sizeBytes = node.sizeBytes;
        candidate.safety = node.selectable ? SafetyClassification::reviewRecommended : SafetyClassification::blocked;
        candidate.behavior = node.selectable ? RemovalBehavior::revealOnly : RemovalBehavior::unsupported;
        candidate.reason = std::string(node.isDirectory ? kStorageFolderReason : kStorageFileReason);
        candidate.metadata = {
            {"isDirectory", node.isDirectory ? "true" : "false"},
            // What the folder holds, not how many of its entries the tree kept.
            {"childCount", std::to_string(node.entries())},
            {"selectable", node.selectable ? "true" : "false"},
            {"visualMapEligible", "true"},
            {"listModeEligible", "true"},
            {"storageMapPreview", "true"},
            {"selectionRequired", "true"},
            {"directCleanupCandidate", "false"},
            {"requiresFinalReview", "true"},
            {"reviewActions", reviewActions},
        };
        if (!node.fullyRead) candidate.metadata["fullyRead"] = "false";
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace corvane
