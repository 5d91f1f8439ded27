/*
 * Turns a session snapshot, the chosen duration and the finish summary into a plain card of
 * strings, flags and numbers, then converts that card into the map QML reads. One switch on the
 * state picks the accent, the tone and the group of controls. What follows the switch is filled in
 * whatever the state is, so the map has the same keys for an idle card as for a locked one. Labels
 * that don't depend on the session are built once per layout and handed out by reference.
 */
#include "CorvaneApp/ScreenCleaning/ScreenCleaningCardPresenter.hpp"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>

#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

namespace {

// Device and key names are looked up in PlatformTerms for the layout, so one sentence serves both
// platforms. Only openSettingsHint needs a whole text per layout, because the freedesktop layout
// has no settings pane to describe.
std::vector<std::pair<std::string, std::string>> screenCleaningTexts(HomeLayoutKind layout) {
    const PlatformTerms terms(layout);
    const std::string devices = "keyboard, " + std::string(terms[PlatformTerm::trackpad]) + " and mouse";
    return {
        {"title", "Screen Cleaning"},
        {"subtitle", "Locks " + devices + " so you can wipe the display."},
        {"duration", "Duration"},
        {"presetHint", "Sets how long keyboard and pointer input stays locked."},
        {"startHint", "Locks " + devices + " so you can clean the display. Hold the " +
                          std::string(terms[PlatformTerm::commandKey]) + " key for one second to unlock early."},
        {"clearResult", "Clear result"},
        {"clearResultAccessibilityLabel", "Clear screen cleaning result"},
        {"clearResultHint", "Resets the card back to its ready state."},
        {"arming", "Locking input\u2026"},
        {"cancel", "Cancel"},
        {"cancelAccessibilityLabel", "Cancel screen cleaning"},
        {"cancelHint", "Stops the session before input is locked."},
        {"activeTitle", "Input locked \u2014 wipe your display now"},
        {"stopNow", "Stop now"},
        {"stopNowAccessibilityLabel", "Stop screen cleaning now"},
        {"stopNowHint", "Releases " + devices + " immediately."},
        {"ringAccessibilityLabel", "Screen cleaning time remaining"},
        {"openSettings", "Open Accessibility settings"},
        {"openSettingsHint", layout == HomeLayoutKind::freedesktop
                                 ? "No settings pane grants the input lock on this computer."
                                 : "Opens System Settings at Privacy & Security, Accessibility."},
        {"recheck", "Recheck"},
        {"recheckAccessibilityLabel", "Recheck Accessibility permission"},
        {"recheckHint", "Reads the Accessibility permission again without leaving Corvane."},
        {"tryAgain", "Try again"},
        {"tryAgainAccessibilityLabel", "Try locking input again"},
        {"tryAgainHint", "Retries the input lock."},
    };
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& ScreenCleaningCardPresenter::fixedTexts(HomeLayoutKind layout) {
    // Both lists are built on the first call, which C++ makes thread-safe for local statics, and
    // live until the program exits, so callers may hold on to the returned reference.
    static const auto macTexts = screenCleaningTexts(HomeLayoutKind::macOS);
    static const auto desktopTexts = screenCleaningTexts(HomeLayoutKind::freedesktop);
    return layout == HomeLayoutKind::freedesktop ? desktopTexts : macTexts;
}

ScreenCleaningCard ScreenCleaningCardPresenter::present(const ScreenCleaningSnapshot& snapshot, double selectedDuration,
                                                        const std::optional<std::string>& finishSummary,
                                                        HomeLayoutKind layout) {
    ScreenCleaningCard card;
    const auto& state = snapshot.state;
    // Set before the switch because the header's accessibility label further down is composed from
    // it.
    card.statusText = std::string(state.statusText());
    switch (state.value) {
    case ScreenCleaningState::Case::idle:
        card.accent = "brand";
        card.statusTone = "neutral";
        card.controls = "setup";
        break;
    case ScreenCleaningState::Case::arming:
        card.accent = "blue";
        card.statusTone = "neutral";
        card.controls = "arming";
        break;
    case ScreenCleaningState::Case::active:
        card.accent = "sky";
        card.statusTone = "brand";
        card.controls = "active";
        break;
    // Both endings return to the setup controls, so a new lock can be started straight away. The
    // cards differ only in their texts: the status text and the finish summary.
    case ScreenCleaningState::Case::finished:
    case ScreenCleaningState::Case::cancelled:
        card.accent = "mint";
        card.statusTone = "soft";
        card.controls = "setup";
        break;
    case ScreenCleaningState::Case::unavailable: {
        card.accent = "warning";
        card.statusTone = "energy";
        card.controls = "permission";
        // An unavailable state that carries no reason is shown as a denied permission, so there is
        // still a reason to look up the title, message and recovery with.
        const auto reason = state.unavailableReason.value_or(ScreenCleaningUnavailableReason::accessibilityPermissionDenied);
        card.permissionTitle = std::string(screenCleaningUnavailableTitle(reason, layout));
        card.permissionMessage = std::string(screenCleaningUnavailableMessage(reason, layout));
        card.permissionRecovery = std::string(screenCleaningUnavailableRecovery(reason, layout));
        // Only this branch sets the flag. In the other states it keeps the struct's default of
        // true, so it has meaning only together with the "permission" controls.
        card.showsOpenSettings = layout != HomeLayoutKind::freedesktop;
        // Trying again is offered only when the event tap could not be set up. A denied
        // permission, including the fallback for a missing reason, leaves it off.
        card.showsTryAgain = reason == ScreenCleaningUnavailableReason::eventTapUnavailable;
        break;
    }
    }
    card.headerAccessibilityLabel = "Screen Cleaning, " + card.statusText;

    // Matches the controller, whose selectDuration ignores a pick while a lock is arming or
    // active.
    card.presetsEnabled = !state.isRunning();
    for (const double seconds : snapshot.durationPresets) {
        ScreenCleaningPreset preset;
        preset.seconds = seconds;
        preset.label = ScreenCleaningController::durationLabel(seconds);
        // Compared with a tolerance because both are doubles: a selection of 60.004 still marks
        // the 60 second preset, while 75 marks neither 60 nor 90. It is fine for no preset to be
        // marked.
        preset.selected = std::abs(seconds - selectedDuration) < 0.01;
        preset.accessibilityLabel = "Cleaning duration " + preset.label;
        card.presets.push_back(std::move(preset));
    }
    const auto hardCap = ScreenCleaningController::durationLabel(snapshot.hardCap);
    card.maxText = "Max " + hardCap;
    card.maxAccessibilityLabel = "Hard safety limit " + hardCap;
    const auto selected = ScreenCleaningController::durationLabel(selectedDuration);
    card.startText = "Start " + selected + " lock";
    card.startAccessibilityLabel = "Start screen cleaning for " + selected;
    // The button depends on whether there is a summary, not on its text; without one the card gets
    // false and an empty string.
    card.showsClearResult = finishSummary.has_value();
    card.summary = finishSummary.value_or("");
    card.unlockHint = snapshot.unlockHint;
    card.unlockSymbol = layout == HomeLayoutKind::freedesktop ? "lock" : "command";
    // A comparison with NaN is false, so an undefined progress hides the indicator.
    card.showsUnlockProgress = snapshot.unlockProgress > 0;
    // Tested for finiteness first because clamp lets NaN through. A progress of 0.25 gives 25, and
    // 1.3 is held at 100.
    card.unlockProgressPercent = std::isfinite(snapshot.unlockProgress) ? std::clamp(snapshot.unlockProgress, 0.0, 1.0) * 100 : 0;
    // Progress counts up while the ring shows what is left: 0.25 elapsed leaves 0.75 of the ring.
    // A value that isn't finite shows the full ring.
    card.ringFraction = std::isfinite(snapshot.progress) ? std::clamp(1 - snapshot.progress, 0.0, 1.0) : 1;
    card.remainingText = snapshot.remainingText();
    return card;
}

// The keys are the names QML looks up at run time, so renaming one here without its QML use isn't
// caught by the C++ compiler. QString::fromStdString reads the strings as UTF-8.
QVariantMap screenCleaningCardVariant(const ScreenCleaningCard& card) {
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    QVariantList presets;
    for (const auto& preset : card.presets) {
        presets.push_back(QVariantMap{{"seconds", preset.seconds},
                                      {"label", text(preset.label)},
                                      {"selected", preset.selected},
                                      {"accessibilityLabel", text(preset.accessibilityLabel)}});
    }
    // QVariantMap sorts by key, so the order of the entries here has no effect.
    return {
        {"accent", text(card.accent)},
        {"statusText", text(card.statusText)},
        {"statusTone", text(card.statusTone)},
        {"headerAccessibilityLabel", text(card.headerAccessibilityLabel)},
        {"controls", text(card.controls)},
        {"presets", presets},
        {"presetsEnabled", card.presetsEnabled},
        {"maxText", text(card.maxText)},
        {"maxAccessibilityLabel", text(card.maxAccessibilityLabel)},
        {"startText", text(card.startText)},
        {"startAccessibilityLabel", text(card.startAccessibilityLabel)},
        {"showsClearResult", card.showsClearResult},
        {"summary", text(card.summary)},
        {"unlockHint", text(card.unlockHint)},
        {"showsUnlockProgress", card.showsUnlockProgress},
        {"unlockProgressPercent", card.unlockProgressPercent},
        {"ringFraction", card.ringFraction},
        {"remainingText", text(card.remainingText)},
        {"permissionTitle", text(card.permissionTitle)},
        {"permissionMessage", text(card.permissionMessage)},
        {"permissionRecovery", text(card.permissionRecovery)},
        {"showsTryAgain", card.showsTryAgain},
        {"showsOpenSettings", card.showsOpenSettings},
        {"unlockSymbol", text(card.unlockSymbol)},
    };
}

} // namespace corvane::app
