#include "CorvaneApp/Snapshot/SnapshotStores.hpp"

#include <system_error>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::app {

namespace {

namespace fs = std::filesystem;
using FileSystemUtilities::EntryKind;
using FileSystemUtilities::FolderEntry;

// A store's own file: a regular file (never through a link), not a lock sidecar. The listing
// leaves out hidden names, a writer's temporaries among them.
bool isStoreFile(const fs::path& folder, const FolderEntry& entry) {
    if (entry.kind != EntryKind::other || entry.name.ends_with(".lock")) return false;
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(folder / entry.name, error));
}

void copyStoreFile(const fs::path& from, const fs::path& to, std::optional<std::string>& firstError) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (!error) fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error && !firstError) firstError = "Could not copy " + from.string() + " for the snapshot run: " + error.message() + ".";
}

// Where the copy's support folder is: the paths of a freedesktop layout whose data folder is the
// private one (the paths keep only the home and the support folder, so this serves either layout).
CorvanePaths pathsWithSupportIn(const CorvanePaths& user, const fs::path& dataFolder) {
    return CorvanePaths(user.homeDirectory(),
                        HomeLayout::freedesktop(user.homeDirectory(), {{"XDG_DATA_HOME", dataFolder.string()}}));
}

} // namespace

SnapshotStores::SnapshotStores(const CorvanePaths& user)
    : folder_(std::make_unique<PrivateTemporaryFolder>("CorvaneSnapshotStores")),
      paths_(pathsWithSupportIn(user, folder_->path())) {
    const auto support = user.applicationSupportDirectory();
    // The support folder's own files are the stores; its folders hold the agent's logs, archive
    // scans and update backups, which a run neither shows nor needs, and the quarantined items,
    // whose catalogue is all the screens read.
    if (const auto entries = FileSystemUtilities::folderEntries(support)) {
        for (const auto& entry : *entries) {
            if (isStoreFile(support, entry)) {
                copyStoreFile(support / entry.name, paths_.applicationSupportDirectory() / entry.name, error_);
            }
        }
    } else if (std::error_code missing; fs::exists(support, missing) && !error_) {
        error_ = "Could not read " + support.string() + " for the snapshot run.";
    }
    std::error_code error;
    if (const auto catalogue = user.defaultQuarantineCatalogURL(); fs::is_regular_file(fs::symlink_status(catalogue, error))) {
        copyStoreFile(catalogue, paths_.defaultQuarantineCatalogURL(), error_);
    }
}

} // namespace corvane::app
