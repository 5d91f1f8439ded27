#pragma once

// The values a screen-cleaning session publishes: why a lock ended or could not start, the state
// machine's state with its card texts, the configuration fixed for a session's life and the
// snapshot a screen draws from. The session itself is ScreenCleaningSession.hpp.
//
// Reasons encode as their case names. The unavailable reasons carry the permission checklist's
// status, of which only the enumeration is used here (no link to the checklist's evaluation).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningInputEvent.hpp"

namespace corvane {

class CorvaneDistributionPolicy;

enum class ScreenCleaningFinishReason { completed, unlockGesture, hardCapReached, systemDisabledTap, appTerminated };

inline constexpr EnumTable<ScreenCleaningFinishReason, 5> kScreenCleaningFinishReasonNames{{{
    {ScreenCleaningFinishReason::completed, "completed"},
    {ScreenCleaningFinishReason::unlockGesture, "unlockGesture"},
    {ScreenCleaningFinishReason::hardCapReached, "hardCapReached"},
    {ScreenCleaningFinishReason::systemDisabledTap, "systemDisabledTap"},
    {ScreenCleaningFinishReason::appTerminated, "appTerminated"},
}}};

std::string_view toString(ScreenCleaningFinishReason reason);
std::optional<ScreenCleaningFinishReason> parseScreenCleaningFinishReason(std::string_view rawValue);
CORVANE_JSON_ENUM(ScreenCleaningFinishReason, kScreenCleaningFinishReasonNames)

enum class ScreenCleaningUnavailableReason { accessibilityPermissionDenied, eventTapUnavailable };

inline constexpr EnumTable<ScreenCleaningUnavailableReason, 2> kScreenCleaningUnavailableReasonNames{{{
    {ScreenCleaningUnavailableReason::accessibilityPermissionDenied, "accessibilityPermissionDenied"},
    {ScreenCleaningUnavailableReason::eventTapUnavailable, "eventTapUnavailable"},
}}};

std::string_view toString(ScreenCleaningUnavailableReason reason);
std::optional<ScreenCleaningUnavailableReason> parseScreenCleaningUnavailableReason(std::string_view rawValue);
CORVANE_JSON_ENUM(ScreenCleaningUnavailableReason, kScreenCleaningUnavailableReasonNames)

// The card's texts for a lock that could not start.
std::string_view screenCleaningUnavailableTitle(ScreenCleaningUnavailableReason reason,
                                                HomeLayoutKind layout = HomeLayoutKind::macOS);
// Under the freedesktop layout the lock is a grab of the session's input, which no privacy pane
// grants: the texts say what refuses it here (Wayland, or another program's grab).
std::string_view screenCleaningUnavailableMessage(ScreenCleaningUnavailableReason reason,
                                                  HomeLayoutKind layout = HomeLayoutKind::macOS);
std::string_view screenCleaningUnavailableRecovery(ScreenCleaningUnavailableReason reason,
                                                   HomeLayoutKind layout = HomeLayoutKind::macOS);
PermissionReadinessStatus screenCleaningUnavailableReadinessStatus(ScreenCleaningUnavailableReason reason);
std::string_view screenCleaningUnavailableSettingsURL(ScreenCleaningUnavailableReason reason);

// idle, arming, active, finished(reason), unavailable(reason) or cancelled. Built through the
// factories, so a reason is present exactly for its case and == compares case and reason.
struct ScreenCleaningState {
    enum class Case { idle, arming, active, finished, unavailable, cancelled };

    Case value = Case::idle;
    std::optional<ScreenCleaningFinishReason> finishReason;
    std::optional<ScreenCleaningUnavailableReason> unavailableReason;

    static ScreenCleaningState idle() { return {}; }
    static ScreenCleaningState arming() { return {Case::arming, {}, {}}; }
    static ScreenCleaningState active() { return {Case::active, {}, {}}; }
    static ScreenCleaningState finished(ScreenCleaningFinishReason reason) { return {Case::finished, reason, {}}; }
    static ScreenCleaningState unavailable(ScreenCleaningUnavailableReason reason) { return {Case::unavailable, {}, reason}; }
    static ScreenCleaningState cancelled() { return {Case::cancelled, {}, {}}; }

    bool isActive() const { return value == Case::active; }
    bool isRunning() const { return value == Case::arming || value == Case::active; }
    bool isTerminal() const { return value == Case::finished || value == Case::unavailable || value == Case::cancelled; }
    // The card's short label ("Ready", "Input locked", "Unlocked", ...).
    std::string_view statusText() const;
    // "active", "finished(unlockGesture)", ...
    std::string description() const;

    bool operator==(const ScreenCleaningState&) const = default;
};

// Fixed for the life of a session; durations in seconds.
struct ScreenCleaningConfiguration {
    std::vector<double> durationPresets{30, 60, 120};
    double defaultDuration = 60;
    double minimumDuration = 5;
    double hardCap = 120;
    double unlockHoldDuration = 1;
    double tickInterval = 0.1;
    double armingDelay = 0;
    ScreenCleaningEventMask eventMask{ScreenCleaningEventMask::all};
    std::string unlockHint = "Hold the \u2318 Command key for one second to unlock at any time.";

    // The shared default, built once.
    static const ScreenCleaningConfiguration& standard();
    // The default of the layout: the freedesktop one unlocks with the Super key (Qt's Meta).
    static const ScreenCleaningConfiguration& standard(HomeLayoutKind layout);
    // Screen cleaning is offered in every edition.
    static bool isAvailable(const CorvaneDistributionPolicy& policy);

    bool operator==(const ScreenCleaningConfiguration&) const = default;
};

struct ScreenCleaningSnapshot {
    std::uint64_t sequence = 0;  // strictly increasing per session; the first one made is 1
    ScreenCleaningState state;
    double requestedDuration = 0;
    double effectiveDuration = 0;
    double remaining = 0;
    double progress = 0;
    double hardCap = 0;
    std::vector<double> durationPresets;
    std::string unlockHint;
    double unlockHoldDuration = 0;
    double unlockProgress = 0;
    bool accessibilityGranted = false;
    std::string accessibilitySettingsURL;
    std::optional<Date> lastFinishedAt;

    bool isRunning() const { return state.isRunning(); }
    // remaining rounded up to whole seconds as "m:ss" (59.2 gives "1:00", 0.4 gives "0:01").
    std::string remainingText() const;

    // What a screen shows before any session exists: sequence 0, idle, no durations.
    static ScreenCleaningSnapshot initial(const ScreenCleaningConfiguration& configuration, bool accessibilityGranted,
                                          std::string_view accessibilitySettingsURL);

    bool operator==(const ScreenCleaningSnapshot&) const = default;
};

// Where pointer input may still reach the app while locked (its stop control). Called on the
// thread that delivers input while the session's lock is held: thread-safe, fast, and never
// calling back into the session.
class ScreenCleaningPassthroughRegionProviding {
public:
    virtual ~ScreenCleaningPassthroughRegionProviding() = default;
    virtual bool containsPassthroughPoint(const ScreenCleaningPoint& point) const = 0;
};

} // namespace corvane
