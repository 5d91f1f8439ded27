#include "CorvaneCore/Files/ContentGrouping.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <xxhash.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {
namespace {

constexpr std::size_t kEdgeBytes = 65'536;
constexpr std::int64_t kWholeSketchBytes = 2 * static_cast<std::int64_t>(kEdgeBytes);
constexpr std::size_t kChunkBytes = 1'048'576;
// Files compared side by side with one representative; more are compared in further rounds.
constexpr std::size_t kCompareBatch = 64;

// ------------------------------------------------------------------ reading

// Reading for a comparison must not change what the user sees: no access-date update where the
// system allows it (only the owner may ask), and a named pipe never blocks the scan.
UniqueFileDescriptor openForReading(const std::filesystem::path& path) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    return UniqueFileDescriptor(fd);
}

// Fills `buffer` from the current position (or `offset` when given) until full or the end of
// the file; the byte count, or -1 on a read error.
ssize_t readFully(int fd, unsigned char* buffer, std::size_t capacity, std::optional<off_t> offset = std::nullopt) {
    std::size_t filled = 0;
    while (filled < capacity) {
        const ssize_t count = offset ? ::pread(fd, buffer + filled, capacity - filled, *offset + static_cast<off_t>(filled))
                                     : ::read(fd, buffer + filled, capacity - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(filled);
}

std::string hexText(const unsigned char* digest, std::size_t length) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0F]);
    }
    return text;
}

class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {}
    ~Sha256() { EVP_MD_CTX_free(context_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool begin() { return context_ && algorithm() && EVP_DigestInit_ex(context_, algorithm(), nullptr) == 1; }
    bool update(const unsigned char* data, std::size_t size) { return EVP_DigestUpdate(context_, data, size) == 1; }
    std::optional<std::string> finish() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != 32) return std::nullopt;
        return hexText(digest.data(), length);
    }

private:
    static const EVP_MD* algorithm() {
        static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return md;
    }
    EVP_MD_CTX* context_;
};

// One per worker thread: two read buffers and a digest, reused for every file.
class ContentReader {
public:
    ContentReader()
        : first_(std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes)),
          second_(std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes)) {}

    // XXH3 of the whole content (small files) or of the first and last 64 KiB read one after
    // the other. It only sorts files into candidate sets: equal content always gives equal
    // sketches, and an unequal pair that happens to collide is told apart by the byte
    // comparison that follows.
    std::optional<std::uint64_t> sketchOf(const std::filesystem::path& path, std::int64_t size,
                                          const ScanCancellationToken* token) {
        if (token && !token->waitIfPaused()) return std::nullopt;
        const UniqueFileDescriptor file = openForReading(path);
        if (!file.valid()) return std::nullopt;
        if (size <= kWholeSketchBytes) {
            const ssize_t count = readFully(file.get(), first_.get(), kChunkBytes);
            if (count < 0) return std::nullopt;
            return XXH3_64bits(first_.get(), static_cast<std::size_t>(count));
        }
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_RANDOM);
        const ssize_t head = readFully(file.get(), first_.get(), kEdgeBytes, 0);
        const ssize_t tail = readFully(file.get(), first_.get() + kEdgeBytes, kEdgeBytes, static_cast<off_t>(size - kEdgeBytes));
        if (head < 0 || tail < 0) return std::nullopt;
        // A file that shrank since it was listed may have read short; the lengths go into the
        // hash with the bytes (head first), so only equal reads give equal sketches.
        if (static_cast<std::size_t>(head) < kEdgeBytes) {
            std::memmove(first_.get() + head, first_.get() + kEdgeBytes, static_cast<std::size_t>(tail));
        }
        return XXH3_64bits_withSeed(first_.get(), static_cast<std::size_t>(head + tail), static_cast<std::uint64_t>(head));
    }

    struct IdenticalSet {
        std::string sha256;
        std::vector<std::size_t> members; // candidate order
    };

    // Splits files into sets of identical content, reading each against a representative chunk
    // by chunk; sets of one are left out, as are files that cannot be read. None when cancelled.
    std::optional<std::vector<IdenticalSet>> identicalSets(const std::vector<std::size_t>& candidates,
                                                           const std::vector<FileMetadata>& files,
                                                           const ScanCancellationToken* token) {
        std::vector<IdenticalSet> sets;
        std::vector<std::size_t> remaining = candidates;
        while (remaining.size() >= 2) {
            const std::size_t representative = remaining.front();
            std::vector<std::size_t> matched{representative};
            std::vector<std::size_t> unmatched;
            std::optional<std::string> digest;
            bool representativeReadable = true;
            for (std::size_t start = 1; start < remaining.size() && representativeReadable; start += kCompareBatch) {
                const std::size_t end = std::min(remaining.size(), start + kCompareBatch);
                std::vector<std::size_t> batch(remaining.begin() + static_cast<std::ptrdiff_t>(start),
                                               remaining.begin() + static_cast<std::ptrdiff_t>(end));
                auto outcome = compareBatch(representative, batch, files, token, !digest.has_value());
                if (outcome.cancelled) return std::nullopt;
                if (!outcome.representativeReadable) {
                    representativeReadable = false;
                    // Everything not yet decided waits for the next representative.
                    unmatched.insert(unmatched.end(), batch.begin(), batch.end());
                    unmatched.insert(unmatched.end(), remaining.begin() + static_cast<std::ptrdiff_t>(end), remaining.end());
                    break;
                }
                if (outcome.digest) digest = std::move(outcome.digest);
                matched.insert(matched.end(), outcome.matched.begin(), outcome.matched.end());
                unmatched.insert(unmatched.end(), outcome.unmatched.begin(), outcome.unmatched.end());
            }
            if (representativeReadable && matched.size() >= 2 && digest) sets.push_back({std::move(*digest), matched});
            remaining = std::move(unmatched);
        }
        return sets;
    }

private:
    struct BatchOutcome {
        bool cancelled = false;
        bool representativeReadable = true;
        std::vector<std::size_t> matched;
        std::vector<std::size_t> unmatched; // differing content; unreadable files are dropped
        std::optional<std::string> digest;  // when asked for and the representative was read whole
    };

    BatchOutcome compareBatch(std::size_t representative, const std::vector<std::size_t>& batch,
                              const std::vector<FileMetadata>& files, const ScanCancellationToken* token, bool wantDigest) {
        BatchOutcome outcome;
        const UniqueFileDescriptor source = openForReading(files[representative].url);
        if (!source.valid()) {
            outcome.representativeReadable = false;
            return outcome;
        }
        ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        struct Other {
            std::size_t file;
            UniqueFileDescriptor handle;
        };
        std::vector<Other> active;
        active.reserve(batch.size());
        for (std::size_t file : batch) {
            UniqueFileDescriptor handle = openForReading(files[file].url);
            if (!handle.valid()) continue; // unreadable: in no set
            ::posix_fadvise(handle.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            active.push_back({file, std::move(handle)});
        }
        if (wantDigest && !digest_.begin()) wantDigest = false;
        while (!active.empty()) {
            if (token && !token->waitIfPaused()) {
                outcome.cancelled = true;
                return outcome;
            }
            const ssize_t count = readFully(source.get(), first_.get(), kChunkBytes);
            if (count < 0) {
                outcome.representativeReadable = false;
                for (auto& other : active) outcome.unmatched.push_back(other.file);
                return outcome;
            }
            if (wantDigest && count > 0) digest_.update(first_.get(), static_cast<std::size_t>(count));
            for (auto it = active.begin(); it != active.end();) {
                const ssize_t otherCount = readFully(it->handle.get(), second_.get(), kChunkBytes);
                if (otherCount < 0) {
                    it = active.erase(it); // unreadable part-way: in no set
                } else if (otherCount != count ||
                           std::memcmp(first_.get(), second_.get(), static_cast<std::size_t>(count)) != 0) {
                    outcome.unmatched.push_back(it->file);
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            if (count == 0) break; // every file still active ended together with the representative
        }
        for (const auto& other : active) outcome.matched.push_back(other.file);
        std::sort(outcome.unmatched.begin(), outcome.unmatched.end());
        if (wantDigest && !outcome.matched.empty()) outcome.digest = digest_.finish();
        return outcome;
    }

    std::unique_ptr<unsigned char[]> first_;
    std::unique_ptr<unsigned char[]> second_;
    Sha256 digest_;
};

// ------------------------------------------------------------------ scheduling

struct SizeBucket {
    std::int64_t size = 0;
    std::vector<std::size_t> files; // input order
    int pendingSketches = 0;        // guarded by the scheduler's mutex
    std::vector<ContentReader::IdenticalSet> sets;
};

struct Task {
    std::size_t bucket;
    std::optional<std::size_t> file;       // a sketch of one file
    std::vector<std::size_t> candidates;   // or a comparison of files with equal sketches
};

class Scheduler {
public:
    Scheduler(const std::vector<FileMetadata>& files, std::vector<SizeBucket>& buckets, const ScanCancellationToken* token)
        : files_(files), buckets_(buckets), sketches_(files.size()), token_(token) {}

    void enqueueInitial() {
        // Largest sizes first, so long reads start early and the pool drains evenly.
        std::vector<std::size_t> order(buckets_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return buckets_[a].size > buckets_[b].size; });
        for (std::size_t b : order) {
            buckets_[b].pendingSketches = static_cast<int>(buckets_[b].files.size());
            for (std::size_t file : buckets_[b].files) queue_.push_back(Task{b, file, {}});
        }
        outstanding_ = queue_.size();
    }

    void work() {
        ContentReader reader;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !queue_.empty() || outstanding_ == 0; });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            if (task.file) {
                sketches_[*task.file] = reader.sketchOf(files_[*task.file].url, buckets_[task.bucket].size, token_);
                finishSketch(task.bucket);
            } else {
                auto sets = reader.identicalSets(task.candidates, files_, token_);
                finishComparison(task, std::move(sets));
            }
        }
    }

    // On the caller's thread: reports processed files until every task is done.
    void reportUntilDone(const FileAnalysisProgressHandler& handler, int total) {
        std::size_t reported = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            progressed_.wait(lock, [&] { return processed_.size() > reported || outstanding_ == 0; });
            while (reported < processed_.size()) {
                const std::size_t file = processed_[reported++];
                const int count = static_cast<int>(reported);
                if (handler && (count <= 10 || count % 20 == 0 || count == total)) {
                    const std::string path = files_[file].url.string();
                    lock.unlock();
                    handler(count, total, path);
                    lock.lock();
                }
            }
            if (outstanding_ == 0 && reported == processed_.size()) return;
        }
    }

private:
    void finishSketch(std::size_t b) {
        std::lock_guard lock(mutex_);
        if (--buckets_[b].pendingSketches == 0) settleSketches(b);
        finishTask();
    }

    void finishComparison(const Task& task, std::optional<std::vector<ContentReader::IdenticalSet>> sets) {
        std::lock_guard lock(mutex_);
        if (sets) {
            for (auto& set : *sets) buckets_[task.bucket].sets.push_back(std::move(set));
        }
        processed_.insert(processed_.end(), task.candidates.begin(), task.candidates.end());
        finishTask();
    }

    void finishTask() {
        --outstanding_;
        ready_.notify_all();
        progressed_.notify_one();
    }

    // Every sketch of the bucket is known: files that share theirs are compared (ahead of the
    // queue, to finish the bucket); the others are settled.
    void settleSketches(std::size_t b) {
        auto& bucket = buckets_[b];
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> bySketch;
        for (std::size_t file : bucket.files) {
            if (sketches_[file]) bySketch[*sketches_[file]].push_back(file);
        }
        for (std::size_t file : bucket.files) {
            if (!sketches_[file]) {
                processed_.push_back(file);
                continue;
            }
            auto it = bySketch.find(*sketches_[file]);
            if (it == bySketch.end()) continue; // already queued with its first member
            if (it->second.size() < 2) {
                processed_.push_back(file);
            } else {
                queue_.push_front(Task{b, std::nullopt, std::move(it->second)});
                ++outstanding_;
            }
            bySketch.erase(it);
        }
    }

    const std::vector<FileMetadata>& files_;
    std::vector<SizeBucket>& buckets_;
    std::vector<std::optional<std::uint64_t>> sketches_;
    const ScanCancellationToken* token_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable progressed_;
    std::deque<Task> queue_;
    std::size_t outstanding_ = 0;
    std::vector<std::size_t> processed_;
};

} // namespace

std::vector<ContentGroup> groupFilesByContent(const std::vector<FileMetadata>& files,
                                              const ScanCancellationToken* cancellationToken,
                                              const FileAnalysisProgressHandler& progressHandler,
                                              unsigned maximumThreads) {
    // Buckets by logical size, in order of first appearance.
    std::vector<SizeBucket> allBuckets;
    std::unordered_map<std::int64_t, std::size_t> bucketOfSize;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        if (file.isDirectory || file.allocatedSize <= 0) continue;
        auto [it, inserted] = bucketOfSize.try_emplace(file.logicalSize, allBuckets.size());
        if (inserted) allBuckets.push_back(SizeBucket{file.logicalSize, {}, 0, {}});
        allBuckets[it->second].files.push_back(i);
    }
    std::vector<SizeBucket> buckets;
    int total = 0;
    for (auto& bucket : allBuckets) {
        if (bucket.files.size() < 2) continue;
        total += static_cast<int>(bucket.files.size());
        buckets.push_back(std::move(bucket));
    }
    if (buckets.empty()) return {};
    if (cancellationToken && !cancellationToken->waitIfPaused()) return {};

    Scheduler scheduler(files, buckets, cancellationToken);
    scheduler.enqueueInitial();
    const unsigned workerCount = boundedWorkerCount(static_cast<std::size_t>(total), maximumThreads);
    std::vector<std::thread> workers;
    workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([&] { scheduler.work(); });
    scheduler.reportUntilDone(progressHandler, total);
    for (auto& worker : workers) worker.join();

    std::vector<ContentGroup> groups;
    for (auto& bucket : buckets) {
        for (auto& set : bucket.sets) std::sort(set.members.begin(), set.members.end());
        std::sort(bucket.sets.begin(), bucket.sets.end(),
                  [](const auto& a, const auto& b) { return a.members.front() < b.members.front(); });
        for (auto& set : bucket.sets) groups.push_back(ContentGroup{std::move(set.sha256), std::move(set.members)});
    }
    return groups;
}

} // namespace corvane
