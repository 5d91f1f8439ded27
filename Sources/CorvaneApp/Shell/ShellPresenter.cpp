#include "CorvaneApp/Shell/ShellPresenter.hpp"

#include <algorithm>
#include <limits>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneStrings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"

namespace corvane::app {
namespace {

std::string shellMetadataValue(const ScanCandidate& candidate, const std::string& key, std::string fallback) {
    const auto found = candidate.metadata.find(key);
    return found == candidate.metadata.end() ? std::move(fallback) : found->second;
}

std::string_view shellItemsWord(std::size_t count) { return count == 1 ? "item" : "items"; }

} // namespace

ConfirmationAlert manualActionAlert(const ScanCandidate& candidate, const LocaleFormatters& formatters) {
    ConfirmationAlert alert;
    std::string tail;
    switch (candidate.behavior) {
    case RemovalBehavior::removePermanently:
        alert.title = "Permanently delete this item?";
        alert.confirmTitle = "Delete Permanently";
        tail = "\n\nThis permanently deletes the item instead of moving it to Trash.";
        break;
    case RemovalBehavior::quarantine:
        alert.title = "Quarantine this threat?";
        alert.confirmTitle = "Quarantine";
        tail = "\n\nCorvane will move the item into quarantine so it can be reviewed or restored later.";
        break;
    case RemovalBehavior::providerCommand:
        alert.title = "Run provider cleanup command?";
        alert.confirmTitle = "Run Command";
        tail = "\nCommand: " + shellMetadataValue(candidate, "providerCommand", "Provider-managed cleanup");
        break;
    case RemovalBehavior::terminateProcess:
        alert.title = "Quit memory-heavy process?";
        alert.confirmTitle = "Quit Process";
        tail = "\nProcess: " + shellMetadataValue(candidate, "pid", "unknown") +
               "\nSignal: " + shellMetadataValue(candidate, "terminationSignal", "TERM");
        break;
    default:
        alert.title = "Move this item to Trash?";
        alert.confirmTitle = "Move to Trash";
        tail = "\n\nCorvane will move the item to Trash so you can recover it before emptying Trash.";
        break;
    }
    const std::string explanation =
        shellMetadataValue(candidate, "wipePrompt", shellMetadataValue(candidate, "managementAction", candidate.reason));
    alert.message = explanation + "\n\nItem: " + candidate.displayName + "\nModule: " +
                    std::string(title(candidate.module)) + "\nSize: " + formatters.fileSize(candidate.sizeBytes) +
                    "\nPath: " + candidate.path.value_or("No path available") + tail;
    return alert;
}

std::string batchKindSummary(const std::vector<ScanCandidate>& candidates) {
    std::map<CandidateKind, std::size_t> counts;
    for (const auto& candidate : candidates) ++counts[candidate.kind];
    std::vector<std::string> lines;
    lines.reserve(counts.size());
    for (const auto& [kind, count] : counts) lines.push_back(std::string(title(kind)) + ": " + std::to_string(count));
    // std::string compares by unsigned code unit, which for UTF-8 is code point order.
    std::sort(lines.begin(), lines.end());
    if (lines.size() > 8) lines.resize(8);
    std::string summary;
    for (const auto& line : lines) {
        if (!summary.empty()) summary += '\n';
        summary += line;
    }
    return summary;
}

ConfirmationAlert batchActionAlert(std::string_view scopeName, const std::vector<ScanCandidate>& candidates,
                                   bool allowsPermanentDelete, const LocaleFormatters& formatters) {
    const std::size_t n = candidates.size();
    const auto q = static_cast<std::size_t>(std::count_if(candidates.begin(), candidates.end(), [](const auto& c) {
        return c.behavior == RemovalBehavior::quarantine;
    }));
    const bool anyAppClosed = std::any_of(candidates.begin(), candidates.end(), [](const auto& c) {
        return c.safety == SafetyClassification::safeWithAppClosed;
    });
    // Sizes are clamped to be non-negative before summing, and the sum saturates.
    std::int64_t total = 0;
    for (const auto& candidate : candidates) {
        const std::int64_t size = std::max<std::int64_t>(candidate.sizeBytes, 0);
        total = size > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max() : total + size;
    }
    const std::string count = std::to_string(n);
    const std::string caution = anyAppClosed ? "\n\nSome items are app or CLI caches. Close the listed tools before "
                                               "continuing so Corvane does not remove files from an active session."
                                             : "";
    const std::string footer = "\n\nItems: " + count + "\nSize: " + formatters.fileSize(total);

    ConfirmationAlert alert;
    if (allowsPermanentDelete) {
        alert.title = "Permanently delete " + count + " discarded " + std::string(shellItemsWord(n)) + "?";
        alert.confirmTitle = "Delete Permanently";
        alert.message = "Corvane will permanently delete the " + count +
                        " discarded copies you confirmed in the compare sheet, keeping the copy you chose. This "
                        "bypasses the Trash and cannot be undone inside Corvane." +
                        caution + footer;
        return alert;
    }
    const std::size_t t = n - q;
    alert.title = "Clean " + count + " batch-safe " + std::string(shellItemsWord(n)) + "?";
    alert.confirmTitle = q > 0 ? "Clean and Quarantine Batch" : "Move Batch to Trash";
    alert.message = "Corvane will clean only the batch-safe " + std::string(scopeName) +
                    " items shown in this section. It will move " + std::to_string(t) + " " +
                    std::string(shellItemsWord(t)) + " to Trash and quarantine " + std::to_string(q) + " " +
                    std::string(shellItemsWord(q)) +
                    ", then skip high-risk, blocked, permanent-delete, provider-command, process, and "
                    "system-workflow items." +
                    caution + footer + "\n\n" + batchKindSummary(candidates);
    return alert;
}

ConfirmationAlert clearActivityAlert() {
    return {"Clear local activity history?",
            "Corvane will remove local scan history, recommendation history, exported-event records, and action log "
            "entries from this computer. This does not clean files and cannot be undone inside Corvane.",
            "Clear Activity History"};
}

ConfirmationAlert accountDeletionAlert() {
    return {"Request account data deletion?",
            "Corvane will send an account-data deletion request to the configured backend. This is an account "
            "privacy workflow, not a local cleanup action, and may remove cloud account records after backend "
            "processing.",
            "Request Deletion"};
}

// ---- Footer

std::string_view themeToken(FooterTone tone) {
    switch (tone) {
    case FooterTone::brand: return "palette.brand";
    case FooterTone::energy: return "palette.energy";
    case FooterTone::danger: return "palette.danger";
    case FooterTone::quaternary: return "ink.quaternary";
    }
    return "ink.quaternary";
}

std::string_view healthBandLabel(int score) { return title(healthBand(score)); }

FooterStatus footerStatus(const FooterStatusInput& input) {
    if (input.isScanning && input.cancellationRequested) {
        return {input.isPaused ? FooterTone::energy : FooterTone::brand, "Stopping", input.percentText};
    }
    if (input.isScanning && input.isPaused) return {FooterTone::energy, "Paused", input.percentText};
    if (input.isScanning) return {FooterTone::brand, "Scanning", input.percentText};
    if (input.scanWasCancelled) return {FooterTone::energy, "Cancelled", input.percentText};
    if (!input.hasReport) return {FooterTone::quaternary, "Not scanned", "\u2013"};
    if (!input.scorePublished) return {FooterTone::quaternary, "No full scan", "\u2013"};
    const FooterTone tone = input.score < 50 ? FooterTone::danger : input.score < 80 ? FooterTone::energy : FooterTone::brand;
    return {tone, std::string(healthBandLabel(input.score)), std::to_string(input.score)};
}

// ---- Sidebar

std::optional<std::string> countBadge(std::int64_t count) {
    if (count < 1) return std::nullopt;
    return std::to_string(count);
}

std::optional<std::string> vellScanBadge(bool isScanning, const std::optional<VellScanProgress>& progress,
                                         const std::optional<ScanReport>& report) {
    if (isScanning) return progress ? countBadge(progress->foundCandidates) : std::nullopt;
    return report ? countBadge(static_cast<std::int64_t>(report->candidates.size())) : std::nullopt;
}

std::string sidebarSymbol(CorvaneModule module) { return std::string(ui::moduleStyle(toString(module)).sidebarIcon); }

namespace {

SidebarEntry shellSection(std::string title) { return {SidebarEntry::Kind::section, std::move(title), {}, {}, {}}; }

SidebarEntry shellRow(CorvaneModule module, std::string title, std::optional<std::string> badge) {
    return {SidebarEntry::Kind::row, std::move(title), module, sidebarSymbol(module), std::move(badge)};
}

} // namespace

std::vector<SidebarEntry> sidebarNavigation(const CorvaneDistributionPolicy& policy, std::string_view localeIdentifier,
                                            const std::function<std::int64_t(CorvaneModule)>& careCount,
                                            std::optional<std::string> scanConsoleBadge) {
    const auto text = [&](CorvaneStringKey key) { return CorvaneStrings::value(key, localeIdentifier); };
    std::vector<SidebarEntry> entries;
    entries.push_back(shellSection(text(CorvaneStringKey::sectionOverview)));
    entries.push_back(shellRow(CorvaneModule::dashboard, text(CorvaneStringKey::dashboard), std::nullopt));
    entries.push_back(shellSection(text(CorvaneStringKey::sectionCare)));
    for (const CorvaneModule module : policy.exposedCareModules()) {
        entries.push_back(shellRow(module, std::string(title(module, policy)),
                                   countBadge(careCount ? careCount(module) : 0)));
    }
    entries.push_back(shellSection(text(CorvaneStringKey::sectionWorkspace)));
    entries.push_back(shellRow(CorvaneModule::vellScan, "Scan console", std::move(scanConsoleBadge)));
    entries.push_back(shellRow(CorvaneModule::tools, text(CorvaneStringKey::tools), std::nullopt));
    entries.push_back(shellRow(CorvaneModule::activity, text(CorvaneStringKey::activity), std::nullopt));
    return entries;
}

SidebarEntry sidebarSettingsRow(std::string_view localeIdentifier) {
    return shellRow(CorvaneModule::settings, CorvaneStrings::value(CorvaneStringKey::settings, localeIdentifier),
                    std::nullopt);
}

// ---- Detail pane

DetailScreen detailScreen(CorvaneModule module) {
    switch (module) {
    case CorvaneModule::dashboard: return DetailScreen::dashboard;
    case CorvaneModule::vellScan: return DetailScreen::vellScan;
    case CorvaneModule::clean:
    case CorvaneModule::guardModule:
    case CorvaneModule::tune:
    case CorvaneModule::apps:
    case CorvaneModule::files:
    case CorvaneModule::storageMap:
    case CorvaneModule::cloud:
    case CorvaneModule::localAI:
    case CorvaneModule::siliconHealth:
    case CorvaneModule::monitor:
    case CorvaneModule::shredder: return DetailScreen::module;
    case CorvaneModule::tools: return DetailScreen::tools;
    case CorvaneModule::activity: return DetailScreen::activity;
    case CorvaneModule::settings: return DetailScreen::settings;
    default: return DetailScreen::placeholder;
    }
}

std::string_view toString(DetailScreen screen) {
    switch (screen) {
    case DetailScreen::dashboard: return "dashboard";
    case DetailScreen::vellScan: return "vellScan";
    case DetailScreen::module: return "module";
    case DetailScreen::tools: return "tools";
    case DetailScreen::activity: return "activity";
    case DetailScreen::settings: return "settings";
    case DetailScreen::placeholder: return "placeholder";
    }
    return "placeholder";
}

bool showsOnboarding(const std::map<std::string, std::string>& environment, bool hasCompletedOnboarding) {
    const auto onboarding = environment.find("CORVANE_SNAPSHOT_ONBOARDING");
    if (onboarding != environment.end() && onboarding->second == "1") return true;
    if (environment.contains("CORVANE_SNAPSHOT_DIR")) return false;
    return !hasCompletedOnboarding;
}

} // namespace corvane::app
