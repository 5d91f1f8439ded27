#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "CorvaneCore/Review/PhotosRemovalPlanning.hpp"

namespace corvane {
namespace {

ScanCandidate photosPlanCandidate(Metadata metadata, CandidateKind kind = CandidateKind::similarImage) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.path = "~/Pictures/Photos Library.photoslibrary/originals/A/a.heic";
    candidate.metadata = std::move(metadata);
    return candidate;
}

TEST(PhotosRemovalPlanner, OnlyExactTrueTakesTheRecentlyDeletedRoute) {
    struct Row {
        const char* name;
        std::optional<std::string> photosLibrary;
        bool routed;
    };
    const Row rows[] = {
        {"exact true", "true", true},       {"capitals", "TRUE", false}, {"title case", "True", false},
        {"false", "false", false},          {"yes", "yes", false},       {"padded", " true", false},
        {"missing", std::nullopt, false},
    };
    const PhotosRemovalPlanner planner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Metadata metadata;
        if (row.photosLibrary) metadata["photosLibrary"] = *row.photosLibrary;
        metadata["photosAssetIdentifier"] = "123456789012345678901234";
        const PhotosRemovalPlan plan = planner.planRemoval(photosPlanCandidate(metadata));
        EXPECT_FALSE(plan.immediatePermanentDelete);
        // Nothing carries a plan out, so no plan ever claims to be completed.
        EXPECT_EQ(plan.status, ActionExecutionStatus::skipped);
        if (row.routed) {
            EXPECT_EQ(plan.message, "Photos asset removals must use the Photos Recently Deleted workflow.");
            EXPECT_EQ(plan.destination, std::optional<std::string>("Photos Recently Deleted"));
            EXPECT_EQ(plan.assetIdentifier, std::optional<std::string>("123456789012345678901234"));
            EXPECT_TRUE(plan.requiresPhotosFramework);
        } else {
            EXPECT_EQ(plan.message, "This candidate is not a Photos library asset.");
            EXPECT_EQ(plan.destination, std::nullopt);
            EXPECT_EQ(plan.assetIdentifier, std::nullopt);
            EXPECT_FALSE(plan.requiresPhotosFramework);
        }
    }
}

TEST(PhotosRemovalPlanner, RouteWithoutIdentifierAndRefusalOfABareCandidate) {
    const PhotosRemovalPlanner planner;
    const PhotosRemovalPlan routed = planner.planRemoval(photosPlanCandidate({{"photosLibrary", "true"}}));
    EXPECT_EQ(routed.destination, std::optional<std::string>("Photos Recently Deleted"));
    EXPECT_EQ(routed.assetIdentifier, std::nullopt);

    ScanCandidate bare;
    bare.kind = CandidateKind::userCache;
    const PhotosRemovalPlan refused = planner.planRemoval(bare);
    EXPECT_EQ(refused.status, ActionExecutionStatus::skipped);
    EXPECT_EQ(refused.message, "This candidate is not a Photos library asset.");
}

TEST(PhotosRemovalPlanner, JsonWritesOptionalMembersOnlyWhenPresentAndReadsBack) {
    const PhotosRemovalPlanner planner;
    const PhotosRemovalPlan refused = planner.planRemoval(photosPlanCandidate({{"photosLibrary", "TRUE"}}));
    const nlohmann::json refusedJson = refused;
    EXPECT_EQ(refusedJson, nlohmann::json::parse(R"({"status":"skipped","message":"This candidate is not a Photos library asset.",
        "immediatePermanentDelete":false,"requiresPhotosFramework":false})"));

    const PhotosRemovalPlan routed =
        planner.planRemoval(photosPlanCandidate({{"photosLibrary", "true"}, {"photosAssetIdentifier", "000000000000000000000042"}}));
    const nlohmann::json routedJson = routed;
    EXPECT_EQ(routedJson["destination"], "Photos Recently Deleted");
    EXPECT_EQ(routedJson["assetIdentifier"], "000000000000000000000042");
    EXPECT_EQ(routedJson["status"], "skipped");
    EXPECT_EQ(routedJson.get<PhotosRemovalPlan>(), routed);
    EXPECT_EQ(refusedJson.get<PhotosRemovalPlan>(), refused);
}

TEST(PhotosLibraryPlanner, ConstantPlanKeepsThePathAsGiven) {
    const PhotosLibraryPlanner planner;
    for (const char* path : {"/nowhere/Photos Library.photoslibrary", "relative/./x/../lib", "/tmp/not-a-library"}) {
        SCOPED_TRACE(path);
        const PhotosLibraryIntegrationPlan plan = planner.plan(path);
        EXPECT_EQ(plan.libraryPath, path);
        EXPECT_TRUE(plan.permissionRequired);
        EXPECT_EQ(plan.permissionStatus, "notDetermined");
        EXPECT_EQ(plan.frameworkName, "Photos.framework");
        EXPECT_EQ(plan.systemSettingsDeepLink,
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Photos");
        EXPECT_EQ(plan.supportedRemovalWorkflow,
                  "Photos assets must be moved through Photos Recently Deleted, never direct file deletion.");
        EXPECT_TRUE(plan.recentlyDeletedRequired);
        const nlohmann::json json = plan;
        EXPECT_EQ(json.size(), 7u);
        EXPECT_EQ(json.get<PhotosLibraryIntegrationPlan>(), plan);
    }
}

} // namespace
} // namespace corvane
