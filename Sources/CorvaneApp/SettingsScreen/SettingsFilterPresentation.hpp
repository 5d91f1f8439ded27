#pragma once

// The settings blocks built from grids of toggle chips and list editors: the account block, the
// exclusions block (scan scope, cloud providers, four lists) and the menu-bar alerts block. Like
// the rest of the screen's presentation, every text, flag and spoken value is ready to show, and
// every control names the settings key it edits.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneApp/SettingsScreen/SettingsEntryList.hpp"

namespace corvane::app {

// One on/off tile of a chip grid. `symbol` names the chip's own glyph; empty, the chip shows the
// check pair ("checkmark.circle.fill" on, "circle" off) in `glyph`. A click asks the view model for
// `next`: editSetting(key, next) when `rawValue` is empty (a flag of the settings), else
// setSettingMember(key, rawValue, next) (membership of a set; for an exclusion set, membership
// means off).
struct SettingsToggleChip {
    std::string title;
    std::string symbol;
    std::string glyph;
    bool on = false;
    std::string key;
    std::string rawValue;
    bool next = false;
    std::string accessibilityValue; // "On" or "Off"
    std::string accessibilityHint;  // "Toggles <title>."

    bool operator==(const SettingsToggleChip&) const = default;
};

// A threshold row: the stepper's value is whole gigabytes for the two byte thresholds.
struct SettingsThresholdRow {
    std::string key;
    std::string title;
    std::int64_t value = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::string valueText; // "85%", "20 GB"

    bool operator==(const SettingsThresholdRow&) const = default;
};

struct SettingsMenuAlertsBlock {
    std::string eyebrow;
    std::string title;
    std::vector<SettingsToggleChip> monitors;
    std::vector<SettingsToggleChip> alerts;
    std::vector<SettingsThresholdRow> thresholds;

    bool operator==(const SettingsMenuAlertsBlock&) const = default;
};

struct SettingsChipGroup {
    std::string title;
    std::vector<SettingsToggleChip> chips;

    bool operator==(const SettingsChipGroup&) const = default;
};

// One list editor. `entries` are in byte order (an uppercase initial sorts above a lowercase one),
// shared with the list they were taken from rather than copied.
struct SettingsListEditor {
    std::string key; // "excludedPaths"
    std::string title;
    std::string placeholder;
    std::string fieldText;
    bool addEnabled = false; // the field holds more than blanks
    std::string fieldMessage; // why the field's text was not added; shown under the field
    std::string addAccessibilityLabel;
    std::string addAccessibilityHint;
    std::string removeAccessibilityHint; // "Removes this entry from <title>."
    SettingsEntryList entries;

    bool operator==(const SettingsListEditor&) const = default;
};

struct SettingsExclusionsBlock {
    std::string eyebrow;
    std::string title;
    std::string scopeTitle;   // "Scan categories"
    std::string scopeCount;   // "36 of 36 enabled"
    std::string enableAllTitle;
    std::string enableAllLabel;
    std::string enableAllHint;
    std::string essentialsTitle;
    std::string essentialsLabel;
    std::string essentialsHint;
    std::string categoriesTitle; // the disclosure: "Advanced category selection"
    std::string categoriesHint;
    std::vector<SettingsChipGroup> categoryGroups;
    // The categories with no counterpart on this desktop, which are not offered; empty when none.
    std::string unavailableCategoriesNote;
    std::string cloudTitle;   // "Cloud providers"
    std::string cloudCount;   // "4/4 included"
    std::vector<SettingsToggleChip> cloudProviders;
    std::vector<SettingsListEditor> editors;

    bool operator==(const SettingsExclusionsBlock&) const = default;
};

struct SettingsAccountField {
    std::string label;
    std::string property; // the view model's text property the field edits
    bool masked = false;

    bool operator==(const SettingsAccountField&) const = default;
};

struct SettingsAccountBlock {
    std::string eyebrow;
    std::string title;
    std::vector<SettingsAccountField> fields; // Email, Account ID, Backend URL, Authorization code
    std::string signInTitle;
    std::string signInHint;
    std::string deleteTitle;
    std::string deleteHint;
    std::string signOutTitle;
    std::string signOutHint;
    bool signOutEnabled = false;
    // Only a signed-in account's data can be deleted; otherwise the button is off and this says why.
    bool deleteEnabled = false;
    std::string deleteUnavailableReason; // empty while the button is on
    std::string message; // empty: no status line

    bool operator==(const SettingsAccountBlock&) const = default;
};

} // namespace corvane::app
