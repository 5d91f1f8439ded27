// A storage map lists a folder beside its own largest descendants, and a cache folder can be listed
// beside a file inside it. Every total over such findings counts each byte once: a finding inside
// another finding of the same total adds nothing, while one whose container falls in another total
// still counts in its own.

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/ScanResultGrouping.hpp"
#include "CorvaneCore/Scan/VellScanResultsPresenter.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;

ScanCandidate nested(CorvaneModule module, K kind, S safety, B behavior, const std::string& path, std::int64_t size) {
    auto candidate = testing::makeCandidate(module, kind, safety, behavior, path.substr(path.find_last_of('/') + 1), size);
    candidate.path = path;
    return candidate;
}

// The home (600), two folders in it and a file in one of them: 600 bytes on disk, 1,510 summed.
std::vector<ScanCandidate> storageTree() {
    const auto node = [](const std::string& path, std::int64_t size) {
        return nested(CorvaneModule::storageMap, K::storageNode, S::reviewRecommended, B::moveToTrash, path, size);
    };
    return {node("~", 600), node("~/.cache", 400), node("~/.cache/pip", 300), node("~/Documents", 150),
            node("~/Documents/a.pdf", 60)};
}

TEST(NestedFindingTotals, EveryTotalOverATreeCountsEachByteOnce) {
    ScanReport report;
    report.candidates = storageTree();
    // A safe cache folder and a file inside it, and a sibling file.
    report.candidates.push_back(nested(CorvaneModule::clean, K::userCache, S::safeDefault, B::moveToTrash, "/c/app", 90));
    report.candidates.push_back(nested(CorvaneModule::clean, K::userCache, S::safeDefault, B::moveToTrash, "/c/app/x", 50));
    report.candidates.push_back(nested(CorvaneModule::clean, K::userCache, S::safeDefault, B::moveToTrash, "/c/apple", 7));

    const VellScanSelectionPlanner planner{ActionExecutor("/tmp/quarantine-unused", "/home/tester")};
    const auto plan = planner.plan(report.candidates);
    EXPECT_EQ(plan.selectedCandidateKeys.size(), 3u);
    EXPECT_EQ(plan.selectedBytes, 97);
    // The storage map is a map of the disk (here the whole home): listed, never added to what can
    // be reclaimed or reviewed, nor to any card.
    EXPECT_EQ(plan.manualWorkflowCandidateKeys.size(), 5u);
    EXPECT_EQ(plan.manualWorkflowBytes, 0);

    EXPECT_EQ(report.safeDefaultBytes(), 97);
    EXPECT_EQ(report.totalReclaimableBytes(), 97);

    std::map<std::string, std::int64_t> cardBytes;
    for (const auto& card : VellScanResultsPresenter().cards(report, plan)) cardBytes[card.id] = card.totalBytes;
    EXPECT_EQ(cardBytes, (std::map<std::string, std::int64_t>{{"clean|userCache", 97}, {"storageMap|storageNode", 0}}));

    std::int64_t groupBytes = 0;
    for (const auto& group : ScanResultGrouper().groups(report)) {
        if (group.module == CorvaneModule::storageMap) groupBytes += group.totalBytes;
    }
    EXPECT_EQ(groupBytes, 0);
}

TEST(NestedFindingTotals, AFindingWhoseContainerIsInAnotherTotalCountsInItsOwn) {
    // The folder is blocked, the file inside it may go: each partition holds its own bytes.
    const std::vector<ScanCandidate> candidates = {
        nested(CorvaneModule::clean, K::userCache, S::blocked, B::moveToTrash, "/c/app", 90),
        nested(CorvaneModule::clean, K::userCache, S::safeDefault, B::moveToTrash, "/c/app/x", 50)};
    const VellScanSelectionPlanner planner{ActionExecutor("/tmp/quarantine-unused", "/home/tester")};
    const auto plan = planner.plan(candidates);
    EXPECT_EQ(plan.selectedBytes, 50);
    EXPECT_EQ(plan.blockedBytes, 90);
    ScanReport report;
    report.candidates = candidates;
    EXPECT_EQ(report.safeDefaultBytes(), 50);
    EXPECT_EQ(report.totalReclaimableBytes(), 50);  // blocked findings are not reclaimable
}

} // namespace
} // namespace corvane
