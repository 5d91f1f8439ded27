#include "CorvaneCore/Insights/RequirementRegistry.hpp"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace corvane::RequirementRegistry {

namespace {

// The records of a lower priority than the rest.
bool registryIsSecondPriority(std::string_view id) {
    static const std::set<std::string_view> secondPriority = {
        "DASH-006",        "DASH-007",      "VL-007",         "VL-008",          "CLEAN-SJ-003",    "CLEAN-SJ-005",
        "CLEAN-SJ-006",    "CLEAN-SJ-008",  "CLEAN-MAIL-003", "CLEAN-MAIL-004",  "CLEAN-TRASH-003", "GUARD-MW-005",
        "GUARD-MW-008",    "GUARD-MW-009",  "GUARD-MW-010",   "GUARD-PRIV-006",  "GUARD-PERM-006",  "TUNE-MT-004",
        "TUNE-MT-005",     "TUNE-LI-004",   "TUNE-LI-005",    "TUNE-BG-005",     "APPS-INV-003",    "APPS-UN-005",
        "APPS-UP-004",     "FILES-SIM-003", "FILES-SIM-004",  "FILES-DL-003",    "MAP-006",         "CLOUD-011",
        "TOOLS-004",       "ACT-003",       "ACT-007",        "MENU-004",        "SET-011",
    };
    return secondPriority.contains(id);
}

std::vector<CorvaneRequirement> registryList(CorvaneModule module,
                                             std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<CorvaneRequirement> records;
    records.reserve(rows.size());
    for (const auto& [id, title] : rows) {
        records.emplace_back(id, module, registryIsSecondPriority(id) ? RequirementPriority::p1 : RequirementPriority::p0,
                             title, RequirementStatus::implemented);
    }
    return records;
}

} // namespace

const std::vector<CorvaneRequirement>& dashboard() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::dashboard, {
        {"DASH-001", "Show the overall health score."},
        {"DASH-002", "Summarize reclaimable space, threats, and updates."},
        {"DASH-003", "Show the date and result of the last scan."},
        {"DASH-004", "Provide primary Scan button."},
        {"DASH-005", "Show the top recommendations."},
        {"DASH-006", "Show permission readiness and what each gap affects."},
        {"DASH-007", "Provide quick links into Tools."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& vellScan() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::vellScan, {
        {"VL-001", "Run one scan across all enabled modules."},
        {"VL-002", "Show live progress for each module."},
        {"VL-003", "Group results into cards by module."},
        {"VL-004", "Provide Review for each card."},
        {"VL-005", "Select only safe defaults automatically."},
        {"VL-006", "Allow pausing and cancelling a running scan."},
        {"VL-007", "Show the reclaimable total before any action."},
        {"VL-008", "Persist user category preferences."},
        {"VL-009", "Explain permission-limited results."},
        {"VL-010", "Record each completed scan in the activity log."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& clean() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::clean, {
        {"CLEAN-SJ-001", "Scan user cache locations."},
        {"CLEAN-SJ-002", "Scan user and system log locations."},
        {"CLEAN-SJ-003", "Scan system caches when permission allows."},
        {"CLEAN-SJ-004", "Scan temporary files."},
        {"CLEAN-SJ-005", "Detect broken preference files."},
        {"CLEAN-SJ-006", "Detect old document versions and autosaves."},
        {"CLEAN-SJ-007", "Detect remnants of deleted user accounts."},
        {"CLEAN-SJ-008", "Detect unused app language resources."},
        {"CLEAN-SJ-009", "Detect universal binary slices that can be removed."},
        {"CLEAN-SJ-010", "Detect old developer build data."},
        {"CLEAN-SJ-011", "Never remove active cache files held by running apps unless action is safe after app quit."},
        {"CLEAN-SJ-012", "Show the size and safety class of each cleanup item."},
        {"CLEAN-MAIL-001", "Detect locally stored mail attachments."},
        {"CLEAN-MAIL-002", "Exclude user-modified attachment files."},
        {"CLEAN-MAIL-003", "Detect mail download folders."},
        {"CLEAN-MAIL-004", "Support per-client enable/disable."},
        {"CLEAN-MAIL-005", "Remove only local copies of mail attachments."},
        {"CLEAN-TRASH-001", "Detect trash bins on every mounted volume."},
        {"CLEAN-TRASH-002", "Empty selected trash bins."},
        {"CLEAN-TRASH-003", "Detect local mail trash where supported."},
        {"CLEAN-TRASH-004", "Warn before permanent deletion."},
        {"CLEAN-TRASH-005", "Show the size of each trash bin."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& guardRequirements() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::guardModule, {
        {"GUARD-MW-001", "Scan for known malware signatures."},
        {"GUARD-MW-002", "Detect suspicious launch agents and daemons."},
        {"GUARD-MW-003", "Support Quick, Standard, and Deep scans."},
        {"GUARD-MW-004", "Quarantine detected threats with restore support."},
        {"GUARD-MW-005", "Scan new downloads and installers as they arrive."},
        {"GUARD-MW-006", "Update the malware signature database from signed sources."},
        {"GUARD-MW-007", "Show the evidence behind each detected threat."},
        {"GUARD-MW-008", "Detect adware browser extensions."},
        {"GUARD-MW-009", "Support background scans on schedule."},
        {"GUARD-MW-010", "Scan archives for embedded threats."},
        {"GUARD-PRIV-001", "Scan supported browser privacy stores."},
        {"GUARD-PRIV-002", "Clear browser caches and cookies on request."},
        {"GUARD-PRIV-003", "Clear browsing history on request."},
        {"GUARD-PRIV-004", "Detect saved browser form data."},
        {"GUARD-PRIV-005", "Scan and clear recent item lists."},
        {"GUARD-PRIV-006", "Detect chat and messaging attachments."},
        {"GUARD-PRIV-007", "Treat saved password removal as high-risk and never auto-select it."},
        {"GUARD-PERM-001", "Show apps grouped by permission type."},
        {"GUARD-PERM-002", "List apps that hold sensitive permissions."},
        {"GUARD-PERM-003", "Explain what each permission allows."},
        {"GUARD-PERM-004", "Link to the system settings that change each permission."},
        {"GUARD-PERM-005", "Never modify protected TCC databases through unsupported methods."},
        {"GUARD-PERM-006", "Flag apps holding permissions they do not appear to need."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& tune() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::tune, {
        {"TUNE-MT-001", "Run maintenance scripts on request."},
        {"TUNE-MT-002", "Rebuild the file search index."},
        {"TUNE-MT-003", "Flush the DNS cache."},
        {"TUNE-MT-004", "Avoid tasks while on low battery unless user confirms."},
        {"TUNE-MT-005", "Support task scheduling only for low-risk tasks."},
        {"TUNE-MT-006", "Free purgeable space where the system allows it."},
        {"TUNE-MT-007", "Never claim RAM cleanup permanently speeds up macOS. Use accurate language."},
        {"TUNE-LI-001", "List apps that open at login."},
        {"TUNE-LI-002", "List broken login item references."},
        {"TUNE-LI-003", "Enable or disable login items."},
        {"TUNE-LI-004", "Remove login items."},
        {"TUNE-LI-005", "Show the publisher of each login item."},
        {"TUNE-BG-001", "List background launch agents."},
        {"TUNE-BG-002", "List launch daemons."},
        {"TUNE-BG-003", "Enable or disable background items."},
        {"TUNE-BG-004", "Block disabling critical system services."},
        {"TUNE-BG-005", "Explain the purpose of each background item."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& apps() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::apps, {
        {"APPS-INV-001", "List installed applications."},
        {"APPS-INV-002", "Show each app's size, version, and last use."},
        {"APPS-INV-003", "Show each app's source and signature."},
        {"APPS-INV-004", "Search and filter apps."},
        {"APPS-UN-001", "Uninstall apps with their related files."},
        {"APPS-UN-002", "Show all related files before uninstall."},
        {"APPS-UN-003", "Move removed app files to the Trash."},
        {"APPS-UN-004", "Reset an app to its first-run state."},
        {"APPS-UN-005", "Uninstall several apps at once."},
        {"APPS-UN-006", "Avoid removing shared resources unless ownership is provable."},
        {"APPS-UN-007", "Record each uninstall in the activity log."},
        {"APPS-UP-001", "Check installed apps for updates."},
        {"APPS-UP-002", "Show release notes for available updates."},
        {"APPS-UP-003", "Update individual apps."},
        {"APPS-UP-004", "Bulk update selected apps."},
        {"APPS-UP-005", "Exclude apps from update checks."},
        {"APPS-UP-006", "Verify update signatures before installing."},
        {"APPS-UP-007", "Show the update source of each app."},
        {"APPS-UP-008", "Never install updates from untrusted or unsigned sources without explicit warning."},
        {"APPS-LO-001", "Detect leftovers of removed apps."},
        {"APPS-LO-002", "Show the ownership evidence for each leftover."},
        {"APPS-LO-003", "Remove selected leftovers."},
        {"APPS-LO-004", "Require manual review for low-confidence leftovers."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& files() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::files, {
        {"FILES-LOF-001", "Find large files."},
        {"FILES-LOF-002", "Default threshold: files >= 50 MB."},
        {"FILES-LOF-003", "Find old files not opened for a long time."},
        {"FILES-LOF-004", "Do not auto-select files."},
        {"FILES-LOF-005", "Filter large files by kind and location."},
        {"FILES-LOF-006", "Reveal files in the file manager."},
        {"FILES-LOF-007", "Offer secure-delete language only where technically accurate; otherwise label as permanent delete."},
        {"FILES-DUP-001", "Find exact duplicate files by content."},
        {"FILES-DUP-002", "Group duplicates and keep one copy unselected."},
        {"FILES-DUP-003", "Let the user choose which copy to keep."},
        {"FILES-DUP-004", "Exclude system and app bundle files from duplicate search."},
        {"FILES-DUP-005", "Show the space duplicates waste."},
        {"FILES-DUP-006", "Bypass Trash only if user explicitly chooses permanent delete."},
        {"FILES-SIM-001", "Find similar images."},
        {"FILES-SIM-002", "Show similar images side by side."},
        {"FILES-SIM-003", "Suggest the best image of each group."},
        {"FILES-SIM-004", "Let the user adjust the similarity threshold."},
        {"FILES-SIM-005", "Never auto-select similar images."},
        {"FILES-SIM-006", "Support ignore group/file."},
        {"FILES-DL-001", "List files in the Downloads folder."},
        {"FILES-DL-002", "Group downloads by kind and age."},
        {"FILES-DL-003", "Detect installers for apps already installed."},
        {"FILES-DL-004", "Auto-suggest only low-risk installer/archive duplicates by default."},
        {"FILES-DL-005", "Require review for documents, images, videos, and archives."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& storageMap() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::storageMap, {
        {"MAP-001", "Show an interactive storage map."},
        {"MAP-002", "Drill into folders from the map."},
        {"MAP-003", "Show the size of each folder."},
        {"MAP-004", "Reveal map items in the file manager."},
        {"MAP-005", "Collect map items for review."},
        {"MAP-006", "Highlight large and old items on the map."},
        {"MAP-007", "Map any chosen volume."},
        {"MAP-008", "Require final review before removal."},
        {"MAP-009", "Keep the map responsive on large disks."},
        {"MAP-010", "Provide accessible list-only mode."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& cloud() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::cloud, {
        {"CLOUD-001", "Detect locally synced provider roots."},
        {"CLOUD-002", "Support one iCloud Drive account."},
        {"CLOUD-003", "Support Google Drive local sync roots."},
        {"CLOUD-004", "Support OneDrive local sync roots."},
        {"CLOUD-005", "Support Dropbox local sync roots."},
        {"CLOUD-006", "Show large cloud-synced files."},
        {"CLOUD-007", "Distinguish local-only, cloud-only, locally cached, and fully synced files."},
        {"CLOUD-008", "Free local copies of cloud files where the provider supports it."},
        {"CLOUD-009", "Delete from cloud and local only after explicit destructive confirmation."},
        {"CLOUD-010", "Find local copies of files already in the cloud."},
        {"CLOUD-011", "Connect cloud accounts only with user consent."},
        {"CLOUD-012", "Never act on unknown sync state."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& localAI() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::localAI, {
        {"AI-001", "Detect local AI model caches."},
        {"AI-002", "Detect model weights by provider."},
        {"AI-003", "Never raw-delete Ollama shared blob layers as a model cleanup action; require provider-managed removal such as ollama rm <model>."},
        {"AI-004", "Detect local prompt histories."},
        {"AI-005", "Detect local vector databases."},
        {"AI-006", "Show the size of each local AI artifact."},
        {"AI-007", "Explain what removing each local AI artifact affects."},
        {"AI-008", "Require ask-before-wipe confirmation for local AI artifacts and never auto-select prompt histories, vector databases, or workspace memories."},
        {"AI-009", "Support the common local AI tools."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& siliconHealth() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::siliconHealth, {
        {"SILICON-001", "Show unified memory pressure."},
        {"SILICON-002", "Show swap usage."},
        {"SILICON-003", "Show SSD write volume where available."},
        {"SILICON-004", "Warn about sustained swap writes."},
        {"SILICON-005", "Show battery health."},
        {"SILICON-006", "Show the thermal state."},
        {"SILICON-007", "Explain hardware-life signals in plain language."},
        {"SILICON-008", "Never claim RAM cleanup permanently speeds up macOS; use hardware-life and swap-pressure language instead."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& tools() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::tools, {
        {"TOOLS-001", "Show searchable list/grid of tools."},
        {"TOOLS-002", "Launch each tool from one place."},
        {"TOOLS-003", "Describe what each tool does."},
        {"TOOLS-004", "Remember frequently used tools."},
        {"TOOLS-005", "Support keyboard search and launch."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& activity() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::activity, {
        {"ACT-001", "Show scan history and action history."},
        {"ACT-002", "Show space reclaimed and threats handled."},
        {"ACT-003", "Show Health score history."},
        {"ACT-004", "Track recommendations as active or dismissed."},
        {"ACT-005", "Show product announcements/news only if user opts into communications."},
        {"ACT-006", "Export local activity log for support."},
        {"ACT-007", "Allow clearing local history."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& menu() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::dashboard, {
        {"MENU-001", "Show menu-bar icon with health status."},
        {"MENU-002", "Open compact dashboard from menu bar."},
        {"MENU-003", "Show processor, memory, storage, and network readings in the menu."},
        {"MENU-004", "Show battery and power readings in the menu."},
        {"MENU-005", "Detect hung apps and offer force quit only after confirmation."},
        {"MENU-006", "Start a scan from the menu bar."},
        {"MENU-007", "Notify only within user-configured thresholds."},
        {"MENU-008", "Use minimal background resources."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& settings() {
    static const std::vector<CorvaneRequirement> records = registryList(CorvaneModule::settings, {
        {"SET-001", "Choose which modules are enabled."},
        {"SET-002", "Choose which scan categories run."},
        {"SET-003", "Manage excluded paths."},
        {"SET-004", "Manage ignored items and groups."},
        {"SET-005", "Configure privacy and communication opt-ins."},
        {"SET-006", "Configure notifications."},
        {"SET-007", "Configure the menu-bar monitor."},
        {"SET-008", "Configure automatic Corvane updates."},
        {"SET-010", "Reset settings to their defaults."},
        {"SET-011", "Change language/locale."},
    });
    return records;
}

const std::vector<CorvaneRequirement>& all() {
    static const std::vector<CorvaneRequirement> records = [] {
        std::vector<CorvaneRequirement> joined;
        for (const auto* list : {&dashboard(), &vellScan(), &clean(), &guardRequirements(), &tune(), &apps(), &files(),
                                 &storageMap(), &cloud(), &localAI(), &siliconHealth(), &tools(), &activity(), &menu(),
                                 &settings()}) {
            joined.insert(joined.end(), list->begin(), list->end());
        }
        return joined;
    }();
    return records;
}

std::optional<CorvaneRequirement> requirement(std::string_view id) {
    for (const auto& record : all()) {
        if (record.id() == id) return record;
    }
    return std::nullopt;
}

std::map<RequirementStatus, int> completionCounts() {
    std::map<RequirementStatus, int> counts;
    for (const auto& record : all()) ++counts[record.status()];
    return counts;
}

} // namespace corvane::RequirementRegistry
