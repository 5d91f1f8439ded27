#pragma once

// The choice of which copy of a group of identical files to keep. Every copy is scored by where
// it lies (user rules, media and workspace folders, cloud folders, Downloads, caches, Trash), its
// cloud state, its date and its name; the best copy is recommended for keeping, every other copy
// is offered for removal after review, or for manual review when a user rule or its cloud state
// protects it. Nothing here reads or changes the copies themselves.
//
// A copy inside a Trash folder is never the keeper while a copy outside the Trash exists:
// emptying the Trash would otherwise lose the last copy.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Files/DuplicateGroup.hpp"
#include "CorvaneCore/Foundation/CloudFileState.hpp"
#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/CloudStateEvidence.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct CorvaneSettings;
struct ScanContext;

// Order matters: decisions are sorted keep, remove, review.
enum class DuplicateSelectionRole { keep, remove, review };

inline constexpr EnumTable<DuplicateSelectionRole, 3> kDuplicateSelectionRoleNames{{{
    {DuplicateSelectionRole::keep, "keep"},
    {DuplicateSelectionRole::remove, "remove"},
    {DuplicateSelectionRole::review, "review"},
}}};

std::string_view toString(DuplicateSelectionRole role);
std::optional<DuplicateSelectionRole> parseDuplicateSelectionRole(std::string_view rawValue);
CORVANE_JSON_ENUM(DuplicateSelectionRole, kDuplicateSelectionRoleNames)

enum class DuplicatePathPriority {
    protectedByUserRule,
    mediaLibrary,
    userWorkspace,
    cloudStorage,
    generalUserFile,
    downloads,
    cacheOrTemporary,
    trash,
};

inline constexpr EnumTable<DuplicatePathPriority, 8> kDuplicatePathPriorityNames{{{
    {DuplicatePathPriority::protectedByUserRule, "protectedByUserRule"},
    {DuplicatePathPriority::mediaLibrary, "mediaLibrary"},
    {DuplicatePathPriority::userWorkspace, "userWorkspace"},
    {DuplicatePathPriority::cloudStorage, "cloudStorage"},
    {DuplicatePathPriority::generalUserFile, "generalUserFile"},
    {DuplicatePathPriority::downloads, "downloads"},
    {DuplicatePathPriority::cacheOrTemporary, "cacheOrTemporary"},
    {DuplicatePathPriority::trash, "trash"},
}}};

std::string_view toString(DuplicatePathPriority priority);
std::optional<DuplicatePathPriority> parseDuplicatePathPriority(std::string_view rawValue);
CORVANE_JSON_ENUM(DuplicatePathPriority, kDuplicatePathPriorityNames)

// 100, 90, 80, 75, 55, 25, 10 and 0 in case order.
std::int64_t pathPriorityScore(DuplicatePathPriority priority);

struct DuplicateSelectionContext {
    std::filesystem::path homeDirectory;
    // Earlier roots win when roots nest.
    std::vector<CloudRoot> cloudRoots;
    // The user's protected path rules (the settings' excluded paths).
    std::set<std::string> protectedPathPrefixes;
    // Carried for the Files scan, which skips ignored groups and candidates; the selector ignores them.
    std::set<std::string> ignoredCandidateKeys;
    std::set<std::string> ignoredGroupKeys;
    // How the reasons read. The macOS layout keeps the product's sentences (the keeper by its file
    // name, the date in ISO 8601 UTC, the cloud state's raw name); the freedesktop layout names the
    // keeper by its place ("~/Documents/report.pdf"), writes the date in `localeIdentifier` (in
    // `timeZoneIdentifier`, empty: the process's zone) and the cloud state in words.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    std::string localeIdentifier = "en_US";
    std::string timeZoneIdentifier;

    bool operator==(const DuplicateSelectionContext&) const = default;

    // Home folder and layout from the context; rules, ignore sets and locale from the settings.
    static DuplicateSelectionContext make(const ScanContext& context, const CorvaneSettings& settings,
                                          std::vector<CloudRoot> cloudRoots);
};

struct DuplicateSelectionDecision {
    FileMetadata file;
    DuplicateSelectionRole role = DuplicateSelectionRole::remove;
    std::int64_t score = 0;
    DuplicatePathPriority pathPriority = DuplicatePathPriority::generalUserFile;
    std::int64_t pathPriorityScore = 0;
    // The creation date, else the modification date.
    std::optional<Date> creationDate;
    std::optional<CloudProvider> cloudProvider;
    CloudFileState cloudState = CloudFileState::localOnly; // localOnly outside every cloud root
    std::optional<std::string> userRule;                  // "protectedPath" when a rule matched
    std::string reason;

    bool operator==(const DuplicateSelectionDecision&) const = default;
    bool isRecommendedKeep() const { return role == DuplicateSelectionRole::keep; }
};

struct DuplicateSmartSelectionGroup {
    std::string duplicateHash;
    // keep first, then remove, then review; within a role by path, case-insensitively.
    std::vector<DuplicateSelectionDecision> decisions;

    bool operator==(const DuplicateSmartSelectionGroup&) const = default;

    std::optional<DuplicateSelectionDecision> recommendedKeep() const;
    std::vector<DuplicateSelectionDecision> selectedForRemoval() const;
    std::vector<DuplicateSelectionDecision> reviewRequired() const;
};

class DuplicateSmartSelector {
public:
    static constexpr const char* metadataVersion = "duplicate-smart-selection-v1";

    // `cloudStatus` answers the cloud-state lookups of copies inside a cloud root.
    explicit DuplicateSmartSelector(const CloudItemStatusReading& cloudStatus = LinuxCloudItemStatusReader::shared())
        : cloudStatus_(&cloudStatus) {}

    // One decision per file of the group; exactly one keeper for a non-empty group (two entries
    // of the same location both keep). Never fails.
    DuplicateSmartSelectionGroup select(const DuplicateGroup& group, const DuplicateSelectionContext& context) const;

private:
    const CloudItemStatusReading* cloudStatus_;
};

// The protected-path rule that covers the file ("protectedPath"), or none. Rules are written
// "~", "~/..." , absolute, or plain text compared with both the absolute path (without its
// leading "/") and the home-relative form; surrounding blanks and trailing "/" do not matter.
std::optional<std::string> duplicateProtectedPathRule(const std::filesystem::path& file,
                                                      const std::filesystem::path& homeDirectory,
                                                      const std::set<std::string>& rules);

// The path priority of a file that matched no user rule and lies in no cloud root.
DuplicatePathPriority duplicateLocationPriority(const std::filesystem::path& file,
                                                const std::filesystem::path& homeDirectory);

} // namespace corvane
