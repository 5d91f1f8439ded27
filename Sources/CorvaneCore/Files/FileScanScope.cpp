#include "CorvaneCore/Files/FileScanScope.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

// Where a table folder stands under the home layout: a user folder the desktop may rename, the
// user caches, or a place that has no Linux twin and is taken as written.
enum class DepthFolderPlace { asWritten, userFolder, userCaches };

struct DepthFolder {
    const char* displayName;
    const char* relativePath;
    DepthFolderPlace place = DepthFolderPlace::asWritten;
    UserFolder folder = UserFolder::downloads;
};

constexpr DepthFolder kQuickFolders[] = {
    {"Downloads", "Downloads", DepthFolderPlace::userFolder, UserFolder::downloads},
    {"Desktop", "Desktop", DepthFolderPlace::userFolder, UserFolder::desktop},
    {"Documents", "Documents", DepthFolderPlace::userFolder, UserFolder::documents},
    {"Mail Downloads", "Library/Containers/com.apple.mail/Data/Library/Mail Downloads"},
};

constexpr DepthFolder kBalancedFolders[] = {
    {"Downloads", "Downloads", DepthFolderPlace::userFolder, UserFolder::downloads},
    {"Desktop", "Desktop", DepthFolderPlace::userFolder, UserFolder::desktop},
    {"Documents", "Documents", DepthFolderPlace::userFolder, UserFolder::documents},
    {"Pictures", "Pictures", DepthFolderPlace::userFolder, UserFolder::pictures},
    {"Movies", "Movies", DepthFolderPlace::userFolder, UserFolder::movies},
    {"Music", "Music", DepthFolderPlace::userFolder, UserFolder::music},
    {"Applications", "Applications"},
    {"User Caches", "Library/Caches", DepthFolderPlace::userCaches},
    {"Application Support", "Library/Application Support"},
    {"Developer Files", "Library/Developer"},
    {"Mail Downloads", "Library/Containers/com.apple.mail/Data/Library/Mail Downloads"},
};

// The row's places, the name as written first (a home synced from a Mac keeps both).
std::vector<std::filesystem::path> depthFolderPlaces(const ScanContext& context, const DepthFolder& row) {
    switch (row.place) {
    case DepthFolderPlace::userFolder: return context.homeLayout.userFolders(context.homeDirectory, row.folder);
    case DepthFolderPlace::userCaches: return context.homeLayout.userCacheFolders(context.homeDirectory);
    case DepthFolderPlace::asWritten: break;
    }
    return {context.homeDirectory / row.relativePath};
}

template <std::size_t N>
FileScanScope tableScope(const ScanContext& context, const DepthFolder (&table)[N], FileScanScopeKind kind) {
    std::vector<FileScanRoot> roots;
    for (const auto& row : table) {
        for (const auto& url : depthFolderPlaces(context, row)) {
            auto metadata = FileSystemUtilities::metadata(url);
            if (!metadata || !metadata->isDirectory) continue;
            roots.emplace_back(url, kind, std::string(row.displayName));
        }
    }
    return FileScanScope(roots);
}

} // namespace

std::string_view toString(FileScanScopeKind kind) { return kFileScanScopeKindNames.name(kind); }
std::optional<FileScanScopeKind> parseFileScanScopeKind(std::string_view rawValue) {
    return kFileScanScopeKindNames.parse(rawValue);
}
const std::array<FileScanScopeKind, 7>& allFileScanScopeKinds() {
    static const auto cases = kFileScanScopeKindNames.allCases();
    return cases;
}

FileScanRoot::FileScanRoot(std::filesystem::path url, FileScanScopeKind kind, std::optional<std::string> displayName)
    : url(std::move(url)), kind(kind) {
    if (displayName) {
        this->displayName = std::move(*displayName);
        return;
    }
    std::string text = this->url.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::string last = std::filesystem::path(text).filename().string();
    this->displayName = last.empty() ? this->url.string() : last;
}

FileScanScope::FileScanScope(const std::vector<FileScanRoot>& givenRoots) {
    std::unordered_set<std::string> seen;
    for (const auto& root : givenRoots) {
        if (seen.insert(FileSystemUtilities::standardizedPath(root.url).string()).second) roots.push_back(root);
    }
}

std::vector<std::filesystem::path> FileScanScope::allRoots() const {
    std::vector<std::filesystem::path> urls;
    for (const auto& root : roots) urls.push_back(root.url);
    return urls;
}

bool FileScanScope::includesWholeHomeOrDrive() const {
    return std::any_of(roots.begin(), roots.end(), [](const FileScanRoot& root) {
        return root.kind == FileScanScopeKind::vellScanDeep || root.kind == FileScanScopeKind::homeFolder ||
               root.kind == FileScanScopeKind::internalDrive || root.kind == FileScanScopeKind::externalDrive;
    });
}

std::optional<FileScanRoot> FileScanScope::root(const std::filesystem::path& url) const {
    const std::string target = FileSystemUtilities::standardizedPath(url).string();
    std::vector<const FileScanRoot*> ordered;
    for (const auto& root : roots) ordered.push_back(&root);
    std::stable_sort(ordered.begin(), ordered.end(), [](const FileScanRoot* a, const FileScanRoot* b) {
        return a->url.string().size() > b->url.string().size();
    });
    for (const FileScanRoot* root : ordered) {
        const std::string path = FileSystemUtilities::standardizedPath(root->url).string();
        if (target == path) return *root;
        const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
        if (target.size() > prefix.size() && target.starts_with(prefix)) return *root;
    }
    return std::nullopt;
}

FileScanScope FileScanScope::selectedFolders(const std::vector<std::filesystem::path>& urls) {
    std::vector<FileScanRoot> roots;
    for (const auto& url : urls) roots.emplace_back(url, FileScanScopeKind::selectedFolder);
    return FileScanScope(roots);
}

FileScanScope FileScanScope::homeFolder(const ScanContext& context) {
    return FileScanScope({FileScanRoot(context.homeDirectory, FileScanScopeKind::homeFolder, std::string("Home"))});
}

FileScanScope FileScanScope::internalDrive(const ScanContext& context) {
    return FileScanScope({FileScanRoot(context.systemRoot, FileScanScopeKind::internalDrive, std::string("Internal Drive"))});
}

std::vector<std::filesystem::path> FileScanScope::externalDriveRoots(const ScanContext& context) {
    std::vector<std::filesystem::path> urls;
    const auto volumes = context.systemRoot / "Volumes";
    const auto entries = FileSystemUtilities::folderEntries(volumes, {.includeHidden = false, .typeEveryEntry = false});
    if (!entries) return urls;
    for (const auto& entry : *entries) urls.push_back(volumes / entry.name);
    return urls;
}

FileScanScope FileScanScope::externalDrives(const ScanContext& context) {
    std::vector<FileScanRoot> roots;
    for (const auto& url : externalDriveRoots(context)) roots.emplace_back(url, FileScanScopeKind::externalDrive);
    return FileScanScope(roots);
}

FileScanScope FileScanScope::vellScan(const ScanContext& context, VellScanDepth depth) {
    switch (depth) {
    case VellScanDepth::quick: return tableScope(context, kQuickFolders, FileScanScopeKind::vellScanQuick);
    case VellScanDepth::balanced: return tableScope(context, kBalancedFolders, FileScanScopeKind::vellScanBalanced);
    case VellScanDepth::deep: break;
    }
    return FileScanScope({FileScanRoot(context.homeDirectory, FileScanScopeKind::vellScanDeep, std::string("Home"))});
}

void to_json(Json& json, const FileScanRoot& root) {
    json = Json{{"url", root.url.string()}, {"kind", root.kind}, {"displayName", root.displayName}};
}

void from_json(const Json& json, FileScanRoot& root) {
    root.url = requireMember<std::string>(json, "url");
    root.kind = requireMember<FileScanScopeKind>(json, "kind");
    root.displayName = requireMember<std::string>(json, "displayName");
}

void to_json(Json& json, const FileScanScope& scope) { json = Json{{"roots", scope.roots}}; }

void from_json(const Json& json, FileScanScope& scope) {
    scope.roots = requireMember<std::vector<FileScanRoot>>(json, "roots");
}

} // namespace corvane
