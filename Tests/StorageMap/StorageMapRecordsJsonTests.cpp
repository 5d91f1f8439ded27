/*
 * Holds the storage map's records to a strict JSON form: each reads back equal to what was
 * written, and dropping any one listed key makes reading throw. One small tree feeds most of the
 * cases, passing through the treemap, sunburst, view builder and scanner preview, so the records
 * tested are mostly ones the real code produced. The expected keys are spelled out by hand, so
 * renaming or adding a serialized field fails here until the list is changed too.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/StorageMap/SquarifiedTreemapLayout.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"
#include "CorvaneCore/StorageMap/StorageMapViewBuilder.hpp"
#include "CorvaneCore/StorageMap/SunburstLayout.hpp"
#include "StorageMapTestSupport.hpp"

namespace corvane {
namespace {

using namespace storagemaptest;

// Each record reads back as it was written, and without any one of its keys does not read.
template <typename Record>
void expectJsonRoundTrip(const Record& record, const std::vector<std::string>& keys) {
    const nlohmann::json json = record;
    EXPECT_EQ(json.get<Record>(), record);
    // Equal counts here and a successful erase of each distinct key below together prove that the
    // list is exactly the record's key set, so an extra key cannot slip through.
    ASSERT_EQ(json.size(), keys.size());
    for (const auto& key : keys) {
        // A fresh copy each round keeps exactly one key missing; erasing from a shared object
        // would let the first missing key hide whether the later ones are required.
        auto missing = json;
        ASSERT_EQ(missing.erase(key), 1U) << key;
        EXPECT_THROW(missing.get<Record>(), CorvaneError) << key;
    }
}

TEST(StorageMapRecordsJson, EveryRecordRoundTripsAndNeedsEveryKey) {
    // Sizes add up as in a scanned tree: 20 in the subfolder plus 10 beside it make 30.
    const StorageNode tree = folder("/r", 30, {folder("/r/a", 20, {file("/r/a/x", 20)}), file("/r/b", 10)});
    expectJsonRoundTrip(tree, {"id", "name", "path", "sizeBytes", "isDirectory", "children", "selectable"});

    StorageMapScanScope scope;
    scope.internalDrives = {"/"};
    scope.externalDrives = {"/media/usb"};
    scope.userSelectedFolders = {"/home/ana/Music", "/home/ana/Movies"};
    expectJsonRoundTrip(scope, {"internalDrives", "externalDrives", "userSelectedFolders"});

    expectJsonRoundTrip(StorageMapRectangle{0.5, 1, 2.25, 3}, {"x", "y", "width", "height"});
    const auto tiles = SquarifiedTreemapLayout().unitTiles(tree);
    // Stops the test here if the layout gives nothing, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(tiles.empty());
    expectJsonRoundTrip(tiles.front(), {"nodeID", "path", "displayName", "sizeBytes", "isDirectory", "selectable",
                                        "isAggregate", "aggregatedChildCount", "fraction", "rectangle"});
    const auto slices = SunburstLayout().slices(tree);
    expectJsonRoundTrip(slices.back(), {"nodeID", "path", "displayName", "sizeBytes", "isDirectory", "selectable",
                                        "isAggregate", "depth", "startAngle", "sweepAngle", "innerRadiusFraction",
                                        "outerRadiusFraction", "fractionOfParent"});
    const StorageMapSelectionState selection{"/r/a", std::nullopt};
    const auto layout = StorageMapViewBuilder::visualLayout(tree, selection, 10, 10);
    expectJsonRoundTrip(layout, {"rootPath", "layoutKind", "nodes"});
    expectJsonRoundTrip(layout.nodes[1], {"nodeID", "path", "displayName", "sizeBytes", "depth", "rectangle", "selectable",
                                          "selected", "highlighted"});
    expectJsonRoundTrip(StorageMapViewBuilder::listItems(tree, selection, false)[1],
                        {"nodeID", "path", "displayName", "sizeBytes", "depth", "isDirectory", "selectable", "selected",
                         "highlighted", "reviewActions"});
    expectJsonRoundTrip(StorageMapBreakdown{"/r", 100, 60, 40, 0, 20},
                        {"rootPath", "totalBytes", "usedBytes", "freeBytes", "purgeableBytes", "selectedBytes"});
    const auto candidates = StorageMapScanner::previewCandidates(tree, "/r");
    // Only the candidate whose stable key is passed enters the plan, hence the single entry
    // expected from a tree of four nodes.
    auto plan = StorageMapViewBuilder::removalReviewPlan(candidates, {candidates[1].stableKey()});
    ASSERT_EQ(plan.candidates.size(), 1U);
    plan.candidates[0].detectedAt = dateFromUnixSeconds(1'700'000'000); // the text keeps whole seconds
    expectJsonRoundTrip(plan, {"candidates", "totalBytes", "requiresFinalReview", "message"});

    auto json = nlohmann::json(tree);
    // The key is present but its value is malformed, and it sits in a child: the error must
    // surface from reading the whole tree, as the same error type a missing key gives.
    json["children"][0]["id"] = "not-a-uuid";
    EXPECT_THROW(json.get<StorageNode>(), CorvaneError);
}

} // namespace
} // namespace corvane
