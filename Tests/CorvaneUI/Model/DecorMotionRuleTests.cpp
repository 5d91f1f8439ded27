// When decorative loops may run: only while the window is active, within the settle time after
// the last input, and never under reduce motion; the time left is what the settle timer waits.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CorvaneUI/Tokens/DecorMotionRule.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;
using Clock = DecorMotionRule::Clock;

struct DecorStep {
    enum Kind { input, activate, deactivate, reduceMotion, allowMotion, look } kind;
    std::chrono::milliseconds at;
    // What `settlesIn` reads right after the step; none: the decor stands still.
    std::optional<std::chrono::milliseconds> left;
};

struct DecorCase {
    const char* name;
    std::vector<DecorStep> steps;
};

class DecorMotionRuleTest : public ::testing::TestWithParam<DecorCase> {};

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
        case DecorStep::look: break;
        }
        SCOPED_TRACE(step.at.count());
        EXPECT_EQ(rule.settlesIn(now), step.left);
        EXPECT_EQ(rule.mayAnimate(now), step.left.has_value());
    }
}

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

TEST(DecorMotionRule, ANegativeSettleTimeMeansNoDecorAtAll) {
    DecorMotionRule rule(-5s);
    const Clock::time_point now{};
    rule.setWindowActive(true, now);
    EXPECT_FALSE(rule.mayAnimate(now));
}

} // namespace
} // namespace corvane::ui
