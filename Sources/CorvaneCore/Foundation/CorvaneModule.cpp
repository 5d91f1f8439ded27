/*
 * Turns a module into its texts: the raw name and its parsing come from the shared name table, the
 * title and summary from switches over the module. The forms without a policy fetch the running
 * edition's policy and pass it on, so each text is chosen in one place. Summaries fall back to
 * titles, which makes a title the last resort for a module that has no summary.
 */
#include "CorvaneCore/Foundation/CorvaneModule.hpp"

#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

std::string_view toString(CorvaneModule module) { return kCorvaneModuleNames.name(module); }

std::optional<CorvaneModule> parseCorvaneModule(std::string_view rawValue) {
    return kCorvaneModuleNames.parse(rawValue);
}

const std::array<CorvaneModule, 25>& allCorvaneModules() {
    // Static storage is what makes the returned reference valid after the call; a plain local
    // array would be gone by then.
    static constexpr auto cases = kCorvaneModuleNames.allCases();
    return cases;
}

std::string_view title(CorvaneModule module) { return title(module, CorvaneDistributionPolicy::current()); }

std::string_view title(CorvaneModule module, const CorvaneDistributionPolicy& policy) {
    switch (module) {
    case CorvaneModule::dashboard: return "Ridev Edoz";
    case CorvaneModule::vellScan: return "VellScan";
    case CorvaneModule::clean: return "Clean";
    // In the store edition this gives the same text as the privacy module, so a title does not
    // identify a module; the raw value does.
    case CorvaneModule::guardModule: return policy.isAppStoreFreeEdition() ? "Privacy" : "Guard";
    case CorvaneModule::tune: return "Tune";
    case CorvaneModule::apps: return "Apps";
    case CorvaneModule::files: return "Files";
    case CorvaneModule::storageMap: return "Storage Map";
    case CorvaneModule::cloud: return "Cloud";
    case CorvaneModule::localAI: return "Local AI";
    case CorvaneModule::siliconHealth: return "Silicon Health";
    case CorvaneModule::monitor: return "Monitor";
    case CorvaneModule::shredder: return "Shredder";
    case CorvaneModule::tools: return "Tools";
    case CorvaneModule::activity: return "Activity";
    case CorvaneModule::settings: return "Settings";
    case CorvaneModule::safety: return "Safety";
    case CorvaneModule::privacy: return "Privacy";
    case CorvaneModule::security: return "Security";
    case CorvaneModule::performance: return "Performance";
    case CorvaneModule::accessibility: return "Accessibility";
    case CorvaneModule::localization: return "Localization";
    case CorvaneModule::backend: return "Backend";
    case CorvaneModule::analytics: return "Analytics";
    case CorvaneModule::testing: return "Testing";
    }
    // Reached only by a value outside the enumeration, and gives an empty view. The switch has no
    // default, which lets compilers that check enum switches point out a newly added module
    // without a title.
    return {};
}

std::string_view shortSummary(CorvaneModule module) { return shortSummary(module, CorvaneDistributionPolicy::current()); }

std::string_view shortSummary(CorvaneModule module, const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    switch (module) {
    case CorvaneModule::clean: return "Caches, logs, trash, mail, dev debris.";
    case CorvaneModule::guardModule:
        // Asks the malware scanner switch, whereas title() asks whether this is the store edition;
        // a change to one condition does not carry over to the other.
        return policy.enablesMalwareScanner() ? "Malware, privacy, permissions." : "Privacy traces and permissions.";
    case CorvaneModule::tune: return "Maintenance, startup, snapshots.";
    case CorvaneModule::apps: return "Uninstall, leftovers, updates.";
    case CorvaneModule::files: return "Large files, duplicates, downloads.";
    case CorvaneModule::storageMap: return "Visual size map, drill-down.";
    case CorvaneModule::cloud:
    {
        // The function returns a view, so the joined text needs an owner that outlives the call.
        // Each layout has its own static because a static is initialized once: a single one would
        // keep the layout of the first call for good.
        static const std::string mac = std::string(PlatformTerms(HomeLayoutKind::macOS)[PlatformTerm::cloudProvidersShort]) + ".";
        static const std::string desktop =
            std::string(PlatformTerms(HomeLayoutKind::freedesktop)[PlatformTerm::cloudProvidersShort]) + ".";
        return layout == HomeLayoutKind::freedesktop ? desktop : mac;
    }
    case CorvaneModule::localAI: return "Models, AI CLIs, editor caches.";
    case CorvaneModule::siliconHealth: return "Swap writes, memory pressure.";
    case CorvaneModule::monitor: return "Live vitals and graphs.";
    case CorvaneModule::shredder: return "Secure delete, confirmed.";
    // Modules such as settings end here and show their title, "Settings".
    default: return title(module, policy);
    }
}

} // namespace corvane
