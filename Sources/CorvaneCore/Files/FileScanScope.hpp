#pragma once

// The folders a Files scan indexes (its roots), each with why it is in the scope and the name
// shown for it, and the builders of the scopes the product offers: the one-pass scan's depths,
// the home folder, folders the user picked, the internal drive and the external drives.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class FileScanScopeKind {
    selectedFolder,   // a folder the user chose
    vellScanQuick,    // a folder of the quick one-pass scope
    vellScanBalanced, // a folder of the balanced one-pass scope
    vellScanDeep,     // the home folder as the deep one-pass scope
    homeFolder,       // the home folder as a whole
    internalDrive,    // the system root
    externalDrive,    // one entry of the external volumes folder
};

inline constexpr EnumTable<FileScanScopeKind, 7> kFileScanScopeKindNames{{{
    {FileScanScopeKind::selectedFolder, "selectedFolder"},
    {FileScanScopeKind::vellScanQuick, "vellScanQuick"},
    {FileScanScopeKind::vellScanBalanced, "vellScanBalanced"},
    {FileScanScopeKind::vellScanDeep, "vellScanDeep"},
    {FileScanScopeKind::homeFolder, "homeFolder"},
    {FileScanScopeKind::internalDrive, "internalDrive"},
    {FileScanScopeKind::externalDrive, "externalDrive"},
}}};

std::string_view toString(FileScanScopeKind kind);
std::optional<FileScanScopeKind> parseFileScanScopeKind(std::string_view rawValue);
const std::array<FileScanScopeKind, 7>& allFileScanScopeKinds();
CORVANE_JSON_ENUM(FileScanScopeKind, kFileScanScopeKindNames)

struct FileScanRoot {
    std::filesystem::path url; // kept exactly as given (not standardised)
    FileScanScopeKind kind = FileScanScopeKind::selectedFolder;
    std::string displayName;

    FileScanRoot() = default;
    // Without a display name the root is named after the URL's last component, or the whole
    // path when that is empty.
    FileScanRoot(std::filesystem::path url, FileScanScopeKind kind, std::optional<std::string> displayName = std::nullopt);

    bool operator==(const FileScanRoot&) const = default;
};

struct FileScanScope {
    std::vector<FileScanRoot> roots; // scope order

    FileScanScope() = default;
    // Keeps the first root of each standardised path, in the given order.
    explicit FileScanScope(const std::vector<FileScanRoot>& roots);

    bool operator==(const FileScanScope&) const = default;

    std::vector<std::filesystem::path> allRoots() const;
    // True when a deep, home, internal-drive or external-drive root is present.
    bool includesWholeHomeOrDrive() const;
    // The root that holds the URL; the deepest root wins when roots nest. None outside every root.
    std::optional<FileScanRoot> root(const std::filesystem::path& url) const;
    bool contains(const std::filesystem::path& url) const { return root(url).has_value(); }

    static FileScanScope selectedFolders(const std::vector<std::filesystem::path>& urls);
    static FileScanScope homeFolder(const ScanContext& context);
    static FileScanScope internalDrive(const ScanContext& context);
    // The visible entries of "Volumes" below the system root, in listing order; none when it
    // cannot be listed.
    static std::vector<std::filesystem::path> externalDriveRoots(const ScanContext& context);
    static FileScanScope externalDrives(const ScanContext& context);
    // quick and balanced: the table folders that exist as real folders (no links, no files);
    // deep: the home folder, always.
    static FileScanScope vellScan(const ScanContext& context, VellScanDepth depth);
    static FileScanScope vellScanDefault(const ScanContext& context) { return vellScan(context, VellScanDepth::quick); }
};

// Root keys "url", "kind", "displayName"; scope key "roots". Decoding keeps the stored list as it is.
void to_json(Json& json, const FileScanRoot& root);
void from_json(const Json& json, FileScanRoot& root);
void to_json(Json& json, const FileScanScope& scope);
void from_json(const Json& json, FileScanScope& scope);

} // namespace corvane
