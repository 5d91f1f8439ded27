#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneCore/Foundation/PlatformAvailability.hpp"

namespace corvane::app {

namespace {

struct ProtectionFreshnessLook {
    const char* tone;
    const char* color;
};

ProtectionFreshnessLook protectionFreshnessLook(DatabaseFreshnessStatus status) {
    switch (status) {
    case DatabaseFreshnessStatus::current: return {"brand", "brand"};
    case DatabaseFreshnessStatus::stale: return {"energy", "amber"};
    case DatabaseFreshnessStatus::expired:
    case DatabaseFreshnessStatus::missing: return {"danger", "danger"};
    }
    return {"danger", "danger"};
}

} // namespace

SettingsMalwareBlock SettingsProtectionPresenter::malware(const SettingsInput& input) {
    const auto& s = input.settings;
    SettingsMalwareBlock block;
    block.header = {"Protection", "Malware scans"};
    block.depthTitle = "Scan depth";
    block.depthSymbol = "shield.lefthalf.filled";
    block.depthKey = "malwareScanDepth";
    for (const auto depth : allMalwareScanDepths()) {
        block.depthPicker.choices.push_back({std::string(toString(depth)), std::string(title(depth))});
    }
    block.depthPicker.currentValue = std::string(toString(s.malwareScanDepth));
    block.depthPicker.accessibilityLabel = "Malware scan depth";
    block.depthPicker.accessibilityValue = std::string(title(s.malwareScanDepth));
    block.depthPicker.accessibilityHint = "Choose how deeply Corvane scans for malware.";

    block.toggles.push_back(settingsToggleRow("malwareArchiveScanningEnabled", "Archive scans", "doc.zipper", "danger",
                                              s.malwareArchiveScanningEnabled));
    // Disk images are never opened on a desktop without them: no switch that switches nothing.
    if (diskImageScanningHasCounterpart(input.layout)) {
        block.toggles.push_back(settingsToggleRow("malwareDiskImageScanningEnabled", "DMG scans", "opticaldiscdrive",
                                                  "danger", s.malwareDiskImageScanningEnabled));
    }
    block.toggles.push_back(settingsToggleRow("malwareBackgroundScanEnabled", "Background scans", "timer", "danger",
                                              s.malwareBackgroundScanEnabled));
    for (auto& row : block.toggles) row.dividerAfter = true;
    block.realtime = settingsToggleRow("malwareRealtimeMonitorEnabled", "Real-time monitor",
                                       "dot.radiowaves.left.and.right", "danger", s.malwareRealtimeMonitorEnabled);

    const bool watching = input.realtimeProtection.isWatching();
    block.realtimeStatus = {watching ? SettingsTint{"palette", "brand"} : SettingsTint{"ink", "tertiary"},
                            input.realtimeProtection.explanation,
                            {"ink", watching ? "secondary" : "tertiary"}};

    const auto hours = std::to_string(s.malwareBackgroundScanIntervalHours);
    block.interval = {"malwareBackgroundScanIntervalHours", s.malwareBackgroundScanIntervalHours, 1, 168,
                      "Interval: " + hours + "h", "Background scan interval", hours + " hours"};
    return block;
}

SettingsDatabaseBlock SettingsProtectionPresenter::database(const SettingsInput& input) {
    SettingsDatabaseBlock block;
    block.header = {"Database", "Rules & signatures"};
    block.refresh = {"Refresh", "", "Refresh protection database status",
                     "Checks the freshness of safety rules and malware signatures."};
    const auto formatters = settingsFormatters(input);
    const auto& cards = input.databaseStatusCards;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto& card = cards[i];
        const auto look = protectionFreshnessLook(card.freshness.status);
        SettingsDatabaseRow row;
        row.id = std::string(toString(card.id));
        row.title = card.title;
        row.symbol = card.id == DatabaseStatusKind::malwareSignatures ? "shield.lefthalf.filled" : "checkmark.shield";
        row.symbolColor = {"palette", look.color};
        row.pillText = displayLabel(toString(card.freshness.status));
        row.pillTone = look.tone;
        row.pillHint = card.freshness.message;
        row.details.push_back("v" + card.version);
        row.details.push_back(std::to_string(card.itemCount) + " items");
        row.details.push_back("Issued " + formatters.dateOnly(card.issuedAt));
        if (card.expiresAt) row.details.push_back("Expires " + formatters.dateOnly(*card.expiresAt));
        row.details.push_back(card.nextAutomaticCheckAt ? "Next " + formatters.date(*card.nextAutomaticCheckAt)
                                                        : "Auto-updates off");
        row.dividerAfter = i + 1 < cards.size();
        block.rows.push_back(std::move(row));
    }
    return block;
}

} // namespace corvane::app
