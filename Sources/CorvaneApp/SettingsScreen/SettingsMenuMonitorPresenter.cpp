#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {

SettingsMenuMonitorBlock SettingsMenuMonitorPresenter::present(const SettingsInput& input) {
    const auto& s = input.settings;
    SettingsMenuMonitorBlock block;
    block.header = {"Menu bar", "Background monitor"};
    block.rows = {
        settingsToggleRow("menuMonitorEnabled", "Menu-bar monitor", "menubar.rectangle", "sky", s.menuMonitorEnabled),
        settingsToggleRow("menuLaunchAtLoginEnabled", "Launch at login", "power", "sky", s.menuLaunchAtLoginEnabled),
    };
    // Both rows are followed by a hairline: the login item's state closes the card.
    for (auto& row : block.rows) row.dividerAfter = true;
    // The row shows the file on disk as last read, whatever the unsaved switch says.
    const bool matches = input.menuLoginItem.matchesExpectedProgram;
    block.loginItem = {{"palette", matches ? "brand" : "energy"},
                       input.menuLoginItem.message,
                       matches ? SettingsTint{"ink", "secondary"} : SettingsTint{"palette", "energy"}};
    block.refresh = {"Refresh login item", "", "Refresh login item",
                     "Checks whether the Corvane menu-bar monitor is registered as a login item."};
    return block;
}

} // namespace corvane::app
