#pragma once

// When decorative loops (the drifting glows behind the heroes, the pulsing status dots) may run:
// while the program's window is active, the person used it within the last `settle` time, and
// reduce motion is off. Software rendering redraws the whole window for every frame such a loop
// draws, so an idle window that kept them running would hold processors busy for nothing; at rest
// they stand still and the next input starts them again. Animations of work in progress (a scan,
// a shred) do not ask this rule: they run while the work runs. The same window-in-use test, without
// the reduce-motion switch, tells a live page when it may redraw at its full pace.
//
// Time is given by the caller (a steady clock), so the rule is tested without waiting.

#include <chrono>
#include <optional>

namespace corvane::ui {

class DecorMotionRule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds defaultSettle{4000};

    explicit DecorMotionRule(std::chrono::milliseconds settle = defaultSettle);

    // A key, a press, a wheel turn or a pointer move inside the program's window.
    void noteInput(Clock::time_point now);
    // The window became active (counts as input: the person just came back to it) or inactive.
    void setWindowActive(bool active, Clock::time_point now);
    void setReduceMotion(bool on) { reduceMotion_ = on; }

    bool mayAnimate(Clock::time_point now) const;
    // How long from `now` until `mayAnimate` turns false with no further input; none while it is
    // already false.
    std::optional<std::chrono::milliseconds> settlesIn(Clock::time_point now) const;
    // The window is active and was used within the settle time, whatever reduce motion says; how
    // long from `now` that lasts with no further input, none while it does not hold.
    bool inUse(Clock::time_point now) const { return inUseFor(now).has_value(); }
    std::optional<std::chrono::milliseconds> inUseFor(Clock::time_point now) const;

private:
    std::chrono::milliseconds settle_;
    bool windowActive_ = false;
    bool reduceMotion_ = false;
    std::optional<Clock::time_point> lastInput_;
};

} // namespace corvane::ui
