#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane::app {

std::string displayLabel(std::string_view rawValue) {
    std::string spaced;
    spaced.reserve(rawValue.size() * 2);
    for (const char c : rawValue) {
        if (c >= 'A' && c <= 'Z' && !spaced.empty()) spaced += ' ';
        spaced += c;
    }
    for (std::size_t i = 0; i < spaced.size(); ++i) {
        char& c = spaced[i];
        if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return spaced;
}

SettingsToggleRow settingsToggleRow(std::string key, std::string title, std::string symbol, std::string tint, bool on) {
    SettingsToggleRow row;
    row.key = std::move(key);
    row.accessibilityHint = "Toggles " + title + ".";
    row.title = std::move(title);
    row.symbol = std::move(symbol);
    row.tint = {"palette", std::move(tint)};
    row.on = on;
    row.accessibilityValue = on ? "On" : "Off";
    return row;
}

LocaleFormatters settingsFormatters(const SettingsInput& input) {
    return LocaleFormatters(CorvaneLocaleCatalog::resolvedIdentifier(input.settings.preferredLocaleIdentifier),
                            input.formatting);
}

SettingsPresentation SettingsScreenPresenter::present(const SettingsInput& input) {
    return present(input, SettingsExclusionLists::of(input.settings));
}

SettingsPresentation SettingsScreenPresenter::present(const SettingsInput& input, const SettingsExclusionLists& lists) {
    SettingsPresentation p;
    p.frame = SettingsFramePresenter::present(input);
    p.checklist = SettingsChecklistPresenter::present(input);
    p.welcomeTour = SettingsChecklistPresenter::welcomeTour();
    p.depth = SettingsScopePresenter::depth(input);
    p.modules = SettingsScopePresenter::modules(input);
    p.privacy = SettingsPrivacyPresenter::present(input);
    if (p.frame.showsProtection) {
        p.malware = SettingsProtectionPresenter::malware(input);
        p.database = SettingsProtectionPresenter::database(input);
    }
    p.menuMonitor = SettingsMenuMonitorPresenter::present(input);
    p.language = SettingsLanguagePresenter::language(input);
    p.save = SettingsLanguagePresenter::save(input);
    if (p.frame.showsAccount) p.account = SettingsAccountPresenter::present(input);
    p.exclusions = SettingsExclusionsPresenter::present(input, lists);
    p.menuAlerts = SettingsMenuAlertsPresenter::present(input);
    return p;
}

} // namespace corvane::app
