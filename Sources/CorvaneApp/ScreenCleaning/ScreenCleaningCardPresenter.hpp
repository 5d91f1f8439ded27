#pragma once

// The Screen Cleaning card from the published snapshot, the selected duration and the finish
// summary: accent, status pill, which controls show (setup, arming, active, permission), the
// duration presets, the Start text, the countdown ring and the permission texts.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Maintenance/ScreenCleaningSessionState.hpp"

namespace corvane::app {

struct ScreenCleaningPreset {
    double seconds = 0;
    std::string label;
    bool selected = false;
    std::string accessibilityLabel;
    bool operator==(const ScreenCleaningPreset&) const = default;
};

struct ScreenCleaningCard {
    std::string accent;      // palette token
    std::string statusText;
    std::string statusTone;  // pill tone
    std::string headerAccessibilityLabel;
    std::string controls;    // "setup", "arming", "active" or "permission"

    std::vector<ScreenCleaningPreset> presets;
    bool presetsEnabled = true;
    std::string maxText;
    std::string maxAccessibilityLabel;
    std::string startText;
    std::string startAccessibilityLabel;
    bool showsClearResult = false;
    std::string summary;
    std::string unlockHint;
    bool showsUnlockProgress = false;
    double unlockProgressPercent = 0;

    double ringFraction = 0;  // the remaining share of the lock, 0...1
    std::string remainingText;

    std::string permissionTitle;
    std::string permissionMessage;
    std::string permissionRecovery;
    bool showsTryAgain = false;
    // Only the Mac has a settings pane that grants the lock; elsewhere no such button is offered.
    bool showsOpenSettings = true;
    // Beside the unlock hint: the Command key's symbol on the Mac, a lock where Super unlocks.
    std::string unlockSymbol = "command";
};

class ScreenCleaningCardPresenter {
public:
    // The freedesktop layout names the Super key and no settings pane.
    static const std::vector<std::pair<std::string, std::string>>& fixedTexts(HomeLayoutKind layout = HomeLayoutKind::macOS);
    static ScreenCleaningCard present(const ScreenCleaningSnapshot& snapshot, double selectedDuration,
                                      const std::optional<std::string>& finishSummary,
                                      HomeLayoutKind layout = HomeLayoutKind::macOS);
};

} // namespace corvane::app
