#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane::app {

namespace {

// The size sample: one fixed count, so only the locale changes what it shows.
constexpr std::int64_t kLanguageSampleBytes = 1'234'567'890;
// The view model's words for a save that wrote the file.
constexpr std::string_view kLanguageSavedMessage = "Settings saved.";

} // namespace

SettingsLanguageBlock SettingsLanguagePresenter::language(const SettingsInput& input) {
    const auto resolved = CorvaneLocaleCatalog::resolvedIdentifier(input.settings.preferredLocaleIdentifier);
    const auto option = CorvaneLocaleCatalog::option(input.settings.preferredLocaleIdentifier);
    const auto formatters = settingsFormatters(input);
    SettingsLanguageBlock block;
    block.header = {"Locale", "Language & region"};
    block.symbol = "globe";
    block.pickerTitle = "Display locale";
    block.key = "preferredLocaleIdentifier";
    for (const auto& entry : CorvaneLocaleCatalog::supportedOptions()) {
        block.picker.choices.push_back({entry.identifier, entry.displayName});
    }
    // An identifier the catalogue does not list selects no entry.
    block.picker.currentValue = resolved;
    block.picker.accessibilityLabel = "Display locale";
    block.picker.accessibilityValue = option.displayName;
    block.samples = {{"Locale", option.nativeDisplayName},
                     {"Date", formatters.date(input.now)},
                     {"Size", formatters.fileSize(kLanguageSampleBytes)}};
    return block;
}

SettingsSaveBlock SettingsLanguagePresenter::save(const SettingsInput& input) {
    SettingsSaveBlock block;
    block.button = {"Save settings", "", "Save settings", "Saves the current Corvane settings."};
    block.caption = "Large-file threshold: " + settingsFormatters(input).fileSize(input.settings.largeFileThresholdBytes);
    block.message = input.settingsSaveMessage;
    block.messageColor = block.message == kLanguageSavedMessage ? SettingsTint{"ink", "secondary"}
                                                                : SettingsTint{"palette", "energy"};
    return block;
}

} // namespace corvane::app
