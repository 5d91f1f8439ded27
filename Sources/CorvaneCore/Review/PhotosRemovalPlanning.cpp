/*
 * Builds two descriptive plans, one for a whole Photos library and one for a single candidate, and
 * converts both to and from JSON. The library plan is fixed text around the given path, while the
 * removal plan depends on the candidate's metadata alone. The JSON key names are spelled out
 * separately in each writer and reader, so a renamed key has to change in both.
 */
#include "CorvaneCore/Review/PhotosRemovalPlanning.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const PhotosLibraryIntegrationPlan& plan) {
    json = nlohmann::json{{"libraryPath", plan.libraryPath},
                          {"permissionRequired", plan.permissionRequired},
                          {"permissionStatus", plan.permissionStatus},
                          {"frameworkName", plan.frameworkName},
                          {"systemSettingsDeepLink", plan.systemSettingsDeepLink},
                          {"supportedRemovalWorkflow", plan.supportedRemovalWorkflow},
                          {"recentlyDeletedRequired", plan.recentlyDeletedRequired}};
}

void from_json(const nlohmann::json& json, PhotosLibraryIntegrationPlan& plan) {
    plan.libraryPath = requireMember<std::string>(json, "libraryPath");
    plan.permissionRequired = requireMember<bool>(json, "permissionRequired");
    plan.permissionStatus = requireMember<std::string>(json, "permissionStatus");
    plan.frameworkName = requireMember<std::string>(json, "frameworkName");
    plan.systemSettingsDeepLink = requireMember<std::string>(json, "systemSettingsDeepLink");
    plan.supportedRemovalWorkflow = requireMember<std::string>(json, "supportedRemovalWorkflow");
    plan.recentlyDeletedRequired = requireMember<bool>(json, "recentlyDeletedRequired");
}

void to_json(nlohmann::json& json, const PhotosRemovalPlan& plan) {
    // Starts from an empty object, dropping whatever the value held before, so that an absent
    // optional leaves no key at all instead of a null.
    json = nlohmann::json::object();
    if (plan.assetIdentifier) json["assetIdentifier"] = *plan.assetIdentifier;
    json["status"] = plan.status;
    json["message"] = plan.message;
    if (plan.destination) json["destination"] = *plan.destination;
    json["immediatePermanentDelete"] = plan.immediatePermanentDelete;
    json["requiresPhotosFramework"] = plan.requiresPhotosFramework;
}

// The two members the writer may omit are read as optional; the other four must be there.
void from_json(const nlohmann::json& json, PhotosRemovalPlan& plan) {
    plan.assetIdentifier = optionalMember<std::string>(json, "assetIdentifier");
    plan.status = requireMember<ActionExecutionStatus>(json, "status");
    plan.message = requireMember<std::string>(json, "message");
    plan.destination = optionalMember<std::string>(json, "destination");
    plan.immediatePermanentDelete = requireMember<bool>(json, "immediatePermanentDelete");
    plan.requiresPhotosFramework = requireMember<bool>(json, "requiresPhotosFramework");
}

// Filled by position in field order, so a new or moved field in the struct shifts these values.
// The permission status is a constant and does not come from asking the system.
PhotosLibraryIntegrationPlan PhotosLibraryPlanner::plan(const std::filesystem::path& libraryURL) const {
    return {libraryURL.string(),
            true,
            "notDetermined",
            "Photos.framework",
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Photos",
            "Photos assets must be moved through Photos Recently Deleted, never direct file deletion.",
            true};
}

// Sets the status before branching, so both outcomes report skipped. For example, "photosLibrary"
// = "true" without an asset identifier gives the workflow message, the destination "Photos
// Recently Deleted", requiresPhotosFramework true and an empty assetIdentifier.
PhotosRemovalPlan PhotosRemovalPlanner::planRemoval(const ScanCandidate& candidate) const {
    PhotosRemovalPlan plan;
    plan.status = ActionExecutionStatus::skipped;
    plan.immediatePermanentDelete = false;
    // The refusal returns with the destination, the identifier and requiresPhotosFramework still
    // at their defaults, which is how a reader tells it from the real route.
    if (!hasMetadataValue(candidate, "photosLibrary", "true")) {
        plan.message = std::string(PhotosRemovalTexts::notPhotosAsset);
        return plan;
    }
    if (const std::string* identifier = metadataValue(candidate, "photosAssetIdentifier")) {
        plan.assetIdentifier = *identifier;
    }
    plan.message = std::string(PhotosRemovalTexts::recentlyDeletedWorkflow);
    plan.destination = std::string(PhotosRemovalTexts::recentlyDeletedDestination);
    plan.requiresPhotosFramework = true;
    return plan;
}

} // namespace corvane
