#pragma once

// Builds the settings screen from the view model's published values: one input value in, one
// presentation out, nothing kept between calls. Each block has its presenter, a pure function of
// the same input; SettingsScreenPresenter puts them together. The view model fills the input
// whenever one of the values it holds is published, so a redraw only reads the presentation.
//
// Dates and sizes go through LocaleFormatters for the resolved preferred locale of the settings
// copy, so a pick in the language block reformats them before any save.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/SettingsScreen/SettingsPresentation.hpp"
#include "CorvaneCore/Backend/AccountRecord.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

namespace corvane::app {

struct SettingsInput {
    // The view model's settings copy, edits included.
    CorvaneSettings settings;
    CorvaneDistributionPolicy policy;
    // The words for this desktop's services in the module summaries.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    PermissionReadinessReport permissionReport;
    // The primary action title of each checklist item's repair plan, asked of the view model.
    std::map<PermissionRequirementID, std::string> repairActionTitles;
    std::string permissionRepairMessage;
    std::vector<DatabaseStatusCard> databaseStatusCards;
    RealtimeProtectionSnapshot realtimeProtection;
    MenuLoginItemState menuLoginItem;
    std::string settingsSaveMessage;
    // The moment of the build: the "Date" sample.
    Date now{};
    // What the formatters take from the machine (time zone, digits); empty: the process's own.
    FormattingEnvironment formatting;
    // The exclusions block's four half-typed entries and the account block's values.
    std::string newExcludedPath;
    // Why the typed excluded path was not added, shown under its field.
    std::string excludedPathProblem;
    std::string newExcludedAppBundleIdentifier;
    std::string newIgnoredCandidateKey;
    std::string newIgnoredGroupKey;
    std::optional<AccountRecord> accountSnapshot;
    std::string accountMessage;
};

struct SettingsFramePresenter {
    static SettingsFrame present(const SettingsInput& input);
};
struct SettingsChecklistPresenter {
    static SettingsChecklistBlock present(const SettingsInput& input);
    static SettingsWelcomeTourBlock welcomeTour();
};
struct SettingsScopePresenter {
    static SettingsDepthBlock depth(const SettingsInput& input);
    static SettingsModulesBlock modules(const SettingsInput& input);
};
struct SettingsPrivacyPresenter {
    static SettingsToggleBlock present(const SettingsInput& input);
};
struct SettingsProtectionPresenter {
    static SettingsMalwareBlock malware(const SettingsInput& input);
    static SettingsDatabaseBlock database(const SettingsInput& input);
};
struct SettingsMenuMonitorPresenter {
    static SettingsMenuMonitorBlock present(const SettingsInput& input);
};
struct SettingsLanguagePresenter {
    static SettingsLanguageBlock language(const SettingsInput& input);
    static SettingsSaveBlock save(const SettingsInput& input);
};
struct SettingsMenuAlertsPresenter {
    static SettingsMenuAlertsBlock present(const SettingsInput& input);
};
struct SettingsExclusionsPresenter {
    // The four lists are taken from `input.settings`.
    static SettingsExclusionsBlock present(const SettingsInput& input);
    // Over lists already taken from `input.settings` (kept up by SettingsExclusionLists::follow),
    // which the editors share instead of copying.
    static SettingsExclusionsBlock present(const SettingsInput& input, const SettingsExclusionLists& lists);
};
struct SettingsAccountPresenter {
    static SettingsAccountBlock present(const SettingsInput& input);
};
struct SettingsScreenPresenter {
    static SettingsPresentation present(const SettingsInput& input);
    // The same, the exclusion lists shared as SettingsExclusionsPresenter's second form shares them.
    static SettingsPresentation present(const SettingsInput& input, const SettingsExclusionLists& lists);
};

// A status name in lower camel case as words: a space before every capital but the first
// character, then the first character capitalised and the rest lower-cased ("needsAction" ->
// "Needs action", "URL" -> "U r l"). ASCII letters only; other bytes are kept as they are.
std::string displayLabel(std::string_view rawValue);

// The switch row shared by the privacy, malware and menu-bar blocks.
SettingsToggleRow settingsToggleRow(std::string key, std::string title, std::string symbol, std::string tint, bool on);

// A chip over a flag (`rawValue` empty) or over membership of `rawValue` in the set under `key`;
// `memberMeansOn` false for an exclusion set, where a member's chip is off.
SettingsToggleChip settingsToggleChip(std::string title, std::string symbol, bool on, std::string key,
                                      std::string rawValue, bool memberMeansOn);

// The two byte thresholds are shown, stepped and stored in whole gigabytes (decimal, as every size
// here is shown): below one reads as 1, else rounded down; a step stores exactly N x 10^9 bytes.
inline constexpr std::int64_t kGigabyte = 1'000'000'000;
std::int64_t gigabytesShown(std::int64_t bytes);

// The six threshold rows of the menu alerts block, in their order, with their ranges.
struct MenuThresholdSpec {
    const char* key;
    const char* title;
    std::int64_t CorvaneSettings::*field;
    std::int64_t minimum;
    std::int64_t maximum;
    bool gigabytes;
};
const std::array<MenuThresholdSpec, 6>& menuThresholdSpecs();

// The scan categories in their eight named groups, each of the 36 kinds once, and the 23 kinds
// "Essentials" selects.
struct SettingsCategoryGroup {
    std::string title;
    std::vector<CandidateKind> kinds;
};
const std::vector<SettingsCategoryGroup>& settingsCategoryGroups();
const std::set<CandidateKind>& essentialScanCategories();

// The formatters of the settings' preferred locale, resolved.
LocaleFormatters settingsFormatters(const SettingsInput& input);

} // namespace corvane::app
