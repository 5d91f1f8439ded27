/*
 * Turns a candidate's path text into an ActionTarget and opens that item in a way that ties later
 * work to what was checked. resolve gives three forms of the path, refusal tests them against
 * protected places, and open walks the third form without following links and hands back the
 * parent folder's descriptor with the item's stat data. refusal looks only at paths, so open
 * repeats the link test and compares the identity right on the opened folder. The only shared
 * state is the last reading of the kept folders, guarded by a mutex.
 */
#include "CorvaneCore/Actions/ActionTargetPath.hpp"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane::ActionTargetPath {
namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

namespace {

// The written path with the home folder as given replaced by the resolved one.
fs::path walkPathFor(const fs::path& written, const fs::path& homeDirectory, const fs::path& resolvedHome) {
    const fs::path home = FSU::standardizedPath(homeDirectory);
    // Without this a home that is itself reached through a link would be refused by the walk. With
    // home /home/u resolved to /data/u, /home/u/a/b becomes /data/u/a/b; links below the home stay
    // in the path. For the home "/" the cut would also take the leading slash of the rest.
    if (home == "/" || home == resolvedHome || !FSU::isContained(written, home)) return written;
    const std::string rest = written.string().substr(home.string().size());
    return FSU::standardizedPath(fs::path(resolvedHome.string() + rest));
}

// The kept folders of a home, as written and resolved, worked out again only when the home or its
// layout changed since the last call (a batch asks once per item).
std::vector<fs::path> keptFolderForms(const fs::path& homeDirectory) {
    struct Reading {
        fs::path home;
        HomeLayout layout;
        std::vector<fs::path> forms;
    };
    static std::mutex mutex;
    static std::optional<Reading> last;
    // Read anew on each call, because a change in the environment must make the stored forms
    // invalid. The lock is not held while folders are resolved, so two threads may do the same
    // work and the later one stores its result.
    auto layout = HomeLayout::fromProcessEnvironment(homeDirectory);
    {
        const std::lock_guard lock(mutex);
        if (last && last->home == homeDirectory && last->layout == layout) return last->forms;
    }
    std::vector<fs::path> forms;
    for (const auto& folder : layout.keptFolders(homeDirectory)) {
        forms.push_back(folder);
        auto resolved = FSU::standardizedPath(NoFollowFileOperations::fullyResolvedPath(folder));
        if (resolved != folder) forms.push_back(std::move(resolved));
    }
    const std::lock_guard lock(mutex);
    last = Reading{homeDirectory, std::move(layout), forms};
    return forms;
}

} // namespace

bool isKeptFolder(const ActionTarget& target, const fs::path& homeDirectory) {
    const auto forms = keptFolderForms(homeDirectory);
    // Only an exact match counts, so items inside a kept folder pass this test. All three forms
    // are tried, as the folder may be reached under either spelling.
    for (const auto& path : {target.writtenPath, target.resolvedPath, target.walkPath}) {
        const fs::path standardized = FSU::standardizedPath(path);
        if (std::find(forms.begin(), forms.end(), standardized) != forms.end()) return true;
    }
    return false;
}

fs::path resolvedHome(const fs::path& homeDirectory) {
    return NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(homeDirectory));
}

std::optional<ActionTarget> resolve(std::string_view candidatePath, const fs::path& homeDirectory,
                                    const fs::path& resolvedHome) {
    // A NUL byte would cut the path short in every system call: such a text names no item.
    if (candidatePath.find('\0') != std::string_view::npos) return std::nullopt;
    // Only "~" and "~/..." stand for the home; "~name/x" and relative paths are turned down, the
    // latter because they would depend on the current folder.
    const bool homeRelative = candidatePath == "~" || candidatePath.starts_with("~/");
    if (!homeRelative && (candidatePath.empty() || candidatePath.front() != '/')) return std::nullopt;
    const fs::path written = FSU::standardizedPath(FSU::expandingHomeRelativePath(candidatePath, homeDirectory));
    return ActionTarget{written, NoFollowFileOperations::resolvingParentFolders(written),
                        walkPathFor(written, homeDirectory, resolvedHome)};
}

std::optional<std::string> refusal(const ActionTarget& target, const fs::path& homeDirectory,
                                   const fs::path& resolvedHome) {
    for (const auto& path : {target.writtenPath, target.resolvedPath, target.walkPath}) {
        if (FSU::isUnsafeFileActionRoot(path, homeDirectory) || FSU::isUnsafeFileActionRoot(path, resolvedHome)) {
            return std::string(protectedRootRefusal);
        }
    }
    if (isKeptFolder(target, homeDirectory)) return std::string(keptFolderRefusal);
    if (FSU::isInSystemCriticalPath(target.writtenPath, homeDirectory) ||
        FSU::isInSystemCriticalPath(target.resolvedPath, resolvedHome)) {
        return std::string(systemCriticalRefusal);
    }
    // resolvedPath has its parents resolved but not its last component, so a link in that place
    // can still be seen.
    if (FSU::isSymbolicLink(target.resolvedPath)) return std::string(symbolicLinkRefusal);
    return std::nullopt;
}

std::variant<OpenedActionItem, ActionItemFailure> open(const ActionTarget& target,
                                                       const std::optional<ItemIdentity>& expected) {
    const std::string name = target.walkPath.filename().string();
    // The root has no name within a parent, so there is no entry to act on.
    if (name.empty()) return ActionItemFailure{ActionItemAbsence::error, EINVAL};
    int error = 0;
    OpenedActionItem item;
    item.folder = NoFollowFileOperations::openFolderWithoutLinks(target.walkPath.parent_path(), error);
    if (!item.folder.valid()) {
        switch (error) {
        case ELOOP: return ActionItemFailure{ActionItemAbsence::symbolicLink, error};
        case ENOENT:
        case ENOTDIR: return ActionItemFailure{ActionItemAbsence::missing, error};  // nothing can be below a file
        default: return ActionItemFailure{ActionItemAbsence::error, error};
        }
    }
    if (::fstatat(item.folder.get(), name.c_str(), &item.info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int code = errno;
        return ActionItemFailure{code == ENOENT ? ActionItemAbsence::missing : ActionItemAbsence::error, code};
    }
    if (S_ISLNK(item.info.st_mode)) return ActionItemFailure{ActionItemAbsence::symbolicLink, ELOOP};
    if (expected) {
        // Device and inode together name a file on this system; a different pair means that
        // another item took the name, even when size and time agree. Size and time are compared
        // only when they were recorded.
        if (expected->device != static_cast<std::uint64_t>(item.info.st_dev) ||
            expected->inode != static_cast<std::uint64_t>(item.info.st_ino)) {
            return ActionItemFailure{ActionItemAbsence::changed, 0, ActionItemChange::identity};
        }
        if (expected->sizeBytes && *expected->sizeBytes != static_cast<std::int64_t>(item.info.st_size)) {
            return ActionItemFailure{ActionItemAbsence::changed, 0, ActionItemChange::size};
        }
        // Seconds and nanoseconds are joined into one number: 12 s and 5 ns give 12000000005.
        const auto modified = static_cast<std::int64_t>(item.info.st_mtim.tv_sec) * 1'000'000'000 + item.info.st_mtim.tv_nsec;
        if (expected->modificationNanoseconds && *expected->modificationNanoseconds != modified) {
            return ActionItemFailure{ActionItemAbsence::changed, 0, ActionItemChange::modificationTime};
        }
    }
    return item;
}

std::string_view changedRefusal(const ActionItemFailure& failure) {
    switch (failure.change) {
    case ActionItemChange::size: return changedSizeRefusal;
    case ActionItemChange::modificationTime: return changedContentRefusal;
    case ActionItemChange::identity: break;
    }
    return changedItemRefusal;
}

std::optional<ItemIdentity> currentIdentity(std::string_view candidatePath, const fs::path& homeDirectory,
                                            const fs::path& resolvedHome) {
    const auto target = resolve(candidatePath, homeDirectory, resolvedHome);
    if (!target) return std::nullopt;
    const auto opened = open(*target);
    const auto* item = std::get_if<OpenedActionItem>(&opened);
    if (item == nullptr) return std::nullopt;
    // Size and modification time stay empty, so a later open with this identity compares only
    // device and inode.
    return ItemIdentity{static_cast<std::uint64_t>(item->info.st_dev), static_cast<std::uint64_t>(item->info.st_ino)};
}

} // namespace corvane::ActionTargetPath
