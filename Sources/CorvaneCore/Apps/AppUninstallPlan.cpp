/*
 * Works out what uninstalling one app would involve and describes it as a plan, without removing
 * anything. The app's own bundle comes first, with a removal route chosen from its install source;
 * then places where support files may lie are gathered as probes, checked for containment and
 * existence, and turned into candidates. Warnings follow, the candidates are sorted by name, and
 * the running processes are consulted to tell whether the app must quit. The safety and behavior
 * set on each candidate later decide, through one shared test, whether the plan counts it as
 * removable or protected.
 */
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <set>
#include <variant>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ActionTargetPath.hpp"
#include "CorvaneCore/Apps/AppNameText.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

namespace {

// One place to look at, before it is checked. `base` is the folder its row starts from (for a
// fixed row the folder its name is put in); the item must lie strictly inside it.
struct UninstallPlanProbe {
    fs::path url;
    fs::path base;
    std::string role;
    std::string confidence;
    // Taken from the row's systemRoot. It makes the item reveal-only and lets its base folder lie
    // in a system-critical place, which is refused for other probes.
    bool requiresPrivilegedHelper = false;
    // The item may stand directly in the home folder (a program's own dot-folder).
    bool homeEntry = false;
};

enum class UninstallPlanInsert { identifier, name };

// A row that names one item: base + prefix + inserted text + suffix.
struct UninstallPlanFixedRow {
    // Chooses the scan's system root instead of the home folder as the start, and is copied to the
    // probe as its need for a privileged helper.
    bool systemRoot;
    const char* prefix;
    UninstallPlanInsert insert;
    const char* suffix;
    const char* role;
    const char* confidence;
};

// A row that lists a folder and keeps the entries whose names begin with the identifier (+ suffix).
struct UninstallPlanListingRow {
    bool systemRoot;
    const char* folder;
    // Added to the identifier before entries are compared. With "." the identifier
    // "com.example.app" keeps "com.example.app.helper" and leaves out "com.example.application".
    const char* entryPrefixSuffix;
    const char* role;
    const char* confidence;
};

// The order matters twice. The first two rows are taken by index before the other probes are
// formed, so a row put in front of them shifts that split; and where two probes name the same
// path, the earlier one sets role and confidence.
constexpr UninstallPlanFixedRow kUninstallHomeRows[] = {
    {false, "Library/Application Support/", UninstallPlanInsert::identifier, "", "application-support", "high"},
    {false, "Library/Application Support/", UninstallPlanInsert::name, "", "application-support-name", "medium"},
    // Row 3 (caches) is formed through the home layout below.
    {false, "Library/Logs/", UninstallPlanInsert::identifier, "", "logs", "high"},
    {false, "Library/Preferences/", UninstallPlanInsert::identifier, ".plist", "preferences", "high"},
    {false, "Library/Saved Application State/", UninstallPlanInsert::identifier, ".savedState", "saved-state", "high"},
    {false, "Library/Containers/", UninstallPlanInsert::identifier, "", "container", "high"},
    {false, "Library/Application Scripts/", UninstallPlanInsert::identifier, "", "application-scripts", "high"},
    {false, "Library/WebKit/", UninstallPlanInsert::identifier, "", "webkit-data", "high"},
    {false, "Library/HTTPStorages/", UninstallPlanInsert::identifier, "", "http-storage", "high"},
    {false, "Library/Cookies/", UninstallPlanInsert::identifier, ".binarycookies", "cookies", "high"},
    {false, "Library/LaunchAgents/", UninstallPlanInsert::identifier, ".plist", "launch-agent", "high"},
    {false, "Library/Receipts/", UninstallPlanInsert::identifier, ".plist", "receipt", "high"},
    {false, "Library/Receipts/", UninstallPlanInsert::identifier, ".bom", "receipt", "high"},
};

// These run after the fixed rows. "com.example.app.plist" in LaunchAgents is found by both and
// keeps "high" from its fixed row, while "com.example.app.helper.plist" is found here alone and
// gets "medium".
constexpr UninstallPlanListingRow kUninstallHomeListings[] = {
    {false, "Library/Preferences/ByHost", "", "byhost-preferences", "high"},
    {false, "Library/LaunchAgents", ".", "launch-agent", "medium"},
    {false, "Library/Application Support", ".", "extension", "medium"},
};

// Everything formed from these rows is shown but not moved. On macOS /var is a link to
// /private/var, so the receipts folder appears under both spellings.
constexpr UninstallPlanFixedRow kUninstallSystemRows[] = {
    {true, "Library/LaunchAgents/", UninstallPlanInsert::identifier, ".plist", "system-launch-agent", "high"},
    {true, "Library/LaunchDaemons/", UninstallPlanInsert::identifier, ".plist", "launch-daemon", "high"},
    {true, "Library/PrivilegedHelperTools/", UninstallPlanInsert::identifier, "", "privileged-helper-tool", "high"},
    {true, "Library/Receipts/", UninstallPlanInsert::identifier, ".plist", "system-receipt", "high"},
    {true, "Library/Receipts/", UninstallPlanInsert::identifier, ".bom", "system-receipt", "high"},
    {true, "private/var/db/receipts/", UninstallPlanInsert::identifier, ".plist", "receipt", "high"},
    {true, "private/var/db/receipts/", UninstallPlanInsert::identifier, ".bom", "receipt", "high"},
    {true, "var/db/receipts/", UninstallPlanInsert::identifier, ".plist", "receipt", "high"},
    {true, "var/db/receipts/", UninstallPlanInsert::identifier, ".bom", "receipt", "high"},
};

constexpr UninstallPlanListingRow kUninstallSystemListings[] = {
    {true, "Library/PrivilegedHelperTools", ".", "privileged-helper-tool", "medium"},
    {true, "Library/LaunchDaemons", ".", "launch-daemon", "medium"},
};

// The visible entries of a folder, in listing order; none when it cannot be listed.
std::vector<std::string> uninstallPlanVisibleEntries(const fs::path& folder) {
    std::vector<std::string> names;
    if (const auto entries = FSU::folderEntries(folder)) {
        for (const auto& entry : *entries) names.push_back(entry.name);
    }
    return names;
}

// filename() of a path ending in a slash is empty, so the path is standardized before its last
// part is taken.
std::string uninstallPlanLastComponent(const fs::path& path) {
    const auto standardized = FSU::standardizedPath(path);
    return standardized.filename().string();
}

} // namespace

// ---------------------------------------------------------------- plan record

bool AppUninstallPlan::isRemovable(const ScanCandidate& candidate) {
    // Safety outranks behavior: a blocked or high-risk item is refused here even if its behavior
    // is moveToTrash.
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) return false;
    if (candidate.behavior == RemovalBehavior::moveToTrash) return true;
    // A desktop application's own bundle leaves through its package route.
    if (candidate.kind != CandidateKind::appBundle || candidate.behavior != RemovalBehavior::providerCommand) return false;
    // A provider command counts as removable if the metadata names one of the two routes below. A
    // bundle with that behavior but no recorded route is protected.
    const auto route = candidate.metadata.find("uninstallRoute");
    return route != candidate.metadata.end() &&
           (route->second == AppUninstallPlanner::flatpakUserRoute || route->second == AppUninstallPlanner::packageKitRoute);
}

// Sums all candidates, the protected ones included, so the total can exceed what the removable
// ones would free. Adding with saturation keeps a huge sum from wrapping round to a negative
// number.
std::int64_t AppUninstallPlan::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& candidate : candidates) total = saturatingAdd(total, candidate.sizeBytes);
    return total;
}

// Uses the same test that protectedCandidates negates, so the two lists split the plan with no
// overlap and no gap, each in plan order.
std::vector<ScanCandidate> AppUninstallPlan::removableCandidates() const {
    std::vector<ScanCandidate> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), isRemovable);
    return kept;
}

std::vector<ScanCandidate> AppUninstallPlan::protectedCandidates() const {
    std::vector<ScanCandidate> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept),
                 [](const ScanCandidate& candidate) { return !isRemovable(candidate); });
    return kept;
}

void to_json(Json& json, const AppUninstallPlan& plan) {
    json = Json{{"app", plan.app}, {"candidates", plan.candidates}, {"requiresQuit", plan.requiresQuit},
                {"warnings", plan.warnings}};
}

void from_json(const Json& json, AppUninstallPlan& plan) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an uninstall plan.");
    // Decoding goes into a local value, so if reading a member throws, the caller's plan keeps
    // what it held before.
    AppUninstallPlan decoded;
    decoded.app = requireMember<AppRecord>(json, "app");
    decoded.candidates = requireMember<std::vector<ScanCandidate>>(json, "candidates");
    decoded.requiresQuit = requireMember<bool>(json, "requiresQuit");
    decoded.warnings = requireMember<std::vector<std::string>>(json, "warnings");
    plan = std::move(decoded);
}

// ---------------------------------------------------------------- running processes

std::vector<RunningProcess> processesInsideBundle(const RunningProcessListing& processes, const fs::path& bundle,
                                                  unsigned uid) {
    std::vector<RunningProcess> inside;
    const auto standardizedBundle = FSU::standardizedPath(bundle);
    // Every absolute path lies inside "/", so without this return each of the user's processes
    // would count as the app's.
    if (standardizedBundle == "/") return inside;
    for (auto& process : processes.runningProcesses()) {
        // A process with an unknown owner or an unknown program path is left out, since neither
        // can be shown to match.
        if (!process.ownerUid || *process.ownerUid != uid || !process.executablePath) continue;
        const auto executable = FSU::standardizedPath(*process.executablePath);
        // Equality is excluded apart from containment: a process whose program is the bundle path
        // itself is not inside it.
        if (executable != standardizedBundle && FSU::isContained(executable, standardizedBundle)) {
            inside.push_back(std::move(process));
        }
    }
    return inside;
}

// Accepts either of two signs: a process with the expected name, or a program of this user's lying
// strictly inside the bundle. The first match ends the search.
bool isAppRunning(const RunningProcessListing& processes, const fs::path& bundle, const std::string& executableName,
                  unsigned uid) {
    const auto standardizedBundle = FSU::standardizedPath(bundle);
    for (const auto& process : processes.runningProcesses()) {
        // The name test stands before the owner test, so a process of another user with the same
        // name also counts as running. An empty name switches this test off, which leaves the path
        // test alone.
        if (!executableName.empty() && process.name() == executableName) return true;
        if (!process.ownerUid || *process.ownerUid != uid || !process.executablePath) continue;
        const auto executable = FSU::standardizedPath(*process.executablePath);
        if (standardizedBundle != "/" && executable != standardizedBundle &&
            FSU::isContained(executable, standardizedBundle)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- planner

AppUninstallPlanner::AppUninstallPlanner(std::shared_ptr<const RunningProcessListing> processes,
                                         std::optional<unsigned> currentUid,
                                         std::shared_ptr<const SystemPackageRemoving> packages)
    : processes_(processes ? std::move(processes) : std::make_shared<ProcRunningProcesses>()),
      currentUid_(currentUid.value_or(static_cast<unsigned>(::getuid()))),
      packages_(packages ? std::move(packages) : std::make_shared<PackageKitPackageRemover>()) {}

// Chooses the route from the install source, most specific case first. AppImages and local apps
// are settled by location, a user's Flatpak goes to the flatpak command, and whatever has a
// package name goes to PackageKit if it is available. The rest are left to the system's package
// tool.
std::string AppUninstallPlanner::desktopUninstallRoute(const AppRecord& app, const ScanContext& context) const {
    const auto& source = app.installSource;
    if (source == DesktopApplications::appImageSource || source == DesktopApplications::localSource) {
        // The user's own files go to the Trash; anything put elsewhere came with a tool of its own.
        const auto path = FSU::standardizedPath(app.path);
        return FSU::isContained(path, FSU::standardizedPath(context.homeDirectory)) ? trashRoute : systemPackageToolRoute;
    }
    // A Flatpak whose installation is missing or not "user" falls through to the last line, where
    // its bundle identifier serves as the package name.
    const auto installation = app.metadata.find("flatpakInstallation");
    if (source == DesktopApplications::flatpakSource && installation != app.metadata.end() && installation->second == "user") {
        return flatpakUserRoute;
    }
    // The conditional operator binds more loosely than "&&", so both tests must hold for the
    // PackageKit route, and availability is asked only when there is a name to hand over.
    return packageRouteName(app) && packages_->isAvailable() ? packageKitRoute : systemPackageToolRoute;
}

// Gives the name the package route would act on, or nothing for sources without one. uninstallPlan
// stores the same value as "packageName", so the route choice and the stored name agree.
std::optional<std::string> AppUninstallPlanner::packageRouteName(const AppRecord& app) {
    const char* key = app.installSource == DesktopApplications::debianSource ? "package"
                      : app.installSource == DesktopApplications::snapSource ? "snapName"
                                                                             : nullptr;
    if (key != nullptr) {
        const auto found = app.metadata.find(key);
        // An empty name is treated like a missing one, so a route is not chosen for a package that
        // can't be named.
        if (found == app.metadata.end() || found->second.empty()) return std::nullopt;
        return found->second;
    }
    if (app.installSource == DesktopApplications::flatpakSource) return app.bundleIdentifier;
    return std::nullopt;
}

// Guards text that is about to be joined to a folder. A slash could lead elsewhere, and an
// absolute path would replace the folder altogether under operator/; ".." alone would climb one
// level; a zero byte would cut the path short in system calls.
bool AppUninstallPlanner::isPlainPathComponent(std::string_view text) {
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}

// Drops the last extension of the bundle's name: "/Applications/Editor.app" gives "Editor".
std::string AppUninstallPlanner::executableName(const fs::path& bundle) {
    return fs::path(uninstallPlanLastComponent(bundle)).stem().string();
}

bool AppUninstallPlanner::isSystemApp(const AppRecord& app) {
    return FSU::isInSystemCriticalPath(app.path) || app.installSource == "System";
}

// The texts gather in a fixed order and can all appear together. Any signature status other than
// "valid" is put into the sentence as it stands, so "unsigned" reads "The app signature is
// unsigned; ...".
std::vector<std::string> AppUninstallPlanner::uninstallWarnings(const AppRecord& app, bool isSystemApp) {
    std::vector<std::string> warnings;
    if (isSystemApp) warnings.emplace_back(systemAppWarning);
    if (app.installSource == "Mac App Store") warnings.emplace_back(appStoreWarning);
    if (app.signatureStatus != "valid") {
        warnings.push_back("The app signature is " + app.signatureStatus + "; review publisher identity before uninstall.");
    }
    return warnings;
}

// Works in two passes: first it collects probes, which may name things that do not exist, then it
// checks and measures each one. Without an identifier that is a plain path component it returns
// nothing, even if the app's name is known. desktopApp is null for apps that are not desktop
// records.
std::vector<ScanCandidate> AppUninstallPlanner::relatedSupportCandidates(const std::string& appName,
                                                                         const std::optional<std::string>& bundleID,
                                                                         const ScanContext& context, bool isSystemApp,
                                                                         const AppRecord* desktopApp) const {
    std::vector<ScanCandidate> candidates;
    if (!bundleID || !isPlainPathComponent(*bundleID)) return candidates;
    const std::string& id = *bundleID;
    const fs::path& home = context.homeDirectory;
    const fs::path& root = context.systemRoot;

    std::vector<UninstallPlanProbe> probes;
    const auto addFixed = [&](const UninstallPlanFixedRow& row) {
        const std::string& inserted = row.insert == UninstallPlanInsert::identifier ? id : appName;
        // The identifier was checked on entry, but the app's name was not: a name such as "A/B"
        // makes its row form no probe.
        if (!isPlainPathComponent(inserted)) return;
        const fs::path folder = (row.systemRoot ? root : home) / row.prefix;
        // For "com.example.app" the preferences row gives
        // "Library/Preferences/com.example.app.plist" under the home, with "Library/Preferences"
        // as its base. The home-entry flag is left at false.
        probes.push_back({folder / (inserted + row.suffix), folder, row.role, row.confidence, row.systemRoot});
    };
    const auto addListing = [&](const UninstallPlanListingRow& row) {
        const fs::path folder = (row.systemRoot ? root : home) / row.folder;
        const std::string prefix = id + row.entryPrefixSuffix;
        for (const auto& name : uninstallPlanVisibleEntries(folder)) {
            if (name.starts_with(prefix)) probes.push_back({folder / name, folder, row.role, row.confidence, row.systemRoot});
        }
    };

    addFixed(kUninstallHomeRows[0]);
    addFixed(kUninstallHomeRows[1]);
    const bool twins = context.homeLayout.kind() == HomeLayoutKind::freedesktop;
    // Returns empty text both for a missing fact and for an app that is not a desktop record, so
    // callers need to test for emptiness alone.
    const auto fact = [&](const char* key) -> std::string {
        if (desktopApp == nullptr) return {};
        const auto found = desktopApp->metadata.find(key);
        return found == desktopApp->metadata.end() ? std::string() : found->second;
    };
    // Every other name the app is known by here, for the folders programs name after themselves:
    // its name, its launcher's id, its program's name, its package. A program started through an
    // interpreter or launcher names no folder of its own.
    std::vector<std::string> otherNames;
    static const std::set<std::string, std::less<>> kSharedPrograms = {
        "bash", "dash", "electron", "env", "flatpak", "java", "mono", "node", "perl",
        "python", "python3", "ruby", "sh", "snap", "wine"};
    if (twins) {
        std::string desktopID = fact("desktopFileID");
        // 8 is the length of ".desktop", dot included.
        if (desktopID.ends_with(".desktop")) desktopID.resize(desktopID.size() - 8);
        std::string program = fs::path(fact("executable")).filename().string();
        if (kSharedPrograms.contains(program)) program.clear();
        for (auto& name : {appName, desktopID, program, fact("package"), fact("snapName")}) {
            // Also drops facts that came back empty. With identifier "org.example.Editor", name
            // "Editor", launcher "org.example.Editor.desktop", and program and package both
            // "editor", the list becomes "Editor" and "editor".
            if (!isPlainPathComponent(name) || name == id) continue;
            if (std::find(otherNames.begin(), otherNames.end(), name) == otherNames.end()) otherNames.push_back(name);
        }
    }
    // The support folders' twins here: ~/.config, ~/.local/share and the XDG state folder, and
    // Flatpak's per-app data folder.
    std::vector<fs::path> supportFolders;
    if (twins) {
        supportFolders = context.homeLayout.programSupportFolders(home);
        if (const auto stateHome = context.homeLayout.freedesktopStateHome()) supportFolders.push_back(*stateHome);
        for (const auto& folder : supportFolders) {
            // The identifier goes in before the other names and with higher confidence, because it
            // is the stronger evidence of ownership.
            probes.push_back({folder / id, folder, "application-support", "high", false});
            for (const auto& name : otherNames) {
                probes.push_back({folder / name, folder, "application-support-name", "medium", false});
            }
        }
        probes.push_back({home / ".var/app" / id, home / ".var/app", "container", "high", false});
        // Programs that predate the XDG folders keep their state in the home itself, named for
        // themselves ("~/.vim", "~/.vimrc", "~/.viminfo"). Never one of the home's shared folders.
        static const std::set<std::string, std::less<>> kSharedDotNames = {
            ".cache", ".config", ".local", ".var", ".ssh", ".gnupg", ".pki", ".profile", ".bashrc"};
        std::vector<std::string> dotNames{id};
        dotNames.insert(dotNames.end(), otherNames.begin(), otherNames.end());
        for (const auto& name : dotNames) {
            for (const char* suffix : {"", "rc", "info"}) {
                const std::string entry = "." + name + suffix;
                // Tests the finished entry, not the name, since a suffix can complete a shared
                // one: "bash" with "rc" makes ".bashrc", and "ssh" with no suffix makes ".ssh".
                if (kSharedDotNames.contains(entry)) continue;
                // The final flag allows the home folder itself as base, which acceptableBase
                // otherwise refuses.
                probes.push_back({home / entry, home, "home-dot-entry", "medium", false, true});
            }
        }
    }
    // User caches: "~/Library/Caches/<id>", and where the layout keeps them on this machine, by
    // each name there too.
    const auto cacheFolders = context.homeLayout.userCacheFolders(home);
    // otherNames is filled only under the freedesktop layout, so elsewhere each cache folder gets
    // the single probe for the identifier.
    for (const auto& cacheFolder : cacheFolders) {
        probes.push_back({cacheFolder / id, cacheFolder, "cache", "high", false});
        for (const auto& name : otherNames) probes.push_back({cacheFolder / name, cacheFolder, "cache", "medium", false});
    }
    if (desktopApp != nullptr) {
        // An AppImage's launcher in the user's applications folder.
        if (const auto entry = fact("desktopEntryPath");
            !entry.empty() && desktopApp->installSource == DesktopApplications::appImageSource) {
            const fs::path entryPath(entry);
            // The base is simply the launcher's own parent, so containment says little here; the
            // limits come from the checks on that parent folder.
            probes.push_back({entryPath, entryPath.parent_path(), "desktop-entry", "high", false});
        }
        // The program a launcher of the user's own starts from the home folder: no package owns
        // it, so it leaves with the app. A program started through an interpreter stays.
        if (const fs::path program = FSU::standardizedPath(fact("executable"));
            !program.empty() && !kSharedPrograms.contains(program.filename().string()) &&
            FSU::isContained(program, FSU::standardizedPath(home)) && program != FSU::standardizedPath(desktopApp->path) &&
            !FSU::isContained(program, FSU::standardizedPath(desktopApp->path))) {
            // A program that is the app's own path, or lies inside it, is left out because the
            // bundle's candidate already covers it. The last flag admits a program standing
            // directly in the home folder.
            probes.push_back({program, program.parent_path(), "program", "high", false, true});
        }
        // The test for an empty list protects front(), since no support folders are collected
        // outside the freedesktop layout. The launcher's full file name, suffix included, is used
        // here.
        if (const auto desktopID = fact("desktopFileID"); isPlainPathComponent(desktopID) && !supportFolders.empty()) {
            const auto autostart = supportFolders.front() / "autostart";
            probes.push_back({autostart / desktopID, autostart, "launch-agent", "high", false});
        }
    }
    // Starts at 2 because rows 0 and 1 were added before the freedesktop and cache probes.
    for (std::size_t row = 2; row < std::size(kUninstallHomeRows); ++row) addFixed(kUninstallHomeRows[row]);
    for (const auto& row : kUninstallHomeListings) addListing(row);
    for (const auto& row : kUninstallSystemRows) addFixed(row);
    for (const auto& row : kUninstallSystemListings) addListing(row);

    // Each item is reached as the executor will reach it: from the home folder (resolved once)
    // or from "/", with no link followed anywhere, so a linked support or containers folder can't
    // make an outside folder, or the home itself, look like an item of this app.
    const fs::path resolvedHome = ActionTargetPath::resolvedHome(home);
    const fs::path standardizedHome = FSU::standardizedPath(home);
    const auto walkPath = [&](const fs::path& path) -> std::optional<fs::path> {
        const auto target = ActionTargetPath::resolve(path.string(), home, resolvedHome);
        if (!target) return std::nullopt;
        return target->walkPath;
    };
    const auto now = std::chrono::system_clock::now();
    const auto measure = [&](const fs::path& url) {
        // Measures along the path that follows no links, falling back to the path as given if it
        // can't be resolved.
        return FSU::directorySize(walkPath(url).value_or(url), context.maximumTraversalDepth, context.cancellationToken.get());
    };

    // A base is never "/", the home folder itself, or (for a base a setting can move, such as the
    // cache folder) a system-critical place, written or resolved.
    const auto acceptableBase = [&](const fs::path& base, bool systemRow, bool homeEntry) {
        // Both spellings must pass. A cache folder that is a link to "/" looks harmless as written
        // and is refused by its resolved form.
        for (const auto& form : {FSU::standardizedPath(base), NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(base))}) {
            if (form == "/") return false;
            if (form == standardizedHome || form == resolvedHome) {
                if (homeEntry) continue;
                return false;
            }
            // Rows under the system root are exempt, as their folders are system places to begin
            // with; their items end up reveal-only.
            if (!systemRow && FSU::isInSystemCriticalPath(form)) return false;
        }
        return true;
    };

    std::set<std::string> seen;
    for (const auto& probe : probes) {
        const auto standardized = FSU::standardizedPath(probe.url);
        // The path is claimed before the checks below, so the order of probes is their priority. A
        // path refused under its first probe is not tried again under a later one.
        if (!seen.insert(standardized.string()).second) continue;
        // Nothing the table forms may leave the folder its row starts from.
        const auto base = FSU::standardizedPath(probe.base);
        if (!acceptableBase(base, probe.requiresPrivilegedHelper, probe.homeEntry)) continue;
        const auto itemWalk = walkPath(standardized);
        const auto baseWalk = walkPath(base);
        // Containment is tested on the resolved walk paths and must be strict: an item equal to
        // its base would stand for the whole shared folder.
        if (!itemWalk || !baseWalk || *itemWalk == *baseWalk || !FSU::isContained(*itemWalk, *baseWalk)) continue;
        // Resolving with the same arguments succeeded just above through walkPath, which is why
        // the result is used below without a test.
        const auto target = ActionTargetPath::resolve(standardized.string(), home, resolvedHome);
        // This is where probes for things that are not there drop out: any result other than an
        // opened item ends the probe.
        if (!std::holds_alternative<OpenedActionItem>(ActionTargetPath::open(*target))) continue;

        // Any one of three grounds is enough: a row under the system root, a system app, or an
        // item in a system-critical place. isRemovable then refuses the item, as its behavior is
        // not moveToTrash.
        const bool revealOnly = probe.requiresPrivilegedHelper || isSystemApp || FSU::isInSystemCriticalPath(standardized);
        ScanCandidate candidate;
        candidate.module = CorvaneModule::apps;
        candidate.kind = CandidateKind::appLeftover;
        candidate.displayName = standardized.filename().string();
        candidate.path = FSU::pathRelativeToHome(standardized, home);
        candidate.sizeBytes = measure(standardized);
        candidate.safety = isSystemApp ? SafetyClassification::blocked : SafetyClassification::reviewRecommended;
        candidate.behavior = revealOnly ? RemovalBehavior::revealOnly : RemovalBehavior::moveToTrash;
        candidate.reason = "Related app support file. Ownership confidence is " + probe.confidence +
                           "; shared and privileged resources require review before removal.";
        // Manual review is asked for whenever the confidence is below "high", so each item found
        // by a name other than the identifier carries "true".
        candidate.metadata = {
            {"bundleIdentifier", id},
            {"uninstallRole", probe.role},
            {"ownershipConfidence", probe.confidence},
            {"requiresPrivilegedHelper", probe.requiresPrivilegedHelper ? "true" : "false"},
            {"manualReviewRequired", probe.requiresPrivilegedHelper || probe.confidence != "high" ? "true" : "false"},
        };
        candidate.detectedAt = now;
        candidates.push_back(std::move(candidate));
    }

    // Group containers may be shared between applications: listed, never moved.
    const fs::path groupContainers = home / "Library/Group Containers";
    for (const auto& name : uninstallPlanVisibleEntries(groupContainers)) {
        // Looks for the identifier anywhere in the name, because group names put text before it,
        // as in "group.com.example.app". Such a loose match is why the confidence below is "low".
        if (!AppNameText::containsIgnoringCase(name, id)) continue;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::apps;
        candidate.kind = CandidateKind::appLeftover;
        candidate.displayName = name;
        candidate.path = FSU::pathRelativeToHome(groupContainers / name, home);
        candidate.sizeBytes = measure(groupContainers / name);
        // High risk alone makes isRemovable refuse the item; the unsupported behavior below says
        // the same a second time.
        candidate.safety = SafetyClassification::highRisk;
        candidate.behavior = RemovalBehavior::unsupported;
        candidate.reason = "Group containers may be shared across apps. Corvane blocks removal unless ownership is provable.";
        candidate.metadata = {{"bundleIdentifier", id}, {"uninstallRole", "group-container"}, {"ownershipConfidence", "low"}};
        candidate.detectedAt = now;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// Builds the bundle's candidate before the related ones, because its route decides its behavior
// and later the warning. The running check comes last and affects only requiresQuit, not which
// items are listed.
AppUninstallPlan AppUninstallPlanner::uninstallPlan(const AppRecord& app, const ScanContext& context) const {
    AppUninstallPlan plan;
    plan.app = app;
    const fs::path appURL = FSU::standardizedPath(app.path);
    // A desktop application lives in system places by nature (/usr, /var/lib/flatpak, /snap):
    // only a protected package makes it a system application.
    const bool desktop = DesktopApplications::isDesktopRecord(app);
    const auto protectedPackage = app.metadata.find("protectedPackage");
    // Desktop records skip isSystemApp, whose path test would count programs under the system
    // folders as system apps.
    const bool systemApp = desktop ? app.installSource == "System" ||
                                         (protectedPackage != app.metadata.end() && protectedPackage->second == "true")
                                   : isSystemApp(app);
    // Stays empty for system apps and for apps that are not desktop records, so none of the route
    // branches below apply to them.
    const std::string route = desktop && !systemApp ? desktopUninstallRoute(app, context) : std::string();

    ScanCandidate bundle;
    bundle.module = CorvaneModule::apps;
    bundle.kind = CandidateKind::appBundle;
    bundle.displayName = app.name;
    const std::string homeText = context.homeDirectory.string();
    // Every text starts with the empty text, so an empty home folder has to be ruled out before
    // the prefix test.
    bundle.path = !homeText.empty() && app.path.starts_with(homeText) ? FSU::pathRelativeToHome(appURL, context.homeDirectory)
                                                                      : app.path;
    bundle.sizeBytes = app.sizeBytes;
    bundle.safety = systemApp ? SafetyClassification::blocked : SafetyClassification::reviewRecommended;
    bundle.behavior = systemApp ? RemovalBehavior::unsupported : RemovalBehavior::moveToTrash;
    bundle.reason = systemApp ? "System apps are blocked from removal."
                              : std::string(PlatformTerms(context.homeLayout.kind())[PlatformTerm::appBundleAtSentenceStart]) +
                                    " selected for uninstall. Related support files must be reviewed before removal.";
    bundle.metadata = {
        {"bundleIdentifier", app.bundleIdentifier.value_or("unknown")},
        {"uninstallRole", "app-bundle"},
        {"ownershipConfidence", systemApp ? "blocked" : "high"},
    };
    if (!route.empty()) {
        // isRemovable reads this entry, so it has to be stored along with the providerCommand
        // behavior. The Trash route changes nothing more, and the system tool route turns the
        // bundle into a protected item.
        bundle.metadata["uninstallRoute"] = route;
        if (route == flatpakUserRoute || route == packageKitRoute) {
            bundle.behavior = RemovalBehavior::providerCommand;
            bundle.metadata["packageName"] = packageRouteName(app).value_or("");
        } else if (route == systemPackageToolRoute) {
            bundle.behavior = RemovalBehavior::unsupported;
        }
    }
    // The plan counts the program it removes: a record not measured yet (an AppImage as listed,
    // before the inventory's sizes) is measured where it lies, a link counting nothing.
    if (bundle.sizeBytes <= 0 && bundle.behavior == RemovalBehavior::moveToTrash) {
        // A negative traversal depth is raised to 0 before measuring. Bundles that leave by
        // another route keep the size from their record, even if it is 0.
        bundle.sizeBytes = FSU::directorySize(appURL, std::max(context.maximumTraversalDepth, 0),
                                              context.cancellationToken.get());
    }
    bundle.detectedAt = std::chrono::system_clock::now();
    plan.candidates.push_back(std::move(bundle));

    auto related = relatedSupportCandidates(app.name, app.bundleIdentifier, context, systemApp, desktop ? &app : nullptr);
    std::move(related.begin(), related.end(), std::back_inserter(plan.candidates));
    plan.warnings = uninstallWarnings(app, systemApp);
    // Routes exclude one another, so at most one of these sentences is added, after the general
    // warnings.
    if (route == packageKitRoute) {
        plan.warnings.push_back(app.name + " is removed by the system's package manager (PackageKit), which asks for an "
                                           "administrator's password.");
    } else if (route == flatpakUserRoute) {
        plan.warnings.push_back(app.name + " is removed with \"flatpak uninstall --user\".");
    } else if (route == systemPackageToolRoute) {
        plan.warnings.push_back(app.name + " was installed by a system tool; remove it with the system's package tool. "
                                           "Corvane removes nothing here.");
    }

    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(plan.candidates.size());
    for (std::size_t index = 0; index < plan.candidates.size(); ++index) {
        // The composed form makes "é" written as one code point and as "e" plus an accent sort
        // alike. Keys are made once and carry the index, so the comparison does not convert names
        // again and the candidates stay put while sorting.
        keys.emplace_back(composedUnicode(plan.candidates[index].displayName), index);
    }
    // Compares bytes, so "Zed" comes before "alpha". Being stable, it keeps the bundle ahead of a
    // support folder with the same name; otherwise the bundle may land anywhere in the list and
    // must be found by its kind.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ScanCandidate> sorted;
    sorted.reserve(keys.size());
    // Each index occurs once, so no candidate is moved from twice; the emptied list is replaced
    // right after.
    for (const auto& [key, index] : keys) sorted.push_back(std::move(plan.candidates[index]));
    plan.candidates = std::move(sorted);

    std::string processName = executableName(appURL);
    if (desktop) {
        const auto executable = app.metadata.find("executable");
        const auto snap = app.metadata.find("snapName");
        // The recorded program is preferred, then the snap's name: "/usr/bin/editor" gives
        // "editor". With neither, the name stays empty and isAppRunning judges by path alone.
        processName = executable != app.metadata.end() ? fs::path(executable->second).filename().string()
                      : snap != app.metadata.end()     ? snap->second
                                                       : std::string();
    }
    plan.requiresQuit = isAppRunning(*processes_, appURL, processName, currentUid_);
    return plan;
}

} // namespace corvane
