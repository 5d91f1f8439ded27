#pragma once

// Builds the first-run tour from its inputs: the current step, the edition, the permission
// checklist with its repair titles and last repair message, the scan depth and the modules the
// first scan runs. One input in, one presentation out, nothing kept between calls; the screen's
// model rebuilds it when an input changes, never on a redraw.
//
// Texts that name where something is kept or changed ("this Mac", "System Settings") take the
// layout's word; the macOS layout gives the product's own texts.

#include <map>
#include <string>
#include <vector>

#include "CorvaneApp/OnboardingScreen/OnboardingFlow.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingPresentation.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

namespace corvane::app {

struct OnboardingInput {
    OnboardingStep step = OnboardingStep::welcome;
    CorvaneDistributionPolicy policy;
    PermissionReadinessReport permissionReport;
    // The primary action title of each listed item's repair plan, asked of the view model.
    std::map<PermissionRequirementID, std::string> repairActionTitles;
    std::string permissionRepairMessage;
    VellScanDepth depth = VellScanDepth::balanced;
    // What the first scan runs: the edition's scannable modules the user enabled (never empty).
    std::vector<CorvaneModule> modules;
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

struct OnboardingPresenter {
    static OnboardingPresentation present(const OnboardingInput& input);

    static OnboardingHeader header(OnboardingStep step, HomeLayoutKind layout = HomeLayoutKind::macOS);
    static OnboardingFooter footer(OnboardingStep step);
    static OnboardingWelcome welcome(const OnboardingInput& input);
    static OnboardingPermissions permissions(const OnboardingInput& input);
    static OnboardingReady ready(const OnboardingInput& input);
    static OnboardingColumn column(const CorvaneDistributionPolicy& policy,
                                   HomeLayoutKind layout = HomeLayoutKind::macOS);
    // The rows of the permissions step: every item of the report as it stands, none when no item
    // applies (all not required, or no items).
    static std::vector<PermissionChecklistItem> listedItems(const PermissionReadinessReport& report);
};

} // namespace corvane::app
