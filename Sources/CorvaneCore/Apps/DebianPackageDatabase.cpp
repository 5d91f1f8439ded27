/*
 * Loads dpkg's text files into two indexes: installed packages by name, and listed paths by the
 * name of the owning package. The status text is parsed first, and the file lists are then read
 * only for names found there. A lookup by path therefore goes from the path to a name and from the
 * name to the package record. A file that can't be read adds nothing, so the result may be empty
 * or partial.
 */
#include "CorvaneCore/Apps/DebianPackageDatabase.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include <sys/stat.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace {

// The whole of a regular file (links followed), or nothing.
std::string debianDatabaseFile(const std::filesystem::path& path, std::int64_t maximumBytes) {
    struct stat info {};
    // The type is checked before opening, so a path that leads to a FIFO, a device or a folder is
    // not opened here.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    try {
        return BoundedDataReader::read(path, maximumBytes);
    } catch (const std::exception&) {
        return {};
    }
}

// The packages the desktops' own sessions, shells and display managers come in.
constexpr std::array<std::string_view, 32> kDesktopSessionPackages{
    "gnome-shell", "gnome-session", "gnome-session-bin", "gnome-settings-daemon", "gnome-control-center",
    "mutter", "gdm3", "nautilus", "plasma-workspace", "plasma-desktop", "kwin-x11", "kwin-wayland", "sddm",
    "systemsettings", "dolphin", "xfce4-session", "xfce4-panel", "xfdesktop4", "xfwm4", "thunar",
    "cinnamon", "cinnamon-session", "nemo", "mate-session-manager", "mate-panel", "caja", "lxqt-session",
    "lxsession", "budgie-desktop", "lightdm", "xorg", "xwayland",
};

} // namespace

std::vector<DebianPackage> DebianPackageDatabase::parseStatus(std::string_view text) {
    std::vector<DebianPackage> packages;
    DebianPackage current;
    bool installed = false;
    // Closes one paragraph. The reset runs even when the package is not kept, otherwise fields of
    // a removed package would leak into the next one.
    const auto finish = [&]() {
        if (installed && !current.name.empty()) packages.push_back(std::move(current));
        current = {};
        installed = false;
    };
    std::size_t start = 0;
    // Equality is allowed so that text ending in a newline yields one last empty line, which
    // closes its paragraph.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        auto line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            finish();
            if (end == text.size()) break;
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t') continue; // a continuation line
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto field = line.substr(0, colon);
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (field == "Package") {
            current.name = value;
        } else if (field == "Status") {
            // "install ok installed" passes; "deinstall ok config-files" fails. The space before
            // "installed" matters: it turns away "install ok half-installed".
            installed = value.ends_with(" installed") && value.starts_with("install ");
        } else if (field == "Version") {
            current.version = value;
        } else if (field == "Architecture") {
            current.architecture = value;
        } else if (field == "Installed-Size") {
            std::int64_t kibibytes = 0;
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), kibibytes);
            if (parsed.ec == std::errc{} && kibibytes > 0) {
                // Clamping before the multiplication keeps it from overflowing. "2048" becomes
                // 2097152 bytes; a number too large for 64 bits fails to parse and leaves the size
                // at 0.
                constexpr auto most = std::numeric_limits<std::int64_t>::max() / 1024;
                current.installedSizeBytes = std::min(kibibytes, most) * 1024;
            }
        } else if (field == "Essential") {
            current.essential = value == "yes";
        } else if (field == "Priority") {
            current.priority = value;
        }
    }
    finish();
    return packages;
}

DebianPackageDatabase DebianPackageDatabase::read(const std::filesystem::path& systemRoot,
                                                  const std::function<bool(std::string_view)>& keepPath) {
    DebianPackageDatabase database;
    const auto dpkg = systemRoot / "var/lib/dpkg";
    for (auto& package : parseStatus(debianDatabaseFile(dpkg / "status", statusMaximumBytes))) {
        // The key needs its own copy because the record holding the name is moved in the same
        // call. For a name that appears twice, such as one package in two architectures, the first
        // paragraph stays.
        auto name = package.name;
        database.packages_.try_emplace(std::move(name), std::move(package));
    }
    if (database.packages_.empty()) return database;
    const auto info = dpkg / "info";
    const auto entries = FileSystemUtilities::folderEntries(info, {.includeHidden = false, .typeEveryEntry = false});
    if (!entries) return database;
    for (const auto& entry : *entries) {
        if (!entry.name.ends_with(".list")) continue;
        // "libc6:amd64.list" loses its five-character ending and then the architecture, leaving
        // "libc6", the form used as key in `packages_`.
        std::string_view package(entry.name);
        package.remove_suffix(5);
        package = package.substr(0, package.find(':'));
        if (!database.packages_.contains(package)) continue;
        const auto text = debianDatabaseFile(info / entry.name, listMaximumBytes);
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = std::min(text.find('\n', start), text.size());
            const std::string_view path(text.data() + start, end - start);
            start = end + 1;
            if (path.empty() || (keepPath && !keepPath(path))) continue;
            // A path listed by several packages, as shared folders are, keeps the first owner met.
            database.ownerByPath_.try_emplace(std::string(path), std::string(package));
        }
    }
    return database;
}

// The pointer leads into the map, so it is valid only while this database lives and is not
// changed.
const DebianPackage* DebianPackageDatabase::package(std::string_view name) const {
    const auto found = packages_.find(name);
    return found == packages_.end() ? nullptr : &found->second;
}

const DebianPackage* DebianPackageDatabase::owner(std::string_view path) const {
    const auto found = ownerByPath_.find(path);
    return found == ownerByPath_.end() ? nullptr : package(found->second);
}

bool DebianPackageDatabase::isDesktopSessionPackage(std::string_view name) {
    return std::find(kDesktopSessionPackages.begin(), kDesktopSessionPackages.end(), name) != kDesktopSessionPackages.end();
}

bool DebianPackageDatabase::isProtected(const DebianPackage& package) const {
    return package.essential || package.priority == "required" || isDesktopSessionPackage(package.name);
}

} // namespace corvane
