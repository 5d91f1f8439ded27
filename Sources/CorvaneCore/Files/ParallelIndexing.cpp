#include "CorvaneCore/Files/ParallelIndexing.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <iterator>
#include <thread>

#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

// The most files one walk is asked for: the largest cap any root can get, plus one.
std::optional<std::int64_t> walkLimit(const FileScanOptions& options) {
    std::optional<std::int64_t> cap;
    if (options.maximumFilesPerRoot) cap = std::max(*options.maximumFilesPerRoot, 0);
    if (options.maximumTotalFiles) {
        const std::int64_t total = std::max(*options.maximumTotalFiles, 0);
        cap = cap ? std::min(*cap, total) : total;
    }
    if (cap) return *cap + 1;
    return std::nullopt;
}

// One piece of a root: a walk from `start` (a sub-folder, or a root that is not split), or a run
// of consecutive root entries that the listing did not call folders, read one by one.
struct WalkUnit {
    std::size_t root = 0;
    std::filesystem::path start;
    std::vector<std::filesystem::path> entries;
    int depth = 0;

    std::atomic<bool> stop{false}; // set by the coordinator when the unit's files can't be kept
    std::vector<FileMetadata> files;
    std::atomic<std::int64_t> seen{0};
    bool done = false; // guarded by the indexer's mutex
};

// Workers take units from a queue (an index into the units, in order) and wake the calling
// thread through one condition variable when a unit finishes and every so often while it walks.
// The scan's own token reaches every walk directly: a paused scan blocks the workers where they
// are, a cancelled one ends their walks, and either way nothing needs to watch it from outside.
class ParallelIndexer {
public:
    ParallelIndexer(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options)
        : context_(context), scope_(scope), options_(options), limit_(walkLimit(options)) {
        skipped_ = FileSystemUtilities::skippedDirectoryNames();
        skipped_.insert(options.skippedDirectoryNames.begin(), options.skippedDirectoryNames.end());
        if (context.cancellationToken && context.cancellationToken->isCancelled()) return;
        for (std::size_t root = 0; root < scope.roots.size(); ++root) splitRoot(root);
    }

    std::vector<std::vector<FileMetadata>> run(const std::function<void(int, const std::string&)>& progress) {
        const unsigned workerCount = boundedWorkerCount(units_.size());
        std::vector<std::thread> workers;
        workers.reserve(workerCount);
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { walkUnits(); });
        coordinate(progress);
        for (auto& worker : workers) worker.join();

        std::vector<std::vector<FileMetadata>> files(scope_.roots.size());
        for (auto& unit : units_) {
            auto& rootFiles = files[unit->root];
            if (limit_ && static_cast<std::int64_t>(rootFiles.size()) >= *limit_) continue;
            std::move(unit->files.begin(), unit->files.end(), std::back_inserter(rootFiles));
            if (limit_ && static_cast<std::int64_t>(rootFiles.size()) > *limit_) rootFiles.resize(static_cast<std::size_t>(*limit_));
            std::vector<FileMetadata>().swap(unit->files);
        }
        return files;
    }

private:
    // A folder root becomes one unit per run of entries that are not folders and, for each visible
    // sub-folder, the units of splitting that sub-folder once more the same way (a unit per
    // sub-sub-folder and per run of its other entries), all in listing order, as the walk would meet
    // them; anything else is walked whole. A large root (the home folder, /usr) so gives the pool
    // hundreds of pieces instead of its few first-level folders. Entries the listing leaves untyped
    // join a run and are read there, so nothing is read twice.
    void splitRoot(std::size_t root) {
        const auto& url = scope_.roots[root].url;
        const int depth = context_.maximumTraversalDepth;
        const auto metadata = depth >= 0 ? FileSystemUtilities::metadata(url) : std::nullopt;
        const auto entries = metadata && metadata->isDirectory ? listForSplit(url) : std::nullopt;
        if (!entries) {
            addUnit(root, url, depth);
            return;
        }
        std::string prefix = url.string();
        while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
        if (prefix.back() != '/') prefix.push_back('/');
        splitEntries(root, prefix, *entries, depth, 1);
    }

    static std::optional<std::vector<FileSystemUtilities::FolderEntry>> listForSplit(const std::filesystem::path& folder) {
        return FileSystemUtilities::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = false});
    }

    // The units of one listed folder at `depth` whose path text ends in "/" (`prefix`); its
    // sub-folders are split again while `splitsLeft` allows (a fixed few levels, never the tree's
    // depth), else walked whole.
    void splitEntries(std::size_t root, const std::string& prefix, const std::vector<FileSystemUtilities::FolderEntry>& entries,
                      int depth, int splitsLeft) {
        WalkUnit* run = nullptr;
        for (const auto& entry : entries) {
            if (skipped_.count(entry.name) > 0 || entry.kind == FileSystemUtilities::EntryKind::symbolicLink) continue;
            if (entry.kind == FileSystemUtilities::EntryKind::folder) {
                run = nullptr;
                if (depth - 1 < 0) continue;
                std::string path = prefix + entry.name;
                const auto inner = splitsLeft > 0 ? listForSplit(path) : std::nullopt;
                if (inner) {
                    splitEntries(root, path + "/", *inner, depth - 1, splitsLeft - 1);
                } else {
                    addUnit(root, std::move(path), depth - 1);
                }
                continue;
            }
            if (!run) run = &addUnit(root, {}, depth);
            run->entries.emplace_back(prefix + entry.name);
        }
    }

    WalkUnit& addUnit(std::size_t root, std::filesystem::path start, int depth) {
        auto unit = std::make_unique<WalkUnit>();
        unit->root = root;
        unit->start = std::move(start);
        unit->depth = depth;
        units_.push_back(std::move(unit));
        return *units_.back();
    }

    void walkUnits() {
        for (;;) {
            const std::size_t index = nextUnit_.fetch_add(1);
            if (index >= units_.size()) return;
            auto& unit = *units_[index];
            auto files = unit.entries.empty() ? walk(unit, unit.start, unit.depth) : readEntries(unit);
            std::lock_guard lock(mutex_);
            unit.files = std::move(files);
            unit.done = true;
            changed();
        }
    }

    // Called with the mutex held.
    void changed() {
        changed_ = true;
        wake_.notify_one();
    }

    bool proceed(const WalkUnit& unit) const {
        if (context_.cancellationToken && !context_.cancellationToken->waitIfPaused()) return false;
        return !unit.stop.load(std::memory_order_relaxed);
    }

    std::vector<FileMetadata> walk(WalkUnit& unit, const std::filesystem::path& start, int depth,
                                   std::int64_t alreadySeen = 0) {
        FileSystemUtilities::WalkOptions walk;
        walk.maximumDepth = depth;
        walk.cancellationToken = context_.cancellationToken.get();
        walk.stopRequested = &unit.stop;
        if (limit_) walk.maximumFileCount = std::max<std::int64_t>(*limit_ - alreadySeen, 0);
        walk.additionalSkippedDirectoryNames = options_.skippedDirectoryNames;
        return FileSystemUtilities::recursivelyEnumerateFiles(start, walk, [&](const FileEnumerationProgress& progress) {
            unit.seen.store(alreadySeen + progress.filesSeen, std::memory_order_relaxed);
            if (progress.filesSeen <= 10 || progress.filesSeen % 64 == 0) {
                std::lock_guard lock(mutex_);
                lastPath_ = progress.currentPath;
                changed();
            }
        });
    }

    // Entries the listing did not call folders: each is read; a folder among them is walked one
    // level down, a file is listed, exactly as the walk of the root would.
    std::vector<FileMetadata> readEntries(WalkUnit& unit) {
        std::vector<FileMetadata> files;
        for (const auto& path : unit.entries) {
            if (!proceed(unit)) break;
            if (limit_ && static_cast<std::int64_t>(files.size()) >= *limit_) break;
            auto item = FileSystemUtilities::metadata(path);
            if (!item) continue;
            if (!item->isDirectory) {
                files.push_back(std::move(*item));
                unit.seen.store(static_cast<std::int64_t>(files.size()), std::memory_order_relaxed);
            } else if (unit.depth - 1 >= 0) {
                auto inner = walk(unit, path, unit.depth - 1, static_cast<std::int64_t>(files.size()));
                std::move(inner.begin(), inner.end(), std::back_inserter(files));
            }
        }
        return files;
    }

    bool allDone() const {
        return std::all_of(units_.begin(), units_.end(), [](const auto& unit) { return unit->done; });
    }

    // Files the roots would keep if walked in turn, from what each unit has seen so far. Where
    // every earlier unit has finished, units whose files can no longer be kept are stopped.
    std::int64_t indexedEstimate() {
        std::int64_t indexed = 0;
        bool prefixDone = true;
        std::size_t i = 0;
        for (std::size_t root = 0; root < scope_.roots.size(); ++root) {
            bool exhausted = false;
            const auto cap = fileScanRootCap(options_, indexed, exhausted);
            if (exhausted) {
                if (prefixDone) stopFrom(i);
                return indexed;
            }
            std::int64_t rootCount = 0;
            for (; i < units_.size() && units_[i]->root == root; ++i) {
                auto& unit = *units_[i];
                if (cap && rootCount > *cap) {
                    if (prefixDone) unit.stop.store(true, std::memory_order_relaxed);
                    continue;
                }
                rootCount += unit.done ? static_cast<std::int64_t>(unit.files.size()) : unit.seen.load(std::memory_order_relaxed);
                prefixDone = prefixDone && unit.done;
            }
            indexed += cap ? std::min(rootCount, *cap) : rootCount;
        }
        return indexed;
    }

    void stopFrom(std::size_t first) {
        for (std::size_t i = first; i < units_.size(); ++i) {
            if (!units_[i]->done) units_[i]->stop.store(true, std::memory_order_relaxed);
        }
    }

    // On the calling thread until every unit is done: after each change, stops what can't be
    // kept and reports progress.
    void coordinate(const std::function<void(int, const std::string&)>& progress) {
        std::int64_t lastReported = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            const std::int64_t indexed = indexedEstimate();
            if (progress && indexed != lastReported) {
                lastReported = indexed;
                const std::string path = lastPath_;
                lock.unlock();
                progress(static_cast<int>(std::min<std::int64_t>(indexed, INT32_MAX)), path);
                lock.lock();
            }
            if (allDone()) return;
            wake_.wait(lock, [this] { return changed_; });
            changed_ = false;
        }
    }

    const ScanContext& context_;
    const FileScanScope& scope_;
    const FileScanOptions& options_;
    const std::optional<std::int64_t> limit_;
    FileSystemUtilities::NameSet skipped_;
    std::vector<std::unique_ptr<WalkUnit>> units_;
    std::atomic<std::size_t> nextUnit_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool changed_ = false; // guarded by mutex_
    std::string lastPath_;
};

} // namespace

std::optional<std::int64_t> fileScanRootCap(const FileScanOptions& options, std::int64_t indexedSoFar, bool& exhausted) {
    exhausted = false;
    std::optional<std::int64_t> cap;
    if (options.maximumTotalFiles) {
        if (indexedSoFar >= *options.maximumTotalFiles) {
            exhausted = true;
            return std::nullopt;
        }
        cap = std::max<std::int64_t>(*options.maximumTotalFiles - indexedSoFar, 0);
        if (options.maximumFilesPerRoot && *options.maximumFilesPerRoot < *cap) cap = *options.maximumFilesPerRoot;
    } else if (options.maximumFilesPerRoot) {
        cap = *options.maximumFilesPerRoot;
    }
    return cap;
}

std::vector<std::vector<FileMetadata>> walkScopeInParallel(const ScanContext& context, const FileScanScope& scope,
                                                           const FileScanOptions& options,
                                                           const std::function<void(int, const std::string&)>& progress) {
    if (scope.roots.empty()) return {};
    return ParallelIndexer(context, scope, options).run(progress);
}

} // namespace corvane
