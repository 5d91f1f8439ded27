#pragma once

// Every per-user location at which the system keeps its own files: the support folder with the
// files of every store inside it, the Logs folder of the menu-bar agent, and the agent's launch
// agent and autostart entries.
//
// The support folder follows the home layout (HomeLayout.hpp): "~/Library/Application
// Support/Corvane" as named (macOS, what a value built on a home alone uses), or
// "$XDG_DATA_HOME/Corvane" (~/.local/share/Corvane) under the freedesktop layout. Stores an
// older build left at the Mac place are moved over once at start (Platform/SupportFolderMove).
//
// A CorvanePaths value is built on a GIVEN home folder and only computes paths: it never touches
// the disk (stores create the folder when they first write). Tests build one on a temporary
// folder; the programs use CorvanePaths::currentUser(), the only place that reads $HOME.
// Because the app and the menu-bar agent run as the same user with the same environment, both
// get the same locations.
//
// Folder members return the folder's path; file members the file's path.

#include <filesystem>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

class CorvanePaths {
public:
    // The macOS layout: every location as named.
    explicit CorvanePaths(std::filesystem::path homeDirectory);
    CorvanePaths(std::filesystem::path homeDirectory, const HomeLayout& layout);

    // The current user's home folder: $HOME when it is an absolute path, else the password
    // database's entry for the real user id. Read again on every call.
    static std::filesystem::path currentHomeDirectory();
    // The current home with the layout of this process's environment (CORVANE_HOME_LAYOUT,
    // XDG_DATA_HOME).
    static CorvanePaths currentUser();

    const std::filesystem::path& homeDirectory() const { return home_; }

    // Folders
    std::filesystem::path applicationSupportDirectory() const;  // ~/Library/Application Support/Corvane
                                                                // or ~/.local/share/Corvane
    // Where the macOS layout keeps the support folder, whatever this value's layout; equal to
    // applicationSupportDirectory() under macOS.
    std::filesystem::path macApplicationSupportDirectory() const;
    std::filesystem::path quarantineDirectory() const;          // support/Quarantine (quarantined items and catalogue)
    std::filesystem::path defaultMenuLogsDirectory() const;     // support/Logs

    // Files of the stores, in the support folder
    std::filesystem::path defaultSettingsURL() const;                  // settings.json
    std::filesystem::path defaultActivityURL() const;                  // activity.json
    std::filesystem::path defaultActionAuditURL() const;               // action-audit.json
    std::filesystem::path defaultQuarantineCatalogURL() const;         // Quarantine/catalog.json
    std::filesystem::path defaultProtectionStateURL() const;           // protection-state.json
    std::filesystem::path defaultMalwareDatabaseURL() const;           // malware-db.signed.json
    std::filesystem::path defaultMalwareDatabaseHistoryURL() const;    // malware-db-history.json
    std::filesystem::path defaultSafetyRulesURL() const;               // safety-rules.signed.json
    std::filesystem::path defaultSafetyRulesHistoryURL() const;        // safety-rules-history.json
    std::filesystem::path defaultMaintenanceScheduleURL() const;       // maintenance-schedules.json
    std::filesystem::path defaultToolUsageURL() const;                 // tool-usage.json
    std::filesystem::path defaultSiliconHealthBaselineURL() const;     // silicon-health-baseline.json
    std::filesystem::path defaultSiliconHealthTrendURL() const;        // silicon-health-trend.json
    std::filesystem::path defaultNetworkThroughputHistoryURL() const;  // network-throughput-history.json
    std::filesystem::path defaultMenuNotificationHistoryURL() const;   // menu-notification-history.json

    // Further files other subsystems keep in the support folder under their own names.
    std::filesystem::path permissionGrantsURL() const;            // permission-grants.json
    std::filesystem::path cloudConnectionsURL() const;            // cloud-connections.json
    std::filesystem::path maintenanceScheduleRunsURL() const;     // maintenance-schedule-runs.json
    std::filesystem::path activityExportURL() const;              // Corvane-activity-export.json
    std::filesystem::path widgetSnapshotFallbackURL() const;      // widget-snapshot.json (when no shared container)
    std::filesystem::path accountSessionURL() const;              // account-session.json (the backend sign-in record)

    // The menu-bar agent's per-user launch agent: ~/Library/LaunchAgents/com.corvane.menu.plist
    std::filesystem::path defaultMenuLaunchAgentURL() const;
    // The desktop's autostart entry that really starts the agent at login here:
    // $XDG_CONFIG_HOME/autostart/com.corvane.menu.desktop (~/.config/autostart)
    std::filesystem::path defaultMenuAutostartURL() const;

    bool operator==(const CorvanePaths&) const = default;

private:
    std::filesystem::path supportFile(const char* name) const;

    std::filesystem::path home_;
    std::filesystem::path support_;
    std::filesystem::path configFolder_; // the layout's configuration folder (autostart entries)
};

} // namespace corvane
