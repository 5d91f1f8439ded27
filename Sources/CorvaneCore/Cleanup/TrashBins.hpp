#pragma once

// Where the Trash bins are. Two layouts are handled:
//  * folder bins, whose items lie directly in the bin: the home folder's ".Trash" and the
//    per-user "<systemRoot>/Volumes/<volume>/.Trashes/<uid>" of each mounted volume;
//  * the desktop's Trash bins (the home Trash and the ".Trash-<uid>" folder of other mounts),
//    whose items lie in "files/" with one "info/<name>.trashinfo" record each, as the platform's
//    Trash layer lists them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

struct TrashBin {
    std::filesystem::path root;                        // the bin as findings name it
    std::filesystem::path contents;                    // the folder holding the trashed items
    std::optional<std::filesystem::path> information;  // the folder of ".trashinfo" records, if any
    bool external = false;                             // on another volume than the home folder
    // Folder bins leave out hidden items (the desktop's own bookkeeping files); the desktop's
    // bins hold trashed dot-files as ordinary items.
    bool includesHiddenItems = false;

    bool operator==(const TrashBin&) const = default;

    // A bin of the desktop's Trash layer.
    static TrashBin desktop(const DesktopTrashBin& bin);
};

// The bins the Trash layer lists: those of `trash` when given, else those of the platform's
// Trash for the home folder, its home Trash where `layout` puts it (without a layout, where this
// process's environment does).
std::vector<DesktopTrashBin> desktopTrashBins(const TrashMoving* trash, const std::filesystem::path& homeDirectory);
std::vector<DesktopTrashBin> desktopTrashBins(const TrashMoving* trash, const std::filesystem::path& homeDirectory,
                                              const HomeLayout& layout);

// The bins the cleanup scanner measures, in order: the home folder's ".Trash", the per-user bin
// of each entry of "<systemRoot>/Volumes" (listed once, hidden entries skipped, in listing
// order), then the desktop's bins; a bin named twice is kept once. `userID` names the per-user
// folders.
std::vector<TrashBin> trashBinsToScan(const std::filesystem::path& homeDirectory, const std::filesystem::path& systemRoot,
                                      const std::vector<DesktopTrashBin>& desktopBins, unsigned userID);

// The bin whose root is exactly `folder` (written form, standardized) among the bins emptying
// accepts: the home folder's ".Trash", "<systemRoot>/Volumes/<one name>/.Trashes/<userID>", and
// the desktop's bins. Nothing for any other folder (another user's bin, a bin's sub-folder,
// "/.Trashes", a ".Trashes" folder anywhere else).
std::optional<TrashBin> supportedTrashBin(const std::filesystem::path& folder,
                                          const std::filesystem::path& homeDirectory,
                                          const std::filesystem::path& systemRoot,
                                          const std::vector<DesktopTrashBin>& desktopBins, unsigned userID);

} // namespace corvane
