#pragma once

// A coarse, redacted picture of the installation for a support request: a fixed preview (what
// each item holds and how it is redacted) and seven plain-text summaries built from counts,
// switches and case names only, so no path, file name, key, account or message can enter them.
// The export writes the bundle as "Corvane-Diagnostics-<seconds>.json" into a folder the caller
// chooses, atomically and readable by its owner only.
//
// JSON: {"generatedAt", "preview", "payload"}, all required; preview items {"kind",
// "displayName", "includesPersonalData", "redaction"}.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionAuditStore.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Monitoring/NetworkThroughputHistory.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane {

enum class DiagnosticItemKind {
    settingsSummary,
    permissionSummary,
    activitySummary,
    protectionSummary,
    requirementTrace,
    systemSummary,
    auditSummary,
};

inline constexpr EnumTable<DiagnosticItemKind, 7> kDiagnosticItemKindNames{{{
    {DiagnosticItemKind::settingsSummary, "settingsSummary"},
    {DiagnosticItemKind::permissionSummary, "permissionSummary"},
    {DiagnosticItemKind::activitySummary, "activitySummary"},
    {DiagnosticItemKind::protectionSummary, "protectionSummary"},
    {DiagnosticItemKind::requirementTrace, "requirementTrace"},
    {DiagnosticItemKind::systemSummary, "systemSummary"},
    {DiagnosticItemKind::auditSummary, "auditSummary"},
}}};

std::string_view toString(DiagnosticItemKind kind);
std::optional<DiagnosticItemKind> parseDiagnosticItemKind(std::string_view rawValue);
CORVANE_JSON_ENUM(DiagnosticItemKind, kDiagnosticItemKindNames)

struct DiagnosticPreviewItem {
    DiagnosticItemKind kind = DiagnosticItemKind::settingsSummary;
    std::string displayName;
    bool includesPersonalData = false;
    std::string redaction;

    bool operator==(const DiagnosticPreviewItem&) const = default;
};

struct SupportDiagnosticBundle {
    Date generatedAt{};
    std::vector<DiagnosticPreviewItem> preview;
    // "settings", "permissions", "activity", "protection", "requirements", "system", "audit".
    std::map<std::string, std::string> payload;

    bool operator==(const SupportDiagnosticBundle&) const = default;
};

void to_json(Json& json, const DiagnosticPreviewItem& item);
void from_json(const Json& json, DiagnosticPreviewItem& item);
void to_json(Json& json, const SupportDiagnosticBundle& bundle);
void from_json(const Json& json, SupportDiagnosticBundle& bundle);

// Where the builder looks besides its stores: the home and system root the permission checklist
// probes, the edition, and the system monitor's sources.
struct SupportDiagnosticsEnvironment {
    std::filesystem::path homeDirectory;
    std::filesystem::path systemRoot = "/";
    CorvaneDistributionPolicy distributionPolicy;
    SystemMonitorSources monitorSources;
    // The Endpoint Security variable as the process sees it (see PermissionReadinessEvaluator),
    // and the variables that choose the home layout (CORVANE_HOME_LAYOUT, XDG_*).
    std::map<std::string, std::string> environment;

    // The running program: the current user's home, the program's edition, the live system.
    static SupportDiagnosticsEnvironment current();
};

class SupportDiagnosticsBuilder {
public:
    SupportDiagnosticsBuilder(SettingsStore settingsStore, ActivityStore activityStore, ActionAuditStore actionAuditStore,
                              ProtectionStateStore protectionStateStore,
                              NetworkThroughputHistoryStore networkThroughputStore,
                              SupportDiagnosticsEnvironment environment = SupportDiagnosticsEnvironment::current());

    // The seven fixed items, the same in every bundle.
    static std::vector<DiagnosticPreviewItem> preview();

    // Reads the stores and the system anew; never fails.
    SupportDiagnosticBundle build(Date now) const;

    // Writes build(now) to <folder>/Corvane-Diagnostics-<whole seconds of now>.json, creating the
    // folder, replacing a file of that name; returns the file. Throws FileOperationError (a
    // CorvaneError) when the folder cannot be made or the file cannot be written: nothing is
    // written then.
    std::filesystem::path exportBundle(const std::filesystem::path& folder, Date now) const;

private:
    SettingsStore settingsStore_;
    ActivityStore activityStore_;
    ActionAuditStore actionAuditStore_;
    ProtectionStateStore protectionStateStore_;
    NetworkThroughputHistoryStore networkThroughputStore_;
    SupportDiagnosticsEnvironment environment_;
};

} // namespace corvane
