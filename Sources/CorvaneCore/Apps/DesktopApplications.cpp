/*
 * Builds the list of installed desktop applications from desktop entry files, Flatpak and snap
 * folders, AppImages and the Debian package database. `defaultFor` settles which folders to look
 * in; `inventory` collects the entry files, turns each usable one into a record, then sweeps the
 * AppImage folders for programs no entry led to. Records carry facts for later steps in their
 * metadata map, and `enriched` reads those keys back to fill in size, architecture, icon and last
 * use. Folder order matters: the first file of an id and the first record of a path win.
 */
#include "CorvaneCore/Apps/DesktopApplications.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "CorvaneCore/Apps/AppBundleFiles.hpp"
#include "CorvaneCore/Apps/DebianPackageDatabase.hpp"
#include "CorvaneCore/Apps/RecentlyUsedApplications.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"
#include "CorvaneCore/Platform/ElfExecutableHeader.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

namespace {

constexpr std::int64_t kDesktopSmallFileMaximumBytes = 1024 * 1024;
// Deploy folders and snaps are measured whole.
constexpr int kDesktopDeployMeasureDepth = 64;

// Links are followed, so a link to a regular file passes; a dangling link, a missing path or a
// folder gives false.
bool desktopIsRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The whole of a regular file of at most `maximumBytes` (links followed), or nothing. Reading an
// application's files never changes their access time where the system allows it to stay.
std::optional<std::string> desktopReadFile(const fs::path& path, std::int64_t maximumBytes) {
    if (!desktopIsRegularFile(path)) return std::nullopt;
    // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since the check above,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    // Linux refuses O_NOATIME with EPERM to anyone but the file's owner or a privileged process,
    // so other people's files are opened again without it.
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags);
    const UniqueFileDescriptor descriptor(fd);
    struct stat info {};
    // The path may have been replaced between the first check and the open, so the type is asked
    // again of the descriptor that will really be read.
    if (!descriptor.valid() || ::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    try {
        return BoundedDataReader::read(descriptor.get(), maximumBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A program's own access time, where it means "last run": the file is this user's (so every
// read of ours leaves the time alone) on a file system that keeps access times. Else unknown.
std::optional<Date> desktopProgramAccessTime(const fs::path& program) {
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
    struct statvfs volume {};
    if (::statvfs(program.c_str(), &volume) != 0 || (volume.f_flag & ST_NOATIME) != 0) return std::nullopt;
    return *FileTime::fromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
}

// An absolute path named inside the system (an entry's Exec or Icon) at its place below `root`.
fs::path desktopRooted(const fs::path& root, const fs::path& absolute) {
    // With the root "/mnt/sys", "/usr/share" becomes "/mnt/sys/usr/share". The leading slash has
    // to go first, because joining an absolute path with `/` would discard the root.
    if (root.empty() || root == "/") return fsu::standardizedPath(absolute);
    return fsu::standardizedPath(root / absolute.relative_path());
}

// The same for a path an entry names, which may lie in the user's home.
fs::path desktopNamedPath(const DesktopApplicationSources& sources, const fs::path& absolute) {
    // Paths inside the home are already real places and must not be moved below `systemRoot`; the
    // other absolute paths are.
    if (!sources.homeFolder.empty() && fsu::isContained(fsu::standardizedPath(absolute), sources.homeFolder)) {
        return fsu::standardizedPath(absolute);
    }
    return desktopRooted(sources.systemRoot, absolute);
}

// `path` as the system names it: "/" + its place relative to the root.
std::string desktopSystemPath(const fs::path& root, const fs::path& path) {
    if (root.empty() || root == "/") return path.string();
    // The reverse of `desktopRooted`: below the root "/mnt/sys",
    // "/mnt/sys/usr/share/applications/a.desktop" becomes "/usr/share/applications/a.desktop", the
    // form in which dpkg lists its files.
    const auto relative = fsu::standardizedPath(path).lexically_relative(fsu::standardizedPath(root));
    // A path outside the root, such as one in the user's home, has no system name and is returned
    // unchanged.
    if (relative.empty() || *relative.begin() == "..") return path.string();
    return "/" + relative.string();
}

// The ending has nine characters and is compared without regard to case. A name that consists of
// the ending alone doesn't count, so `desktopStem` never strips a name down to nothing here.
bool desktopNamedAppImage(std::string_view name) {
    return name.size() > 9 && asciiLowercased(name.substr(name.size() - 9)) == ".appimage";
}

// Both endings can go in one call, in this order: "Foo.AppImage.desktop" becomes "Foo.AppImage"
// and then "Foo".
std::string desktopStem(std::string_view name) {
    if (name.ends_with(".desktop")) name.remove_suffix(8);
    if (desktopNamedAppImage(name)) name.remove_suffix(9);
    return std::string(name);
}

// One desktop entry file met in an applications folder.
struct DesktopEntryFile {
    fs::path path;
    std::string id;       // "kde4-a.desktop"
    fs::path dataFolder;  // the data folder whose "applications" holds it
};

// Walks one applications folder and builds ids as the desktop entry specification does, with
// subfolders joined by dashes: "kde4/a.desktop" gets the id "kde4-a.desktop". `claimed` is shared
// by all calls of one inventory, so callers must pass folders from highest to lowest precedence.
void desktopCollectEntries(const fs::path& folder, const std::string& idPrefix, int depth, const fs::path& dataFolder,
                           std::set<std::string>& claimed, std::vector<DesktopEntryFile>& found) {
    // The depth limit ends the recursion; each level passes on one less, and a folder below the
    // limit is not listed at all.
    if (depth < 0) return;
    const auto entries = fsu::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = true});
    if (!entries) return;
    for (const auto& entry : *entries) {
        const auto path = folder / entry.name;
        // A folder whose name ends in ".desktop" is not an entry file; it falls to the branch
        // below and is walked like other folders.
        if (entry.name.ends_with(".desktop") && entry.kind != fsu::EntryKind::folder) {
            // The first file of an id decides, whatever it turns out to say.
            if (claimed.insert(idPrefix + entry.name).second) found.push_back({path, idPrefix + entry.name, dataFolder});
        } else if (entry.kind == fsu::EntryKind::folder) {
            desktopCollectEntries(path, idPrefix + entry.name + "-", depth - 1, dataFolder, claimed, found);
        }
    }
}

// The first line of `text` that starts with `key` (after blanks), its value trimmed of blanks
// and one pair of quotes.
std::optional<std::string> desktopYamlScalar(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        auto line = text.substr(start, end - start);
        start = end + 1;
        // The key must stand at the very start of the line, so an indented key of the same name,
        // nested under another one, doesn't match.
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        // Quotes go only as a matching pair: '1.2' in single quotes gives 1.2, while a lone quote
        // stays part of the value. The length test keeps one quote character from counting as both
        // ends.
        if (line.size() >= 2 && (line.front() == '\'' || line.front() == '"') && line.back() == line.front()) {
            line = line.substr(1, line.size() - 2);
        }
        // An empty value ends the search; later lines with the same key are not tried.
        if (line.empty()) return std::nullopt;
        return std::string(line);
    }
    return std::nullopt;
}

// The canonical deploy folder of a Flatpak app (installation/app/<id>/current/active), kept only
// when it stays inside the app's own folder; the app's folder otherwise.
fs::path desktopFlatpakDeploy(const fs::path& installation, const std::string& id) {
    const auto appFolder = installation / "app" / id;
    std::error_code error;
    // Both sides are resolved before they are compared. "current" and "active" are links, so
    // comparing unresolved paths would say nothing about where the deploy folder really lies.
    const auto resolvedApp = fs::canonical(appFolder, error);
    if (error) return fsu::standardizedPath(appFolder);
    const auto deploy = fs::canonical(appFolder / "current/active", error);
    if (error || !fsu::isContained(deploy, resolvedApp)) return fsu::standardizedPath(appFolder);
    return deploy;
}

// Tries the three places where an app may keep its metainfo. A file that is missing, or that names
// no release version, passes the turn to the next one.
std::optional<std::string> desktopFlatpakVersion(const fs::path& deploy, const std::string& id) {
    for (const auto& relative : {"files/share/metainfo/" + id + ".metainfo.xml", "files/share/metainfo/" + id + ".appdata.xml",
                                 "files/share/appdata/" + id + ".appdata.xml"}) {
        if (const auto xml = desktopReadFile(deploy / relative, kDesktopSmallFileMaximumBytes)) {
            if (auto version = DesktopApplications::metainfoReleaseVersion(*xml)) return version;
        }
    }
    return std::nullopt;
}

// The program an Exec line starts: "env" and its assignments skipped; a bare name looked up in
// the executable folders.
std::optional<fs::path> desktopExecutable(const DesktopEntry& entry, const DesktopApplicationSources& sources) {
    const auto exec = entry.string(DesktopEntry::mainGroup, "Exec");
    if (!exec) return std::nullopt;
    auto arguments = DesktopEntry::execArguments(*exec);
    if (!arguments) return std::nullopt;
    auto first = arguments->begin();
    // For "env LANG=C /opt/tool/run %U" the word "env" and the assignment are stepped over and
    // "/opt/tool/run" is the program.
    if (first != arguments->end() && (*first == "env" || *first == "/usr/bin/env")) {
        ++first;
        while (first != arguments->end() && first->find('=') != std::string::npos && !first->starts_with("-")) ++first;
    }
    if (first == arguments->end() || first->empty()) return std::nullopt;
    const fs::path program(*first);
    // An absolute program is returned without a check that it exists, so the caller has to test
    // the file before reading it.
    if (program.is_absolute()) return desktopNamedPath(sources, program);
    // Only a bare name may be joined to the executable folders. A relative path with separators
    // could lead out of them.
    if (!AppBundleFiles::isPlainFileName(*first)) return std::nullopt;
    // The first folder that holds the file wins, as in a PATH search, though the executable bit is
    // not looked at.
    for (const auto& folder : sources.executableFolders) {
        if (desktopIsRegularFile(folder / program)) return folder / program;
    }
    return std::nullopt;
}

// The icon file as the image reader may read it: with no symbolic link anywhere on its path.
// Icons are often links (Flatpak exports each one as a link into the app's deploy folder), so a
// found file is recorded at its resolved place; but a link is followed only into a place where
// icons live (the icon and pixmaps folders of the data folders, Flatpak's exports among them) or
// into the application's own folder. A link that leads anywhere else gives no icon, so nothing
// outside those places is ever read as an image.
std::optional<fs::path> desktopLinkFreeIcon(const fs::path& found, const fs::path& appPath,
                                            const DesktopApplicationSources& sources) {
    const auto written = fsu::standardizedPath(found);
    const auto resolved = NoFollowFileOperations::fullyResolvedPath(written);
    // Nothing on the path was a link, so the file is taken where it stands and the list of
    // permitted folders is not consulted.
    if (resolved == written) return written;
    std::vector<fs::path> bases{sources.userDataFolder};
    bases.insert(bases.end(), sources.systemDataFolders.begin(), sources.systemDataFolders.end());
    std::vector<fs::path> roots;
    for (const auto& base : bases) {
        roots.push_back(base / "icons");
        roots.push_back(base / "pixmaps");
    }
    std::error_code error;
    // For Flatpak and snap records `appPath` is a folder and its icons may be used. For other
    // records it is usually a file, which adds no root.
    if (appPath.is_absolute() && fs::is_directory(appPath, error)) roots.push_back(appPath);
    for (const auto& root : roots) {
        if (root.empty() || !root.is_absolute()) continue;
        // The roots are resolved as well, since a data folder may itself be reached through a
        // link; the resolved icon would then never lie below the root as written.
        const auto resolvedRoot = NoFollowFileOperations::fullyResolvedPath(fsu::standardizedPath(root));
        // A root that resolves to "/" is refused because it would contain every file, and the icon
        // has to lie below the root, not be the root itself.
        if (resolvedRoot != "/" && resolved != resolvedRoot && fsu::isContained(resolved, resolvedRoot)) return resolved;
    }
    return std::nullopt;
}

std::string desktopLocaleFromEnvironment() {
    // This is the POSIX order of precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A
    // variable set to an empty value counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    }
    return {};
}

// Turns one entry file into a record, or nothing when it can't be read or is not a visible
// application. The origin is tested in a fixed order: Flatpak, snap, AppImage, Debian package. An
// entry that matches none of them keeps the local source and its own file as path.
std::optional<AppRecord> desktopRecordForEntry(const DesktopEntryFile& file, const DesktopApplicationSources& sources,
                                               const DebianPackageDatabase& packages) {
    const auto text = desktopReadFile(file.path, DesktopApplications::entryMaximumBytes);
    if (!text) return std::nullopt;
    const auto entry = DesktopEntry::parse(*text);
    constexpr auto group = DesktopEntry::mainGroup;
    // An entry without a Type compares unequal too and is dropped.
    if (entry.string(group, "Type") != "Application") return std::nullopt;
    // Only an explicit true hides the entry; a missing key lets it through. The id stays claimed,
    // so a hidden entry in the user's folder also hides the system's entry of the same id.
    if (entry.boolean(group, "NoDisplay") == true || entry.boolean(group, "Hidden") == true) return std::nullopt;

    AppRecord record;
    const auto stem = desktopStem(file.id);
    auto name = entry.localeString(group, "Name", sources.locale);
    record.name = name && !name->empty() ? *name : stem;
    record.bundleIdentifier = stem;
    // The entry file is the path to begin with. The Flatpak, snap and AppImage branches replace it
    // with the application's own place.
    record.path = fsu::standardizedPath(file.path).string();
    record.installSource = DesktopApplications::localSource;
    record.metadata["desktopEntryPath"] = record.path;
    record.metadata["desktopFileID"] = file.id;
    record.metadata["permissionCount"] = "0";
    if (auto icon = entry.string(group, "Icon"); icon && !icon->empty()) record.metadata["iconName"] = *icon;

    const auto userExports = sources.userFlatpakInstallation / "exports/share";
    const auto systemExports = sources.systemFlatpakInstallation / "exports/share";
    auto flatpakId = entry.string(group, "X-Flatpak");
    // Entries in an exports folder belong to Flatpak even without the key, and there the file's
    // stem is the app id: "org.example.App.desktop" gives "org.example.App".
    if (!flatpakId && (file.dataFolder == userExports || file.dataFolder == systemExports)) flatpakId = stem;
    const bool fromSnapd = file.dataFolder == desktopRooted(sources.systemRoot, "/var/lib/snapd/desktop");
    auto snapName = entry.string(group, "X-SnapInstanceName");
    // snapd names its entry files <snap>_<app>.desktop, so "tool_viewer" gives "tool". Without an
    // underscore the whole stem is used.
    if (!snapName && fromSnapd) snapName = stem.substr(0, stem.find('_'));

    // The id becomes a folder name below the installation, so a value that is no plain file name
    // is ignored and the entry is tried as the next kinds.
    if (flatpakId && AppBundleFiles::isPlainFileName(*flatpakId)) {
        fs::path installation;
        if (file.dataFolder == userExports) {
            installation = sources.userFlatpakInstallation;
        } else if (file.dataFolder == systemExports) {
            installation = sources.systemFlatpakInstallation;
        } else {
            std::error_code error;
            // An entry kept elsewhere, such as a copy in the user's own applications folder,
            // doesn't say which installation it belongs to. The user's is taken if it holds the
            // app, otherwise the system's.
            installation = fs::is_directory(sources.userFlatpakInstallation / "app" / *flatpakId, error)
                               ? sources.userFlatpakInstallation
                               : sources.systemFlatpakInstallation;
        }
        const auto deploy = desktopFlatpakDeploy(installation, *flatpakId);
        record.installSource = DesktopApplications::flatpakSource;
        record.bundleIdentifier = *flatpakId;
        record.path = deploy.string();
        record.metadata["flatpakInstallation"] = installation == sources.userFlatpakInstallation ? "user" : "system";
        record.version = desktopFlatpakVersion(deploy, *flatpakId);
        if (const auto metadata = desktopReadFile(deploy / "metadata", kDesktopSmallFileMaximumBytes)) {
            const auto flatpakMetadata = DesktopEntry::parse(*metadata);
            const auto [summary, count] = DesktopApplications::flatpakPermissionSummary(flatpakMetadata);
            record.permissionsSummary = summary;
            record.metadata["permissionCount"] = std::to_string(count);
            // The command comes from the app's own metadata and is joined to a path, so only a
            // plain file name is accepted.
            if (const auto command = flatpakMetadata.string("Application", "command"); command && AppBundleFiles::isPlainFileName(*command)) {
                record.metadata["executable"] = (deploy / "files/bin" / *command).string();
            }
        }
        return record;
    }
    if (snapName && AppBundleFiles::isPlainFileName(*snapName)) {
        // The record points at the snap's own folder and not at a revision, so its path stays the
        // same across updates. Version and size are read through "current".
        const auto snap = desktopRooted(sources.systemRoot, "/snap") / *snapName;
        record.installSource = DesktopApplications::snapSource;
        record.bundleIdentifier = *snapName;
        record.path = snap.string();
        record.metadata["snapName"] = *snapName;
        if (const auto yaml = desktopReadFile(snap / "current/meta/snap.yaml", kDesktopSmallFileMaximumBytes)) {
            record.version = DesktopApplications::snapYamlVersion(*yaml);
        }
        return record;
    }

    const auto executable = desktopExecutable(entry, sources);
    if (executable) record.metadata["executable"] = executable->string();
    // AppImages live in the user's folders: programs of the system's own folders are not read.
    const bool systemProgram = executable && fsu::isContained(*executable, desktopRooted(sources.systemRoot, "/usr"));
    // An absolute Exec path may name a missing file, hence the test before the header is read.
    if (executable && !systemProgram && desktopIsRegularFile(*executable)) {
        const auto header = ElfExecutableHeader::readHeader(*executable);
        // Either sign is enough: the file name's ending or the header's mark. A renamed AppImage
        // is still found by its header.
        if (desktopNamedAppImage(executable->filename().string()) || (header && ElfExecutableHeader::isAppImage(*header))) {
            record.installSource = DesktopApplications::appImageSource;
            // Taking the AppImage itself as path lets `inventory` recognise the same file when it
            // sweeps the AppImage folders, and two entries for one AppImage give one record.
            record.path = fsu::standardizedPath(*executable).string();
            return record;
        }
    }
    // The owner is looked up for the entry file and not for the program, since `inventory` loads
    // only the ".desktop" paths from the package lists.
    if (const auto* package = packages.owner(desktopSystemPath(sources.systemRoot, file.path))) {
        record.installSource = DesktopApplications::debianSource;
        if (!package->version.empty()) record.version = package->version;
        record.metadata["package"] = package->name;
        // Kept as text in bytes; `enriched` reads it back as the record's size. An unstated size
        // is stored as "0".
        record.metadata["packageInstalledSize"] = std::to_string(package->installedSizeBytes);
        if (packages.isProtected(*package)) record.metadata["protectedPackage"] = "true";
    }
    return record;
}

} // namespace

// Works out all folders for one scan. System places go below `systemRoot`, and the order of the
// lists sets precedence for entries, programs and icons alike.
DesktopApplicationSources DesktopApplicationSources::defaultFor(const ScanContext& context, std::string locale) {
    DesktopApplicationSources sources;
    const auto& root = context.systemRoot;
    const auto& home = context.homeDirectory;
    sources.systemRoot = root.empty() ? fs::path("/") : fsu::standardizedPath(root);
    sources.homeFolder = fsu::standardizedPath(home);
    // The desktop's own data folder, whatever the layout calls our places.
    sources.userDataFolder = context.homeLayout.baseFolder(home, BaseFolder::data);
    sources.userFlatpakInstallation = sources.userDataFolder / "flatpak";
    sources.systemFlatpakInstallation = desktopRooted(sources.systemRoot, "/var/lib/flatpak");

    std::vector<fs::path> folders;
    // XDG_DATA_DIRS describes the running system, so it is ignored when another root is scanned.
    // When it is set and used, it replaces the two default folders altogether.
    const char* dataDirs = sources.systemRoot == "/" ? std::getenv("XDG_DATA_DIRS") : nullptr;
    if (dataDirs != nullptr && *dataDirs != '\0') {
        std::string_view list(dataDirs);
        std::size_t start = 0;
        // "/usr/local/share::/usr/share" yields two folders: the empty piece in the middle is not
        // absolute and is dropped, as relative pieces are.
        while (start <= list.size()) {
            const auto end = std::min(list.find(':', start), list.size());
            const fs::path folder(list.substr(start, end - start));
            start = end + 1;
            if (folder.is_absolute()) folders.push_back(fsu::standardizedPath(folder));
        }
    } else {
        folders = {desktopRooted(sources.systemRoot, "/usr/local/share"), desktopRooted(sources.systemRoot, "/usr/share")};
    }
    // The Flatpak and snap export folders are added even if the environment leaves them out, as it
    // may for a process started outside the desktop session. Standing last, they give way to ids
    // found earlier.
    for (const auto& extra : {sources.userFlatpakInstallation / "exports/share", sources.systemFlatpakInstallation / "exports/share",
                              desktopRooted(sources.systemRoot, "/var/lib/snapd/desktop")}) {
        if (std::find(folders.begin(), folders.end(), extra) == folders.end()) folders.push_back(extra);
    }
    // The user's own data folder comes first already; never list it twice.
    std::erase(folders, sources.userDataFolder);
    sources.systemDataFolders = std::move(folders);

    sources.executableFolders.push_back(home / ".local/bin");
    for (const char* folder : {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/games",
                               "/usr/local/games"}) {
        sources.executableFolders.push_back(desktopRooted(sources.systemRoot, folder));
    }
    sources.appImageFolders = {home / "Applications", home / ".local/bin"};
    // The downloads folder may coincide with one already listed; the check keeps it from being
    // swept twice.
    for (auto& downloads : context.homeLayout.userFolders(home, UserFolder::downloads)) {
        if (std::find(sources.appImageFolders.begin(), sources.appImageFolders.end(), downloads) == sources.appImageFolders.end()) {
            sources.appImageFolders.push_back(std::move(downloads));
        }
    }
    sources.locale = locale.empty() ? desktopLocaleFromEnvironment() : std::move(locale);
    return sources;
}

namespace DesktopApplications {

// Gathers all records in two passes, entry files first and loose AppImages second, so an AppImage
// with an entry keeps the entry's name, icon and id. Deep metadata is added last because it
// measures folders and reads headers.
std::vector<AppRecord> inventory(const DesktopApplicationSources& sources, const ScanContext& context,
                                 bool includeDeepMetadata) {
    const auto* token = context.cancellationToken.get();
    std::set<std::string> claimed;
    std::vector<DesktopEntryFile> files;
    // The user's folder comes first so that an entry there overrides the system's entry of the
    // same id.
    desktopCollectEntries(sources.userDataFolder / "applications", "", applicationsFolderDepth, sources.userDataFolder,
                          claimed, files);
    for (const auto& folder : sources.systemDataFolders) {
        // When `waitIfPaused` returns false the loop ends, as do the later ones that ask, and what
        // was gathered so far is still returned.
        if (token != nullptr && !token->waitIfPaused()) break;
        desktopCollectEntries(folder / "applications", "", applicationsFolderDepth, folder, claimed, files);
    }

    // Only the entry files' owners are needed from the package database.
    const auto packages =
        DebianPackageDatabase::read(sources.systemRoot, [](std::string_view path) { return path.ends_with(".desktop"); });

    std::vector<AppRecord> records;
    std::set<std::string> seenPaths;
    for (const auto& file : files) {
        if (token != nullptr && !token->waitIfPaused()) break;
        auto record = desktopRecordForEntry(file, sources, packages);
        // Several entries can lead to one application, for example two entries of the same Flatpak
        // app with one deploy folder. The first one gives the record and the rest are dropped.
        if (record && seenPaths.insert(record->path).second) records.push_back(std::move(*record));
    }
    for (const auto& folder : sources.appImageFolders) {
        if (token != nullptr && !token->waitIfPaused()) break;
        const auto entries = fsu::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = true});
        if (!entries) continue;
        for (const auto& entry : *entries) {
            // A link to an AppImage is the file it points to, listed where that lies.
            if (entry.kind != fsu::EntryKind::other) continue;
            const auto path = fsu::standardizedPath(folder / entry.name);
            // Asked before the header is read, so files already recorded are not opened again.
            if (seenPaths.contains(path.string())) continue;
            const auto header = ElfExecutableHeader::readHeader(path);
            // In this sweep only the header decides. These folders hold all sorts of downloads,
            // and a name alone would not prove that the file is a program.
            if (!header || !ElfExecutableHeader::isAppImage(*header)) continue;
            seenPaths.insert(path.string());
            AppRecord record;
            record.name = desktopStem(entry.name);
            record.bundleIdentifier = record.name;
            record.path = path.string();
            record.installSource = appImageSource;
            // No "desktopEntryPath" is set here, which is why `isDesktopRecord` also tests the
            // install source.
            record.metadata = {{"executable", path.string()}, {"permissionCount", "0"}};
            records.push_back(std::move(record));
        }
    }
    if (includeDeepMetadata) {
        for (auto& record : records) record = enriched(record, sources, context);
    }
    return records;
}

bool isDesktopRecord(const AppRecord& record) {
    return record.metadata.contains("desktopEntryPath") || record.installSource == appImageSource;
}

// Matches the bundle identifier, the full entry file id or that id without its ending:
// "kde4-a.desktop" answers to both "kde4-a.desktop" and "kde4-a". Case counts, and an empty name
// matches nothing.
bool isNamedBy(const AppRecord& record, std::string_view name) {
    if (name.empty()) return false;
    if (record.bundleIdentifier && *record.bundleIdentifier == name) return true;
    const auto id = record.metadata.find("desktopFileID");
    if (id == record.metadata.end()) return false;
    const std::string_view desktopID = id->second;
    constexpr std::string_view extension = ".desktop";
    return desktopID == name || (desktopID.ends_with(extension) && desktopID.substr(0, desktopID.size() - extension.size()) == name);
}

// Returns a completed copy and leaves `record` as it was. Size, architecture, icon and last use
// are worked out anew, so calling it again on an enriched record refreshes them. It relies on the
// metadata keys written when the record was made.
AppRecord enriched(const AppRecord& record, const DesktopApplicationSources& sources, const ScanContext& context) {
    AppRecord completed = record;
    const fs::path path(record.path);
    // The pointers returned lead into the metadata of `record`, which is not changed here, so they
    // stay valid while `completed` is edited.
    const auto metadataValue = [&](const char* key) -> const std::string* {
        const auto found = record.metadata.find(key);
        return found == record.metadata.end() ? nullptr : &found->second;
    };
    completed.sizeBytes = 0;
    if (record.installSource == flatpakSource || record.installSource == snapSource) {
        // A snap's folder holds a folder for each installed revision; measuring "current" counts
        // the active one only. The lower bound turns a negative result into 0.
        completed.sizeBytes = std::max<std::int64_t>(
            0, fsu::directorySize(record.installSource == snapSource ? path / "current" : path, kDesktopDeployMeasureDepth,
                                  context.cancellationToken.get()));
    } else if (const auto* size = metadataValue("packageInstalledSize")) {
        // For a packaged application this is the size of the whole package as dpkg states it,
        // because the record's path is only the small entry file.
        completed.sizeBytes = std::max<std::int64_t>(0, std::strtoll(size->c_str(), nullptr, 10));
    } else if (const auto item = fsu::metadata(path)) {
        completed.sizeBytes = item->allocatedSize;
    }
    completed.architecture = "unknown";
    if (const auto* executable = metadataValue("executable")) {
        // A script, or a program whose header can't be read, leaves the architecture at "unknown".
        if (const auto header = ElfExecutableHeader::readHeader(*executable)) {
            if (auto machine = ElfExecutableHeader::architecture(*header)) completed.architecture = std::move(*machine);
        }
    }
    completed.iconPath.reset();
    if (const auto* icon = metadataValue("iconName")) {
        const auto file = iconFile(*icon, sources);
        // A file found by `iconFile` still has to pass the link check; if it fails, the record has
        // no icon and no other candidate is tried.
        if (const auto linkFree = file ? desktopLinkFreeIcon(*file, path, sources) : std::nullopt) {
            completed.iconPath = linkFree->string();
        }
    }
    // Last opened: the later of when the desktop's recently-used list saw the program and the
    // program's own access time where it means a run; else unknown. The entry file's access time says only when
    // something (a scan, a menu) last read it.
    const auto* executable = metadataValue("executable");
    // The recently-used list is searched by the program's bare file name, the entry id without its
    // ending and the bundle identifier, as any of them may be the name recorded there.
    const std::string program = executable ? fs::path(*executable).filename().string() : std::string();
    std::string desktopID;
    if (const auto* id = metadataValue("desktopFileID")) {
        desktopID = id->ends_with(".desktop") ? id->substr(0, id->size() - 8) : *id;
    }
    const auto uses = RecentlyUsedApplications::read(sources.userDataFolder / "recently-used.xbel");
    completed.lastOpenedAt = RecentlyUsedApplications::lastUse(
        uses, {program, desktopID, record.bundleIdentifier ? std::string_view(*record.bundleIdentifier) : std::string_view()});
    // A program run from a terminal may not reach the desktop's list, but its access time can
    // still show the run.
    if (const auto ran = executable ? desktopProgramAccessTime(*executable) : std::nullopt) {
        if (!completed.lastOpenedAt || *completed.lastOpenedAt < *ran) completed.lastOpenedAt = ran; // the later of the two
    }
    return completed;
}

// Translates the grants in a Flatpak app's [Context] group into permission labels and their
// number. The set removes repeats and sorts, so the text doesn't depend on the order in the file:
// "shared=network" with "filesystems=home" gives "Desktop Folder, Documents Folder, Downloads
// Folder, Local Network, Photos" and 5.
std::pair<std::string, int> flatpakPermissionSummary(const DesktopEntry& metadata) {
    std::set<std::string> labels;
    const auto grants = [&](const char* key) {
        std::vector<std::string> kept;
        for (auto& item : metadata.strings("Context", key)) {
            if (item.starts_with("!")) continue; // a withdrawn grant
            // The part after a colon is the access mode: "home:ro" becomes "home". An item without
            // a colon is kept whole.
            kept.push_back(item.substr(0, item.find(':')));
        }
        return kept;
    };
    for (const auto& item : grants("shared")) {
        if (item == "network") labels.insert("Local Network");
    }
    for (const auto& item : grants("sockets")) {
        if (item == "pulseaudio") labels.insert("Microphone");
        if (item == "system-bus" || item == "session-bus") labels.insert("Automation");
    }
    for (const auto& item : grants("devices")) {
        if (item == "all") labels.insert("Camera");
    }
    for (const auto& item : grants("features")) {
        if (item == "bluetooth") labels.insert("Bluetooth");
    }
    for (const auto& item : grants("filesystems")) {
        // A grant for a subfolder counts as one for its top folder: "xdg-download/books" gives
        // "xdg-download". An absolute path such as "/media" gives an empty name and no label.
        const auto folder = item.substr(0, item.find('/'));
        if (folder == "home" || folder == "host" || folder == "host-home" || folder == "~") {
            // Access to the whole home or host includes the user's standard folders, so all four
            // labels are set at once.
            labels.insert({"Desktop Folder", "Documents Folder", "Downloads Folder", "Photos"});
        } else if (folder == "xdg-desktop") {
            labels.insert("Desktop Folder");
        } else if (folder == "xdg-documents") {
            labels.insert("Documents Folder");
        } else if (folder == "xdg-download") {
            labels.insert("Downloads Folder");
        } else if (folder == "xdg-pictures") {
            labels.insert("Photos");
        }
    }
    if (labels.empty()) return {"none declared", 0};
    std::string summary;
    for (const auto& label : labels) {
        if (!summary.empty()) summary += ", ";
        summary += label;
    }
    return {summary, static_cast<int>(labels.size())};
}

// Finds the version by plain text search, without an XML parser, and looks only at the first
// release. For `<release type="stable" version="1.4.2">` it returns 1.4.2.
std::optional<std::string> metainfoReleaseVersion(std::string_view xml) {
    // The space after the word keeps the enclosing `<releases>` element from matching.
    const auto release = xml.find("<release ");
    if (release == std::string_view::npos) return std::nullopt;
    const auto close = xml.find('>', release);
    // The search is confined to this one tag, so a release without a version doesn't borrow the
    // attribute of a later element.
    const auto tag = xml.substr(release, close == std::string_view::npos ? std::string_view::npos : close - release);
    for (const char quote : {'"', '\''}) {
        // The leading space makes sure a whole attribute name is matched and not the end of a
        // longer one.
        const std::string attribute = std::string(" version=") + quote;
        const auto start = tag.find(attribute);
        if (start == std::string_view::npos) continue;
        const auto valueStart = start + attribute.size();
        const auto end = tag.find(quote, valueStart);
        if (end == std::string_view::npos || end == valueStart) return std::nullopt;
        return std::string(tag.substr(valueStart, end - valueStart));
    }
    return std::nullopt;
}

std::optional<std::string> snapYamlVersion(std::string_view yaml) { return desktopYamlScalar(yaml, "version:"); }

// Finds the file for an entry's Icon value. An absolute path is taken as it is or not at all; a
// name is looked up in the hicolor theme of each data folder, the user's first, and then in the
// pixmaps folders. One data folder is searched completely before the next, so any size in an
// earlier folder beats a better one in a later folder.
std::optional<fs::path> iconFile(std::string_view icon, const DesktopApplicationSources& sources) {
    if (icon.empty()) return std::nullopt;
    if (icon.front() == '/') {
        const auto path = desktopNamedPath(sources, fs::path(icon));
        return desktopIsRegularFile(path) ? std::optional<fs::path>(path) : std::nullopt;
    }
    if (!AppBundleFiles::isPlainFileName(icon)) return std::nullopt;
    std::string name(icon);
    // Only these image endings are cut, and only one of them, so "org.example.App" stays whole
    // while "tool.png" becomes "tool" and may also be found as a drawing.
    for (std::string_view extension : {".png", ".svgz", ".svg", ".xpm"}) {
        if (name.ends_with(extension)) {
            name.resize(name.size() - extension.size());
            break;
        }
    }
    std::vector<fs::path> bases{sources.userDataFolder};
    bases.insert(bases.end(), sources.systemDataFolders.begin(), sources.systemDataFolders.end());
    const auto tryFolder = [&](const fs::path& folder) -> std::optional<fs::path> {
        for (const char* extension : {".png", ".svg", ".svgz", ".xpm"}) {
            // The ending is appended to the text. Replacing the extension of a path would turn
            // "org.example.App" into "org.example.png".
            const auto candidate = folder / (name + extension);
            if (desktopIsRegularFile(candidate)) return candidate;
        }
        return std::nullopt;
    };
    const std::string tile = std::to_string(iconTileSize) + "x" + std::to_string(iconTileSize);
    for (const auto& base : bases) {
        const auto theme = base / "icons/hicolor";
        // The scalable drawing first: it is drawn at the tile's size, and it is the source the
        // fixed sizes are made from (some packages ship fixed sizes that came out blank, such as
        // ImageMagick's white 48-pixel square beside its intact drawing).
        for (const auto& sized : {theme / "scalable/apps", theme / tile / "apps"}) {
            if (auto found = tryFolder(sized)) return found;
        }
        // The theme's own index: its other directories, nearest to the tile size first.
        const auto index = desktopReadFile(theme / "index.theme", kDesktopSmallFileMaximumBytes);
        // Without a readable index the other sizes of this data folder are unknown, and the search
        // moves on to the next one.
        if (!index) continue;
        const auto themeIndex = DesktopEntry::parse(*index);
        std::vector<std::pair<long, std::string>> directories;
        // The icon-theme format separates its directories with commas.
        std::vector<std::string> listed;
        for (const char* key : {"Directories", "ScaledDirectories"}) {
            const auto value = themeIndex.string("Icon Theme", key).value_or("");
            for (std::size_t start = 0; start < value.size();) {
                const auto end = std::min(value.find(',', start), value.size());
                if (end > start) listed.push_back(value.substr(start, end - start));
                start = end + 1;
            }
        }
        for (const auto& directory : listed) {
            // The names come from a file and are joined to the theme's path. One with ".." could
            // climb out of it, and an absolute one would replace it.
            if (directory.find("..") != std::string::npos || directory.starts_with("/")) continue;
            const auto sizeText = themeIndex.string(directory, "Size");
            // A missing or unreadable Size counts as 0, so such a directory is still tried, ranked
            // by its distance from 0 to the tile size.
            const long size = sizeText ? std::strtol(sizeText->c_str(), nullptr, 10) : 0;
            directories.emplace_back(std::labs(size - iconTileSize), directory);
        }
        // The stable sort keeps the index's order among equal distances: for a tile of 48, sizes
        // 32 and 64 are both 16 away, and the one listed first is tried first.
        std::stable_sort(directories.begin(), directories.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& directory : directories) {
            if (auto found = tryFolder(theme / directory.second)) return found;
        }
    }
    // Pixmaps come after the themes of all data folders, so a themed icon from any of them is
    // preferred to an unthemed one.
    for (const auto& base : bases) {
        if (auto found = tryFolder(base / "pixmaps")) return found;
    }
    return std::nullopt;
}

} // namespace DesktopApplications

} // namespace corvane
