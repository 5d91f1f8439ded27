/*
 * Holds the tour's rules without touching the app: which step follows which, how steps are named,
 * and what each ending asks for. Moving changes only the current step; endings come back as a list
 * of effects that the caller must apply in order. The step list drives the "Step 2 of 3" text, but
 * advance() and goBack() spell out their own transitions, so a new step has to be added in all
 * three places.
 */
#include "CorvaneApp/OnboardingScreen/OnboardingFlow.hpp"

namespace corvane::app {

std::string_view toString(OnboardingStep step) { return kOnboardingStepNames.name(step); }

std::optional<OnboardingStep> parseOnboardingStep(std::string_view rawValue) {
    return kOnboardingStepNames.parse(rawValue);
}

const std::vector<OnboardingStep>& allOnboardingSteps() {
    // Built on the first call and kept for the program's life, so callers may hold the reference.
    static const std::vector<OnboardingStep> steps{OnboardingStep::welcome, OnboardingStep::permissions,
                                                   OnboardingStep::ready};
    return steps;
}

std::string onboardingEyebrow(OnboardingStep step) {
    const auto& steps = allOnboardingSteps();
    std::size_t position = 0;
    while (position < steps.size() && steps[position] != step) ++position;
    // Positions count from 0 and the text from 1: permissions is found at 1 and reads "Step 2 of
    // 3".
    return "Step " + std::to_string(position + 1) + " of " + std::to_string(steps.size());
}

std::string onboardingStepLabel(OnboardingStep step) {
    std::string label(toString(step));
    // Changes only an ASCII lower-case first letter: 'p' is 15 past 'a', which gives 'P', 15 past
    // 'A'.
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
}

OnboardingStep OnboardingFlow::initialStep(const std::map<std::string, std::string>& environment) {
    const auto found = environment.find("CORVANE_ONBOARDING_STEP");
    if (found == environment.end()) return OnboardingStep::welcome;
    return parseOnboardingStep(found->second).value_or(OnboardingStep::welcome);
}

std::vector<OnboardingEffect> OnboardingFlow::effects(OnboardingFinish finish) {
    using Kind = OnboardingEffect::Kind;
    // Completion leads each list, and the module it carries is only a filler, as it is for
    // runVellScan.
    const OnboardingEffect complete{Kind::completeOnboarding, CorvaneModule::dashboard};
    switch (finish) {
    case OnboardingFinish::skipSetup:
        return {complete};
    case OnboardingFinish::openDashboard:
        return {complete, {Kind::selectModule, CorvaneModule::dashboard}};
    case OnboardingFinish::editInSettings:
        return {complete, {Kind::selectModule, CorvaneModule::settings}};
    case OnboardingFinish::runFirstScan:
        // The scan module is selected before the scan is started, so the app is already on that
        // module when it begins.
        return {complete, {Kind::selectModule, CorvaneModule::vellScan}, {Kind::runVellScan, CorvaneModule::dashboard}};
    }
    return {complete};
}

// An empty result means only the step moved. On the last step it is the reverse: effects are
// returned and the step stays, so a repeated call returns them again.
std::vector<OnboardingEffect> OnboardingFlow::advance() {
    switch (step_) {
    case OnboardingStep::welcome:
        step_ = OnboardingStep::permissions;
        return {};
    case OnboardingStep::permissions:
        step_ = OnboardingStep::ready;
        return {};
    case OnboardingStep::ready:
        return effects(OnboardingFinish::runFirstScan);
    }
    return {};
}

void OnboardingFlow::goBack() {
    if (step_ == OnboardingStep::permissions) step_ = OnboardingStep::welcome;
    else if (step_ == OnboardingStep::ready) step_ = OnboardingStep::permissions;
}

} // namespace corvane::app
