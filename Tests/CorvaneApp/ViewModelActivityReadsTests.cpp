// The activity list when reads of the log cross: the start-up refresh, a scan's completion and a
// settings save each read the log at their own time and publish in their own order. Whatever the
// order, the list ends as the log stands (no event lost, no older read published over a later
// one), with the scan's own event in it.

#include <algorithm>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app::vmtest {
namespace {

struct ViewModelActivityReadsTest : OperationsFixture {
    ActivityStore activityLog() const { return ActivityStore(CorvanePaths(home.path()).defaultActivityURL()); }
};

TEST_F(ViewModelActivityReadsTest, CrossingReadsEndAsTheLogStands) {
    // A lived-in log, so the reads have something to disagree about.
    std::vector<ActionExecutionResult> earlier(40);
    for (auto& result : earlier) result.status = ActionExecutionStatus::completed;
    activityLog().recordActions(earlier);

    for (const bool saveDuringScan : {false, true}) {
        awaitReadiness = false; // the start-up refresh is still out when the scan starts
        auto model = makeModel();
        scanner->set({cacheFinding("a.cache")});
        model->runVellScan();
        if (saveDuringScan) model->saveSettings();
        ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::scanFinished, [&] { return !model->isScanning(); }));
        ASSERT_TRUE(waitForReadiness(*model));

        const auto logged = activityLog().load();
        EXPECT_EQ(model->activityEvents(), logged) << saveDuringScan;
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const ActivityEvent& event) {
            return event.type == ActivityEventType::scanCompleted;
        }));
    }
}

} // namespace
} // namespace corvane::app::vmtest
