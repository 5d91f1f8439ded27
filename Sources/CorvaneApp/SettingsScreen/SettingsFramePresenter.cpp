#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/PlatformAvailability.hpp"

namespace corvane::app {

SettingsFrame SettingsFramePresenter::present(const SettingsInput& input) {
    const auto& policy = input.policy;
    const bool store = policy.isAppStoreFreeEdition();
    SettingsFrame frame;
    frame.eyebrow = "Workspace";
    frame.title = "Settings";
    frame.summary = store ? "Permissions, scan scope, privacy, menu monitoring, and locale."
                          : "Permissions, scan scope, protection data, account, privacy, menu monitoring, and locale.";
    frame.refresh = {"Refresh", "arrow.clockwise", "Refresh settings status",
                     policy.enablesMalwareScanner()
                         ? "Refreshes permissions, recommendations, and protection data status."
                         : "Refreshes permissions, recommendations, and privacy status."};
    frame.save = {"Save", "checkmark", "Save settings", "Saves the current Corvane settings."};
    frame.showsAccount = !store;
    frame.showsCloud = !store;
    frame.showsProtection = policy.enablesMalwareScanner();

    const auto& report = input.permissionReport;
    const auto actions = report.actionRequiredCount();
    frame.stats.push_back({"Setup", std::to_string(report.completionPercent()) + "%",
                           std::to_string(actions) + " actions", "checklist",
                           {"palette", actions > 0 ? "amber" : "brand"}});

    // Only the edition's care modules count; other members of the set keep their place unseen.
    const auto modules = policy.exposedCareModules();
    const auto enabled = std::count_if(modules.begin(), modules.end(),
                                       [&](CorvaneModule m) { return input.settings.enabledModules.count(m) > 0; });
    frame.stats.push_back({"Modules", std::to_string(enabled) + "/" + std::to_string(modules.size()),
                           "Enabled in scans", "square.grid.2x2", {"palette", "sky"}});

    // The count the filters block shows: a stored category this desktop has no counterpart for
    // switches nothing on here.
    const auto categories = std::count_if(
        input.settings.enabledScanCategories.begin(), input.settings.enabledScanCategories.end(),
        [&](CandidateKind kind) { return scanCategoryHasCounterpart(kind, input.layout); });
    frame.stats.push_back(store ? SettingsStatItem{"Scope", "Read-only", "System health",
                                                   "line.3.horizontal.decrease.circle", {"palette", "violet"}}
                                : SettingsStatItem{"Categories", std::to_string(categories),
                                                   "Scan types enabled", "line.3.horizontal.decrease.circle",
                                                   {"palette", "violet"}});

    if (policy.enablesMalwareScanner()) {
        const auto& cards = input.databaseStatusCards;
        const bool current = std::all_of(cards.begin(), cards.end(), [](const DatabaseStatusCard& card) {
            return card.freshness.status == DatabaseFreshnessStatus::current;
        });
        frame.stats.push_back({"Protection", current ? "Current" : "Review", "Rules and signatures",
                               "shield.lefthalf.filled", {"palette", current ? "brand" : "amber"}});
    }
    return frame;
}

} // namespace corvane::app
