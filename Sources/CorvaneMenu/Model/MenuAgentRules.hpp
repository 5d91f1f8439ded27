#pragma once

// The agent's decisions that need no window: how often the open popover refreshes, which module a
// quick action opens in the app, and what the hung-app confirmation says.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"
#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"

namespace corvane::menu {

namespace MenuAgentRules {

inline constexpr double defaultRefreshSeconds = 30;
inline constexpr double minimumRefreshSeconds = 5;

// The dashboard's interval, raised to 5 s; 30 s without a dashboard (or without a usable number).
double refreshTimerSeconds(std::optional<double> dashboardInterval);

// reviewSwap: siliconHealth, emptyTrash: clean, reviewMalware: guardModule, updateApps: apps;
// none for the actions that open no module.
std::optional<CorvaneModule> moduleOf(MenuQuickAction action);

} // namespace MenuAgentRules

// The modal warning before unresponsive apps are asked to quit. Enter picks Cancel unless
// `confirmIsDefault`: quitting may lose unsaved work, so a stray key press must not do it.
struct MenuHungAppPrompt {
    std::string title;  // the window's: the product's name
    std::string message;
    std::string informativeText;
    std::string detailedText;  // one "<name> (pid <pid>)" line per app, in detection order
    std::string confirmTitle;
    std::string cancelTitle;
    bool confirmIsDefault = false;
    bool operator==(const MenuHungAppPrompt&) const = default;
};

MenuHungAppPrompt menuHungAppPrompt(const std::vector<HungAppRecord>& records);

} // namespace corvane::menu
