/*
 * Lists the trash folders to scan and recognises whether a given folder is one of them. Both tasks
 * cover the same three sources: the home .Trash, the per-user folders on mounted volumes, and the
 * desktop's own bins. The listing reads the volumes from disk, while the recognition works from
 * the shape of the path, so a change to the volume layout must be made in both. Roots are
 * standardized on the way in, which lets them be compared directly.
 */
#include "CorvaneCore/Cleanup/TrashBins.hpp"

#include <set>
#include <string>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// Trashed items lie directly in such a folder, so root and files are the same path and there is no
// info folder.
TrashBin folderBin(const std::filesystem::path& root, bool external) {
    auto standardized = fsu::standardizedPath(root);
    return {standardized, standardized, std::nullopt, external, false};
}

bool isPlainName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

} // namespace

// A desktop bin keeps files and info in separate folders, and each one other than the home trash
// counts as external.
TrashBin TrashBin::desktop(const DesktopTrashBin& bin) {
    return {fsu::standardizedPath(bin.root), fsu::standardizedPath(bin.files()), fsu::standardizedPath(bin.info()),
            !bin.isHomeTrash, true};
}

// A given trash object decides which bins exist; only without one is a Trash built for the home
// folder.
std::vector<DesktopTrashBin> desktopTrashBins(const TrashMoving* trash, const std::filesystem::path& homeDirectory) {
    return trash ? trash->trashBins() : Trash(homeDirectory).trashBins();
}

std::vector<DesktopTrashBin> desktopTrashBins(const TrashMoving* trash, const std::filesystem::path& homeDirectory,
                                              const HomeLayout& layout) {
    return trash ? trash->trashBins() : Trash(homeDirectory, layout).trashBins();
}

std::vector<TrashBin> trashBinsToScan(const std::filesystem::path& homeDirectory, const std::filesystem::path& systemRoot,
                                      const std::vector<DesktopTrashBin>& desktopBins, unsigned userID) {
    std::vector<TrashBin> bins;
    bins.push_back(folderBin(homeDirectory / ".Trash", false));

    const auto volumes = systemRoot / "Volumes";
    // Hidden volumes are skipped. If the folder can't be listed, as where there is no Volumes
    // folder, the fallback is an empty list and the other sources still count.
    const auto entries = fsu::folderEntries(volumes, {.includeHidden = false, .typeEveryEntry = false});
    for (const auto& entry : entries.value_or(std::vector<fsu::FolderEntry>{})) {
        // For user 501 and a volume "Disk" this gives <systemRoot>/Volumes/Disk/.Trashes/501. The
        // folder is listed without checking that it exists.
        bins.push_back(folderBin(volumes / entry.name / ".Trashes" / std::to_string(userID), true));
    }

    for (const auto& bin : desktopBins) bins.push_back(TrashBin::desktop(bin));

    std::vector<TrashBin> unique;
    std::set<std::filesystem::path> seen;
    for (auto& bin : bins) {
        // The first bin with a given root wins, so a desktop bin that repeats the home or a volume
        // folder is dropped.
        if (seen.insert(bin.root).second) unique.push_back(std::move(bin));
    }
    return unique;
}

std::optional<TrashBin> supportedTrashBin(const std::filesystem::path& folder,
                                          const std::filesystem::path& homeDirectory,
                                          const std::filesystem::path& systemRoot,
                                          const std::vector<DesktopTrashBin>& desktopBins, unsigned userID) {
    const auto path = fsu::standardizedPath(folder);
    if (path == fsu::standardizedPath(homeDirectory / ".Trash")) return folderBin(path, false);

    // <systemRoot>/Volumes/<name>/.Trashes/<uid>, with exactly one name component.
    const auto volumes = fsu::standardizedPath(systemRoot / "Volumes");
    const auto trashes = path.parent_path();
    const auto volume = trashes.parent_path();
    // Checked from the end upwards: the last name must be this user's ID, which turns down other
    // users' bins, then ".Trashes", then one volume name directly under Volumes.
    if (path.filename() == std::to_string(userID) && trashes.filename() == ".Trashes" &&
        volume.parent_path() == volumes && isPlainName(volume.filename().string()) && volume != volumes) {
        return folderBin(path, true);
    }

    for (const auto& bin : desktopBins) {
        if (fsu::standardizedPath(bin.root) == path) return TrashBin::desktop(bin);
    }
    return std::nullopt;
}

} // namespace corvane
