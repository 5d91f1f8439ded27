#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {

SettingsToggleBlock SettingsPrivacyPresenter::present(const SettingsInput& input) {
    const auto& s = input.settings;
    SettingsToggleBlock block;
    block.header = {"Privacy", "What Corvane sends"};
    block.rows = {
        settingsToggleRow("telemetryOptIn", "Telemetry opt-in", "antenna.radiowaves.left.and.right", "violet",
                          s.telemetryOptIn),
        settingsToggleRow("diagnosticsOptIn", "Support diagnostics opt-in", "stethoscope", "sky", s.diagnosticsOptIn),
        settingsToggleRow("communicationsOptIn", "Product communications", "envelope", "sky", s.communicationsOptIn),
        settingsToggleRow("notificationsEnabled", "Notifications", "bell", "amber", s.notificationsEnabled),
        settingsToggleRow("automaticUpdatesEnabled", "Automatic Corvane updates", "arrow.triangle.2.circlepath",
                          "brand", s.automaticUpdatesEnabled),
    };
    if (input.policy.enablesMalwareScanner()) {
        block.rows.push_back(settingsToggleRow("mailAttachmentScanningEnabled", "Mail attachment scans",
                                               "doc.text.magnifyingglass", "danger", s.mailAttachmentScanningEnabled));
    }
    for (std::size_t i = 0; i + 1 < block.rows.size(); ++i) block.rows[i].dividerAfter = true;
    return block;
}

} // namespace corvane::app
