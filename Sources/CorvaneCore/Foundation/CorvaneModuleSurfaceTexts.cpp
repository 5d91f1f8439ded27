/*
 * Chooses the wording of a module's screen from the module, the edition's policy and the home
 * layout. Each text that depends on the edition has a short form, which fetches the running policy
 * and forwards to the full form, where the choice is made. Headlines and descriptions are returned
 * as views, so what they point to must live as long as the program: string literals, or static
 * strings where a text is put together. The empty-state detail is returned as an owned string,
 * since it can contain a tool name supplied by the caller.
 */
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

// Passes no layout, so the default applies and the texts are the macOS ones. A caller that needs
// the freedesktop wording has to use the full form.
std::string_view heroHeadline(CorvaneModule module) { return heroHeadline(module, CorvaneDistributionPolicy::current()); }

std::string_view heroHeadline(CorvaneModule module, const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    // Every layout other than freedesktop gets the macOS wording.
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    switch (module) {
    case CorvaneModule::clean: return "Safe cleanup across system junk and app clutter.";
    case CorvaneModule::guardModule:
        // Follows the malware scanner switch and not the edition's title rule, so the headline
        // does not promise malware protection where the scanner is off.
        return policy.enablesMalwareScanner() ? "Protection, privacy, and permission checks in one place."
                                              : "Privacy traces and sensitive permission checks in one place.";
    case CorvaneModule::tune: return "Maintenance and startup controls for daily performance.";
    case CorvaneModule::apps: return "Applications, leftovers, updates, and installers.";
    case CorvaneModule::files: return "Large files, duplicates, downloads, and archive clutter.";
    case CorvaneModule::storageMap: return "A visual storage map with review-first cleanup.";
    case CorvaneModule::cloud: return "Local cloud cache review without deleting cloud originals.";
    case CorvaneModule::localAI: return "Local model storage, AI coding caches, prompt history, and vector stores.";
    case CorvaneModule::siliconHealth:
        return desktop ? "Memory pressure and SSD swap health." : "Unified memory and SSD swap health for Apple Silicon.";
    case CorvaneModule::monitor: return "Live memory, thermal, battery, disk, and network vitals.";
    case CorvaneModule::shredder: return "Permanent, confirmed deletion for sensitive files.";
    // The guard module has a case of its own above, so the policy passed on here does not change
    // the title that comes back.
    default: return title(module, policy);
    }
}

std::string_view surfaceSummary(CorvaneModule module) {
    // Like the short headline form, this fixes the layout to macOS by leaving it out.
    return surfaceSummary(module, CorvaneDistributionPolicy::current());
}

std::string_view surfaceSummary(CorvaneModule module, const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    switch (module) {
    case CorvaneModule::clean:
        return "Removes system junk, app caches, logs, trash, mail attachments, Xcode debris, old iOS backups, language "
               "files, and safe architecture slices.";
    case CorvaneModule::guardModule:
        return policy.enablesMalwareScanner()
                   ? "Detects malware, privacy traces, suspicious extensions, sensitive permissions, quarantinable "
                     "items, and protection data freshness."
                   : "Reviews privacy traces, suspicious extensions, recent-item history, and sensitive application "
                     "permissions entirely on device.";
    case CorvaneModule::tune:
        // The desktop text speaks of startup items instead of login items and leaves out Time
        // Machine snapshots and Spotlight, which belong to macOS. A task added to one text has to
        // be considered for the other as well.
        if (desktop) {
            return "Controls maintenance tasks, startup items, background services, hung app cleanup, DNS cache, and "
                   "memory-pressure workflows.";
        }
        return "Controls maintenance tasks, login items, background services, hung app cleanup, Time Machine "
               "snapshots, DNS cache, Spotlight, and memory-pressure workflows.";
    case CorvaneModule::apps:
        return "Uninstalls apps with related files, finds leftovers, reviews updates, detects large or unused apps, "
               "and cleans stale installers.";
    case CorvaneModule::files:
        return "Finds large and old files, exact duplicates, similar images, stale downloads, archive clutter, and "
               "review-first file removal candidates.";
    case CorvaneModule::storageMap:
        // Differs from the text below only in how a file is revealed: "reveal in Files" here,
        // "Finder reveal" there. Keep the rest of the two in step.
        if (desktop) {
            return "Builds a visual size map with drill-down, synchronized list review, system-safe selection, Quick "
                   "Look, reveal in Files, and final removal review.";
        }
        return "Builds a visual size map with drill-down, synchronized list review, system-safe selection, Quick "
               "Look, Finder reveal, and final removal review.";
    case CorvaneModule::cloud: {
        // Builds the sentence for one layout, so both variants share their wording and differ only
        // in the provider list that PlatformTerms supplies.
        const auto text = [](HomeLayoutKind kind) {
            return "Reviews local " + std::string(PlatformTerms(kind)[PlatformTerm::cloudProvidersAnd]) +
                   " roots, cached files, provider state, local-only copies, and safe eviction opportunities.";
        };
        // Both variants are built on the first call that reaches this case and then kept, because
        // the returned view must not point into a temporary string. The language makes this
        // initialization run once even when several threads arrive together. Choosing between two
        // finished strings lets later calls use either layout.
        static const std::string mac = text(HomeLayoutKind::macOS);
        static const std::string freedesktop = text(HomeLayoutKind::freedesktop);
        return desktop ? freedesktop : mac;
    }
    case CorvaneModule::localAI:
        return "Maps Hugging Face, Ollama, LM Studio, image-generation models, AI CLI caches, coding editor caches, "
               "agent histories, prompt histories, and local vector databases with review-first purge controls.";
    case CorvaneModule::siliconHealth:
        // The desktop text avoids "unified memory" and "Apple Silicon", since that hardware cannot
        // be assumed there.
        if (desktop) {
            return "Monitors memory pressure, swap usage, heavy memory processes, and SSD write-risk signals to reduce "
                   "SSD wear.";
        }
        return "Monitors unified memory pressure, swap usage, heavy memory processes, and SSD write-risk signals to "
               "reduce Apple Silicon wear.";
    case CorvaneModule::monitor:
        return "Samples memory pressure, thermal state, battery health, disk vitals, and network throughput into "
               "live graphs. Read-only: it never writes or changes anything.";
    case CorvaneModule::shredder:
        return "Overwrites selected files before removal so they cannot be recovered, with explicit per-file "
               "confirmation and an activity trail.";
    // The same fallback as in heroHeadline: a module without a description shows its title, so for
    // the activity module headline and description both read "Activity".
    default: return title(module, policy);
    }
}

// Takes neither policy nor layout, so the guard module keeps its shield in an edition without the
// malware scanner.
std::string_view emptyStateIcon(CorvaneModule module) {
    switch (module) {
    case CorvaneModule::clean: return "sparkles";
    case CorvaneModule::guardModule: return "shield.checkered";
    case CorvaneModule::tune: return "speedometer";
    case CorvaneModule::apps: return "app.badge.checkmark";
    case CorvaneModule::files: return "doc.text.magnifyingglass";
    case CorvaneModule::storageMap: return "chart.pie";
    case CorvaneModule::cloud: return "cloud";
    case CorvaneModule::localAI: return "cpu";
    case CorvaneModule::siliconHealth: return "internaldrive";
    case CorvaneModule::monitor: return "waveform.path.ecg";
    case CorvaneModule::shredder: return "cross.case";
    default: return "tray";
    }
}

std::string emptyStateDetail(CorvaneModule module, bool hasReport, const std::optional<std::string>& activeToolName) {
    // Leaves the layout at its macOS default, which affects the provider names of the cloud text
    // and the memory wording of the silicon health text.
    return emptyStateDetail(module, hasReport, activeToolName, CorvaneDistributionPolicy::current());
}

std::string emptyStateDetail(CorvaneModule module, bool hasReport, const std::optional<std::string>& activeToolName,
                             const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    // The order of the checks decides the text: a tool name wins over a missing report, and a
    // missing report wins over the module's own text. With the tool "Duplicates" the result starts
    // "The active Duplicates scope has no matching items", whatever the module and hasReport are.
    // The test asks whether the optional holds a value, so an empty name also counts as given.
    if (activeToolName) {
        return "The active " + *activeToolName +
               " scope has no matching items in the current report. Scan this module again or open another workflow.";
    }
    if (!hasReport) {
        return "Run this module scan to populate findings, grouped tools, action eligibility, and safety "
               "classifications.";
    }
    // From here on a report exists and no tool narrows it, so the texts can say that nothing was
    // found.
    switch (module) {
    case CorvaneModule::clean: return "No cleanup candidates were found for the current scan settings.";
    case CorvaneModule::guardModule:
        // The scanner switch matters here too: without the scanner, saying that no malware was
        // found would claim a check that was not made.
        return policy.enablesMalwareScanner() ? "No malware, privacy, or permission review candidates were found."
                                              : "No privacy or permission review candidates were found.";
    case CorvaneModule::tune: return "No maintenance, login, background, or snapshot candidates were found.";
    case CorvaneModule::apps: return "No uninstall, leftover, updater, large-app, or installer candidates were found.";
    case CorvaneModule::files: return "No large, duplicate, similar image, or download candidates were found.";
    case CorvaneModule::storageMap:
        return "No storage map candidates were found. Check disk access and scan scope in Settings.";
    case CorvaneModule::cloud:
        // Joined anew on each call and returned by value, so no static copy per layout is needed
        // as in surfaceSummary.
        return "No local cloud-provider candidates were found. Connect or enable " +
               std::string(PlatformTerms(layout)[PlatformTerm::cloudProvidersOr]) + " roots.";
    case CorvaneModule::localAI:
        return "No Hugging Face, Ollama, LM Studio, or local vector database artifacts were found in the supported "
               "locations.";
    case CorvaneModule::siliconHealth:
        if (layout == HomeLayoutKind::freedesktop) {
            return "No active swap or large memory pressure sources were found. Keep monitoring during local AI and VM "
                   "workloads.";
        }
        return "No active swap or large unified-memory pressure sources were found. Keep monitoring during local AI "
               "and VM workloads.";
    // Unlike the headline and description, this fallback is a full sentence, because a bare title
    // would not explain an empty screen.
    default: return "No findings were produced for this module.";
    }
}

} // namespace corvane
