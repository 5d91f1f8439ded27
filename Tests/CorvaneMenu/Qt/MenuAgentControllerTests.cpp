// The agent's behaviour between tray, popover and model, with scripted hooks in place of the
// model, the app opener, the hung-app detector and quitter and the modal warning: click routing,
// the popover's timer, the popover's requests, the hung-app quit, and where the popover opens.

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneMenu/Qt/MenuAgentController.hpp"
#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"

namespace corvane::menu {
namespace {

// Everything the controller does, in order, as short words.
struct AgentScript {
    std::vector<std::string> events;
    std::optional<double> interval = 30;
    std::vector<HungAppRecord> hung;
    bool confirm = true;
    std::vector<MenuHungAppPrompt> prompts;

    MenuAgentHooks hooks() {
        MenuAgentHooks hooks;
        hooks.refresh = [this] { events.push_back("refresh"); };
        hooks.runVellScan = [this] { events.push_back("scan"); };
        hooks.refreshInterval = [this] { return interval; };
        hooks.openMainApp = [this] { events.push_back("openMainApp"); };
        hooks.openModule = [this](CorvaneModule module) { events.push_back("open:" + std::string(toString(module))); };
        hooks.detectHungApps = [this] {
            events.push_back("detect");
            return hung;
        };
        hooks.quitHungApp = [this](const HungAppRecord& record) { events.push_back("quit:" + std::to_string(record.pid)); };
        hooks.confirmHungAppQuit = [this](const MenuHungAppPrompt& prompt) {
            prompts.push_back(prompt);
            events.push_back(confirm ? "confirm:Quit Apps" : "confirm:Cancel");
            return confirm;
        };
        return hooks;
    }
};

class MenuAgentControllerTest : public ::testing::Test {
protected:
    MenuAgentControllerTest() : controller(script.hooks()) {
        controller.setDismissalGrace(0);
        QObject::connect(&controller, &MenuAgentController::popoverShowRequested, [this] { script.events.push_back("show"); });
        QObject::connect(&controller, &MenuAgentController::popoverCloseRequested, [this] { script.events.push_back("close"); });
        QObject::connect(&controller, &MenuAgentController::contextMenuRequested, [this] { script.events.push_back("menu"); });
        QObject::connect(&controller, &MenuAgentController::quitRequested, [this] { script.events.push_back("terminate"); });
    }
    std::vector<std::string> take() { return std::exchange(script.events, {}); }

    AgentScript script;
    MenuAgentController controller;
};

using Events = std::vector<std::string>;

TEST_F(MenuAgentControllerTest, PrimaryClicksToggleThePopoverAndSecondaryOnesOpenTheMenu) {
    controller.statusItemClicked(false);
    EXPECT_EQ(take(), (Events{"show", "refresh"}));
    EXPECT_TRUE(controller.isPopoverShown());
    EXPECT_TRUE(controller.isRefreshTimerActive());

    controller.statusItemClicked(false);
    EXPECT_EQ(take(), (Events{"close"}));
    EXPECT_FALSE(controller.isPopoverShown());
    EXPECT_TRUE(controller.isRefreshTimerActive()) << "the agent goes on watching with the popover closed";

    // Reopening refreshes again.
    controller.statusItemClicked(false);
    EXPECT_EQ(take(), (Events{"show", "refresh"}));

    // A secondary click (or Control held) closes the open popover, then shows the menu.
    controller.statusItemClicked(true);
    EXPECT_EQ(take(), (Events{"close", "menu"}));
    controller.statusItemClicked(true);
    EXPECT_EQ(take(), (Events{"menu"}));
}

TEST_F(MenuAgentControllerTest, TheClickThatMadeThePopoverLoseFocusDoesNotReopenIt) {
    controller.setDismissalGrace(60'000);
    controller.showPopover();
    take();
    controller.popoverDidClose();
    controller.statusItemClicked(false);
    EXPECT_EQ(take(), Events{});
    EXPECT_FALSE(controller.isPopoverShown());
    // The next click opens it.
    controller.statusItemClicked(false);
    EXPECT_EQ(take(), (Events{"show", "refresh"}));
}

TEST_F(MenuAgentControllerTest, TimerRunsFromTheStartAtTheDashboardsIntervalOfAtLeastFiveSeconds) {
    EXPECT_FALSE(controller.isRefreshTimerActive());
    controller.start();
    EXPECT_EQ(take(), (Events{"refresh"}));
    EXPECT_EQ(controller.refreshTimerMilliseconds(), 30'000);

    // Every finished refresh sets the interval to its decision, open or closed.
    const struct {
        std::optional<double> interval;
        int milliseconds;
    } cases[] = {{3, 5'000}, {120, 120'000}, {std::nullopt, 30'000}, {1e15, 86'400'000}, {300, 300'000}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.milliseconds);
        script.interval = row.interval;
        controller.modelRefreshed();
        EXPECT_EQ(controller.refreshTimerMilliseconds(), row.milliseconds);
    }

    // Opening and closing never stop it.
    for (const bool byFocus : {false, true}) {
        SCOPED_TRACE(byFocus);
        controller.showPopover();
        EXPECT_EQ(take(), (Events{"show", "refresh"}));
        byFocus ? controller.popoverDidClose() : controller.closePopover();
        take();
        EXPECT_EQ(controller.refreshTimerMilliseconds(), 300'000);
    }
}

// The timer's tick is the refresh: with the popover closed, it fires and refreshes again and again.
TEST_F(MenuAgentControllerTest, TicksRefreshWithThePopoverClosed) {
    script.interval = 0.001;
    controller.start();
    controller.showPopover();
    controller.closePopover();
    take();
    // The shortest interval is 5 s; the first tick is a refresh.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !script.events.empty(); }, 12'000));
    EXPECT_EQ(take(), (Events{"refresh"}));
}

TEST_F(MenuAgentControllerTest, PopoverRequests) {
    const struct {
        const char* request;
        Events events;
        bool staysOpen;
    } cases[] = {
        {"scan", {"scan"}, true},
        {"reviewSwap", {"close", "open:siliconHealth"}, false},
        {"emptyTrash", {"close", "open:clean"}, false},
        {"reviewMalware", {"close", "open:guardModule"}, false},
        {"updateApps", {"close", "open:apps"}, false},
        {"openCorvane", {"close", "openMainApp"}, false},
        {"quitHungApps", {"close", "detect", "refresh"}, false},
        {"noSuchAction", {}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.request);
        controller.showPopover();
        take();
        controller.quickActionNamed(QString::fromUtf8(row.request));
        EXPECT_EQ(take(), row.events);
        EXPECT_EQ(controller.isPopoverShown(), row.staysOpen);
        EXPECT_TRUE(controller.isRefreshTimerActive());
        controller.closePopover();
        take();
    }

    controller.showPopover();
    take();
    controller.popoverOpenMainApp();
    EXPECT_EQ(take(), (Events{"close", "openMainApp"}));
    controller.showPopover();
    take();
    controller.popoverQuit();
    EXPECT_EQ(take(), (Events{"close", "terminate"}));

    // The context menu's items need no popover.
    controller.openMainApp();
    controller.refreshNow();
    EXPECT_EQ(take(), (Events{"openMainApp", "refresh"}));
}

TEST_F(MenuAgentControllerTest, HungAppQuitAsksFirstAndRefreshesEitherWay) {
    // None found: no warning, a refresh.
    controller.confirmQuitHungApps();
    EXPECT_EQ(take(), (Events{"detect", "refresh"}));
    EXPECT_TRUE(script.prompts.empty());

    script.hung = {{412, "Editor", "T", 10}, {977, "Player", "U", 20}, {1300, "Sync", "T", 30}};
    controller.confirmQuitHungApps();
    EXPECT_EQ(take(), (Events{"detect", "confirm:Quit Apps", "quit:412", "quit:977", "quit:1300", "refresh"}));
    ASSERT_EQ(script.prompts.size(), 1u);
    EXPECT_EQ(script.prompts.front(), menuHungAppPrompt(script.hung));

    script.confirm = false;
    controller.confirmQuitHungApps();
    EXPECT_EQ(take(), (Events{"detect", "confirm:Cancel", "refresh"}));
}

TEST(MenuPopoverPlacementTest, BelowTheIconElseAtThePointerAlwaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize popover(340, 500);
    const struct {
        const char* name;
        QRect icon;
        QPoint cursor;
        QPoint position;
    } cases[] = {
        {"icon in a top panel", {600, 0, 24, 24}, {5, 5}, {441, 28}},
        {"icon at the right edge", {1260, 0, 20, 24}, {5, 5}, {940, 28}},
        {"icon in a bottom panel", {600, 776, 24, 24}, {5, 5}, {441, 272}},
        {"unknown icon: the pointer", {}, {100, 30}, {0, 35}},
        {"unknown icon, pointer low", {}, {700, 790}, {530, 286}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(menuPopoverPosition(row.icon, row.cursor, screen, popover), row.position);
    }
    // A popover taller than the screen starts at its top.
    EXPECT_EQ(menuPopoverPosition({600, 0, 24, 24}, {}, screen, QSize(340, 900)).y(), 0);
}

} // namespace
} // namespace corvane::menu
