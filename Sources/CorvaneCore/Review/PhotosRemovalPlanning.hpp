#pragma once

// How an image of a Photos library is removed: never as a file, only through the Photos
// application's Recently Deleted album. These planners state that rule as data for screens that
// explain or prepare such a removal; they only describe. Nothing here touches the library, asks
// the system for a permission or changes anything on disk, and nothing in the system carries a
// removal plan out.
//
// A removal plan therefore never reports `completed`: the Recently Deleted route is `skipped`
// (nothing was done) and is told apart from a refusal by its `destination` and
// `requiresPhotosFramework`.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct PhotosLibraryIntegrationPlan {
    std::string libraryPath;
    bool permissionRequired = true;
    std::string permissionStatus;
    std::string frameworkName;
    std::string systemSettingsDeepLink;
    std::string supportedRemovalWorkflow;
    bool recentlyDeletedRequired = true;

    bool operator==(const PhotosLibraryIntegrationPlan&) const = default;
};

void to_json(nlohmann::json& json, const PhotosLibraryIntegrationPlan& plan);
void from_json(const nlohmann::json& json, PhotosLibraryIntegrationPlan& plan);

struct PhotosRemovalPlan {
    std::optional<std::string> assetIdentifier;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;
    std::optional<std::string> destination;
    bool immediatePermanentDelete = false;
    bool requiresPhotosFramework = false;

    bool operator==(const PhotosRemovalPlan&) const = default;
};

// The optional members are written only when present.
void to_json(nlohmann::json& json, const PhotosRemovalPlan& plan);
void from_json(const nlohmann::json& json, PhotosRemovalPlan& plan);

namespace PhotosRemovalTexts {
inline constexpr std::string_view recentlyDeletedWorkflow =
    "Photos asset removals must use the Photos Recently Deleted workflow.";
inline constexpr std::string_view notPhotosAsset = "This candidate is not a Photos library asset.";
inline constexpr std::string_view recentlyDeletedDestination = "Photos Recently Deleted";
} // namespace PhotosRemovalTexts

class PhotosLibraryPlanner {
public:
    // Constant fields; `libraryPath` is the given path as passed (not standardized or checked).
    PhotosLibraryIntegrationPlan plan(const std::filesystem::path& libraryURL) const;
};

class PhotosRemovalPlanner {
public:
    // The Recently Deleted route when the metadata entry "photosLibrary" is exactly "true" (its
    // asset identifier from "photosAssetIdentifier" when present), else the refusal. Nothing else
    // of the candidate counts.
    PhotosRemovalPlan planRemoval(const ScanCandidate& candidate) const;
};

} // namespace corvane
