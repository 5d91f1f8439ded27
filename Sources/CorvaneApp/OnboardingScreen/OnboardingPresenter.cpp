/*
 * Assembles the whole tour and writes the parts that need no permission report: the headers, the
 * footer and the side column. present() walks the steps once for the indicator and the headers,
 * then asks welcome(), permissions() and ready() for their blocks whatever the current step is,
 * and finishes with the footer and the column. Only the step name, the current mark in the
 * indicator and the footer follow the current step; the rest depends on the other inputs.
 */
#include "CorvaneApp/OnboardingScreen/OnboardingPresenter.hpp"

#include <utility>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

namespace {

// The pointers refer to string literals, which live as long as the program. The description is an
// owned string because the welcome text is joined at run time with the layout's word.
struct OnboardingHeaderText {
    const char* symbol;
    const char* accent;
    const char* title;
    const char* subtitle;
    std::string description;
};

OnboardingHeaderText onboardingHeaderText(OnboardingStep step, const PlatformTerms& terms) {
    switch (step) {
    case OnboardingStep::welcome:
        return {"sparkles", "violet", "Welcome to Corvane", "A calm, local-first scan that shows its work.",
                "A native " + std::string(terms[PlatformTerm::mac]) +
                    " care app that shows its work. Corvane reads first, explains what it found, and only "
                    "changes files you approve."};
    case OnboardingStep::permissions:
        return {"checklist", "brand", "Grant what the scan needs", "Grant the access each scan needs.",
                "Each permission below unlocks a specific part of the scan. You can change any of them later in "
                "Settings."};
    case OnboardingStep::ready:
        return {"bolt.fill", "energy", "Ready for the first scan", "VellScan is configured and ready.",
                "VellScan is configured. It runs locally, groups findings by module, and never cleans anything "
                "without review."};
    }
    // Only a value outside the three enumerators gets here, and it is shown as the welcome step.
    // The call goes one level deep, since welcome returns from the switch. Leaving out a default
    // label lets compilers warn when a step is added without its text.
    return onboardingHeaderText(OnboardingStep::welcome, terms);
}

OnboardingButton onboardingPrimary(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return {"Get started", "arrow.right", "Get started", "Moves to the permission checklist."};
    case OnboardingStep::permissions:
        return {"Continue", "arrow.right", "Continue", "Continues to the first scan summary."};
    case OnboardingStep::ready:
        return {"Run first scan", "bolt.fill", "Run first scan", "Starts a local VellScan and opens the scan console."};
    }
    // Falls back to the welcome button in the same way as the header text does.
    return onboardingPrimary(OnboardingStep::welcome);
}

} // namespace

OnboardingHeader OnboardingPresenter::header(OnboardingStep step, HomeLayoutKind layout) {
    // The PlatformTerms temporary is gone after this line; the description has by then copied the
    // word it needs into its own string.
    auto text = onboardingHeaderText(step, PlatformTerms(layout));
    return {text.symbol, {"palette", text.accent}, onboardingEyebrow(step), text.title, text.subtitle, std::move(text.description)};
}

// The first step has nothing to go back to, and the dashboard shortcut waits for the last one. On
// the permissions step this gives showsBack true, showsOpenDashboard false and "Continue" as the
// primary button.
OnboardingFooter OnboardingPresenter::footer(OnboardingStep step) {
    OnboardingFooter footer;
    footer.showsBack = step != OnboardingStep::welcome;
    footer.back = {"Back", "chevron.left", "Back", "Returns to the previous setup step."};
    footer.showsOpenDashboard = step == OnboardingStep::ready;
    footer.openDashboard = {"Open dashboard", "", "Open dashboard", "Finishes setup without starting a scan."};
    footer.primary = onboardingPrimary(step);
    return footer;
}

OnboardingColumn OnboardingPresenter::column(const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    const bool store = policy.isAppStoreFreeEdition();
    const PlatformTerms terms(layout);
    const std::string mac(terms[PlatformTerm::mac]);
    OnboardingColumn column;
    column.wordmark = "Corvane";
    // The word opens the tagline here, so it takes the sentence-start form and not the one used
    // inside the sentences below.
    column.tagline = std::string(terms[PlatformTerm::macAtSentenceStart]) + " care";
    column.title = "A calmer way to\ncare for your " + mac + ".";
    column.subtitle = store ? "Corvane reads your " + mac +
                                  "'s health and shows what needs attention \u2014 without changing a single file."
                            : "Corvane finds reclaimable space, risky items, and performance drag \u2014 then shows "
                              "exactly what will change before anything moves.";
    column.glyph = store ? "waveform.path.ecg" : "sparkles";
    column.orbitingSymbols = {"shield.lefthalf.filled", "internaldrive", "cpu"};
    // One default tint shared by the three badges, which set no colour of their own and leave the
    // detail empty.
    const OnboardingTint none;
    column.badges = {store ? OnboardingItem{"lock.shield", none, "App Store edition", ""}
                           : OnboardingItem{"shippingbox", none, "Direct edition", ""},
                     {"internaldrive", none, "Local-first", ""},
                     {layout == HomeLayoutKind::macOS ? "applelogo" : "display", none,
                      std::string(terms[PlatformTerm::systemRequirement]), ""}};
    // Read as one phrase by assistive technology. With "Mac" as the layout's word, the direct
    // edition gives "Corvane. Direct edition, full Mac care. Local-first."
    column.accessibilityLabel = std::string("Corvane. ") +
                                (store ? "App Store edition, read-only " + mac + " health." : "Direct edition, full " + mac + " care.") +
                                " Local-first.";
    return column;
}

OnboardingPresentation OnboardingPresenter::present(const OnboardingInput& input) {
    OnboardingPresentation presentation;
    presentation.step = std::string(toString(input.step));
    // Each pass adds one indicator entry and one header, which keeps the two lists equal in length
    // and in the same order. Skipping a step in only one of them would pair labels with the wrong
    // header.
    for (const auto step : allOnboardingSteps()) {
        const bool current = step == input.step;
        const auto label = onboardingStepLabel(step);
        presentation.indicator.push_back(
            {std::string(toString(step)), label, current, label + " step", current ? "Current" : "Not current"});
        presentation.headers.push_back(header(step, input.layout));
    }
    presentation.skip = {"Skip setup", "", "Skip setup", "Closes the welcome tour and opens the workspace."};
    presentation.welcome = welcome(input);
    presentation.permissions = permissions(input);
    presentation.ready = ready(input);
    presentation.footer = footer(input.step);
    presentation.column = column(input.policy, input.layout);
    return presentation;
}

} // namespace corvane::app
