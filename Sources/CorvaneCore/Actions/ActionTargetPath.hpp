#pragma once

// Where a candidate's file action lands, the path guards every file action passes, and how the
// action reaches the item.
//
// A candidate path is "~" (the home folder), "~/rest" (below it) or an absolute path; anything
// else (a relative path, "~user/...") is refused, since it would act relative to whatever folder
// the program happens to run in. "." and ".." are removed lexically before any test, so "~/.."
// is the home's parent (a protected root, like the home itself and every folder above it).
//
// The guards test two forms of the path: as written and with its folders resolved, so
// "~/link-to-root/etc" or a folder link into /usr/bin gets the sentence of the place it leads to.
// The action itself never follows a link: it walks the written path from "/" one component at a
// time without following links (the home folder, resolved once when the executor is made, counts
// as the start of the walk, so a home reached through a link such as /home -> /usr/home still
// works) and refuses with the link sentence when any component is a link. It then works on the
// entry by name inside the folder it opened, and checks, on that entry, that it is still the item
// the user confirmed (device and inode, and the size and modification time where the scan
// recorded them). A folder swapped for a link after the confirmation, or
// between the guards and the action, therefore cannot redirect it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <sys/stat.h>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

struct ActionTarget {
    std::filesystem::path writtenPath;   // standardized absolute path, "~" expanded with the home as given
    std::filesystem::path resolvedPath;  // the same with every folder above the item resolved (guards only)
    // The written path with the home folder replaced by the home resolved once: the path the
    // action walks without following links, and the one the Trash records.
    std::filesystem::path walkPath;

    // The item's own name: the last component of the written path.
    std::string name() const { return writtenPath.filename().string(); }
};

// The item reached for acting: its folder, opened without following links, and what the entry
// in it is right now (not followed).
struct OpenedActionItem {
    UniqueFileDescriptor folder;
    struct stat info {};

    bool isFolder() const { return S_ISDIR(info.st_mode); }
};

// Why an item could not be reached: missing (the item or a folder above it is not there),
// a symbolic link in the way (the item itself or a folder above it), not the confirmed item any
// more, or another system error (errno).
enum class ActionItemAbsence { missing, symbolicLink, changed, error };

// What differs on an item that `changed`: another file is there (device or inode), or the same
// file's size or modification time is not what the scan recorded.
enum class ActionItemChange { identity, size, modificationTime };

struct ActionItemFailure {
    ActionItemAbsence absence = ActionItemAbsence::error;
    int code = 0;  // errno, for `error`
    ActionItemChange change = ActionItemChange::identity;  // for `changed`
};

namespace ActionTargetPath {

inline constexpr std::string_view relativePathRefusal = "Skipped because file actions require an absolute path.";
inline constexpr std::string_view protectedRootRefusal =
    "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root.";
inline constexpr std::string_view keptFolderRefusal =
    "Skipped because the desktop keeps this folder for itself and its programs: what is inside it can be cleaned, "
    "never the folder whole.";
inline constexpr std::string_view systemCriticalRefusal = "Skipped because the path is system critical.";
inline constexpr std::string_view symbolicLinkRefusal = "Skipped because file actions do not operate on symbolic links.";
inline constexpr std::string_view changedItemRefusal = "Skipped because the item changed after it was confirmed.";
inline constexpr std::string_view changedSizeRefusal =
    "Skipped because the file's size changed after the scan, so it may no longer be a copy. Scan again to review it.";
inline constexpr std::string_view changedContentRefusal =
    "Skipped because the file was modified after the scan, so it may no longer be a copy. Scan again to review it.";

// The refusal sentence of a `changed` item, naming what differs.
std::string_view changedRefusal(const ActionItemFailure& failure);

// The home folder with every link resolved, once (the standardized home when it does not exist).
std::filesystem::path resolvedHome(const std::filesystem::path& homeDirectory);

// The target of a candidate path against the home folder (as given, and resolved once); nothing
// for a path that is neither "~", "~/..." nor absolute, or that holds a NUL byte.
std::optional<ActionTarget> resolve(std::string_view candidatePath, const std::filesystem::path& homeDirectory,
                                    const std::filesystem::path& resolvedHome);

// Whether the target (written, resolved or walked) is one of the folders the desktop keeps for
// itself (HomeLayout::keptFolders of the home under this process's layout, as written and
// resolved): the one list every acting path reads, so none takes such a folder whole.
bool isKeptFolder(const ActionTarget& target, const std::filesystem::path& homeDirectory);

// The first refusal among: a protected root (either form, against the home folder as given and
// resolved), a folder the desktop keeps for itself, a system-critical location (either form), a
// symbolic link as the item itself. Nothing when the target passes.
std::optional<std::string> refusal(const ActionTarget& target, const std::filesystem::path& homeDirectory,
                                   const std::filesystem::path& resolvedHome);

// Walks to the item without following links and looks at its entry. With `expected`, an entry
// whose device or inode differ is `changed`, and so is one whose size or modification time
// differ from those `expected` records.
std::variant<OpenedActionItem, ActionItemFailure> open(const ActionTarget& target,
                                                       const std::optional<ItemIdentity>& expected = std::nullopt);

// What the item at the candidate's path is now, reached the same way; nothing when it cannot be
// reached (missing, behind a link, unreadable).
std::optional<ItemIdentity> currentIdentity(std::string_view candidatePath, const std::filesystem::path& homeDirectory,
                                            const std::filesystem::path& resolvedHome);

} // namespace ActionTargetPath

} // namespace corvane
