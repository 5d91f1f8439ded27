#include "CorvaneCore/StorageMap/StorageMapScanScope.hpp"

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::vector<fs::path> StorageMapScanScope::allRoots() const {
    std::vector<fs::path> roots;
    std::set<std::string> seen;
    for (const auto* list : {&internalDrives, &externalDrives, &userSelectedFolders}) {
        for (const auto& root : *list) {
            if (seen.insert(FileSystemUtilities::standardizedPath(root).string()).second) roots.push_back(root);
        }
    }
    return roots;
}

std::vector<fs::path> StorageMapScanScope::externalDriveRoots(const ScanContext& context) {
    const fs::path volumes = context.systemRoot / "Volumes";
    std::vector<fs::path> roots;
    const auto entries = FileSystemUtilities::folderEntries(volumes, {.includeHidden = false, .typeEveryEntry = false});
    if (!entries) return roots;
    for (const auto& entry : *entries) roots.push_back(volumes / entry.name);
    return roots;
}

namespace {

nlohmann::json storageScopePathsJson(const std::vector<fs::path>& paths) {
    auto json = nlohmann::json::array();
    for (const auto& path : paths) json.push_back(path.string());
    return json;
}

std::vector<fs::path> storageScopePaths(const nlohmann::json& json, const char* key) {
    std::vector<fs::path> paths;
    for (const auto& text : requireMember<std::vector<std::string>>(json, key)) paths.emplace_back(text);
    return paths;
}

} // namespace

void to_json(nlohmann::json& json, const StorageMapScanScope& scope) {
    json = nlohmann::json{
        {"internalDrives", storageScopePathsJson(scope.internalDrives)},
        {"externalDrives", storageScopePathsJson(scope.externalDrives)},
        {"userSelectedFolders", storageScopePathsJson(scope.userSelectedFolders)},
    };
}

void from_json(const nlohmann::json& json, StorageMapScanScope& scope) {
    StorageMapScanScope decoded;
    decoded.internalDrives = storageScopePaths(json, "internalDrives");
    decoded.externalDrives = storageScopePaths(json, "externalDrives");
    decoded.userSelectedFolders = storageScopePaths(json, "userSelectedFolders");
    scope = std::move(decoded);
}

} // namespace corvane
