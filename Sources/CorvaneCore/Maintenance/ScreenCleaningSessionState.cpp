/*
 * Turns the session's states and reasons into the fixed words a screen shows, and supplies the
 * standard settings, the time-left text and the snapshot used before a session exists. Nothing
 * here changes after it is built: texts are chosen by reason and, where the wording differs, by
 * desktop layout, and the standard configurations are made once and shared. A value outside an
 * enumeration falls past its switch and yields an empty text.
 */
#include "CorvaneCore/Maintenance/ScreenCleaningSessionState.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvaneCore/Maintenance/ScreenCleaningServices.hpp"

namespace corvane {

// The same name table feeds the JSON encoding, so renaming an entry also changes what is encoded
// and what parses.
std::string_view toString(ScreenCleaningFinishReason reason) { return kScreenCleaningFinishReasonNames.name(reason); }

std::optional<ScreenCleaningFinishReason> parseScreenCleaningFinishReason(std::string_view rawValue) {
    return kScreenCleaningFinishReasonNames.parse(rawValue);
}

std::string_view toString(ScreenCleaningUnavailableReason reason) {
    return kScreenCleaningUnavailableReasonNames.name(reason);
}

std::optional<ScreenCleaningUnavailableReason> parseScreenCleaningUnavailableReason(std::string_view rawValue) {
    return kScreenCleaningUnavailableReasonNames.parse(rawValue);
}

// Only the permission title differs under freedesktop; the other reason goes on to the shared
// switch, so both layouts say "Input lock unavailable".
std::string_view screenCleaningUnavailableTitle(ScreenCleaningUnavailableReason reason, HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::freedesktop && reason == ScreenCleaningUnavailableReason::accessibilityPermissionDenied) {
        return "Input lock not allowed";
    }
    switch (reason) {
    case ScreenCleaningUnavailableReason::accessibilityPermissionDenied: return "Accessibility permission required";
    case ScreenCleaningUnavailableReason::eventTapUnavailable: return "Input lock unavailable";
    }
    return {};
}

std::string_view screenCleaningUnavailableMessage(ScreenCleaningUnavailableReason reason, HomeLayoutKind layout) {
    // Under freedesktop anything but a permission refusal gets the text about a refused grab, so a
    // reason added later would land there unnoticed.
    if (layout == HomeLayoutKind::freedesktop) {
        return reason == ScreenCleaningUnavailableReason::accessibilityPermissionDenied
                   ? "This desktop session does not let Corvane lock keyboard and pointer input."
                   : "This desktop session refused to lock keyboard and pointer input: a Wayland session lets no "
                     "program grab them, and another program may be holding them.";
    }
    switch (reason) {
    case ScreenCleaningUnavailableReason::accessibilityPermissionDenied:
        return "Screen Cleaning Mode locks keyboard and pointer input through a user-session event tap, which macOS "
               "only allows after you grant Accessibility access.";
    case ScreenCleaningUnavailableReason::eventTapUnavailable:
        return "macOS refused to create the input tap. Re-grant Accessibility access for Corvane, then try again.";
    }
    return {};
}

std::string_view screenCleaningUnavailableRecovery(ScreenCleaningUnavailableReason reason, HomeLayoutKind layout) {
    // The advice under freedesktop is the same for both reasons, since reason is not consulted on
    // this path.
    if (layout == HomeLayoutKind::freedesktop) {
        return "Close the program that holds the keyboard, or sign in to an X11 session, then try again.";
    }
    switch (reason) {
    case ScreenCleaningUnavailableReason::accessibilityPermissionDenied:
        return "Open System Settings \u2192 Privacy & Security \u2192 Accessibility and enable Corvane.";
    case ScreenCleaningUnavailableReason::eventTapUnavailable:
        return "Remove Corvane from the Accessibility list, add it again, then restart the app.";
    }
    return {};
}

PermissionReadinessStatus screenCleaningUnavailableReadinessStatus(ScreenCleaningUnavailableReason reason) {
    return reason == ScreenCleaningUnavailableReason::accessibilityPermissionDenied ? PermissionReadinessStatus::needsAction
                                                                                    : PermissionReadinessStatus::unavailable;
}

std::string_view screenCleaningUnavailableSettingsURL(ScreenCleaningUnavailableReason) {
    return SystemAccessibilityPermissionProvider::settingsURL;
}

std::string_view ScreenCleaningState::statusText() const {
    switch (value) {
    case Case::idle: return "Ready";
    case Case::arming: return "Locking input";
    case Case::active: return "Input locked";
    case Case::cancelled: return "Stopped";
    case Case::unavailable: return "Permission needed";
    case Case::finished:
        // A finished state made without the factory may lack a reason and then reads as completed.
        switch (finishReason.value_or(ScreenCleaningFinishReason::completed)) {
        case ScreenCleaningFinishReason::completed: return "Finished";
        case ScreenCleaningFinishReason::unlockGesture: return "Unlocked";
        case ScreenCleaningFinishReason::hardCapReached: return "Time limit reached";
        case ScreenCleaningFinishReason::systemDisabledTap: return "Released by macOS";
        case ScreenCleaningFinishReason::appTerminated: return "Released on quit";
        }
    }
    return {};
}

std::string ScreenCleaningState::description() const {
    switch (value) {
    case Case::idle: return "idle";
    case Case::arming: return "arming";
    case Case::active: return "active";
    case Case::cancelled: return "cancelled";
    case Case::finished:
        return "finished(" + std::string(toString(finishReason.value_or(ScreenCleaningFinishReason::completed))) + ")";
    case Case::unavailable:
        // The name is copied into a std::string because a literal and a string_view cannot be
        // joined with +. An absent reason reads as eventTapUnavailable.
        return "unavailable(" +
               std::string(toString(unavailableReason.value_or(ScreenCleaningUnavailableReason::eventTapUnavailable))) + ")";
    }
    return {};
}

const ScreenCleaningConfiguration& ScreenCleaningConfiguration::standard() {
    // A function-local static is built on first use, thread-safely, and lives to the end of the
    // program, so callers may keep the reference.
    static const ScreenCleaningConfiguration configuration;
    return configuration;
}

const ScreenCleaningConfiguration& ScreenCleaningConfiguration::standard(HomeLayoutKind layout) {
    // A copy of the defaults with only the hint changed. The session tests the command modifier
    // under either layout, so this text does not alter which key unlocks.
    static const ScreenCleaningConfiguration desktop = [] {
        ScreenCleaningConfiguration configuration;
        configuration.unlockHint = "Hold the Super key for one second to unlock at any time.";
        return configuration;
    }();
    return layout == HomeLayoutKind::freedesktop ? desktop : standard();
}

bool ScreenCleaningConfiguration::isAvailable(const CorvaneDistributionPolicy&) { return true; }

// For example, 61.2 rounds up to 62 and prints 1:02, -3 prints 0:00, and infinity is held to
// 59,999,999 seconds, which prints 999999:59. That bound also keeps the value inside a 32-bit long
// and the text well inside the buffer.
std::string ScreenCleaningSnapshot::remainingText() const {
    // Clamped before the conversion: a NaN or an absurd value reads as 0:00 or the largest count.
    const double seconds = std::isnan(remaining) ? 0 : std::clamp(std::ceil(remaining), 0.0, 59'999'999.0);
    const auto whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The sequence stays 0, so a session's first snapshot, numbered 1, outranks this one for a
// listener that keeps the highest number. The remaining time is 0 as well, so remainingText gives
// 0:00.
ScreenCleaningSnapshot ScreenCleaningSnapshot::initial(const ScreenCleaningConfiguration& configuration,
                                                       bool accessibilityGranted, std::string_view accessibilitySettingsURL) {
    ScreenCleaningSnapshot snapshot;
    snapshot.hardCap = configuration.hardCap;
    snapshot.durationPresets = configuration.durationPresets;
    snapshot.unlockHint = configuration.unlockHint;
    snapshot.unlockHoldDuration = configuration.unlockHoldDuration;
    snapshot.accessibilityGranted = accessibilityGranted;
    snapshot.accessibilitySettingsURL = std::string(accessibilitySettingsURL);
    return snapshot;
}

} // namespace corvane
