/*
 * Computes the program's per-user paths from a home folder and a layout. The constructor works out
 * the support and configuration folders once, and the accessors append names to these or to the
 * home folder. Most store files go through supportFile(), so moving the support folder moves them
 * together. Only the lookup of the current user reads the environment and the password database;
 * the accessors do no input or output.
 */
#include "CorvaneCore/Foundation/CorvanePaths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace corvane {

CorvanePaths::CorvanePaths(std::filesystem::path homeDirectory) : CorvanePaths(std::move(homeDirectory), HomeLayout::macOS()) {}

// The later initializers read the member home_ and not the parameter, which has been moved from by
// then. This relies on home_ being declared before support_ and configFolder_, because members are
// initialized in declaration order.
CorvanePaths::CorvanePaths(std::filesystem::path homeDirectory, const HomeLayout& layout)
    : home_(std::move(homeDirectory)), support_(layout.applicationDataFolder(home_) / "Corvane"),
      configFolder_(layout.baseFolder(home_, BaseFolder::config)) {}

std::filesystem::path CorvanePaths::currentHomeDirectory() {
    // An unset, empty or relative HOME is passed over; a relative one would make every derived
    // path depend on the working folder.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, and the buffer then gets 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be checked as well.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        // pw_dir points into the buffer, so it must be copied into the returned path before the
        // buffer is released at the end of the function.
        return found->pw_dir;
    }
    // No usable home folder at all: the root folder keeps every path absolute, and the stores'
    // writes there fail visibly instead of landing in the working folder.
    return "/";
}

CorvanePaths CorvanePaths::currentUser() {
    auto home = currentHomeDirectory();
    // The layout has to be worked out before home is moved into the result on the next line.
    const auto layout = HomeLayout::fromProcessEnvironment(home);
    return CorvanePaths(std::move(home), layout);
}

std::filesystem::path CorvanePaths::applicationSupportDirectory() const { return support_; }

std::filesystem::path CorvanePaths::macApplicationSupportDirectory() const {
    // Built from the home folder and not from support_, which under another layout lies elsewhere.
    return home_ / "Library" / "Application Support" / "Corvane";
}

// The name must be relative: joining an absolute path with / would replace the support folder
// instead of extending it.
std::filesystem::path CorvanePaths::supportFile(const char* name) const { return applicationSupportDirectory() / name; }

std::filesystem::path CorvanePaths::quarantineDirectory() const { return supportFile("Quarantine"); }
std::filesystem::path CorvanePaths::defaultMenuLogsDirectory() const { return supportFile("Logs"); }

std::filesystem::path CorvanePaths::defaultSettingsURL() const { return supportFile("settings.json"); }
std::filesystem::path CorvanePaths::defaultActivityURL() const { return supportFile("activity.json"); }
std::filesystem::path CorvanePaths::defaultActionAuditURL() const { return supportFile("action-audit.json"); }
// Hangs on quarantineDirectory(), so the catalogue stays beside the quarantined items if that
// folder is renamed.
std::filesystem::path CorvanePaths::defaultQuarantineCatalogURL() const { return quarantineDirectory() / "catalog.json"; }
std::filesystem::path CorvanePaths::defaultProtectionStateURL() const { return supportFile("protection-state.json"); }
std::filesystem::path CorvanePaths::defaultMalwareDatabaseURL() const { return supportFile("malware-db.signed.json"); }
std::filesystem::path CorvanePaths::defaultMalwareDatabaseHistoryURL() const {
    return supportFile("malware-db-history.json");
}
std::filesystem::path CorvanePaths::defaultSafetyRulesURL() const { return supportFile("safety-rules.signed.json"); }
std::filesystem::path CorvanePaths::defaultSafetyRulesHistoryURL() const {
    return supportFile("safety-rules-history.json");
}
std::filesystem::path CorvanePaths::defaultMaintenanceScheduleURL() const {
    return supportFile("maintenance-schedules.json");
}
std::filesystem::path CorvanePaths::defaultToolUsageURL() const { return supportFile("tool-usage.json"); }
std::filesystem::path CorvanePaths::defaultSiliconHealthBaselineURL() const {
    return supportFile("silicon-health-baseline.json");
}
std::filesystem::path CorvanePaths::defaultSiliconHealthTrendURL() const {
    return supportFile("silicon-health-trend.json");
}
std::filesystem::path CorvanePaths::defaultNetworkThroughputHistoryURL() const {
    return supportFile("network-throughput-history.json");
}
std::filesystem::path CorvanePaths::defaultMenuNotificationHistoryURL() const {
    return supportFile("menu-notification-history.json");
}

std::filesystem::path CorvanePaths::permissionGrantsURL() const { return supportFile("permission-grants.json"); }
std::filesystem::path CorvanePaths::cloudConnectionsURL() const { return supportFile("cloud-connections.json"); }
std::filesystem::path CorvanePaths::maintenanceScheduleRunsURL() const {
    return supportFile("maintenance-schedule-runs.json");
}
std::filesystem::path CorvanePaths::activityExportURL() const { return supportFile("Corvane-activity-export.json"); }
std::filesystem::path CorvanePaths::widgetSnapshotFallbackURL() const { return supportFile("widget-snapshot.json"); }
std::filesystem::path CorvanePaths::accountSessionURL() const { return supportFile("account-session.json"); }

std::filesystem::path CorvanePaths::defaultMenuLaunchAgentURL() const {
    // Depends on the home folder alone, so the path is the same under every layout.
    return home_ / "Library" / "LaunchAgents" / "com.corvane.menu.plist";
}

std::filesystem::path CorvanePaths::defaultMenuAutostartURL() const {
    // Uses the layout's configuration folder, so it can lie outside the support folder and does
    // not move with it.
    return configFolder_ / "autostart" / "com.corvane.menu.desktop";
}

} // namespace corvane
