#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane::app {

SettingsDepthBlock SettingsScopePresenter::depth(const SettingsInput& input) {
    const VellScanDepth current = input.settings.vellScanDepth;
    SettingsDepthBlock block;
    block.header = {"Scope", "VellScan depth"};
    block.symbol = "speedometer";
    block.label = std::string(title(current));
    block.key = "vellScanDepth";
    for (const auto depth : allVellScanDepths()) {
        block.picker.choices.push_back({std::string(toString(depth)), std::string(title(depth))});
    }
    block.picker.currentValue = std::string(toString(current));
    block.picker.accessibilityLabel = "VellScan depth";
    block.picker.accessibilityValue = block.label;
    block.picker.accessibilityHint = "Choose how much time and disk coverage VellScan should use. " +
                                     vellScanDepthSummary(current, input.policy) + " " +
                                     vellScanDepthCoverageNote(current);
    return block;
}

SettingsModulesBlock SettingsScopePresenter::modules(const SettingsInput& input) {
    SettingsModulesBlock block;
    block.header = {"Scope", "Scan modules"};
    block.key = "enabledModules";
    if (input.policy.isAppStoreFreeEdition()) {
        block.readOnlyNotice = "Read-only edition \u2014 broad cleanup ships in the Direct edition.";
    }
    for (const auto module : input.policy.exposedCareModules()) {
        const std::string name(title(module, input.policy));
        SettingsModuleTile tile;
        tile.module = std::string(toString(module));
        tile.title = name;
        tile.on = input.settings.enabledModules.count(module) > 0;
        tile.accessibilityLabel = "Include " + name + " in scans";
        tile.accessibilityValue = tile.on ? "On" : "Off";
        tile.accessibilityHint = "Toggles whether " + name + " runs during VellScan and module scans. " +
                                 std::string(shortSummary(module, input.policy, input.layout));
        block.tiles.push_back(std::move(tile));
    }
    return block;
}

} // namespace corvane::app
