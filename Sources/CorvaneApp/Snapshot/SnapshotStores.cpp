#include "CorvaneApp/Snapshot/SnapshotStores.hpp"

#include <system_error>

namespace corvane::app {

namespace {

namespace fs = std::filesystem;

// A store's own file: a regular file (never through a link), not a lock sidecar or a writer's
// temporary.
bool isStoreFile(const fs::directory_entry& entry) {
    std::error_code error;
    if (!fs::is_regular_file(entry.symlink_status(error))) return false;
    const auto name = entry.path().filename().string();
    return !name.starts_with('.') && !name.ends_with(".lock");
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
    std::error_code error;
    // The support folder's own files are the stores; its folders hold the agent's logs, archive
    // scans and update backups, which a run neither shows nor needs, and the quarantined items,
    // whose catalogue is all the screens read.
    for (fs::directory_iterator it(support, error), end; !error && it != end; it.increment(error)) {
        if (isStoreFile(*it)) copyStoreFile(it->path(), paths_.applicationSupportDirectory() / it->path().filename(), error_);
    }
    if (error && error != std::errc::no_such_file_or_directory && !error_) {
        error_ = "Could not read " + support.string() + " for the snapshot run: " + error.message() + ".";
    }
    if (const auto catalogue = user.defaultQuarantineCatalogURL(); fs::is_regular_file(fs::symlink_status(catalogue, error))) {
        copyStoreFile(catalogue, paths_.defaultQuarantineCatalogURL(), error_);
    }
}

} // namespace corvane::app
