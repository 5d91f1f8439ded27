#include "CorvaneUI/Tokens/DecorMotionRule.hpp"

namespace corvane::ui {

DecorMotionRule::DecorMotionRule(std::chrono::milliseconds settle)
    : settle_(settle < std::chrono::milliseconds::zero() ? std::chrono::milliseconds::zero() : settle) {}

void DecorMotionRule::noteInput(Clock::time_point now) {
    // Input reaches an inactive window too (a pointer passing over it): it does not wake the decor.
    if (windowActive_) lastInput_ = now;
}

void DecorMotionRule::setWindowActive(bool active, Clock::time_point now) {
    if (active && !windowActive_) lastInput_ = now;
    windowActive_ = active;
    if (!active) lastInput_.reset();
}

bool DecorMotionRule::mayAnimate(Clock::time_point now) const {
    return settlesIn(now).has_value();
}

std::optional<std::chrono::milliseconds> DecorMotionRule::settlesIn(Clock::time_point now) const {
    if (reduceMotion_) return std::nullopt;
    return inUseFor(now);
}

std::optional<std::chrono::milliseconds> DecorMotionRule::inUseFor(Clock::time_point now) const {
    if (!windowActive_ || !lastInput_) return std::nullopt;
    // A clock that stepped back reads as input just now.
    const auto since = now < *lastInput_ ? Clock::duration::zero() : now - *lastInput_;
    if (since >= settle_) return std::nullopt;
    return std::chrono::ceil<std::chrono::milliseconds>(settle_ - since);
}

} // namespace corvane::ui
