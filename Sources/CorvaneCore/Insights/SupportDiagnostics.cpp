/*
 * Builds the support bundle and converts it to JSON and back. build loads the five stores, takes
 * one system snapshot and one permission report, and passes them to helpers that reduce each to
 * key=value lines, so raw records stay inside build and only text reaches the payload.
 * exportBundle calls build, prepares the folder and hands the encoded bundle to StoreFile. Both
 * are const and work from the stores and environment given at construction, so a caller can
 * substitute other sources there.
 */
#include "CorvaneCore/Insights/SupportDiagnostics.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/RequirementRegistry.hpp"

namespace corvane {

// Writing, parsing and the JSON conversion share one name table, so changing an entry changes the
// written and the accepted text together.
std::string_view toString(DiagnosticItemKind kind) { return kDiagnosticItemKindNames.name(kind); }
std::optional<DiagnosticItemKind> parseDiagnosticItemKind(std::string_view rawValue) {
    return kDiagnosticItemKindNames.parse(rawValue);
}

void to_json(Json& json, const DiagnosticPreviewItem& item) {
    // Each inner pair starts with a string, so nlohmann reads the list as an object; one element
    // of another shape would turn the whole value into an array.
    json = Json{{"kind", item.kind},
                {"displayName", item.displayName},
                {"includesPersonalData", item.includesPersonalData},
                {"redaction", item.redaction}};
}

void from_json(const Json& json, DiagnosticPreviewItem& item) {
    // Decoded into a local first: if a member read throws, the caller's item keeps its old value
    // instead of a mix of old and new fields.
    DiagnosticPreviewItem decoded;
    decoded.kind = requireMember<DiagnosticItemKind>(json, "kind");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.includesPersonalData = requireMember<bool>(json, "includesPersonalData");
    decoded.redaction = requireMember<std::string>(json, "redaction");
    item = std::move(decoded);
}

void to_json(Json& json, const SupportDiagnosticBundle& bundle) {
    json = Json{{"generatedAt", dateJson(bundle.generatedAt)}, {"preview", bundle.preview}, {"payload", bundle.payload}};
}

void from_json(const Json& json, SupportDiagnosticBundle& bundle) {
    // The same all-or-nothing assignment as for a preview item: if one element of the preview list
    // throws while decoding, the caller's bundle stays untouched.
    SupportDiagnosticBundle decoded;
    decoded.generatedAt = requireDate(json, "generatedAt");
    decoded.preview = requireMember<std::vector<DiagnosticPreviewItem>>(json, "preview");
    decoded.payload = requireMember<std::map<std::string, std::string>>(json, "payload");
    bundle = std::move(decoded);
}

namespace {

// Every payload value is put together here, which gives all seven summaries the same layout of one
// entry per line.
std::string diagnosticsLines(const std::vector<std::string>& lines) { return joinedText(lines, "\n"); }

// "<name>=<count>" per name, sorted as strings.
template <typename Key>
std::string diagnosticsCountLines(const std::map<Key, int>& counts) {
    // The map is ordered by enum value, so the finished lines are sorted again as text. If beta
    // has the lower enum value, {beta: 2, alpha: 10} yields "beta=2", "alpha=10" and leaves as
    // "alpha=10", "beta=2". An empty map produces no lines.
    std::vector<std::string> lines;
    for (const auto& [key, count] : counts) lines.push_back(std::string(toString(key)) + "=" + std::to_string(count));
    std::sort(lines.begin(), lines.end());
    return diagnosticsLines(lines);
}

std::string diagnosticsSettingsSummary(const CorvaneSettings& settings) {
    std::vector<std::string> modules;
    // Sorting the names makes this line independent of the order in which enabledModules yields
    // them, so equal settings give equal text.
    for (CorvaneModule module : settings.enabledModules) modules.emplace_back(toString(module));
    std::sort(modules.begin(), modules.end());
    const std::string enabled = joinedText(modules);
    // Categories, exclusions and ignored keys enter by size() only. Writing their elements would
    // put paths and keys into the bundle, against the redaction text that preview gives for this
    // item.
    return diagnosticsLines({
        "enabledModules=" + enabled,
        "enabledCategories=" + std::to_string(settings.enabledScanCategories.size()),
        "exclusionCount=" + std::to_string(settings.excludedPaths.size()),
        "ignoredCandidateCount=" + std::to_string(settings.ignoredCandidateKeys.size()),
        "ignoredGroupCount=" + std::to_string(settings.ignoredGroupKeys.size()),
        std::string("telemetryOptIn=") + metadataFlag(settings.telemetryOptIn),
        std::string("diagnosticsOptIn=") + metadataFlag(settings.diagnosticsOptIn),
        std::string("notificationsEnabled=") + metadataFlag(settings.notificationsEnabled),
        std::string("automaticUpdatesEnabled=") + metadataFlag(settings.automaticUpdatesEnabled),
    });
}

std::string diagnosticsPermissionSummary(const PermissionReadinessReport& report) {
    std::vector<std::string> lines = {
        "overallStatus=" + std::string(toString(report.overallStatus())),
        "completionPercent=" + std::to_string(report.completionPercent()),
        "actionRequiredCount=" + std::to_string(report.actionRequiredCount()),
        "blockingCount=" + std::to_string(report.blockingItems().size()),
    };
    // One line per item in the report's own order, as id=status:repairAction. They follow the four
    // totals and, unlike the count lines, are not sorted.
    for (const auto& item : report.items) {
        lines.push_back(std::string(toString(item.id)) + "=" + std::string(toString(item.status)) + ":" +
                        std::string(toString(item.repairAction)));
    }
    return diagnosticsLines(lines);
}

std::string diagnosticsSystemSummary(const SystemSnapshot& snapshot, std::size_t throughputSamples) {
    // Inactive interfaces are left out: with three listed and one active, the line reads
    // activeNetworkInterfaces=1.
    const auto active = std::count_if(snapshot.networkInterfaces.begin(), snapshot.networkInterfaces.end(),
                                      [](const NetworkInterfaceMetric& metric) { return metric.isActive; });
    // Missing readings take two forms. No storage reading gives 0 for both storage lines, while no
    // battery percentage gives "unknown", so batteryPercent=0 remains a real reading.
    return diagnosticsLines({
        "storageTotal=" + std::to_string(snapshot.storage ? snapshot.storage->totalBytes : 0),
        "storageAvailable=" + std::to_string(snapshot.storage ? snapshot.storage->availableBytes : 0),
        "physicalMemory=" + std::to_string(snapshot.memory.physicalBytes),
        "thermalState=" + snapshot.memory.thermalState,
        "batteryPercent=" + (snapshot.battery.percent ? std::to_string(*snapshot.battery.percent) : std::string("unknown")),
        "powerSource=" + snapshot.battery.powerSource,
        "activeNetworkInterfaces=" + std::to_string(active),
        "connectedDevices=" + std::to_string(snapshot.connectedDevices.size()),
        "networkThroughputSamples=" + std::to_string(throughputSamples),
    });
}

} // namespace

SupportDiagnosticsEnvironment SupportDiagnosticsEnvironment::current() {
    // systemRoot is not assigned below, so it keeps its default of "/".
    SupportDiagnosticsEnvironment environment;
    environment.homeDirectory = CorvanePaths::currentHomeDirectory();
    environment.distributionPolicy = CorvaneDistributionPolicy::current();
    environment.monitorSources = SystemMonitorSources::system();
    const std::string variable(PermissionReadinessEvaluator::endpointSecurityVariable);
    for (const std::string& name : {variable, std::string("CORVANE_HOME_LAYOUT"), std::string("XDG_CACHE_HOME"),
                                    std::string("XDG_CONFIG_HOME"), std::string("XDG_DATA_HOME")}) {
        // An unset variable is left out of the map, while one set to nothing is kept with an empty
        // value, so later lookups can tell the two apart. emplace copies the text at once, so the
        // map does not depend on the buffer getenv points to.
        if (const char* value = std::getenv(name.c_str())) environment.environment.emplace(name, value);
    }
    return environment;
}

SupportDiagnosticsBuilder::SupportDiagnosticsBuilder(SettingsStore settingsStore, ActivityStore activityStore,
                                                     ActionAuditStore actionAuditStore,
                                                     ProtectionStateStore protectionStateStore,
                                                     NetworkThroughputHistoryStore networkThroughputStore,
                                                     SupportDiagnosticsEnvironment environment)
    : settingsStore_(std::move(settingsStore)),
      activityStore_(std::move(activityStore)),
      actionAuditStore_(std::move(actionAuditStore)),
      protectionStateStore_(std::move(protectionStateStore)),
      networkThroughputStore_(std::move(networkThroughputStore)),
      environment_(std::move(environment)) {}

std::vector<DiagnosticPreviewItem> SupportDiagnosticsBuilder::preview() {
    using K = DiagnosticItemKind;
    // Listed in the order DiagnosticItemKind declares them. No code ties an item to its payload
    // key (settingsSummary goes with "settings", requirementTrace with "requirements"), so a
    // change to what a summary in build contains needs its redaction sentence here changed by
    // hand.
    return {
        {K::settingsSummary, "Settings summary",
         false, "Paths, ignored keys, account identifiers, and exact locale are summarized or omitted."},
        {K::permissionSummary, "Permission readiness summary", false,
         "Contains permission status and repair action categories only."},
        {K::activitySummary, "Activity summary", false, "Messages are reduced to event type, module, size, and count."},
        {K::protectionSummary, "Protection summary", false, "Threat file paths and file names are omitted."},
        {K::requirementTrace, "Requirement trace", false, "Contains PRD IDs and implementation status only."},
        {K::systemSummary, "System summary", false, "Contains coarse storage/memory/battery metrics only."},
        {K::auditSummary, "Action audit summary", false,
         "Candidate names, paths, and stable keys are hashed or omitted."},
    };
}

SupportDiagnosticBundle SupportDiagnosticsBuilder::build(Date now) const {
    // Settings and protection are each loaded once and reused below, so the snapshot, the
    // permission report and the payload lines drawn from them describe the same state.
    const CorvaneSettings settings = settingsStore_.load();
    const auto events = activityStore_.load();
    const auto auditEvents = actionAuditStore_.load();
    const auto protection = protectionStateStore_.load();
    // Every monitor is read: the summary's network and device lines are counts of what the machine
    // has, not of what the menu shows.
    const std::set<MenuMonitorKind> allMonitors(allMenuMonitorKinds().begin(), allMenuMonitorKinds().end());
    const auto snapshot = SystemMonitor(environment_.monitorSources).snapshot(settings, std::nullopt, protection, allMonitors);
    const auto throughput = networkThroughputStore_.load();

    // This context serves only the permission evaluator; build starts no scan of its own with it.
    ScanContext context;
    context.homeDirectory = environment_.homeDirectory;
    context.systemRoot = environment_.systemRoot;
    context.includeSystemPaths = false;
    context.maximumTraversalDepth = 12;
    // 50 MiB: 50 × 1,048,576 = 52,428,800 bytes.
    context.largeFileThresholdBytes = 52'428'800;
    context.now = std::chrono::system_clock::now();
    // The layout is chosen from the same variable map the evaluator receives, so both rest on one
    // set of values even when the caller supplied its own environment.
    context.homeLayout = HomeLayout::fromEnvironment(environment_.homeDirectory, environment_.environment);
    const auto permissions =
        PermissionReadinessEvaluator(environment_.distributionPolicy).current(settings, context, environment_.environment);

    // operator[] starts a new counter at 0 before the increment, so only types that occur get an
    // entry. Three events, two of one type and one of another, give the counts 2 and 1; an empty
    // store gives an empty map.
    std::map<ActivityEventType, int> eventCounts;
    for (const auto& event : events) ++eventCounts[event.type];
    std::map<ActionExecutionStatus, int> auditCounts;
    for (const auto& event : auditEvents) ++auditCounts[event.status];

    SupportDiagnosticBundle bundle;
    bundle.generatedAt = now;
    bundle.preview = preview();
    // std::map orders its keys, so iteration runs from "activity" to "system" whatever the order
    // written here. The keys are part of the exported format, and renaming one changes what
    // readers of the file find.
    bundle.payload = {
        {"settings", diagnosticsSettingsSummary(settings)},
        {"permissions", diagnosticsPermissionSummary(permissions)},
        {"activity", diagnosticsCountLines(eventCounts)},
        {"protection", diagnosticsLines({
                           "lastThreatCount=" + std::to_string(protection.lastBackgroundThreatCount),
                           "lastScanDepth=" + std::string(toString(protection.lastBackgroundScanDepth)),
                           "realtimeAvailability=" + std::string(toString(protection.realtimeStatus.availability)),
                       })},
        {"requirements", diagnosticsCountLines(RequirementRegistry::completionCounts())},
        {"system", diagnosticsSystemSummary(snapshot, throughput.size())},
        {"audit", diagnosticsCountLines(auditCounts)},
    };
    return bundle;
}

std::filesystem::path SupportDiagnosticsBuilder::exportBundle(const std::filesystem::path& folder, Date now) const {
    // Built before the folder is touched, so an exception from build leaves no new folder behind.
    const auto bundle = build(now);
    std::error_code error;
    // The error_code overload reports a failed creation through error instead of filesystem_error,
    // which lets the caller receive FileOperationError with the folder in it.
    std::filesystem::create_directories(folder, error);
    // Catches a path that exists but is not a directory, should create_directories have reported
    // no error for it. If the check itself fails, it returns false and the error also becomes
    // not_a_directory.
    if (!error && !std::filesystem::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (error) throw FileOperationError("create the diagnostics folder", folder, error.value());
    // The name depends on the second alone: two exports into one folder at 1700000000 both use
    // Corvane-Diagnostics-1700000000.json, and the later one replaces the earlier.
    const auto file = folder / ("Corvane-Diagnostics-" + std::to_string(unixSeconds(now)) + ".json");
    StoreFile::writeAtomically(file, StoreFile::encodeDocument(Json(bundle)));
    return file;
}

} // namespace corvane
