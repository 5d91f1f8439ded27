#pragma once

// The roots of a storage-map scan over several places: internal drives, external drives and
// folders the user picked. Whoever builds a scope sorts the drives; the scope only lists them.
//
// JSON: "internalDrives", "externalDrives", "userSelectedFolders", each a list of absolute path
// texts, all required.

#include <filesystem>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

struct ScanContext;

struct StorageMapScanScope {
    std::vector<std::filesystem::path> internalDrives;
    std::vector<std::filesystem::path> externalDrives;
    std::vector<std::filesystem::path> userSelectedFolders;

    bool operator==(const StorageMapScanScope&) const = default;

    // Internal drives, external drives, then user-selected folders; a root whose standardized
    // path equals an earlier one's is dropped. Roots come back as given, not standardized.
    std::vector<std::filesystem::path> allRoots() const;

    // The visible entries of "Volumes" under the context's system root, one level, in listing
    // order; empty when there is no such folder.
    static std::vector<std::filesystem::path> externalDriveRoots(const ScanContext& context);
};

void to_json(nlohmann::json& json, const StorageMapScanScope& scope);
void from_json(const nlohmann::json& json, StorageMapScanScope& scope);

} // namespace corvane
