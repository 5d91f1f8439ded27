#pragma once

// Everything the settings screen shows, ready to lay out: every text, flag, tone and spoken value
// of its frame and of the blocks built so far. Built by the settings presenters from the view
// model's published values; the screen binds to it and decides nothing itself. Controls carry the
// settings key (the JSON name of the field) they edit, so the screen hands the wanted value back to
// the view model without knowing the record.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneApp/SettingsScreen/SettingsFilterPresentation.hpp"

namespace corvane::app {

// A theme colour by group and name ("palette" "brand", "ink" "tertiary").
struct SettingsTint {
    std::string group;
    std::string name;

    bool operator==(const SettingsTint&) const = default;
};

struct SettingsButton {
    std::string title;
    std::string symbol; // empty: text only
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const SettingsButton&) const = default;
};

// The eyebrow and title over a block.
struct SettingsBlockHeader {
    std::string eyebrow;
    std::string title;

    bool operator==(const SettingsBlockHeader&) const = default;
};

// A {value, title} entry of a picker.
struct SettingsChoice {
    std::string value;
    std::string title;

    bool operator==(const SettingsChoice&) const = default;
};

struct SettingsPicker {
    std::vector<SettingsChoice> choices;
    // The value shown selected; none of the choices when the stored value is not listed.
    std::string currentValue;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const SettingsPicker&) const = default;
};

// A switch row: symbol on a tinted circle, title, switch. Flipping it asks for `!on` under `key`.
struct SettingsToggleRow {
    std::string key;
    std::string title;
    std::string symbol;
    SettingsTint tint;
    bool on = false;
    std::string accessibilityValue; // "On" or "Off"
    std::string accessibilityHint;  // "Toggles <title>."
    // A hairline follows this row.
    bool dividerAfter = false;

    bool operator==(const SettingsToggleRow&) const = default;
};

struct SettingsStatItem {
    std::string label;
    std::string value;
    std::string detail;
    std::string icon;
    SettingsTint accent;

    bool operator==(const SettingsStatItem&) const = default;
};

struct SettingsFrame {
    std::string eyebrow;
    std::string title;
    std::string summary;
    SettingsButton refresh;
    SettingsButton save;
    std::vector<SettingsStatItem> stats;
    // Blocks that depend on the edition.
    bool showsAccount = false;
    bool showsCloud = false;
    bool showsProtection = false; // the malware scans block and the database block after it

    bool operator==(const SettingsFrame&) const = default;
};

struct SettingsPermissionRow {
    std::string id; // the requirement's raw value
    std::string title;
    std::string symbol;
    SettingsTint symbolColor;
    std::string pillText;
    std::string pillTone;
    std::string pillHint; // the item's message
    bool hasRepair = false;
    SettingsButton repair;
    bool dividerAfter = false;

    bool operator==(const SettingsPermissionRow&) const = default;
};

struct SettingsChecklistBlock {
    SettingsBlockHeader header;
    std::string readyText; // "67% ready"
    SettingsTint readyColor;
    double progress = 100; // 0...100
    std::vector<SettingsPermissionRow> rows;
    std::string repairMessage; // empty: no line

    bool operator==(const SettingsChecklistBlock&) const = default;
};

struct SettingsWelcomeTourBlock {
    SettingsBlockHeader header;
    std::string symbol;
    std::string text;
    SettingsButton button;

    bool operator==(const SettingsWelcomeTourBlock&) const = default;
};

struct SettingsDepthBlock {
    SettingsBlockHeader header;
    std::string symbol;
    std::string label; // the current depth's label
    std::string key;   // "vellScanDepth"
    SettingsPicker picker;

    bool operator==(const SettingsDepthBlock&) const = default;
};

struct SettingsModuleTile {
    std::string module; // raw value, also the tile's accent and icon
    std::string title;
    bool on = false;
    std::string accessibilityLabel; // "Include <title> in scans"
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const SettingsModuleTile&) const = default;
};

struct SettingsModulesBlock {
    SettingsBlockHeader header;
    std::string key; // "enabledModules"
    std::string readOnlyNotice; // empty: no notice
    std::vector<SettingsModuleTile> tiles;

    bool operator==(const SettingsModulesBlock&) const = default;
};

struct SettingsToggleBlock {
    SettingsBlockHeader header;
    std::vector<SettingsToggleRow> rows;

    bool operator==(const SettingsToggleBlock&) const = default;
};

struct SettingsStatusLine {
    SettingsTint dotColor;
    std::string text;
    SettingsTint textColor;

    bool operator==(const SettingsStatusLine&) const = default;
};

struct SettingsStepper {
    std::string key;
    std::int64_t value = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::string label; // "Interval: 24h"
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const SettingsStepper&) const = default;
};

struct SettingsMalwareBlock {
    SettingsBlockHeader header;
    std::string depthTitle;
    std::string depthSymbol;
    std::string depthKey; // "malwareScanDepth"
    SettingsPicker depthPicker;
    // Archive, disk image and background scans; then the real-time monitor on its own.
    std::vector<SettingsToggleRow> toggles;
    SettingsToggleRow realtime;
    SettingsStatusLine realtimeStatus;
    SettingsStepper interval;

    bool operator==(const SettingsMalwareBlock&) const = default;
};

struct SettingsDatabaseRow {
    std::string id; // the card's kind
    std::string title;
    std::string symbol;
    SettingsTint symbolColor;
    std::string pillText;
    std::string pillTone;
    std::string pillHint;
    std::vector<std::string> details; // version, items, issued, [expires], next check
    bool dividerAfter = false;

    bool operator==(const SettingsDatabaseRow&) const = default;
};

struct SettingsDatabaseBlock {
    SettingsBlockHeader header;
    SettingsButton refresh;
    std::vector<SettingsDatabaseRow> rows;

    bool operator==(const SettingsDatabaseBlock&) const = default;
};

struct SettingsMenuMonitorBlock {
    SettingsBlockHeader header;
    std::vector<SettingsToggleRow> rows;
    SettingsStatusLine loginItem;
    SettingsButton refresh;

    bool operator==(const SettingsMenuMonitorBlock&) const = default;
};

struct SettingsSample {
    std::string label;
    std::string value;

    bool operator==(const SettingsSample&) const = default;
};

struct SettingsLanguageBlock {
    SettingsBlockHeader header;
    std::string symbol;
    std::string pickerTitle;
    std::string key; // "preferredLocaleIdentifier"
    SettingsPicker picker;
    std::vector<SettingsSample> samples;

    bool operator==(const SettingsLanguageBlock&) const = default;
};

struct SettingsSaveBlock {
    SettingsButton button;
    std::string caption; // "Large-file threshold: 52.4 MB"
    // The outcome of the last save, shown while not empty; a failure is drawn in the warning tone.
    std::string message;
    SettingsTint messageColor;

    bool operator==(const SettingsSaveBlock&) const = default;
};

struct SettingsPresentation {
    SettingsFrame frame;
    SettingsChecklistBlock checklist;
    SettingsWelcomeTourBlock welcomeTour;
    SettingsDepthBlock depth;
    SettingsModulesBlock modules;
    SettingsToggleBlock privacy;
    SettingsMalwareBlock malware;
    SettingsDatabaseBlock database;
    SettingsMenuMonitorBlock menuMonitor;
    SettingsLanguageBlock language;
    SettingsSaveBlock save;
    // The chip, list and account blocks (SettingsFilterPresentation.hpp); the account block is
    // empty in editions without it.
    SettingsAccountBlock account;
    SettingsExclusionsBlock exclusions;
    SettingsMenuAlertsBlock menuAlerts;

    bool operator==(const SettingsPresentation&) const = default;
};

} // namespace corvane::app
