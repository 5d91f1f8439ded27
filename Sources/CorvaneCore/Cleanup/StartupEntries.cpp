#include "CorvaneCore/Cleanup/StartupEntries.hpp"

#include <algorithm>
#include <system_error>
#include <unistd.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"
#include "CorvaneCore/Platform/SystemdUnitFile.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

namespace {

constexpr std::int64_t kStartupEntryMaximumBytes = 1'048'576;

// Where systemd looks up a bare program name of ExecStart.
const std::vector<fs::path>& unitSearchPath() {
    static const std::vector<fs::path> folders{"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin"};
    return folders;
}

std::optional<std::string> readStartupFile(const fs::path& file) {
    try {
        return BoundedDataReader::read(file, kStartupEntryMaximumBytes);
    } catch (const std::exception&) {
        return std::nullopt; // too large or unopenable
    }
}

bool sharesAny(const std::vector<std::string>& listed, const std::vector<std::string>& current) {
    return std::any_of(listed.begin(), listed.end(), [&](const std::string& desktop) {
        return std::find(current.begin(), current.end(), desktop) != current.end();
    });
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// The targets whose *.wants or *.requires folders in `folder` link each unit name.
void collectEnablement(const fs::path& folder, std::map<std::string, std::set<std::string>>& enablement) {
    const auto entries = fsu::folderEntries(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (entry.kind != fsu::EntryKind::folder) continue;
        std::string target;
        for (const std::string_view suffix : {".wants", ".requires"}) {
            if (entry.name.ends_with(suffix)) target = entry.name.substr(0, entry.name.size() - suffix.size());
        }
        if (target.empty()) continue;
        const auto links = fsu::folderEntries(folder / entry.name, {.includeHidden = false, .typeEveryEntry = false});
        if (!links) continue;
        for (const auto& link : *links) enablement[link.name].insert(target);
    }
}

std::string unitSuffix(const std::string& unit) {
    const auto dot = unit.rfind('.');
    return dot == std::string::npos ? std::string() : unit.substr(dot);
}

} // namespace

bool isDaemonScope(LaunchItemScope scope) {
    return scope == LaunchItemScope::systemDaemon || scope == LaunchItemScope::platformDaemon;
}

StartupEntryCatalog::StartupEntryCatalog(const ScanContext& context, const std::vector<LaunchItemFolder>& folders)
    : context_(context) {
    for (const auto& folder : folders) {
        if (folder.format != LaunchItemFormat::systemdUnit) continue;
        collectEnablement(folder.folder, isDaemonScope(folder.scope) ? systemEnablement_ : sessionEnablement_);
    }
}

std::set<std::string> StartupEntryCatalog::enabledTargets(const std::string& unit, LaunchItemScope scope) const {
    const auto& enablement = isDaemonScope(scope) ? systemEnablement_ : sessionEnablement_;
    std::set<std::string> targets;
    const auto at = unit.find("@.");
    for (const auto& [name, wantedBy] : enablement) {
        // "sync@.service" is enabled through any instance: "sync@home.service".
        const bool matches = at == std::string::npos
                                 ? name == unit
                                 : name.starts_with(unit.substr(0, at + 1)) && name.ends_with(unit.substr(at + 1));
        if (matches) targets.insert(wantedBy.begin(), wantedBy.end());
    }
    return targets;
}

std::vector<StartupEntryFile> StartupEntryCatalog::entries(const LaunchItemFolder& folder) {
    std::vector<StartupEntryFile> found;
    if (folder.format == LaunchItemFormat::propertyList) return found;
    const bool daemon = isDaemonScope(folder.scope);
    auto& shown = daemon ? shownSystemIds_ : shownSessionIds_;
    std::set<std::string> shownHere;
    const auto listed = fsu::folderEntries(folder.folder);
    if (!listed) return found;
    for (const auto& listedEntry : *listed) {
        if (!context_.waitIfPaused()) break;
        if (listedEntry.kind == fsu::EntryKind::folder) continue;
        const std::string& id = listedEntry.name;
        const std::string extension = fs::path(id).extension().string();
        if (folder.format == LaunchItemFormat::desktopEntry && extension != ".desktop") continue;
        if (folder.format == LaunchItemFormat::systemdUnit && extension != ".service" && extension != ".timer") continue;
        const fs::path path = folder.folder / id;
        // Desktops and systemd follow a link to an entry or unit kept elsewhere ("systemctl link",
        // a dotfiles checkout); a link to anything but a file (a unit masked with /dev/null) is none.
        std::optional<FileMetadata> metadata;
        if (listedEntry.kind == fsu::EntryKind::symbolicLink) {
            std::error_code error;
            if (!fs::is_regular_file(path, error)) {
                shownHere.insert(id); // masked: it hides the same unit of a later folder as well
                continue;
            }
            metadata = fsu::metadata(fs::canonical(path, error));
            if (metadata) metadata->url = path;
        } else {
            metadata = fsu::metadata(path);
        }
        if (!metadata || metadata->isDirectory) continue;
        auto file = std::move(*metadata);
        if (shown.contains(id)) continue;
        const bool packaged =
            folder.scope == LaunchItemScope::platformAgent || folder.scope == LaunchItemScope::platformDaemon;
        if (folder.format == LaunchItemFormat::systemdUnit && (packaged || daemon) &&
            enabledTargets(id, folder.scope).empty()) {
            continue; // the system's units count once something starts them
        }
        shownHere.insert(id);
        auto entry = folder.format == LaunchItemFormat::desktopEntry ? readAutostartEntry(file.url)
                                                                     : readUnit(file.url, folder.scope);
        if (entry && entry->deleted) continue;
        found.push_back({std::move(file), std::move(entry)});
    }
    shown.insert(shownHere.begin(), shownHere.end());
    return found;
}

std::optional<StartupEntry> StartupEntryCatalog::readAutostartEntry(const fs::path& file) const {
    const auto text = readStartupFile(file);
    if (!text) return std::nullopt;
    const auto desktopEntry = DesktopEntry::parse(*text);
    constexpr auto group = DesktopEntry::mainGroup;
    if (!desktopEntry.hasGroup(group)) return std::nullopt;

    StartupEntry entry;
    entry.label = file.filename().string();
    entry.searchPath = context_.homeLayout.programSearchPath();
    if (const auto exec = desktopEntry.string(group, "Exec")) {
        if (auto words = DesktopEntry::execArguments(*exec); words && !words->empty()) entry.program = words->front();
    }
    const auto& desktops = context_.homeLayout.currentDesktops();
    const auto onlyShowIn = desktopEntry.strings(group, "OnlyShowIn");
    entry.deleted = desktopEntry.boolean(group, "Hidden").value_or(false);
    entry.runsAtLogin = !entry.deleted &&
                        desktopEntry.boolean(group, "X-GNOME-Autostart-enabled").value_or(true) &&
                        (onlyShowIn.empty() || sharesAny(onlyShowIn, desktops)) &&
                        !sharesAny(desktopEntry.strings(group, "NotShowIn"), desktops);
    entry.launchFrequency = entry.runsAtLogin ? "at-load" : "on-demand";
    return entry;
}

std::optional<StartupEntry> StartupEntryCatalog::readUnit(const fs::path& file, LaunchItemScope scope) const {
    const auto text = readStartupFile(file);
    if (!text) return std::nullopt;
    const auto unit = SystemdUnitFile::parse(*text);
    const std::string name = file.filename().string();
    const bool timer = unitSuffix(name) == ".timer";

    // The service that holds the program: the unit itself, or the one a timer triggers.
    std::optional<SystemdUnitFile> service;
    if (!timer) {
        if (!unit.hasSection("Service")) return std::nullopt;
        service = unit;
    } else {
        if (!unit.hasSection("Timer")) return std::nullopt;
        const auto triggered = unit.value("Timer", "Unit").value_or(file.stem().string() + ".service");
        if (triggered.find('/') == std::string::npos) {
            if (const auto serviceText = readStartupFile(file.parent_path() / triggered)) {
                service = SystemdUnitFile::parse(*serviceText);
            }
        }
    }

    StartupEntry entry;
    entry.label = name;
    entry.searchPath = unitSearchPath();
    if (service) {
        const auto commands = service->values("Service", "ExecStart");
        if (!commands.empty()) {
            const auto words = SystemdUnitFile::commandWords(commands.front(), context_.homeDirectory.string());
            if (words) entry.program = words->front();
        }
        if (const auto restart = service->value("Service", "Restart")) {
            entry.keepsRunning = *restart == "always" || *restart == "on-failure";
        }
    }

    const auto targets = enabledTargets(name, scope);
    if (isDaemonScope(scope)) {
        entry.runsAtLogin = !targets.empty();
    } else {
        entry.runsAtLogin = targets.contains("default.target") || targets.contains("graphical-session.target") ||
                            (timer && targets.contains("timers.target"));
    }

    if (entry.keepsRunning.value_or(false)) {
        entry.launchFrequency = "keep-alive";
    } else if (timer && unit.value("Timer", "OnCalendar")) {
        entry.launchFrequency = "calendar";
    } else if (timer) {
        entry.launchFrequency = "interval";
    } else {
        entry.launchFrequency = entry.runsAtLogin ? "at-load" : "on-demand";
    }
    return entry;
}

std::optional<fs::path> StartupEntryCatalog::programLocation(const std::string& program,
                                                             const std::vector<fs::path>& searchPath,
                                                             const fs::path& home) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        const fs::path path = fsu::expandingHomeRelativePath(program, home);
        if (!path.is_absolute()) return std::nullopt;
        return path;
    }
    for (const auto& folder : searchPath) {
        if (isExecutableFile(folder / program)) return folder / program;
    }
    return std::nullopt;
}

bool StartupEntryCatalog::programIsMissing(const std::string& program, const std::vector<fs::path>& searchPath,
                                           const fs::path& home) {
    if (program.empty()) return false;
    const auto location = programLocation(program, searchPath, home);
    if (!location) return program.find('/') == std::string::npos; // a bare name found nowhere
    return !isExecutableFile(*location);
}

} // namespace corvane
