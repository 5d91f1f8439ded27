#pragma once

// The fixed table of disposable locations the cleanup scanner measures: caches, logs and
// developer artefacts under the home folder, and (only when system paths are included) the
// system-wide caches and logs under the system root. Built afresh for every scan from the scan
// context's folders, in table order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct DisposableLocation {
    std::filesystem::path location;
    CandidateKind kind = CandidateKind::userCache;
    SafetyClassification safety = SafetyClassification::safeDefault;
    std::string reason;
    std::string identifier;
    // The row stands for each visible entry inside the location rather than the location itself
    // (the XDG cache folder, which gathers every program's cache in one place).
    bool listedPerChild = false;
    // The row stands for the log files and log folders found inside the location rather than the
    // location itself (the XDG state and cache folders, where logs lie beside what a program keeps).
    bool listedAsLogItems = false;
    // Shown in place of the location's last component when set ("myapp/logs").
    std::string displayName;
    // A browser's cache among the children (~/.cache/google-chrome, ~/.cache/mozilla, ...): the
    // executables it runs under here, so a running browser keeps its cache from auto-selection
    // even where its folder's name does not name the executable.
    std::vector<std::string> ownerExecutables;

    bool operator==(const DisposableLocation&) const = default;
};

// Nine rows under the home folder, then three under the system root when the context includes
// system paths. Under the freedesktop layout the user-cache, user-log, system-cache and Unix-log
// rows also stand at their Linux twins (~/.cache; ~/.local/state and ~/.cache; /var/cache;
// /var/log), right after their named places; ~/.cache and /var/cache are listed per child.
std::vector<DisposableLocation> disposableLocations(const ScanContext& context);

// The folders of the system's cache folder that belong to the package manager and are never
// offered (freedesktop layout: /var/cache/debconf, its configuration answers); none otherwise.
std::vector<std::filesystem::path> packageManagerCacheFolders(const ScanContext& context);

// disposableLocations() with each per-child row replaced by one row per entry inside it, sorted
// by name: hidden entries, links, high-volume build and dependency folders ("Build",
// "node_modules", ...), our own programs' cache folders (names starting with "Corvane"), the package
// manager's cache folders and entries that are another row's location are
// left out. Each log-item row is replaced by one row per log item below it: a file named "*.log" or
// a rotated form of one ("*.log.1", "*.log.gz", "*.log.2.gz", "*.log.old") and a folder named "log"
// or "logs" (not entered), at any depth below the location and in hidden folders too (links and
// high-volume folders left out), sorted by path; each is named by its path inside the location
// ("myapp/logs"). A log item inside a per-child row's entry is left out: that entry is its row
// already (one place, one row). Every listed row keeps its row's kind, safety, reason and identifier.
std::vector<DisposableLocation> listedDisposableLocations(const ScanContext& context);

// Whether a file of this name is a log: "*.log", or "*.log" followed by rotation parts, each a
// number or a compression or backup suffix ("app.log.1", "app.log.gz", "app.log.3.gz"); letter
// case is ignored.
bool isLogFileName(std::string_view name);
// Whether a folder of this name holds logs: "log" or "logs", letter case ignored.
bool isLogFolderName(std::string_view name);

// How deep and how many files a disposable location is measured, chosen by the context's
// traversal depth: up to 4 (also zero or negative) measures 3 levels and 5,000 files, 5 to 8
// measures 5 levels and 15,000 files, 9 or more measures 8 levels and 30,000 files.
struct DisposableSizingProfile {
    int depth = 3;
    std::int64_t fileBudget = 5000;

    bool operator==(const DisposableSizingProfile&) const = default;
};
DisposableSizingProfile disposableSizingProfile(int maximumTraversalDepth);

} // namespace corvane
