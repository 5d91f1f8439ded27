#include "CorvaneMenu/Model/MenuAgentRules.hpp"

#include <cmath>

namespace corvane::menu {

namespace MenuAgentRules {

double refreshTimerSeconds(std::optional<double> dashboardInterval) {
    if (!dashboardInterval || !std::isfinite(*dashboardInterval)) return defaultRefreshSeconds;
    return *dashboardInterval <= minimumRefreshSeconds ? minimumRefreshSeconds : *dashboardInterval;
}

std::optional<CorvaneModule> moduleOf(MenuQuickAction action) {
    switch (action) {
    case MenuQuickAction::reviewSwap: return CorvaneModule::siliconHealth;
    case MenuQuickAction::emptyTrash: return CorvaneModule::clean;
    case MenuQuickAction::reviewMalware: return CorvaneModule::guardModule;
    case MenuQuickAction::updateApps: return CorvaneModule::apps;
    case MenuQuickAction::scan:
    case MenuQuickAction::quitHungApps:
    case MenuQuickAction::openCorvane: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace MenuAgentRules

MenuHungAppPrompt menuHungAppPrompt(const std::vector<HungAppRecord>& records) {
    MenuHungAppPrompt prompt;
    prompt.title = "Corvane";
    prompt.message = "Quit Unresponsive Apps?";
    prompt.informativeText = "Corvane found " + std::to_string(records.size()) +
                             " unresponsive app(s). It will send a standard quit request, but unsaved work may "
                             "still be lost.";
    for (const auto& record : records) {
        if (!prompt.detailedText.empty()) prompt.detailedText += '\n';
        prompt.detailedText += record.name + " (pid " + std::to_string(record.pid) + ")";
    }
    prompt.confirmTitle = "Quit Apps";
    prompt.cancelTitle = "Cancel";
    return prompt;
}

} // namespace corvane::menu
