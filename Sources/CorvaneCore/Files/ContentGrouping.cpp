#include "CorvaneCore/Files/ContentGrouping.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
// XXH3 compiled in from its header: the same hashes, and no shared library for every start to load.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "CorvaneCore/Files/CompactFileIndex.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {
namespace {

constexpr std::size_t kEdgeBytes = 65'536;
constexpr std::int64_t kWholeSketchBytes = 2 * static_cast<std::int64_t>(kEdgeBytes);
constexpr std::size_t kChunkBytes = 1'048'576;
// The most of the arena one file of a side-by-side comparison reads into at a time: an eighth of
// a chunk keeps a worker's touched memory small where a few large files are compared (the usual
// case), and a pread of this size costs no more per byte than a larger one.
constexpr std::size_t kSlotBytes = kChunkBytes / 8;
// Read memory of one worker, shared out among the files it compares side by side.
constexpr std::size_t kArenaBytes = 2 * kChunkBytes;
// Files of one size held open and compared side by side (each gets at least 64 KiB of the arena);
// a larger size bucket is sketched file by file first.
constexpr std::size_t kSideBySideFiles = 32;
// Size buckets are handed to workers in tasks of about this many bytes to read and at most this
// many files, so small buckets do not cost one hand-off each. A task opens all its files at once
// (so each worker holds at most kSideBySideFiles descriptors).
constexpr std::int64_t kTaskBytes = 1'048'576;
constexpr std::size_t kTaskFiles = kSideBySideFiles;

// ------------------------------------------------------------------ the files

// What grouping reads of its input, whichever form it comes in: each file's size where it takes
// part and its path, built only when the file is opened or reported.
class GroupedFiles {
public:
    virtual ~GroupedFiles() = default;
    virtual std::size_t count() const = 0;
    // The logical size of a file that takes part (not a folder, occupies blocks).
    virtual std::optional<std::int64_t> groupedSize(std::size_t file) const = 0;
    virtual void pathOf(std::size_t file, std::string& path) const = 0;

    // Where the files that are there but cannot be opened are noted (may be null).
    FileSystemUtilities::UnreadableTally* unreadable = nullptr;
};

class GroupedMetadata final : public GroupedFiles {
public:
    explicit GroupedMetadata(const std::vector<FileMetadata>& files) : files_(files) {}
    std::size_t count() const override { return files_.size(); }
    std::optional<std::int64_t> groupedSize(std::size_t file) const override {
        const auto& item = files_[file];
        if (item.isDirectory || item.allocatedSize <= 0) return std::nullopt;
        return item.logicalSize;
    }
    void pathOf(std::size_t file, std::string& path) const override { path = files_[file].url.native(); }

private:
    const std::vector<FileMetadata>& files_;
};

class GroupedIndex final : public GroupedFiles {
public:
    explicit GroupedIndex(const CompactFileIndex& index) : index_(index) {}
    std::size_t count() const override { return index_.size(); }
    std::optional<std::int64_t> groupedSize(std::size_t file) const override {
        const auto& item = index_.file(file);
        if (item.allocatedSize <= 0) return std::nullopt;
        return item.logicalSize;
    }
    void pathOf(std::size_t file, std::string& path) const override { index_.pathOf(file, path); }

private:
    const CompactFileIndex& index_;
};

// ------------------------------------------------------------------ reading

// Reading for a comparison must not change what the user sees: no access-date update where the
// system allows it (only the owner may ask), and a named pipe never blocks the scan.
UniqueFileDescriptor openForReading(const GroupedFiles& files, std::size_t file) {
    thread_local std::string path;
    files.pathOf(file, path);
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    // A file removed since it was listed is simply gone; any other refusal leaves it unread.
    if (fd < 0 && errno != ENOENT && files.unreadable != nullptr) files.unreadable->note(path);
    return UniqueFileDescriptor(fd);
}

// Fills `buffer` from `offset` until full or the end of the file; the byte count, or -1 on a
// read error. A read that comes back short at or past `listedEnd` (the size the listing gave) has
// met the end of the file, so the one more call that would return nothing is saved; short of
// it (a file that shrank, or a file system that reads in pieces) reading goes on until a read
// returns nothing.
ssize_t readAt(int fd, unsigned char* buffer, std::size_t capacity, std::int64_t offset, std::int64_t listedEnd) {
    std::size_t filled = 0;
    while (filled < capacity) {
        if (filled > 0 && offset + static_cast<std::int64_t>(filled) >= listedEnd) break;
        const ssize_t count = ::pread(fd, buffer + filled, capacity - filled, static_cast<off_t>(offset) + static_cast<off_t>(filled));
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

// A running SHA-256 that can be forked: when files that agreed so far part ways, each side goes
// on from the digest of their common beginning.
class Sha256 {
public:
    // Without libcrypto no digest is made (finish() gives none), as when it fails.
    Sha256() : context_(cryptoLibrary() != nullptr ? cryptoLibrary()->EVP_MD_CTX_new() : nullptr) {
        ok_ = context_ && algorithm() && cryptoLibrary()->EVP_DigestInit_ex(context_.get(), algorithm(), nullptr) == 1;
    }
    Sha256 fork() const {
        Sha256 copy(nullptr);
        copy.context_.reset(ok_ ? cryptoLibrary()->EVP_MD_CTX_new() : nullptr);
        copy.ok_ = ok_ && copy.context_ && cryptoLibrary()->EVP_MD_CTX_copy_ex(copy.context_.get(), context_.get()) == 1;
        return copy;
    }
    void update(const unsigned char* data, std::size_t size) {
        if (ok_ && size > 0) ok_ = cryptoLibrary()->EVP_DigestUpdate(context_.get(), data, size) == 1;
    }
    std::optional<std::string> finish() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (!ok_ || cryptoLibrary()->EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != 32) return std::nullopt;
        return hexText(digest.data(), length);
    }

private:
    explicit Sha256(std::nullptr_t) {}
    static const EVP_MD* algorithm() {
        static EVP_MD* const md = cryptoLibrary()->EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return md;
    }
    struct Free {
        void operator()(EVP_MD_CTX* context) const { cryptoLibrary()->EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context_;
    bool ok_ = false;
};

struct IdenticalSet {
    std::string sha256;
    std::vector<std::size_t> members; // input indexes, any order
};

struct OpenFile {
    std::size_t file;
    UniqueFileDescriptor handle;
};

// The memory one worker thread reads into, made on its first task and kept for its later ones.
unsigned char* workerArena() {
    thread_local const std::unique_ptr<unsigned char[]> arena = std::make_unique_for_overwrite<unsigned char[]>(kArenaBytes);
    return arena.get();
}

// Splits open files of one listed size into sets of identical content, reading every file once,
// side by side: each gets its own part of the arena, and a class of files that agreed so far is
// read one range further and split by comparing the bytes. The first range is the beginning (the
// whole file when small); for a large file the last 64 KiB come next, so most unequal files are
// told apart after 128 KiB; then the rest in order to the end of the file. Each set's SHA-256 is
// taken from one member's bytes on the way. Files that fail to read join no set; sets of one are
// left out. False when cancelled.
bool compareSideBySide(std::span<OpenFile> files, std::int64_t size, const ScanCancellationToken* token,
                       std::vector<IdenticalSet>& sets) {
    if (files.size() < 2) return true;
    unsigned char* const arena = workerArena();
    const std::size_t slot = std::min(kSlotBytes, (kArenaBytes / files.size()) & ~std::size_t{4095});
    const bool large = size > kWholeSketchBytes;
    const std::size_t headBytes = large ? kEdgeBytes : slot;
    const bool sequential = size > kWholeSketchBytes;

    enum class Step { head, tail, rest };
    struct Class {
        std::vector<std::size_t> members; // positions in `files`
        Sha256 digest;
        Step step;
        std::int64_t offset; // of the next range in order
    };
    std::vector<Class> pending;
    {
        Class all{{}, Sha256(), Step::head, 0};
        for (std::size_t i = 0; i < files.size(); ++i) all.members.push_back(i);
        pending.push_back(std::move(all));
    }
    std::vector<ssize_t> counts(files.size());
    std::vector<std::vector<std::size_t>> parts;
    while (!pending.empty()) {
        Class current = std::move(pending.back());
        pending.pop_back();
        if (token && !token->waitIfPaused()) return false;

        std::int64_t offset = current.offset;
        std::size_t length = slot;
        if (current.step == Step::head) length = headBytes;
        if (current.step == Step::tail) {
            offset = size - static_cast<std::int64_t>(kEdgeBytes);
            length = kEdgeBytes;
        }
        if (current.step == Step::rest && current.offset == static_cast<std::int64_t>(headBytes) && sequential) {
            for (std::size_t member : current.members) ::posix_fadvise(files[member].handle.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        }
        parts.clear();
        for (std::size_t member : current.members) {
            unsigned char* const bytes = arena + member * slot;
            counts[member] = readAt(files[member].handle.get(), bytes, length, offset, size);
            if (counts[member] < 0) continue; // unreadable: in no set
            auto part = std::find_if(parts.begin(), parts.end(), [&](const std::vector<std::size_t>& p) {
                const std::size_t leader = p.front();
                return counts[leader] == counts[member] &&
                       std::memcmp(arena + leader * slot, bytes, static_cast<std::size_t>(counts[member])) == 0;
            });
            if (part == parts.end()) parts.push_back({member});
            else part->push_back(member);
        }

        std::erase_if(parts, [](const std::vector<std::size_t>& part) { return part.size() < 2; });
        for (std::size_t p = 0; p < parts.size(); ++p) {
            auto& part = parts[p];
            const std::size_t leader = part.front();
            // The last part goes on with the class's digest, any other with a copy of it.
            Class next{std::move(part), p + 1 < parts.size() ? current.digest.fork() : std::move(current.digest),
                       current.step, 0};
            // The tail is only compared; the digest follows the content in order.
            if (next.step == Step::tail) {
                next.step = Step::rest;
                next.offset = static_cast<std::int64_t>(headBytes);
                pending.push_back(std::move(next));
                continue;
            }
            const auto count = static_cast<std::size_t>(counts[leader]);
            next.digest.update(arena + leader * slot, count);
            if (count < length) { // every member ended here
                if (auto sha = next.digest.finish()) {
                    IdenticalSet set{std::move(*sha), {}};
                    for (std::size_t member : next.members) set.members.push_back(files[member].file);
                    sets.push_back(std::move(set));
                }
                continue;
            }
            next.offset = offset + static_cast<std::int64_t>(count);
            next.step = next.step == Step::head && large ? Step::tail : Step::rest;
            pending.push_back(std::move(next));
        }
    }
    return true;
}

// XXH3 of the whole content (small files) or of the first and last 64 KiB. It only sorts the files
// of a crowded size into candidate sets: equal content always gives equal sketches, and an unequal
// pair that happens to collide is told apart by the comparison that follows.
std::optional<std::uint64_t> sketchOf(const GroupedFiles& files, std::size_t index, std::int64_t size,
                                      const ScanCancellationToken* token) {
    if (token && !token->waitIfPaused()) return std::nullopt;
    const UniqueFileDescriptor file = openForReading(files, index);
    if (!file.valid()) return std::nullopt;
    unsigned char* const buffer = workerArena();
    if (size <= kWholeSketchBytes) {
        const ssize_t count = readAt(file.get(), buffer, kChunkBytes, 0, size);
        if (count < 0) return std::nullopt;
        return XXH3_64bits(buffer, static_cast<std::size_t>(count));
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_RANDOM);
    const ssize_t head = readAt(file.get(), buffer, kEdgeBytes, 0, size);
    const ssize_t tail = readAt(file.get(), buffer + kEdgeBytes, kEdgeBytes, size - static_cast<std::int64_t>(kEdgeBytes), size);
    if (head < 0 || tail < 0) return std::nullopt;
    // A file that shrank since it was listed may have read short; the lengths go into the hash
    // with the bytes (head first), so only equal reads give equal sketches.
    if (static_cast<std::size_t>(head) < kEdgeBytes) {
        std::memmove(buffer + head, buffer + kEdgeBytes, static_cast<std::size_t>(tail));
    }
    return XXH3_64bits_withSeed(buffer, static_cast<std::size_t>(head + tail), static_cast<std::uint64_t>(head));
}

// The SHA-256 of one whole file, for candidate sets too crowded to compare side by side: files
// of one size with the same SHA-256 are duplicates by definition.
std::optional<std::string> sha256Of(const GroupedFiles& files, std::size_t index, std::int64_t size,
                                    const ScanCancellationToken* token) {
    const UniqueFileDescriptor file = openForReading(files, index);
    if (!file.valid()) return std::nullopt;
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    unsigned char* const buffer = workerArena();
    Sha256 digest;
    for (std::int64_t offset = 0;;) {
        if (token && !token->waitIfPaused()) return std::nullopt;
        const ssize_t count = readAt(file.get(), buffer, kChunkBytes, offset, size);
        if (count < 0) return std::nullopt;
        digest.update(buffer, static_cast<std::size_t>(count));
        if (static_cast<std::size_t>(count) < kChunkBytes) return digest.finish();
        offset += count;
    }
}

// Whether the files a task opens are worth announcing to the system before they are read: the
// first one is asked for its first byte without waiting for the disk, and where that byte is in
// memory already the rest of the task most likely is too (a warm cache), so the calls are saved.
struct ReadAheadChoice {
    bool decided = false;
    bool announce = true;

    bool shouldAnnounce(int fd) {
        if (!decided) {
            decided = true;
            unsigned char byte = 0;
            iovec vector{&byte, 1};
            announce = ::preadv2(fd, &vector, 1, 0, RWF_NOWAIT) != 1;
        }
        return announce;
    }
};

// Opens the listed files (those that fail to open join no set) and asks the system to start
// reading what the comparison reads first: whole small files, the edges of large ones. From a
// cold cache the reads of all files of a task then queue at once rather than one after another;
// from a warm one (as `readAhead` finds) nothing is asked.
std::vector<OpenFile> openListed(std::span<const std::size_t> candidates, const GroupedFiles& files, std::int64_t size,
                                 ReadAheadChoice& readAhead) {
    std::vector<OpenFile> open;
    open.reserve(candidates.size());
    for (std::size_t file : candidates) {
        UniqueFileDescriptor handle = openForReading(files, file);
        if (!handle.valid()) continue;
        if (!readAhead.shouldAnnounce(handle.get())) {
            // In memory already: nothing to ask for.
        } else if (size > kWholeSketchBytes) {
            ::posix_fadvise(handle.get(), 0, static_cast<off_t>(kEdgeBytes), POSIX_FADV_WILLNEED);
            ::posix_fadvise(handle.get(), static_cast<off_t>(size) - static_cast<off_t>(kEdgeBytes),
                            static_cast<off_t>(kEdgeBytes), POSIX_FADV_WILLNEED);
        } else {
            ::posix_fadvise(handle.get(), 0, 0, POSIX_FADV_WILLNEED);
        }
        open.push_back({file, std::move(handle)});
    }
    return open;
}

bool compareListed(std::span<const std::size_t> candidates, const GroupedFiles& files, std::int64_t size,
                   const ScanCancellationToken* token, std::vector<IdenticalSet>& sets) {
    ReadAheadChoice readAhead;
    auto open = openListed(candidates, files, size, readAhead);
    return compareSideBySide(open, size, token, sets);
}

// ------------------------------------------------------------------ scheduling

struct SizeBucket {
    std::int64_t size = 0;
    std::span<const std::size_t> files; // input order, in the shared list of grouped positions
    std::vector<IdenticalSet> sets;
    std::vector<std::optional<std::uint64_t>> sketches; // per file, for a crowded bucket
    bool crowded() const { return files.size() > kSideBySideFiles; }
    // Bytes a side-by-side comparison reads at least: whole small files, the edges of large ones.
    std::int64_t readCost() const {
        return std::min(size, kWholeSketchBytes) * static_cast<std::int64_t>(files.size());
    }
};

// A task of the first round: whole buckets compared side by side, or a slice of a crowded bucket
// to sketch.
struct FirstRoundTask {
    std::vector<std::size_t> buckets;
    std::size_t sliceBegin = 0, sliceEnd = 0; // of buckets.front()'s files, when a sketch slice
    bool sketches = false;
};

// A task of the second round, for crowded buckets: one candidate set compared side by side, or
// one file of a set too crowded for that hashed whole.
struct SecondRoundTask {
    std::size_t bucket;
    std::vector<std::size_t> candidates;
    bool hashOne = false;
};

class ProgressCounter {
public:
    ProgressCounter(const GroupedFiles& files, const FileAnalysisProgressHandler& handler, int total)
        : files_(files), handler_(handler), total_(total) {}
    void processed(std::size_t file) {
        ++count_;
        if (handler_ && (count_ <= 10 || count_ % 20 == 0 || count_ == total_)) {
            std::string path;
            files_.pathOf(file, path);
            handler_(count_, total_, std::move(path));
        }
    }

private:
    const GroupedFiles& files_;
    const FileAnalysisProgressHandler& handler_;
    int total_;
    int count_ = 0;
};

// The sizes two or more files share, each with its files in input order (views into `positions`),
// in order of the size's first appearance. Sorting (size, position) pairs keeps no table per
// distinct size, so the many sizes held by one file each cost nothing once sorted past.
std::vector<SizeBucket> sharedSizes(const GroupedFiles& files, std::vector<std::size_t>& positions) {
    std::vector<std::pair<std::int64_t, std::size_t>> bySize;
    bySize.reserve(files.count());
    for (std::size_t i = 0; i < files.count(); ++i) {
        if (const auto size = files.groupedSize(i)) bySize.emplace_back(*size, i);
    }
    std::sort(bySize.begin(), bySize.end());
    // Shared sizes only, so `positions` is filled first and the views taken after.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    positions.clear();
    for (std::size_t begin = 0, end = 0; begin < bySize.size(); begin = end) {
        end = begin + 1;
        while (end < bySize.size() && bySize[end].first == bySize[begin].first) ++end;
        if (end - begin < 2) continue;
        runs.emplace_back(positions.size(), begin);
        for (std::size_t i = begin; i < end; ++i) positions.push_back(bySize[i].second);
    }
    std::vector<SizeBucket> buckets(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t end = r + 1 < runs.size() ? runs[r + 1].first : positions.size();
        buckets[r].size = bySize[runs[r].second].first;
        buckets[r].files = std::span<const std::size_t>(positions).subspan(runs[r].first, end - runs[r].first);
    }
    std::sort(buckets.begin(), buckets.end(),
              [](const SizeBucket& a, const SizeBucket& b) { return a.files.front() < b.files.front(); });
    return buckets;
}

std::vector<ContentGroup> groupContent(const GroupedFiles& files, const ScanCancellationToken* cancellationToken,
                                       const FileAnalysisProgressHandler& progressHandler, unsigned maximumThreads) {
    std::vector<std::size_t> positions;
    std::vector<SizeBucket> buckets = sharedSizes(files, positions);
    int total = 0;
    for (const auto& bucket : buckets) total += static_cast<int>(bucket.files.size());
    if (buckets.empty()) return {};
    if (cancellationToken && !cancellationToken->waitIfPaused()) return {};
    ProgressCounter progress(files, progressHandler, total);

    // First round, largest reads first so the pool drains evenly: buckets that fit are compared
    // side by side, packed into tasks of about kTaskBytes; crowded ones are sketched in slices.
    std::vector<std::size_t> order(buckets.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].readCost() > buckets[b].readCost();
    });
    std::vector<FirstRoundTask> firstRound;
    std::int64_t packed = 0;
    std::size_t packedFiles = 0;
    for (std::size_t b : order) {
        const auto& bucket = buckets[b];
        if (bucket.crowded()) {
            for (std::size_t begin = 0; begin < bucket.files.size(); begin += kSideBySideFiles) {
                firstRound.push_back({{b}, begin, std::min(bucket.files.size(), begin + kSideBySideFiles), true});
            }
            continue;
        }
        if (firstRound.empty() || firstRound.back().sketches || packed >= kTaskBytes ||
            packedFiles + bucket.files.size() > kTaskFiles) {
            firstRound.push_back({});
            packed = 0;
            packedFiles = 0;
        }
        firstRound.back().buckets.push_back(b);
        packed += bucket.readCost();
        packedFiles += bucket.files.size();
    }

    for (auto& bucket : buckets) {
        if (bucket.crowded()) bucket.sketches.resize(bucket.files.size());
    }
    runInParallel(
        firstRound.size(),
        [&](std::size_t index) {
            const auto& task = firstRound[index];
            if (task.sketches) {
                auto& bucket = buckets[task.buckets.front()];
                for (std::size_t i = task.sliceBegin; i < task.sliceEnd; ++i) {
                    bucket.sketches[i] = sketchOf(files, bucket.files[i], bucket.size, cancellationToken);
                }
                return;
            }
            // Every file of the task is opened first, so that all of them are being read in.
            std::vector<std::vector<OpenFile>> open;
            open.reserve(task.buckets.size());
            ReadAheadChoice readAhead;
            for (std::size_t b : task.buckets) open.push_back(openListed(buckets[b].files, files, buckets[b].size, readAhead));
            for (std::size_t i = 0; i < task.buckets.size(); ++i) {
                auto& bucket = buckets[task.buckets[i]];
                std::vector<IdenticalSet> sets;
                if (!compareSideBySide(open[i], bucket.size, cancellationToken, sets)) return;
                bucket.sets = std::move(sets);
                open[i].clear();
            }
        },
        [&](std::size_t index, std::size_t) {
            const auto& task = firstRound[index];
            if (task.sketches) return; // counted once the second round has settled them
            for (std::size_t b : task.buckets) {
                for (std::size_t file : buckets[b].files) progress.processed(file);
            }
        },
        maximumThreads);

    // Second round: files of crowded buckets that share their sketch.
    std::vector<SecondRoundTask> secondRound;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const auto& bucket = buckets[b];
        if (!bucket.crowded()) continue;
        const auto& sketches = bucket.sketches;
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> bySketch;
        for (std::size_t i = 0; i < bucket.files.size(); ++i) {
            if (sketches[i]) bySketch[*sketches[i]].push_back(bucket.files[i]);
        }
        for (std::size_t i = 0; i < bucket.files.size(); ++i) {
            const std::size_t file = bucket.files[i];
            const auto it = sketches[i] ? bySketch.find(*sketches[i]) : bySketch.end();
            if (it == bySketch.end()) {
                if (!sketches[i]) progress.processed(file); // unreadable, or its set is already queued
                continue;
            }
            if (it->second.size() < 2) {
                progress.processed(file);
            } else if (it->second.size() <= kSideBySideFiles) {
                secondRound.push_back({b, std::move(it->second), false});
            } else {
                for (std::size_t member : it->second) secondRound.push_back({b, {member}, true});
            }
            bySketch.erase(it);
        }
    }
    std::vector<std::vector<IdenticalSet>> secondSets(secondRound.size());
    std::vector<std::optional<std::string>> wholeDigests(secondRound.size());
    if (!secondRound.empty() && !(cancellationToken && !cancellationToken->waitIfPaused())) {
        runInParallel(
            secondRound.size(),
            [&](std::size_t index) {
                const auto& task = secondRound[index];
                if (task.hashOne) {
                    wholeDigests[index] =
                        sha256Of(files, task.candidates.front(), buckets[task.bucket].size, cancellationToken);
                } else if (!compareListed(task.candidates, files, buckets[task.bucket].size, cancellationToken,
                                          secondSets[index])) {
                    secondSets[index].clear();
                }
            },
            [&](std::size_t index, std::size_t) {
                for (std::size_t file : secondRound[index].candidates) progress.processed(file);
            },
            maximumThreads);
    } else {
        for (const auto& task : secondRound) {
            for (std::size_t file : task.candidates) progress.processed(file);
        }
    }
    std::unordered_map<std::string, std::size_t> setOfDigest; // per bucket, for hashed files
    std::size_t digestBucket = SIZE_MAX;
    for (std::size_t index = 0; index < secondRound.size(); ++index) {
        auto& bucket = buckets[secondRound[index].bucket];
        for (auto& set : secondSets[index]) bucket.sets.push_back(std::move(set));
        if (!wholeDigests[index]) continue;
        if (digestBucket != secondRound[index].bucket) {
            setOfDigest.clear();
            digestBucket = secondRound[index].bucket;
        }
        const auto [it, inserted] = setOfDigest.try_emplace(*wholeDigests[index], bucket.sets.size());
        if (inserted) bucket.sets.push_back({*wholeDigests[index], {}});
        bucket.sets[it->second].members.push_back(secondRound[index].candidates.front());
    }

    std::vector<ContentGroup> groups;
    for (auto& bucket : buckets) {
        std::erase_if(bucket.sets, [](const IdenticalSet& set) { return set.members.size() < 2; });
        for (auto& set : bucket.sets) std::sort(set.members.begin(), set.members.end());
        std::sort(bucket.sets.begin(), bucket.sets.end(),
                  [](const auto& a, const auto& b) { return a.members.front() < b.members.front(); });
        for (auto& set : bucket.sets) groups.push_back(ContentGroup{std::move(set.sha256), std::move(set.members)});
    }
    return groups;
}

} // namespace

std::vector<ContentGroup> groupFilesByContent(const std::vector<FileMetadata>& files,
                                              const ScanCancellationToken* cancellationToken,
                                              const FileAnalysisProgressHandler& progressHandler,
                                              unsigned maximumThreads,
                                              FileSystemUtilities::UnreadableTally* unreadable) {
    GroupedMetadata grouped(files);
    grouped.unreadable = unreadable;
    return groupContent(grouped, cancellationToken, progressHandler, maximumThreads);
}

std::vector<ContentGroup> groupFilesByContent(const CompactFileIndex& files, const ScanCancellationToken* cancellationToken,
                                              const FileAnalysisProgressHandler& progressHandler,
                                              unsigned maximumThreads,
                                              FileSystemUtilities::UnreadableTally* unreadable) {
    GroupedIndex grouped(files);
    grouped.unreadable = unreadable;
    return groupContent(grouped, cancellationToken, progressHandler, maximumThreads);
}

} // namespace corvane
