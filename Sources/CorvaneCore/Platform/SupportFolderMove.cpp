/*
 * Carries the support folder from its old place to its new one and reports what happened. It
 * compares the two paths, checks that the old one is a real folder, then tries to move it as a
 * whole; only when the new name is already taken does it move entries one by one. The moves work
 * on open parent folders plus entry names, while full paths serve the messages. Where there is
 * nothing to move, the report comes back empty.
 */
#include "CorvaneCore/Platform/SupportFolderMove.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace NFO = NoFollowFileOperations;

namespace {

std::string supportMoveFailure(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Examines the entry itself, so a link to a folder gives false, as does a missing name or any
// other fstatat failure.
bool supportMoveIsRealFolder(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Moves each entry of `from` that `to` lacks; entries at both places stay as they are.
void moveMissingEntries(int from, int to, const fs::path& oldFolder, SupportFolderMoveReport& report) {
    std::vector<std::string> names;
    // The names are gathered before the first move, so the folder is not changed while it is being
    // listed.
    if (const int error = NFO::entryNames(from, names); error != 0) {
        report.error = supportMoveFailure("Could not list", oldFolder, error);
        return;
    }
    for (const auto& name : names) {
        if (NFO::entryExists(to, name)) {
            report.keptAtOldPlace.push_back(name);
            continue;
        }
        const auto outcome = NFO::moveEntry(from, name, to, name);
        if (outcome.error == EEXIST) {
            report.keptAtOldPlace.push_back(name); // written at the new place meanwhile: that one wins
        } else if (!outcome.succeeded()) {
            // Only the first failure is worded, and the loop goes on, so one entry that cannot
            // move does not hold back the rest.
            if (!report.error) report.error = supportMoveFailure("Could not move", oldFolder / name, outcome.error);
        } else {
            report.movedEntries.push_back(name);
        }
    }
}

} // namespace

SupportFolderMoveReport moveSupportFolderToItsPlace(const CorvanePaths& paths) {
    SupportFolderMoveReport report;
    const fs::path oldFolder = NFO::resolvingParentFolders(FileSystemUtilities::standardizedPath(paths.macApplicationSupportDirectory()));
    const fs::path newFolder = NFO::resolvingParentFolders(FileSystemUtilities::standardizedPath(paths.applicationSupportDirectory()));
    // A folder cannot be moved into itself, so nested places are treated like equal ones: nothing
    // moves and no error is reported.
    if (oldFolder == newFolder || FileSystemUtilities::isContained(newFolder, oldFolder) ||
        FileSystemUtilities::isContained(oldFolder, newFolder)) {
        return report;
    }

    int error = 0;
    const auto oldParent = NFO::openFolderWithoutLinks(oldFolder.parent_path(), error);
    if (!oldParent.valid()) return report; // no old support folder's parent: nothing was ever written there
    const std::string oldName = oldFolder.filename().string();
    if (!supportMoveIsRealFolder(oldParent.get(), oldName)) return report;

    std::error_code created;
    // Done only after the old folder is known to exist, so a run with nothing to move creates no
    // folders.
    fs::create_directories(newFolder.parent_path(), created);
    if (created) {
        report.error = supportMoveFailure("Could not create", newFolder.parent_path(), created.value());
        return report;
    }
    const auto newParent = NFO::openFolderWithoutLinks(newFolder.parent_path(), error);
    if (!newParent.valid()) {
        report.error = supportMoveFailure("Could not open", newFolder.parent_path(), error);
        return report;
    }
    const std::string newName = newFolder.filename().string();

    const auto whole = NFO::moveEntry(oldParent.get(), oldName, newParent.get(), newName);
    if (whole.succeeded()) {
        report.movedWholeFolder = true;
        // The report then holds a success and an error together, so a caller must not read an
        // error as "nothing moved".
        if (whole.copyKeptAtTarget) report.error = "Moved " + oldFolder.string() + " to " + newFolder.string() +
                                                   ", but the old folder could not be removed completely.";
        return report;
    }
    // EEXIST alone leads on to the entry-by-entry merge; any other failure ends here.
    if (whole.error != EEXIST) {
        report.error = supportMoveFailure("Could not move", oldFolder, whole.error);
        return report;
    }

    // Both places hold a folder: bring over what only the old one has.
    const auto from = NFO::openChildFolder(oldParent.get(), oldName, error);
    if (!from.valid()) {
        if (error != ENOENT) report.error = supportMoveFailure("Could not open", oldFolder, error);
        return report; // ENOENT: another program moved it a moment ago
    }
    const auto to = NFO::openChildFolder(newParent.get(), newName, error);
    if (!to.valid()) {
        report.error = supportMoveFailure("Could not open", newFolder, error);
        return report;
    }
    // The descriptors are only lent: `from` and `to` own them and keep them open until this
    // function returns.
    moveMissingEntries(from.get(), to.get(), oldFolder, report);
    return report;
}

} // namespace corvane
