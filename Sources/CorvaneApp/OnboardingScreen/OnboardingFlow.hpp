#pragma once

// The first-run tour's walk: three steps in a fixed order, Back and the primary button between
// them, and the four ways out. Each way out is an ordered list of effects for the owner to apply
// (the screen's model: the user-defaults flag first, so the tour ends even when a scan cannot
// start). Nothing here is stored: a fresh tour starts at the step CORVANE_ONBOARDING_STEP names
// exactly ("welcome", "permissions" or "ready"; any other text, or none, gives welcome).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane::app {

enum class OnboardingStep { welcome, permissions, ready };

inline constexpr EnumTable<OnboardingStep, 3> kOnboardingStepNames{{{
    {OnboardingStep::welcome, "welcome"},
    {OnboardingStep::permissions, "permissions"},
    {OnboardingStep::ready, "ready"},
}}};

std::string_view toString(OnboardingStep step);
// Exact raw values only: no trimming, no case folding.
std::optional<OnboardingStep> parseOnboardingStep(std::string_view rawValue);
const std::vector<OnboardingStep>& allOnboardingSteps();
// "Step 2 of 3".
std::string onboardingEyebrow(OnboardingStep step);
// The raw value with its first letter capitalised: "Permissions".
std::string onboardingStepLabel(OnboardingStep step);

// The four endings of the tour.
enum class OnboardingFinish { skipSetup, openDashboard, editInSettings, runFirstScan };

struct OnboardingEffect {
    enum class Kind { completeOnboarding, selectModule, runVellScan };
    Kind kind = Kind::completeOnboarding;
    // selectModule only.
    CorvaneModule module = CorvaneModule::dashboard;

    bool operator==(const OnboardingEffect&) const = default;
};

class OnboardingFlow {
public:
    explicit OnboardingFlow(OnboardingStep initial = OnboardingStep::welcome) : step_(initial) {}

    // The variable's step, or welcome.
    static OnboardingStep initialStep(const std::map<std::string, std::string>& environment);
    // The effects of an ending, in the order they are applied.
    static std::vector<OnboardingEffect> effects(OnboardingFinish finish);

    OnboardingStep step() const { return step_; }
    // The primary button: the next step, or on the last one the first scan's effects (the step
    // stays). Nothing about the permissions holds the tour back.
    std::vector<OnboardingEffect> advance();
    // Back: the previous step; nothing on the first.
    void goBack();

private:
    OnboardingStep step_;
};

} // namespace corvane::app
