// The Screen Cleaning card's controller over a session on a test clock and a test input lock:
// snapshots applied in order on this thread, the passthrough frames, the card's texts, and a lock
// that always ends (controller gone, app quitting).

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/ScreenCleaning/ScreenCleaningCardPresenter.hpp"
#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"
#include "Maintenance/ScreenCleaningSessionFakes.hpp"

namespace corvane::app {
namespace {

using corvane::testing::FakeAccessibilityProvider;
using corvane::testing::FakeInputLockInstaller;
using corvane::testing::FakeScreenCleaningClock;
using corvane::testing::FakeTerminationObserver;

struct CleaningStage {
    std::shared_ptr<FakeScreenCleaningClock> clock = std::make_shared<FakeScreenCleaningClock>();
    std::shared_ptr<FakeInputLockInstaller> installer = std::make_shared<FakeInputLockInstaller>();
    std::shared_ptr<FakeAccessibilityProvider> accessibility = std::make_shared<FakeAccessibilityProvider>();
    std::shared_ptr<FakeTerminationObserver> termination = std::make_shared<FakeTerminationObserver>();
    std::vector<ScreenCleaningRect> windows{{10, 20, 800, 600}};
    std::vector<std::string> opened;

    std::unique_ptr<ScreenCleaningController> make() {
        ScreenCleaningController::Services services;
        services.session = {installer, clock, accessibility, termination, nullptr};
        services.windowFrames = [this] { return windows; };
        services.openLink = [this](const std::string& link) {
            opened.push_back(link);
            return true;
        };
        return std::make_unique<ScreenCleaningController>(ScreenCleaningConfiguration::standard(), services);
    }
};

QString cardText(const ScreenCleaningController& controller, const char* key) {
    return controller.presentationValue().value(QString::fromLatin1(key)).toString();
}

TEST(ScreenCleaningDurationLabel, RoundsHalfAwayAndNamesMinutes) {
    const std::vector<std::pair<double, std::string>> cases{
        {30, "30s"}, {29.4, "29s"}, {59.5, "1 minute"}, {60, "1 minute"}, {90, "1m 30s"},
        {120, "2 minutes"}, {125, "2m 5s"}, {0, "0s"}, {-5, "-5s"}, {std::nan(""), "0s"}, {1e300, "16666666666666m 40s"},
    };
    for (const auto& [seconds, label] : cases) EXPECT_EQ(ScreenCleaningController::durationLabel(seconds), label) << seconds;
}

TEST(ScreenCleaningController, StartsWithTheDefaultsAndFollowsThePresets) {
    CleaningStage stage;
    auto controller = stage.make();
    EXPECT_EQ(cardText(*controller, "statusText"), "Ready");
    EXPECT_EQ(cardText(*controller, "startText"), "Start 1 minute lock");
    EXPECT_EQ(cardText(*controller, "maxText"), "Max 2 minutes");
    EXPECT_EQ(cardText(*controller, "controls"), "setup");
    controller->selectDuration(30);
    EXPECT_EQ(cardText(*controller, "startText"), "Start 30s lock");
    EXPECT_EQ(cardText(*controller, "startAccessibilityLabel"), "Start screen cleaning for 30s");
    const auto presets = controller->presentationValue().value("presets").toList();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_TRUE(presets[0].toMap().value("selected").toBool());
    EXPECT_FALSE(presets[1].toMap().value("selected").toBool());

    controller->start();
    EXPECT_EQ(cardText(*controller, "controls"), "active");
    EXPECT_EQ(cardText(*controller, "statusText"), "Input locked");
    EXPECT_EQ(controller->passthroughFrames(), stage.windows);
    controller->selectDuration(120);
    EXPECT_EQ(controller->selectedDuration(), 30) << "no preset changes while locked";
    EXPECT_FALSE(controller->presentationValue().value("presetsEnabled").toBool());
}

TEST(ScreenCleaningController, AStaleTickAfterStopIsDropped) {
    CleaningStage stage;
    auto controller = stage.make();
    controller->start();
    stage.clock->advance(0.25);  // ticks post their snapshots, not yet applied
    controller->stop();
    EXPECT_EQ(cardText(*controller, "statusText"), "Stopped");
    QCoreApplication::processEvents();
    EXPECT_EQ(cardText(*controller, "statusText"), "Stopped");
    EXPECT_EQ(controller->finishSummary(), "Stopped \u2014 input is live again.");
    EXPECT_TRUE(controller->passthroughFrames().empty());
    EXPECT_FALSE(stage.installer->isLocked());

    // An equal sequence is applied again; a lower one is not.
    auto same = controller->snapshot();
    controller->apply(same);
    EXPECT_EQ(controller->snapshot(), same);
    auto older = same;
    older.sequence -= 1;
    older.state = ScreenCleaningState::active();
    controller->apply(older);
    EXPECT_EQ(controller->snapshot().state, ScreenCleaningState::cancelled());
}

TEST(ScreenCleaningController, ShowsUnlockProgressAndTheRingWhileLocked) {
    CleaningStage stage;
    auto controller = stage.make();
    controller->start();
    stage.clock->advance(15);
    QCoreApplication::processEvents();
    EXPECT_NEAR(controller->presentationValue().value("ringFraction").toDouble(), 0.75, 0.01);
    EXPECT_EQ(cardText(*controller, "remainingText"), "0:45");
    EXPECT_FALSE(controller->presentationValue().value("showsUnlockProgress").toBool());
    stage.installer->deliver(corvane::testing::screenCleaningModifiers(ScreenCleaningModifierFlags::command));
    stage.clock->advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->presentationValue().value("showsUnlockProgress").toBool());
    EXPECT_GT(controller->presentationValue().value("unlockProgressPercent").toDouble(), 0);
}

TEST(ScreenCleaningController, FinishSummariesByState) {
    CleaningStage stage;
    auto controller = stage.make();
    struct Case {
        ScreenCleaningState state;
        std::optional<std::string> summary;
        const char* status;
    };
    const std::vector<Case> cases{
        {ScreenCleaningState::finished(ScreenCleaningFinishReason::completed), "Done \u2014 input is live again after 1 minute.", "Finished"},
        {ScreenCleaningState::finished(ScreenCleaningFinishReason::hardCapReached),
         "Reached the 2 minutes safety limit \u2014 input released.", "Time limit reached"},
        // The key that unlocks is the layout's: Super on this desktop, Command on the Mac.
        {ScreenCleaningState::finished(ScreenCleaningFinishReason::unlockGesture),
         HomeLayout::processKind() == HomeLayoutKind::freedesktop ? "Unlocked early with the Super key hold."
                                                                  : "Unlocked early with the \u2318 hold gesture.",
         "Unlocked"},
        {ScreenCleaningState::finished(ScreenCleaningFinishReason::appTerminated), "Input lock released when Corvane quit.", "Released on quit"},
        {ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::accessibilityPermissionDenied), std::nullopt, "Permission needed"},
        {ScreenCleaningState::idle(), std::nullopt, "Ready"},
    };
    std::uint64_t sequence = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto snapshot = controller->snapshot();
        snapshot.sequence = ++sequence;
        snapshot.state = c.state;
        snapshot.effectiveDuration = 60;
        snapshot.hardCap = 120;
        controller->apply(snapshot);
        EXPECT_EQ(controller->finishSummary(), c.summary);
        EXPECT_EQ(cardText(*controller, "statusText").toStdString(), c.status);
        EXPECT_EQ(controller->presentationValue().value("showsClearResult").toBool(), c.summary.has_value());
    }
}

TEST(ScreenCleaningController, AnUnavailableLockOffersTryAgainAndTheSettingsLink) {
    CleaningStage stage;
    stage.installer->refuse = true;
    auto controller = stage.make();
    controller->start();
    EXPECT_EQ(cardText(*controller, "controls"), "permission");
    EXPECT_EQ(cardText(*controller, "permissionTitle"), "Input lock unavailable");
    EXPECT_EQ(cardText(*controller, "statusTone"), "energy");
    EXPECT_EQ(cardText(*controller, "accent"), "warning");
    EXPECT_TRUE(controller->presentationValue().value("showsTryAgain").toBool());
    EXPECT_FALSE(controller->finishSummary());
    EXPECT_TRUE(controller->passthroughFrames().empty());

    controller->openAccessibilitySettings();
    EXPECT_EQ(stage.opened, std::vector<std::string>{"settings:accessibility"});

    stage.installer->refuse = false;
    controller->tryAgain();
    EXPECT_EQ(cardText(*controller, "controls"), "active");
    controller->stop();
}

TEST(ScreenCleaningController, TheLockEndsWithTheControllerAndWithTheApp) {
    {
        CleaningStage stage;
        auto controller = stage.make();
        controller->start();
        ASSERT_TRUE(stage.installer->isLocked());
        controller.reset();
        EXPECT_FALSE(stage.installer->isLocked());
        EXPECT_EQ(stage.installer->totalRemoveCount(), 1);
    }
    {
        CleaningStage stage;
        auto controller = stage.make();
        controller->start();
        stage.termination->terminate();
        QCoreApplication::processEvents();
        EXPECT_FALSE(stage.installer->isLocked());
        EXPECT_EQ(controller->finishSummary(), "Input lock released when Corvane quit.");
        EXPECT_TRUE(controller->passthroughFrames().empty());
    }
}

TEST(WindowPassthroughRegion, LetsThroughPointsOnTheFramesOnly) {
    WindowPassthroughRegion region;
    EXPECT_FALSE(region.containsPassthroughPoint({5, 5}));
    region.replaceFrames({{0, 0, 100, 50}, {200, 0, 10, 10}});
    EXPECT_TRUE(region.containsPassthroughPoint({0, 0}));
    EXPECT_FALSE(region.containsPassthroughPoint({100, 10})) << "maximum edges lie outside";
    EXPECT_TRUE(region.containsPassthroughPoint({205, 5}));
    EXPECT_FALSE(region.containsPassthroughPoint({150, 5}));
}

} // namespace
} // namespace corvane::app
