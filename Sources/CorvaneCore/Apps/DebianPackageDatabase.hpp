#pragma once

// The Debian package database as dpkg keeps it under a system root: the installed packages of
// var/lib/dpkg/status (name, version, installed size, Essential and Priority) and the files each
// package installed, from var/lib/dpkg/info/<package>[:<arch>].list. It is read once per
// inventory, never one dpkg-query run per application. Both files are outside input: an
// unreadable or oversized file counts as empty, a paragraph without a package name is skipped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct DebianPackage {
    std::string name;
    std::string version;
    std::string architecture;
    // Installed-Size is in KiB; 0 when not stated.
    std::int64_t installedSizeBytes = 0;
    bool essential = false;
    std::string priority;

    bool operator==(const DebianPackage&) const = default;
};

class DebianPackageDatabase {
public:
    static constexpr std::int64_t statusMaximumBytes = 256LL * 1024 * 1024;
    static constexpr std::int64_t listMaximumBytes = 64LL * 1024 * 1024;

    // Reads the status file and the file lists under `systemRoot`, keeping of the listed paths
    // only those `keepPath` accepts (every path when it is empty).
    static DebianPackageDatabase read(const std::filesystem::path& systemRoot,
                                      const std::function<bool(std::string_view)>& keepPath = {});

    // The installed packages of a status text ("Status: install ok installed"), in file order.
    static std::vector<DebianPackage> parseStatus(std::string_view text);

    const DebianPackage* package(std::string_view name) const;
    // The package whose file list holds `path` (absolute as dpkg records it, "/usr/share/...").
    const DebianPackage* owner(std::string_view path) const;
    bool empty() const { return packages_.empty(); }

    // Essential, of priority "required", or one of the desktop's own session packages: removing
    // such a package would take the system or the desktop with it.
    bool isProtected(const DebianPackage& package) const;
    static bool isDesktopSessionPackage(std::string_view name);

private:
    std::map<std::string, DebianPackage, std::less<>> packages_;
    std::map<std::string, std::string, std::less<>> ownerByPath_;
};

} // namespace corvane
