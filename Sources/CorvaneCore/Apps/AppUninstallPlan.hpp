#pragma once

// One application's uninstall plan: its bundle plus every support file the system can tie to it,
// each as a finding the action executor can run, with the warnings the user must see and whether
// the application still runs. Building a plan only looks; nothing on disk changes.
//
// Support files come from a fixed table of places under the home folder and the system root:
// exact names made from the bundle identifier (and one from the application's name), folder
// listings whose entries begin with the identifier, and the Group Containers whose names hold it.
// Items under the system root need the privileged helper and are reveal-only, as are all items of
// a system application and items in system-critical places; group containers may be shared
// between applications and are never moved; a system application's bundle is blocked.
//
// Outside input never reaches outside its place: an identifier that is not one plain path
// component ("../../Documents", "", "a/b") counts as absent, so the plan is the bundle alone; a
// name that is not one plain component drops the one row built from the name; and a probe that
// does not stay inside its row's base folder is dropped.
//
// The desktop's own applications (freedesktop layout; see DesktopApplications) have their own
// route, named in the bundle candidate's "uninstallRoute": an AppImage or a launcher of the
// user's own goes to the Trash ("trash"); a Flatpak of the user's installation through "flatpak
// uninstall --user" ("flatpak-user"); a system Flatpak, a snap or a Debian package through
// PackageKit ("packagekit"), else the plan says that the system's package tool is needed and its
// bundle is not removable ("system-package-tool"). A package that is Essential, of priority
// required or part of the desktop's own session is protected as a system application is. Their
// support rows are the XDG twins of the support folders (~/.config, ~/.local/share,
// ~/.local/state, ~/.cache, ~/.var/app), the user's launcher and autostart entry, the home's own
// dot-folders and dot-files named for the program ("~/.<name>", "~/.<name>rc", "~/.<name>info",
// for review), and the program a launcher starts from inside the home (no package owns it).
//
// Running: a process counts as the application's when its executable file is named like the
// bundle (without ".app"; for a desktop application like its program), or when it is the user's
// own and its executable lies inside the bundle.
//
// JSON: {"app", "candidates", "requiresQuit", "warnings"}, all four required.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Platform/SystemPackageRemoving.hpp"

namespace corvane {

struct AppUninstallPlan {
    AppRecord app;
    // The bundle, support-file and group-container findings, by display name (code points of the
    // composed form; equal names keep the order they were found in).
    std::vector<ScanCandidate> candidates;
    // A process of the application ran when the plan was built.
    bool requiresQuit = false;
    std::vector<std::string> warnings;

    bool operator==(const AppUninstallPlan&) const = default;

    // Every candidate's size, protected ones included (saturating).
    std::int64_t totalBytes() const;
    // Not highRisk or blocked, and moved to the Trash (or, for a desktop application's own
    // bundle, removed by its package route); in plan order.
    std::vector<ScanCandidate> removableCandidates() const;
    // Every other candidate, in plan order.
    std::vector<ScanCandidate> protectedCandidates() const;
    static bool isRemovable(const ScanCandidate& candidate);
};

void to_json(Json& json, const AppUninstallPlan& plan);
void from_json(const Json& json, AppUninstallPlan& plan);

// Builds plans. Reads the file system and the process list on the caller's thread; never throws.
class AppUninstallPlanner {
public:
    static constexpr const char* systemAppWarning = "System app removal is blocked.";
    static constexpr const char* appStoreWarning = "Mac App Store apps may require Store-supported reinstall or receipt handling.";

    // The routes of a desktop application's bundle candidate ("uninstallRoute").
    static constexpr const char* trashRoute = "trash";
    static constexpr const char* flatpakUserRoute = "flatpak-user";
    static constexpr const char* packageKitRoute = "packagekit";
    static constexpr const char* systemPackageToolRoute = "system-package-tool";

    // Running processes from `processes` (the live /proc by default); `currentUid` is the user
    // whose processes count as the user's own (this process's real uid when absent); `packages`
    // says whether PackageKit can remove packages here (PackageKit on the system bus by default).
    explicit AppUninstallPlanner(std::shared_ptr<const RunningProcessListing> processes = nullptr,
                                 std::optional<unsigned> currentUid = std::nullopt,
                                 std::shared_ptr<const SystemPackageRemoving> packages = nullptr);

    // Of the context: homeDirectory, systemRoot, homeLayout (user caches), maximumTraversalDepth
    // and cancellationToken.
    AppUninstallPlan uninstallPlan(const AppRecord& app, const ScanContext& context) const;

    // The support-file candidates followed by the group-container candidates of one application.
    // `desktopApp`: the record of a desktop application, for its own rows.
    std::vector<ScanCandidate> relatedSupportCandidates(const std::string& appName,
                                                        const std::optional<std::string>& bundleID,
                                                        const ScanContext& context, bool isSystemApp,
                                                        const AppRecord* desktopApp = nullptr) const;
    // The route of a desktop application's bundle (one of the four above).
    std::string desktopUninstallRoute(const AppRecord& app, const ScanContext& context) const;
    // The name the package route removes: the Debian package, the snap or the Flatpak id.
    static std::optional<std::string> packageRouteName(const AppRecord& app);

    static std::vector<std::string> uninstallWarnings(const AppRecord& app, bool isSystemApp);
    // At a system-critical path, or installed by "System".
    static bool isSystemApp(const AppRecord& app);
    // Non-empty, not "." or "..", without "/" or NUL.
    static bool isPlainPathComponent(std::string_view text);
    // The bundle's file name without its extension ("Example" for /Applications/Example.app).
    static std::string executableName(const std::filesystem::path& bundle);

private:
    std::shared_ptr<const RunningProcessListing> processes_;
    unsigned currentUid_;
    std::shared_ptr<const SystemPackageRemoving> packages_;
};

// Whether the application at `bundle` runs: a process whose executable file is named
// `executableName`, or one owned by `uid` whose executable lies inside the bundle. False when the
// list cannot be read or the name is empty and no process lies inside.
bool isAppRunning(const RunningProcessListing& processes, const std::filesystem::path& bundle,
                  const std::string& executableName, unsigned uid);

// The processes owned by `uid` whose executable lies inside the bundle (by standardized path),
// in pid order. Never by name alone: these are the ones a signal may reach.
std::vector<RunningProcess> processesInsideBundle(const RunningProcessListing& processes,
                                                  const std::filesystem::path& bundle, unsigned uid);

} // namespace corvane
