#include "CorvaneCore/Files/ContentGrouping.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr std::size_t kEdgeBytes = 65'536;
constexpr std::int64_t kWholeAtOnceBytes = 2 * static_cast<std::int64_t>(kEdgeBytes);
constexpr std::size_t kChunkBytes = 1'048'576;

using Digest = std::array<unsigned char, 32>;

struct DigestHash {
    std::size_t operator()(const Digest& digest) const noexcept {
        std::size_t value;
        std::memcpy(&value, digest.data(), sizeof value);
        return value;
    }
};

std::string hexText(const Digest& digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (unsigned char byte : digest) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0F]);
    }
    return text;
}

// Reading for a digest must not change what the user sees: no access-date update where the
// system allows it (only the owner may ask), and a named pipe never blocks the scan.
int openForDigest(const std::filesystem::path& path) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    return fd;
}

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// One per worker thread: a digest context and a read buffer, reused for every file.
class DigestReader {
public:
    DigestReader() : context_(EVP_MD_CTX_new()), buffer_(std::make_unique_for_overwrite<unsigned char[]>(kChunkBytes)) {}
    ~DigestReader() { EVP_MD_CTX_free(context_); }
    DigestReader(const DigestReader&) = delete;
    DigestReader& operator=(const DigestReader&) = delete;

    // SHA-256 of the whole content; none when unreadable or cancelled.
    std::optional<Digest> whole(const std::filesystem::path& path, const ScanCancellationToken* token) {
        if (token && !token->waitIfPaused()) return std::nullopt;
        const FileCloser file{openForDigest(path)};
        if (file.fd < 0 || !begin()) return std::nullopt;
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (bool first = true;; first = false) {
            if (!first && token && !token->waitIfPaused()) return std::nullopt;
            const ssize_t count = ::read(file.fd, buffer_.get(), kChunkBytes);
            if (count < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (count == 0) break;
            if (EVP_DigestUpdate(context_, buffer_.get(), static_cast<std::size_t>(count)) != 1) return std::nullopt;
        }
        return finish();
    }

    // SHA-256 of the first and the last 64 KiB of a file of `size` bytes (more than 128 KiB).
    std::optional<Digest> edges(const std::filesystem::path& path, std::int64_t size, const ScanCancellationToken* token) {
        if (token && !token->waitIfPaused()) return std::nullopt;
        const FileCloser file{openForDigest(path)};
        if (file.fd < 0 || !begin()) return std::nullopt;
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_RANDOM);
        const off_t offsets[2] = {0, static_cast<off_t>(size - static_cast<std::int64_t>(kEdgeBytes))};
        for (off_t offset : offsets) {
            std::size_t filled = 0;
            while (filled < kEdgeBytes) {
                const ssize_t count = ::pread(file.fd, buffer_.get() + filled, kEdgeBytes - filled,
                                              offset + static_cast<off_t>(filled));
                if (count < 0) {
                    if (errno == EINTR) continue;
                    return std::nullopt;
                }
                if (count == 0) break;
                filled += static_cast<std::size_t>(count);
            }
            if (EVP_DigestUpdate(context_, buffer_.get(), filled) != 1) return std::nullopt;
        }
        return finish();
    }

private:
    static const EVP_MD* sha256() {
        static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return md;
    }
    bool begin() { return context_ && sha256() && EVP_DigestInit_ex(context_, sha256(), nullptr) == 1; }
    std::optional<Digest> finish() {
        Digest digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
        return digest;
    }

    EVP_MD_CTX* context_;
    std::unique_ptr<unsigned char[]> buffer_;
};

struct SizeBucket {
    std::int64_t size = 0;
    std::vector<std::size_t> files; // input order
    bool wholeAtOnce = false;
    int pendingEdges = 0; // guarded by the scheduler's mutex
};

struct FileState {
    std::optional<Digest> edges;
    std::optional<Digest> whole;
};

struct Task {
    std::size_t file;
    std::size_t bucket;
    bool whole;
};

class Scheduler {
public:
    Scheduler(const std::vector<FileMetadata>& files, std::vector<SizeBucket>& buckets, std::vector<FileState>& states,
              const ScanCancellationToken* token)
        : files_(files), buckets_(buckets), states_(states), token_(token) {}

    void enqueueInitial() {
        // Largest sizes first, so long reads start early and the pool drains evenly.
        std::vector<std::size_t> order(buckets_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return buckets_[a].size > buckets_[b].size; });
        for (std::size_t b : order) {
            auto& bucket = buckets_[b];
            bucket.pendingEdges = bucket.wholeAtOnce ? 0 : static_cast<int>(bucket.files.size());
            for (std::size_t file : bucket.files) queue_.push_back({file, b, bucket.wholeAtOnce});
        }
        outstanding_ = queue_.size();
    }

    void work() {
        DigestReader reader;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !queue_.empty() || outstanding_ == 0; });
                if (queue_.empty()) return;
                task = queue_.front();
                queue_.pop_front();
            }
            const auto& file = files_[task.file];
            if (task.whole) {
                states_[task.file].whole = reader.whole(file.url, token_);
            } else {
                states_[task.file].edges = reader.edges(file.url, buckets_[task.bucket].size, token_);
            }
            finish(task);
        }
    }

    // Called on the caller's thread: reports processed files until every task is done.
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
    void finish(const Task& task) {
        std::lock_guard lock(mutex_);
        auto& bucket = buckets_[task.bucket];
        if (task.whole) {
            processed_.push_back(task.file);
        } else if (--bucket.pendingEdges == 0) {
            settleEdges(task.bucket);
        }
        --outstanding_;
        ready_.notify_all();
        progressed_.notify_one();
    }

    // Every edge digest of the bucket is known: files that share theirs are read whole (ahead
    // of the queue, to finish the bucket); the others are settled.
    void settleEdges(std::size_t b) {
        auto& bucket = buckets_[b];
        std::unordered_map<Digest, std::vector<std::size_t>, DigestHash> byEdges;
        for (std::size_t file : bucket.files) {
            if (states_[file].edges) byEdges[*states_[file].edges].push_back(file);
        }
        for (std::size_t file : bucket.files) {
            const auto& edges = states_[file].edges;
            if (edges && byEdges[*edges].size() > 1) {
                queue_.push_front({file, b, true});
                ++outstanding_;
            } else {
                processed_.push_back(file);
            }
        }
    }

    const std::vector<FileMetadata>& files_;
    std::vector<SizeBucket>& buckets_;
    std::vector<FileState>& states_;
    const ScanCancellationToken* token_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable progressed_;
    std::deque<Task> queue_;
    std::size_t outstanding_ = 0;
    std::vector<std::size_t> processed_;
};

} // namespace

unsigned boundedWorkerCount(std::size_t tasks, unsigned maximumThreads) {
    unsigned limit = std::max(1u, std::thread::hardware_concurrency());
    if (maximumThreads > 0) limit = std::min(limit, maximumThreads);
    return static_cast<unsigned>(std::clamp<std::size_t>(tasks, 1, limit));
}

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
        if (inserted) allBuckets.push_back({file.logicalSize, {}, file.logicalSize <= kWholeAtOnceBytes, 0});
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

    std::vector<FileState> states(files.size());
    Scheduler scheduler(files, buckets, states, cancellationToken);
    scheduler.enqueueInitial();
    const unsigned workerCount = boundedWorkerCount(static_cast<std::size_t>(total), maximumThreads);
    std::vector<std::thread> workers;
    workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([&] { scheduler.work(); });
    scheduler.reportUntilDone(progressHandler, total);
    for (auto& worker : workers) worker.join();

    std::vector<ContentGroup> groups;
    for (const auto& bucket : buckets) {
        std::vector<ContentGroup> bucketGroups;
        std::unordered_map<Digest, std::size_t, DigestHash> groupOfDigest;
        for (std::size_t file : bucket.files) {
            const auto& whole = states[file].whole;
            if (!whole) continue;
            auto [it, inserted] = groupOfDigest.try_emplace(*whole, bucketGroups.size());
            if (inserted) bucketGroups.push_back({hexText(*whole), {}});
            bucketGroups[it->second].members.push_back(file);
        }
        for (auto& group : bucketGroups) {
            if (group.members.size() >= 2) groups.push_back(std::move(group));
        }
    }
    return groups;
}

} // namespace corvane
