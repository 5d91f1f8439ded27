#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

SettingsMenuMonitorBlock SettingsMenuMonitorPresenter::present(const SettingsInput& input) {
    const auto& s = input.settings;
    SettingsMenuMonitorBlock block;
    const PlatformTerms terms(input.layout);
    const std::string menuBar(terms[PlatformTerm::menuBar]);
    const std::string loginItem(terms[PlatformTerm::loginItem]);
    block.header = {input.layout == HomeLayoutKind::freedesktop ? "Tray" : "Menu bar", "Background monitor"};
    block.rows = {
        settingsToggleRow("menuMonitorEnabled", std::string(terms[PlatformTerm::menuBarAtSentenceStart]) + " monitor",
                          "menubar.rectangle", "sky", s.menuMonitorEnabled),
        settingsToggleRow("menuLaunchAtLoginEnabled", "Launch at login", "power", "sky", s.menuLaunchAtLoginEnabled),
    };
    // Both rows are followed by a hairline: the login item's state closes the card.
    for (auto& row : block.rows) row.dividerAfter = true;
    // The row shows the file on disk as last read, whatever the unsaved switch says.
    const bool matches = input.menuLoginItem.matchesExpectedProgram;
    block.loginItem = {{"palette", matches ? "brand" : "energy"},
                       input.menuLoginItem.message,
                       matches ? SettingsTint{"ink", "secondary"} : SettingsTint{"palette", "energy"}};
    block.refresh = {"Refresh " + loginItem, "", "Refresh " + loginItem,
                     "Checks whether the Corvane " + menuBar + " monitor is registered as a " + loginItem + "."};
    return block;
}

} // namespace corvane::app
