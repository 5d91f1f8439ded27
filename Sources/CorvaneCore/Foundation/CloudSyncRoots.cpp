/*
 * Collects the cloud-synced folders in three steps: the fixed iCloud Drive path, then the
 * CloudStorage entries whose names match a rule table, then the home-level Dropbox folder. The
 * Dropbox step comes last because it checks itself against the roots already collected. Sorting
 * waits until the list is complete.
 */
#include "CorvaneCore/Foundation/CloudSyncRoots.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

bool itemExists(const std::filesystem::path& path) {
    // stat follows symbolic links, so a link whose target is gone counts as missing, and so does a
    // path that cannot be reached.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

struct ProviderFolderRule {
    const char* contains;
    CloudProvider provider;
    const char* hintPrefix;
};

// Tried from top to bottom, and the first rule whose text occurs in the folder name wins, so one
// folder gives at most one root.
constexpr ProviderFolderRule kProviderFolderRules[] = {
    {"GoogleDrive", CloudProvider::googleDrive, "GoogleDrive-"},
    {"Google Drive", CloudProvider::googleDrive, "GoogleDrive-"},
    {"OneDrive", CloudProvider::oneDrive, "OneDrive-"},
    {"Dropbox", CloudProvider::dropbox, "Dropbox-"},
};

} // namespace

std::vector<CloudRoot> detectCloudRoots(const ScanContext& context) {
    const auto& home = context.homeDirectory;
    std::vector<CloudRoot> roots;

    auto iCloud = home / "Library/Mobile Documents/com~apple~CloudDocs";
    if (itemExists(iCloud)) roots.push_back({CloudProvider::iCloudDrive, iCloud, std::nullopt});

    auto cloudStorage = home / "Library/CloudStorage";
    const auto entries = FileSystemUtilities::folderEntries(cloudStorage, {.includeHidden = false, .typeEveryEntry = false});
    for (const auto& entry : entries.value_or(std::vector<FileSystemUtilities::FolderEntry>{})) {
        const std::string& name = entry.name;
        const auto lowered = asciiLowercased(name);
        for (const auto& rule : kProviderFolderRules) {
            if (lowered.find(asciiLowercased(rule.contains)) == std::string::npos) continue;
            std::string_view prefix = rule.hintPrefix;
            std::optional<std::string> hint;
            // The rule match ignores ASCII case, but the hint needs the exact prefix with
            // something after it: "OneDrive-Work" gives the hint "Work", while "OneDrive-" and
            // "onedrive-work" become roots without a hint.
            if (name.size() > prefix.size() && name.starts_with(prefix)) {
                hint = name.substr(prefix.size());
            }
            roots.push_back({rule.provider, cloudStorage / name, hint});
            break;
        }
    }

    auto legacyDropbox = home / "Dropbox";
    if (itemExists(legacyDropbox)) {
        auto standardized = FileSystemUtilities::standardizedPath(legacyDropbox);
        // Both sides are standardized before comparing, so two spellings that standardize to the
        // same path do not list one folder twice.
        bool alreadyFound = std::any_of(roots.begin(), roots.end(), [&](const CloudRoot& root) {
            return FileSystemUtilities::standardizedPath(root.url) == standardized;
        });
        if (!alreadyFound) roots.push_back({CloudProvider::dropbox, legacyDropbox, std::string("legacy")});
    }

    std::stable_sort(roots.begin(), roots.end(), [](const CloudRoot& a, const CloudRoot& b) {
        return toString(a.provider) < toString(b.provider);
    });
    return roots;
}

} // namespace corvane
