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

TEST(MenuPopoverPlacementTest, BesideTheIconAtEveryEdgeAndNeverTallerThanTheRoomThere) {
    // A 1366 by 768 screen and a popover whose content asks for 785 points.
    const QRect screen(0, 0, 1366, 768);
    const QSize popover(340, 785);
    const struct {
        const char* name;
        QRect available;
        QRect icon;
        QPoint cursor;
        MenuPopoverPlacement placement;
    } cases[] = {
        {"top panel: below the icon, down to the screen's bottom", {0, 28, 1366, 740}, {1200, 2, 24, 24}, {5, 5},
         {{1026, 30}, 738}},
        {"bottom panel: above the icon", {0, 0, 1366, 740}, {600, 742, 24, 24}, {5, 5}, {{441, 0}, 738}},
        {"left panel: to the right of the icon", {40, 0, 1326, 768}, {8, 372, 24, 24}, {5, 5}, {{40, 0}, 768}},
        {"right panel: to the left of the icon", {0, 0, 1326, 768}, {1334, 372, 24, 24}, {5, 5}, {{986, 0}, 768}},
        {"icon at the left edge, no panel", {}, {0, 400, 24, 24}, {700, 300}, {{28, 0}, 768}},
        {"clicked at the corner (0, 0)", {}, {0, 0, 1, 1}, {700, 300}, {{0, 5}, 763}},
        {"unknown icon: the pointer near the top", {}, {}, {100, 30}, {{0, 35}, 733}},
        {"unknown icon: the pointer mid-screen covers it", {}, {}, {683, 384}, {{513, 0}, 768}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto placement = menuPopoverPlacement(row.icon, row.cursor, screen, row.available, popover);
        EXPECT_EQ(placement.position, row.placement.position);
        EXPECT_EQ(placement.height, row.placement.height);
        const QRect area = row.available.isEmpty() ? screen : row.available;
        EXPECT_TRUE(area.contains(QRect(placement.position, QSize(popover.width(), placement.height))));
    }
    // A popover that fits keeps the height it asks for.
    EXPECT_EQ(menuPopoverPlacement({600, 0, 24, 24}, {}, {0, 0, 1280, 800}, {}, QSize(340, 500)),
              (MenuPopoverPlacement{{441, 28}, 500}));
}

} // namespace
} // namespace corvane::menu
