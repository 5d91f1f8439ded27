// The root view's clear-activity confirm, through the view model: the history is emptied, and a
// log that cannot be written is not shown as cleared.

#include <gtest/gtest.h>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// Runs the clear-activity confirm against a real log file in a temporary home. Events are appended
// through a store first, then a view model is built on the same home and must show them before the
// confirm is raised and accepted. The store and the model share nothing but that home path, so
// each test can compare what the model shows with what a separate read of the log returns. One
// test lets the clear succeed; the other blocks the write and expects both sides to keep their two
// events.
struct ShellActivityClearTest : ::testing::Test {
    corvane::testing::TempDir home;

    std::unique_ptr<CorvaneViewModel> makeModel() {
        ViewModelContext context;
        context.paths = CorvanePaths(home.path());
        context.engine = std::make_shared<VellScanEngine>();
        auto model = std::make_unique<CorvaneViewModel>(std::move(context));
        // This is EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
        // a readiness failure is recorded and the model is still returned.
        EXPECT_TRUE(vmtest::OperationsFixture::waitForReadiness(*model));
        return model;
    }

    // A new store is built on each call, so checks after the clear do not go through an object
    // made before it.
    ActivityStore store() const { return ActivityStore(CorvanePaths(home.path()).defaultActivityURL()); }

    void recordTwoEvents() const {
        for (const char* message : {"First scan.", "Second scan."}) {
            ActivityEvent event;
            event.message = message;
            store().append(event);
        }
    }
};

TEST_F(ShellActivityClearTest, ConfirmEmptiesTheHistoryOnDiskAndOnScreen) {
    recordTwoEvents();
    auto model = makeModel();
    ASSERT_EQ(model->activityEvents().size(), 2u);
    model->setPendingClearActivityConfirmation(true);
    EXPECT_TRUE(model->pendingClearActivityConfirmation());
    model->confirmClearActivityHistory();
    EXPECT_FALSE(model->pendingClearActivityConfirmation());
    EXPECT_TRUE(model->activityEvents().empty());
    EXPECT_TRUE(store().load().empty());
    EXPECT_EQ(model->activityMessage(), "");
}

TEST_F(ShellActivityClearTest, AFailedClearKeepsWhatIsOnDiskAndSaysWhy) {
    recordTwoEvents();
    auto model = makeModel();
    // The log's lock sidecar cannot be opened, so no write can happen (this holds for root too).
    const std::filesystem::path lock = store().url().string() + ".lock";
    // Any lock file already at this path has to go first, because a directory cannot be created
    // over a regular file. The model was built before this point, so its loading is not affected.
    std::filesystem::remove(lock);
    std::filesystem::create_directories(lock);
    model->setPendingClearActivityConfirmation(true);
    model->confirmClearActivityHistory();
    EXPECT_FALSE(model->pendingClearActivityConfirmation());
    EXPECT_EQ(model->activityEvents().size(), 2u);
    EXPECT_EQ(store().load().size(), 2u);
    EXPECT_TRUE(model->activityMessage().starts_with("Activity history could not be cleared: "))
        << model->activityMessage();
    EXPECT_TRUE(model->activityMessage().ends_with(".")) << model->activityMessage();
    EXPECT_FALSE(model->activityMessage().ends_with("..")) << "the reason's own sentence ends it once";
}

} // namespace
} // namespace corvane::app
