// When decorative loops may run: only while the window is active, within the settle time after
// the last input, and never under reduce motion; the time left is what the settle timer waits.
// The window in use is the same test without reduce motion.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CorvaneUI/Tokens/DecorMotionRule.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;
using Clock = DecorMotionRule::Clock;

// One event in a scripted timeline, with the reading expected straight after it.
struct DecorStep {
    enum Kind { input, activate, deactivate, reduceMotion, allowMotion, look } kind;
    // Offset from the start of the case, not from the previous step.
    std::chrono::milliseconds at;
    // What `settlesIn` reads right after the step; none: the decor stands still.
    std::optional<std::chrono::milliseconds> left;
};

struct DecorCase {
    // Also becomes part of the generated test's name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<DecorStep> steps;
};

class DecorMotionRuleTest : public ::testing::TestWithParam<DecorCase> {};

// Replays a case against one rule object, so each step builds on the state left by those before
// it. After each step the three queries must agree: a time left means the decor may animate and
// the window is in use for just as long.
TEST_P(DecorMotionRuleTest, FollowsTheWindowAndTheLastInput) {
    const Clock::time_point start{};
    DecorMotionRule rule(4000ms);
    for (const auto& step : GetParam().steps) {
        const auto now = start + step.at;
        switch (step.kind) {
        case DecorStep::input: rule.noteInput(now); break;
        case DecorStep::activate: rule.setWindowActive(true, now); break;
        case DecorStep::deactivate: rule.setWindowActive(false, now); break;
        case DecorStep::reduceMotion: rule.setReduceMotion(true); break;
        case DecorStep::allowMotion: rule.setReduceMotion(false); break;
        // Changes nothing; it lets a case read the rule after time alone has passed.
        case DecorStep::look: break;
        }
        // Adds the step's offset to a failure message, since the steps of a case share the same
        // checks.
        SCOPED_TRACE(step.at.count());
        EXPECT_EQ(rule.settlesIn(now), step.left);
        EXPECT_EQ(rule.mayAnimate(now), step.left.has_value());
        // Without a time left nothing is claimed about use, because reduce motion stills the decor
        // while the window may remain in use.
        if (step.left) {
            EXPECT_EQ(rule.inUseFor(now), step.left) << "in use whenever the decor may move";
        }
    }
}

TEST(DecorMotionRule, TheWindowStaysInUseUnderReduceMotion) {
    DecorMotionRule rule(4000ms);
    const Clock::time_point start{};
    rule.setReduceMotion(true);
    EXPECT_FALSE(rule.inUse(start)) << "before the window is active";
    rule.setWindowActive(true, start);
    EXPECT_FALSE(rule.mayAnimate(start));
    EXPECT_EQ(rule.inUseFor(start + 1000ms), 3000ms);
    rule.noteInput(start + 3000ms);
    // Input at 3000 ms keeps the window in use for 4000 ms more. The end is exclusive: 6999 is
    // still in use and 7000 is not.
    EXPECT_TRUE(rule.inUse(start + 6999ms));
    EXPECT_FALSE(rule.inUse(start + 7000ms)) << "at rest once the settle time passes with no input";
    rule.noteInput(start + 8000ms);
    EXPECT_TRUE(rule.inUse(start + 8000ms));
    // The input at 8000 ms would have lasted until 12000, but deactivation ends use without
    // waiting for it.
    rule.setWindowActive(false, start + 8100ms);
    EXPECT_FALSE(rule.inUse(start + 8100ms)) << "an inactive window is at rest at once";
}

// The expected times are the settle time less the time since the last input or activation. In the
// reduce motion case the input at 20 ms is still noted while motion is held, so allowing motion at
// 30 ms leaves 4020 - 30 = 3990 ms. When the clock steps back from 5000 to 1000 ms, the time left
// is capped at 4000 ms and does not grow to 8000.
INSTANTIATE_TEST_SUITE_P(
    Steps, DecorMotionRuleTest,
    ::testing::Values(
        DecorCase{"stillBeforeTheWindowIsActive", {{DecorStep::look, 0ms, std::nullopt},
                                                    {DecorStep::input, 10ms, std::nullopt}}},
        DecorCase{"activationCountsAsInputAndSettles",
                  {{DecorStep::activate, 0ms, 4000ms}, {DecorStep::look, 3999ms, 1ms},
                   {DecorStep::look, 4000ms, std::nullopt}, {DecorStep::look, 60000ms, std::nullopt}}},
        DecorCase{"eachInputStartsTheSettleTimeAgain",
                  {{DecorStep::activate, 0ms, 4000ms}, {DecorStep::input, 3000ms, 4000ms},
                   {DecorStep::look, 6500ms, 500ms}, {DecorStep::look, 7000ms, std::nullopt},
                   {DecorStep::input, 20000ms, 4000ms}}},
        DecorCase{"inactiveWindowStopsAtOnceAndStaysStillUnderThePointer",
                  {{DecorStep::activate, 0ms, 4000ms}, {DecorStep::deactivate, 100ms, std::nullopt},
                   {DecorStep::input, 200ms, std::nullopt}, {DecorStep::activate, 9000ms, 4000ms}}},
        DecorCase{"reduceMotionHoldsWhateverTheInput",
                  {{DecorStep::activate, 0ms, 4000ms}, {DecorStep::reduceMotion, 10ms, std::nullopt},
                   {DecorStep::input, 20ms, std::nullopt}, {DecorStep::allowMotion, 30ms, 3990ms}}},
        DecorCase{"aClockThatStepsBackReadsAsInputJustNow",
                  {{DecorStep::activate, 5000ms, 4000ms}, {DecorStep::look, 1000ms, 4000ms}}}),
    [](const ::testing::TestParamInfo<DecorCase>& info) { return std::string(info.param.name); });

// Even at the instant of activation, when the time left is at its longest, the decor stays still.
TEST(DecorMotionRule, ANegativeSettleTimeMeansNoDecorAtAll) {
    DecorMotionRule rule(-5s);
    const Clock::time_point now{};
    rule.setWindowActive(true, now);
    EXPECT_FALSE(rule.mayAnimate(now));
}

} // namespace
} // namespace corvane::ui
