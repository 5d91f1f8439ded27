#include "CorvaneCore/Files/ParallelIndexing.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <iterator>
#include <thread>
#include <unordered_set>

#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/WalkLevel.hpp"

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

// Splits `budget` among parts with the given demands so that no part can starve the others: each
// gets its fair share or its whole demand when that is smaller, and what one part leaves goes to
// those that need more. Shares are whole files; the odd ones go to the earlier parts.
std::vector<std::int64_t> fairShares(const std::vector<std::int64_t>& demands, std::int64_t budget) {
    std::vector<std::int64_t> shares(demands.size(), 0);
    std::vector<std::size_t> needing;
    for (std::size_t i = 0; i < demands.size(); ++i) {
        if (demands[i] > 0) needing.push_back(i);
    }
    while (budget > 0 && !needing.empty()) {
        const auto share = budget / static_cast<std::int64_t>(needing.size());
        if (share == 0) {
            for (std::size_t k = 0; k < needing.size() && budget > 0; ++k, --budget) ++shares[needing[k]];
            break;
        }
        std::vector<std::size_t> still;
        for (const std::size_t i : needing) {
            const auto given = std::min(share, demands[i] - shares[i]);
            shares[i] += given;
            budget -= given;
            if (shares[i] < demands[i]) still.push_back(i);
        }
        needing.swap(still);
    }
    return shares;
}

// One folder of a root's walk, listed by one worker, or a root that is not a folder (or sits
// past the depth limit), walked whole as the serial walk walks it.
struct FolderUnit {
    std::size_t root = 0;
    std::string path; // a folder's text ends in "/"
    int depth = 0;
    bool whole = false;

    // Written by the worker that lists the unit, read once it is done.
    FileSystemUtilities::WalkLevel level;
    std::vector<FolderUnit*> children; // one per level.folders entry, in order
    bool done = false; // guarded by the indexer's mutex

    // Set once the walk is over: the files below this unit, and how many of its own files the
    // budgets keep (the first ones, in listing order).
    std::int64_t considered = 0; // own files within the root's first files in walk order (listingBound)
    std::int64_t filesBelow = 0; // considered files at and below this unit
    std::int64_t quota = 0;
};

// Paths longer than this are not handed to other threads: their sub-folders are walked in place
// from an open descriptor, so no path text near the system's limit is ever opened whole.
constexpr std::size_t kLongestHandedPath = 1024;

// Workers take folders from a shared stack and put the sub-folders they find back on it, so a
// walk is split at every level while it runs: however a root's folders are shaped (/usr, a home
// with one huge folder, a deep chain), every thread has a folder to list until the walk ends.
// Each folder's files and sub-folders stay in listing order and the levels are joined back depth
// first, which gives exactly the serial walk's files. The calling thread sleeps until a folder is
// listed, then reports and stops a root once it has listed several times what it could keep.
//
// Budgets are spent so that no part of the scope starves the others: the total is shared among
// the roots, each root's share among the folders directly inside it and its own files, and so on
// down, each part getting its fair share or what it holds when that is less, and what one part
// leaves going to those that hold more. A folder of 200,000 files thus takes what the others leave,
// not the whole budget.
// The scan's own token reaches every listing directly: a paused scan blocks the workers where
// they are, a cancelled one ends their listings.
class ParallelIndexer {
public:
    ParallelIndexer(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options, bool compact,
                    FileSystemUtilities::UnreadableTally* unreadable = nullptr)
        : context_(context), scope_(scope), options_(options), limit_(walkLimit(options)), compact_(compact),
          unreadable_(unreadable),
          listingBound_(limit_ ? std::optional<std::int64_t>(kListedPerKept * (*limit_ - 1)) : std::nullopt),
          rootStopped_(scope.roots.size()),
          rootListed_(scope.roots.size(), 0), rootUnits_(scope.roots.size(), nullptr) {
        if (context.cancellationToken && context.cancellationToken->isCancelled()) return;
        for (std::size_t root = 0; root < scope.roots.size(); ++root) addRoot(root);
    }

    // Per root, the files the budgets keep; `limitReached` tells whether they cut any root.
    std::vector<std::vector<FileMetadata>> run(const std::function<void(int, const std::string&)>& progress,
                                               bool& limitReached) {
        std::vector<std::vector<FileMetadata>> files(scope_.roots.size());
        limitReached = false;
        if (units_.empty()) return files;
        walk(progress);
        const auto kept = allot(limitReached);
        for (std::size_t root = 0; root < scope_.roots.size(); ++root) {
            auto& own = files[root];
            own.reserve(static_cast<std::size_t>(kept[root])); // each level's files are freed as they move here
            join(rootUnits_[root], [](const FolderUnit&) {},
                 [&](FolderUnit& unit, std::size_t file) {
                     own.push_back(std::move(unit.level.files[file]));
                     if (!unit.level.nameEnds.empty()) own.back().url = std::filesystem::path(deferredPath(unit, file));
                 },
                 [] {});
        }
        return files;
    }

    // The compact form: every root's files one after another, each root's folders below its own
    // entry in the folder table; `rootOfFile` gets each file's root.
    CompactFileIndex runCompactly(std::vector<std::uint32_t>& rootOfFile) {
        CompactFileIndex index;
        if (units_.empty()) return index;
        walk({});
        // Reserved at most what all roots listed, so joining them (on this thread alone) copies nothing.
        std::size_t files = 0, nameBytes = 0, folderTextBytes = 0;
        for (std::size_t root = 0; root < scope_.roots.size(); ++root) files += listedCount(root);
        for (const auto& unit : units_) {
            nameBytes += unit.level.names.size();
            folderTextBytes += folderText(unit).size();
        }
        index.reserve(files, nameBytes, units_.size(), folderTextBytes);
        bool limitReached = false;
        allot(limitReached);
        for (std::size_t root = 0; root < scope_.roots.size(); ++root) {
            const std::size_t first = index.size();
            std::vector<std::uint32_t> folders; // of the units being joined, innermost last
            join(rootUnits_[root],
                 [&](const FolderUnit& unit) {
                     const auto parent = folders.empty() ? CompactFileIndex::kNoFolder : folders.back();
                     folders.push_back(index.addFolder(parent, folderText(unit)));
                 },
                 [&](FolderUnit& unit, std::size_t file) {
                     const auto& listed = unit.level.listed[file];
                     const std::uint32_t begin = file == 0 ? 0 : unit.level.listed[file - 1].nameEnd;
                     index.addFile(folders.back(), std::string_view(unit.level.names).substr(begin, listed.nameEnd - begin),
                                   listed.logicalSize, listed.allocatedSize);
                 },
                 [&] { folders.pop_back(); });
            rootOfFile.insert(rootOfFile.end(), index.size() - first, static_cast<std::uint32_t>(root));
        }
        return index;
    }

private:
    // A listed file's path in the deferred form: the folder's path text (ending in "/") and its name.
    static std::string deferredPath(const FolderUnit& unit, std::size_t file) {
        const std::string_view name = unit.level.nameOf(file);
        std::string path;
        path.reserve(unit.path.size() + name.size());
        path.append(unit.path).append(name);
        return path;
    }

    // A unit's text in the compact index: a root's whole path with "/" (nothing for a root walked
    // whole, whose files keep whole paths), a sub-folder's name with "/".
    std::string_view folderText(const FolderUnit& unit) const {
        if (unit.whole) return {};
        const std::string_view path = unit.path;
        if (rootUnits_[unit.root] == &unit) return path;
        return path.substr(path.rfind('/', path.size() - 2) + 1);
    }

    void walk(const std::function<void(int, const std::string&)>& progress) {
        const unsigned workerCount = boundedWorkerCount(std::numeric_limits<std::size_t>::max());
        std::vector<std::thread> workers;
        workers.reserve(workerCount);
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { listUnits(); });
        coordinate(progress);
        for (auto& worker : workers) worker.join();
    }

    std::size_t listedCount(std::size_t root) const {
        return static_cast<std::size_t>(limit_ ? std::min(rootListed_[root], *limit_) : rootListed_[root]);
    }

    void addRoot(std::size_t root) {
        const auto& url = scope_.roots[root].url;
        const int depth = context_.maximumTraversalDepth;
        const auto metadata = depth >= 0 ? FileSystemUtilities::metadata(url) : std::nullopt;
        FolderUnit& unit = units_.emplace_back();
        unit.root = root;
        unit.depth = depth;
        if (metadata && metadata->isDirectory) {
            std::string path = url.is_absolute() ? url.string() : std::filesystem::absolute(url).string();
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            if (path.back() != '/') path.push_back('/');
            unit.path = std::move(path);
        } else {
            unit.path = url.string();
            unit.whole = true;
        }
        rootUnits_[root] = &unit;
        pending_.push_back(&unit);
        ++remaining_;
    }

    void listUnits() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return !pending_.empty() || remaining_ == 0; });
            if (pending_.empty()) return;
            // Roots are listed in scope order, each depth first: the folders a budget keeps come first.
            FolderUnit& unit = *pending_.front();
            pending_.pop_front();
            lock.unlock();
            list(unit);
            lock.lock();
            finish(unit);
        }
    }

    void list(FolderUnit& unit) {
        const auto* stop = &rootStopped_[unit.root];
        if (stop->load(std::memory_order_relaxed)) return;
        if (context_.cancellationToken && context_.cancellationToken->isCancelled()) return;
        if (unit.whole) {
            FileSystemUtilities::WalkOptions walk;
            walk.maximumDepth = unit.depth;
            walk.cancellationToken = context_.cancellationToken.get();
            walk.stopRequested = stop;
            walk.maximumFileCount = limit_;
            walk.additionalSkippedDirectoryNames = options_.skippedDirectoryNames;
            walk.unreadable = unreadable_;
            unit.level.files = FileSystemUtilities::recursivelyEnumerateFiles(unit.path, walk);
            if (compact_) {
                // Its files' names are their whole paths (the unit's folder text is empty).
                for (const auto& file : unit.level.files) {
                    unit.level.names += file.url.native();
                    unit.level.listed.push_back({static_cast<std::uint32_t>(unit.level.names.size()), file.logicalSize,
                                                 file.isDirectory ? 0 : file.allocatedSize});
                }
                std::vector<FileMetadata>().swap(unit.level.files);
            }
            return;
        }
        FileSystemUtilities::WalkLevelOptions listing;
        listing.cancellationToken = context_.cancellationToken.get();
        listing.stopRequested = stop;
        listing.additionalSkippedDirectoryNames = &options_.skippedDirectoryNames;
        listing.maximumFileCount = limit_;
        listing.handBackFolders = unit.path.size() <= kLongestHandedPath;
        listing.compact = compact_;
        listing.deferPaths = !compact_;
        listing.unreadable = unreadable_;
        FileSystemUtilities::listWalkLevel(unit.path, unit.depth, listing, unit.level);
        // A root that cannot be read has a notice of its own; a folder below one is noted here.
        if (unit.level.unreadable && unreadable_ != nullptr && rootUnits_[unit.root] != &unit) {
            unreadable_->note(std::string_view(unit.path).substr(0, unit.path.size() - 1));
        }
    }

    // Called with the mutex held: the unit's sub-folders become units, first ones first in line
    // (right after whatever is queued ahead of them: a depth-first order per worker).
    void finish(FolderUnit& unit) {
        const auto& folders = unit.level.folders;
        unit.children.reserve(folders.size());
        const bool stopped = rootStopped_[unit.root].load(std::memory_order_relaxed);
        for (const auto& folder : folders) {
            FolderUnit& child = units_.emplace_back();
            child.root = unit.root;
            child.path = unit.path + folder.name + '/';
            child.depth = unit.depth - 1;
            unit.children.push_back(&child);
            if (stopped) {
                child.done = true;
                continue;
            }
            ++remaining_;
        }
        // Pushed to the front in reverse so the first sub-folder is taken next.
        if (!stopped) {
            for (auto it = unit.children.rbegin(); it != unit.children.rend(); ++it) pending_.push_front(*it);
        }
        unit.done = true;
        --remaining_;
        rootListed_[unit.root] += static_cast<std::int64_t>(unit.level.fileCount());
        if (!unit.level.nameEnds.empty()) {
            lastPath_ = deferredPath(unit, unit.level.nameEnds.size() - 1);
        } else if (!unit.level.files.empty()) {
            lastPath_ = unit.level.files.back().url.string();
        }
        if (!folders.empty() || remaining_ == 0) work_.notify_all();
        // The coordinator wakes for the first folders, every few dozen files, whenever a budget
        // may have to stop a root, and at the end.
        unreported_ += unit.level.fileCount();
        if (remaining_ == 0 || limit_ || unreported_ >= 64 || !reportedOnce_) {
            reportedOnce_ = reportedOnce_ || unreported_ > 0;
            unreported_ = 0;
            changed_ = true;
            wake_.notify_one();
        }
    }

    // Visits the files a root keeps in walk order: each folder's first `quota` files with its
    // sub-folders' files spliced in where the listing met them. `enter` and `leave` bracket each
    // folder's visit; a folder's listing is freed once it is left.
    template <typename Enter, typename Take, typename Leave>
    void join(FolderUnit* rootUnit, Enter enter, Take take, Leave leave) {
        if (rootUnit == nullptr) return;
        struct Step {
            FolderUnit* unit;
            std::size_t nextFile = 0;
            std::size_t nextChild = 0;
        };
        std::vector<Step> stack{{rootUnit}};
        enter(*rootUnit);
        const auto takeUpTo = [&](Step& step, std::size_t upTo) {
            upTo = std::min({upTo, step.unit->level.fileCount(), static_cast<std::size_t>(std::max<std::int64_t>(step.unit->quota, 0))});
            for (; step.nextFile < upTo; ++step.nextFile) take(*step.unit, step.nextFile);
        };
        while (!stack.empty()) {
            Step& step = stack.back();
            const auto& folders = step.unit->level.folders;
            if (step.nextChild < step.unit->children.size()) {
                takeUpTo(step, folders[step.nextChild].filesBefore);
                FolderUnit* child = step.unit->children[step.nextChild++];
                stack.push_back(Step{child});
                enter(*child);
                continue;
            }
            takeUpTo(step, step.unit->level.fileCount());
            step.unit->level = FileSystemUtilities::WalkLevel();
            stack.pop_back();
            leave();
        }
    }

    // After the walk: sets every unit's files below and quota, and gives each root's kept count.
    // The total is shared fairly among the roots (each at most its per-root cap), then each root's
    // share down its folders (fairShares at every level: a folder's own files are one part, each
    // sub-folder another).
    std::vector<std::int64_t> allot(bool& limitReached) {
        const std::size_t roots = scope_.roots.size();
        std::vector<std::int64_t> demands(roots, 0);
        std::vector<std::int64_t> listed(roots, 0);
        for (std::size_t root = 0; root < roots; ++root) {
            listed[root] = considerPrefix(rootUnits_[root], listingBound_);
            demands[root] = countBelow(rootUnits_[root]);
            if (options_.maximumFilesPerRoot) demands[root] = std::min<std::int64_t>(demands[root], std::max(*options_.maximumFilesPerRoot, 0));
        }
        std::vector<std::int64_t> kept = demands;
        if (options_.maximumTotalFiles) kept = fairShares(demands, std::max<std::int64_t>(*options_.maximumTotalFiles, 0));
        limitReached = false;
        for (std::size_t root = 0; root < roots; ++root) {
            FolderUnit* unit = rootUnits_[root];
            if (unit == nullptr) continue;
            if (listed[root] > kept[root]) limitReached = true;
            shareDown(*unit, kept[root]);
        }
        return kept;
    }

    // Sets each unit's `considered`: its own files among the root's first `bound` files in walk
    // order (every file without a bound). A root stops listing only past that point, so what is
    // considered never depends on the threads' timing. Returns how many files the root listed in
    // walk order, one more than the bound when it has more.
    static std::int64_t considerPrefix(FolderUnit* rootUnit, std::optional<std::int64_t> bound) {
        if (rootUnit == nullptr) return 0;
        struct Step {
            FolderUnit* unit;
            std::size_t nextChild = 0;
        };
        std::int64_t taken = 0;
        bool more = false;
        std::vector<Step> stack{{rootUnit}};
        while (!stack.empty()) {
            Step& step = stack.back();
            FolderUnit& unit = *step.unit;
            const auto& folders = unit.level.folders;
            const std::size_t upTo = std::min(step.nextChild < unit.children.size() ? folders[step.nextChild].filesBefore
                                                                                   : unit.level.fileCount(),
                                              unit.level.fileCount());
            const auto available = static_cast<std::int64_t>(upTo) - unit.considered;
            const auto take = bound ? std::min(available, *bound - taken) : available;
            unit.considered += take;
            taken += take;
            if (take < available) {
                more = true;
                break;
            }
            if (step.nextChild < unit.children.size()) {
                stack.push_back(Step{unit.children[step.nextChild++]});
                continue;
            }
            stack.pop_back();
        }
        return taken + (more ? 1 : 0);
    }

    // The considered files below each unit of a root's walk, children before parents, as a loop.
    static std::int64_t countBelow(FolderUnit* rootUnit) {
        if (rootUnit == nullptr) return 0;
        std::vector<std::pair<FolderUnit*, std::size_t>> stack{{rootUnit, 0}};
        while (!stack.empty()) {
            auto& [unit, next] = stack.back();
            if (next < unit->children.size()) {
                stack.emplace_back(unit->children[next++], 0);
                continue;
            }
            unit->filesBelow = unit->considered;
            for (const FolderUnit* child : unit->children) unit->filesBelow += child->filesBelow;
            stack.pop_back();
        }
        return rootUnit->filesBelow;
    }

    // Shares `budget` down from a unit: its own files are one part, each sub-folder another.
    static void shareDown(FolderUnit& top, std::int64_t budget) {
        std::vector<std::pair<FolderUnit*, std::int64_t>> pending{{&top, budget}};
        std::vector<std::int64_t> demands;
        while (!pending.empty()) {
            auto [unit, share] = pending.back();
            pending.pop_back();
            demands.assign(1, unit->considered);
            for (const FolderUnit* child : unit->children) demands.push_back(child->filesBelow);
            const auto shares = share >= unit->filesBelow ? demands : fairShares(demands, share);
            unit->quota = shares[0];
            for (std::size_t i = 0; i < unit->children.size(); ++i) pending.emplace_back(unit->children[i], shares[i + 1]);
        }
    }

    // Called with the mutex held. How many files the listed folders of one root give in walk
    // order before the first folder not yet listed, counting no further than `cap` + 1;
    // `complete` tells whether the whole root is listed.
    std::int64_t listedPrefix(FolderUnit* rootUnit, std::optional<std::int64_t> cap, bool& complete) const {
        complete = false;
        std::int64_t count = 0;
        struct Step {
            const FolderUnit* unit;
            std::size_t nextChild = 0;
            std::size_t counted = 0;
        };
        std::vector<Step> stack{{rootUnit}};
        while (!stack.empty()) {
            Step& step = stack.back();
            if (!step.unit->done) return count;
            if (cap && count > *cap) return count;
            const auto& folders = step.unit->level.folders;
            const std::size_t upTo = step.nextChild < step.unit->children.size() ? folders[step.nextChild].filesBefore
                                                                                  : step.unit->level.fileCount();
            count += static_cast<std::int64_t>(upTo - step.counted);
            step.counted = upTo;
            if (step.nextChild < step.unit->children.size()) {
                const FolderUnit* child = step.unit->children[step.nextChild++];
                stack.push_back(Step{child});
                continue;
            }
            stack.pop_back();
        }
        complete = true;
        return count;
    }

    // Called with the mutex held. Files the roots would keep from what is listed so far (an
    // estimate for progress). A root whose first files in walk order, all listed, pass the
    // listing bound is stopped: the shares only ever read those.
    std::int64_t indexedEstimate() {
        std::int64_t indexed = 0;
        for (std::size_t root = 0; root < scope_.roots.size(); ++root) {
            const std::int64_t listed = rootListed_[root];
            if (listingBound_ && listed > *listingBound_ && !rootStopped_[root] && rootUnits_[root] != nullptr) {
                bool complete = false;
                if (listedPrefix(rootUnits_[root], listingBound_, complete) > *listingBound_ && !complete) rootStopped_[root] = true;
            }
            indexed += options_.maximumFilesPerRoot ? std::min<std::int64_t>(listed, *options_.maximumFilesPerRoot) : listed;
        }
        if (options_.maximumTotalFiles) indexed = std::min<std::int64_t>(indexed, *options_.maximumTotalFiles);
        return indexed;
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
            if (remaining_ == 0) return;
            wake_.wait(lock, [this] { return changed_; });
            changed_ = false;
        }
    }

    const ScanContext& context_;
    const FileScanScope& scope_;
    const FileScanOptions& options_;
    const std::optional<std::int64_t> limit_;
    // The shares read a root's first files in walk order, this many times the most files one root
    // may keep: enough to reach past one huge folder, bounded for a huge home.
    static constexpr std::int64_t kListedPerKept = 4;
    const bool compact_;
    FileSystemUtilities::UnreadableTally* unreadable_;
    const std::optional<std::int64_t> listingBound_;
    std::deque<std::atomic<bool>> rootStopped_;
    std::vector<std::int64_t> rootListed_;    // guarded by mutex_
    std::vector<FolderUnit*> rootUnits_;
    std::deque<FolderUnit> units_;            // guarded by mutex_; a deque keeps every unit in place
    std::deque<FolderUnit*> pending_;         // guarded by mutex_
    std::size_t remaining_ = 0;               // units not yet done; guarded by mutex_
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable wake_;
    bool changed_ = false; // guarded by mutex_
    std::size_t unreported_ = 0; // files listed since the coordinator last woke; guarded by mutex_
    bool reportedOnce_ = false;  // guarded by mutex_
    std::string lastPath_;
};

// True when a root lies inside another (or is the same place).
bool compactRootsNest(const FileScanScope& scope) {
    std::vector<std::filesystem::path> paths;
    for (const auto& root : scope.roots) paths.push_back(FileSystemUtilities::standardizedPath(root.url));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = 0; j < paths.size(); ++j) {
            if (i != j && FileSystemUtilities::isContained(paths[i], paths[j])) return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::vector<FileMetadata>> walkScopeInParallel(const ScanContext& context, const FileScanScope& scope,
                                                           const FileScanOptions& options,
                                                           const std::function<void(int, const std::string&)>& progress,
                                                           FileSystemUtilities::UnreadableTally* unreadable,
                                                           bool* limitReached) {
    bool cut = false;
    if (limitReached != nullptr) *limitReached = false;
    if (scope.roots.empty()) return {};
    auto files = ParallelIndexer(context, scope, options, false, unreadable).run(progress, cut);
    if (limitReached != nullptr) *limitReached = cut;
    return files;
}

CompactFileIndex indexScopeCompactly(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options,
                                     std::vector<std::uint32_t>* rootOfFile,
                                     FileSystemUtilities::UnreadableTally* unreadable) {
    std::vector<std::uint32_t> roots;
    if (scope.roots.empty()) return {};
    auto index = ParallelIndexer(context, scope, options, true, unreadable).runCompactly(roots);
    if (compactRootsNest(scope)) {
        // Only nested roots can list one path twice; the first root in scope order keeps it.
        std::unordered_set<std::string> seen;
        std::vector<std::uint32_t> keptRoots;
        index.keepFiles([&](std::size_t file) {
            if (!seen.insert(index.path(file)).second) return false;
            keptRoots.push_back(roots[file]);
            return true;
        });
        roots = std::move(keptRoots);
    }
    // Budgets may have cut what was listed and reserved.
    if (options.maximumFilesPerRoot || options.maximumTotalFiles) index.shrinkToFit();
    if (rootOfFile != nullptr) *rootOfFile = std::move(roots);
    return index;
}

} // namespace corvane
