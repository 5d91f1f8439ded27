/*
 * Decides, just before an item goes, whether the file kept in its place still allows that. The
 * entry point picks a check by candidate kind, and both checks read the kept path from the
 * candidate's metadata and walk to it, which yields an open folder and the entry's stat data.
 * Duplicates go on to a byte comparison through descriptors opened inside the two folders, while
 * similar images stop at identity. An empty result lets the action proceed; text is the reason for
 * refusing.
 */
#include "CorvaneCore/Actions/KeptCopyCheck.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::KeptCopyCheck {

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes, so a comparison holds two such buffers whatever the size of the
// files.
constexpr std::size_t kCompareChunkBytes = 1 << 20;

// An inode number is unique only within its device, so both must match.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The regular file `name` of the open folder, opened without following a link and without
// blocking, and checked to be the entry `expected` describes; invalid otherwise (errno set).
UniqueFileDescriptor openEntry(int folder, const std::string& name, const struct stat& expected) {
    // Without O_NONBLOCK, a FIFO now standing under this name would make the open wait for a
    // writer.
    UniqueFileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) return file;
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return UniqueFileDescriptor();
    // The name may lead to another file since its entry was looked at, so the test runs on the
    // open descriptor. ESTALE then supplies the reason text in the caller's refusal.
    if (!S_ISREG(opened.st_mode) || !sameFile(opened, expected)) {
        errno = ESTALE;
        return UniqueFileDescriptor();
    }
    return file;
}

// Both of the last two lead to a refusal; unreadable is separate because its sentence carries the
// errno text.
enum class Comparison { same, different, unreadable };

// Both files whole, byte for byte.
Comparison compareContents(int a, int b, int& error) {
    const auto first = std::make_unique_for_overwrite<unsigned char[]>(kCompareChunkBytes);
    const auto second = std::make_unique_for_overwrite<unsigned char[]>(kCompareChunkBytes);
    // A count below the chunk size is taken as the end of the file. Two equal files of 2.5 MiB
    // match at offsets 0 and 1 MiB, then give half a chunk at 2 MiB and end as same. At exactly 1
    // MiB a second round reads 0 bytes from each, which also ends as same.
    for (off_t offset = 0;; offset += static_cast<off_t>(kCompareChunkBytes)) {
        const ssize_t gotA = readAtMost(a, first.get(), kCompareChunkBytes, offset);
        const ssize_t gotB = readAtMost(b, second.get(), kCompareChunkBytes, offset);
        // Must come before the comparison, where a negative count cast to size_t would become a
        // huge length.
        if (gotA < 0 || gotB < 0) {
            error = errno;
            return Comparison::unreadable;
        }
        // Testing the counts first means memcmp only sees bytes that both reads filled; the
        // buffers start uninitialized.
        if (gotA != gotB || std::memcmp(first.get(), second.get(), static_cast<std::size_t>(gotA)) != 0) {
            return Comparison::different;
        }
        if (static_cast<std::size_t>(gotA) < kCompareChunkBytes) return Comparison::same;
    }
}

struct KeptFile {
    ActionTarget target;
    OpenedActionItem opened;
};

// The kept file named by `keptPath`, reached without links, a regular file and, with `expected`,
// still that file; else why not (`missing` also for a path that resolves to nothing or an entry
// that is no regular file).
std::variant<KeptFile, ActionItemFailure> reachKept(const std::string& keptPath, const fs::path& homeDirectory,
                                                    const fs::path& resolvedHome,
                                                    const std::optional<ItemIdentity>& expected = std::nullopt) {
    auto target = ActionTargetPath::resolve(keptPath, homeDirectory, resolvedHome);
    if (!target) return ActionItemFailure{ActionItemAbsence::missing, ENOENT};
    auto opened = ActionTargetPath::open(*target, expected);
    if (auto* failure = std::get_if<ActionItemFailure>(&opened)) return *failure;
    auto& item = std::get<OpenedActionItem>(opened);
    if (!S_ISREG(item.info.st_mode)) return ActionItemFailure{ActionItemAbsence::missing, ENOENT};
    // The open folder moves along with the result, so the file can later be opened by name there
    // without walking the path again.
    return KeptFile{std::move(*target), std::move(item)};
}

// The tests run from cheap to costly: a recorded path, a reachable keeper, a different path, a
// regular file, a shared inode, equal sizes, and only then the contents.
std::optional<std::string> duplicateRefusal(const ScanCandidate& candidate, const ActionTarget& target,
                                            const OpenedActionItem& item, const fs::path& homeDirectory,
                                            const fs::path& resolvedHome) {
    const std::string* keptPath = metadataValue(candidate, "recommendedKeepPath");
    if (keptPath == nullptr || keptPath->empty()) {
        return "Skipped because the scan recorded no kept copy for this duplicate, so removing it could remove the last "
               "copy.";
    }
    const std::string kept = "the copy kept from this group, " + *keptPath + ",";
    const auto reached = reachKept(*keptPath, homeDirectory, resolvedHome);
    const auto* keeper = std::get_if<KeptFile>(&reached);
    if (keeper == nullptr) {
        return "Skipped because " + kept + " is no longer there, so this file may be the last copy. Scan again to review it.";
    }
    // Has to precede the hard link test below: the same path also has the same device and inode,
    // so it would pass there and the kept copy itself would go.
    if (keeper->target.walkPath == target.walkPath) return std::string("Skipped because this file is itself the copy kept from its group.");
    if (!S_ISREG(item.info.st_mode)) return "Skipped because this duplicate is no longer a regular file.";
    // Another name of this very file (a hard link) keeps its content when this name goes.
    if (sameFile(keeper->opened.info, item.info)) return std::nullopt;
    // Spares reading files that cannot match: 4096 bytes against 4100 is refused here.
    if (keeper->opened.info.st_size != item.info.st_size) {
        return "Skipped because " + kept + " no longer has this file's size, so it is not a copy of it any more.";
    }
    const UniqueFileDescriptor mine = openEntry(item.folder.get(), target.name(), item.info);
    const UniqueFileDescriptor theirs = openEntry(keeper->opened.folder.get(), keeper->target.name(), keeper->opened.info);
    // Starts with the errno left by the opens; compareContents replaces it when a read fails.
    int error = errno;
    Comparison comparison = Comparison::unreadable;
    // If either open failed, the result stays unreadable, so a comparison that never ran ends in a
    // refusal.
    if (mine.valid() && theirs.valid()) comparison = compareContents(mine.get(), theirs.get(), error);
    switch (comparison) {
    case Comparison::same: return std::nullopt;
    case Comparison::different:
        return "Skipped because " + kept + " no longer holds the same content as this file.";
    case Comparison::unreadable: break;
    }
    return "Skipped because " + kept + " could not be read to confirm that it holds the same content (" +
           std::strerror(error) + ").";
}

// Unlike a duplicate, a similar image without a kept path passes. The finding's own entry is not
// needed, since only the kept image is examined.
std::optional<std::string> similarImageRefusal(const ScanCandidate& candidate, const ActionTarget& target,
                                               const fs::path& homeDirectory, const fs::path& resolvedHome) {
    const std::string* keptPath = metadataValue(candidate, std::string(compareKeptPathKey));
    // The scan's choice is used only when the compare key is absent; a compare key that is present
    // but empty does not fall back to it.
    if (keptPath == nullptr) keptPath = metadataValue(candidate, "recommendedKeepPath");
    if (keptPath == nullptr || keptPath->empty()) return std::nullopt;
    const std::string kept = "the image kept in its place, " + *keptPath + ",";
    const auto recorded = recordedItemIdentity(candidate, compareKeptDeviceKey, compareKeptInodeKey, compareKeptSizeKey,
                                               compareKeptModificationKey);
    const auto reached = reachKept(*keptPath, homeDirectory, resolvedHome, recorded);
    if (const auto* failure = std::get_if<ActionItemFailure>(&reached)) {
        // Missing, behind a link and unreadable share one sentence, as in each case the kept image
        // could not be reached.
        if (failure->absence != ActionItemAbsence::changed) {
            return "Skipped because " + kept + " is no longer there, so this may be the last copy of the picture.";
        }
        // A differing size or modification time falls through to the sentence after this one.
        if (failure->change == ActionItemChange::identity) {
            return "Skipped because " + kept + " is now another file than the one kept in the comparison.";
        }
        return "Skipped because " + kept + " was changed after the comparison.";
    }
    if (std::get<KeptFile>(reached).target.walkPath == target.walkPath) {
        return std::string("Skipped because this image is itself the one kept in its place.");
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> refusal(const ScanCandidate& candidate, const ActionTarget& target,
                                   const OpenedActionItem& item, const fs::path& homeDirectory,
                                   const fs::path& resolvedHome) {
    switch (candidate.kind) {
    case CandidateKind::duplicateFile: return duplicateRefusal(candidate, target, item, homeDirectory, resolvedHome);
    case CandidateKind::similarImage: return similarImageRefusal(candidate, target, homeDirectory, resolvedHome);
    default: return std::nullopt;
    }
}

} // namespace corvane::KeptCopyCheck
