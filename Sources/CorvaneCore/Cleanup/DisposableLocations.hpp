#pragma once

// The fixed table of disposable locations the cleanup scanner measures: caches, logs and
// developer artefacts under the home folder, and (only when system paths are included) the
// system-wide caches and logs under the system root. Built afresh for every scan from the scan
// context's folders, in table order.

#include <cstdint>
#include <filesystem>
#include <string>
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
    // A browser's cache among the children (~/.cache/google-chrome, ~/.cache/mozilla, ...): the
    // executables it runs under here, so a running browser keeps its cache from auto-selection
    // even where its folder's name does not name the executable.
    std::vector<std::string> ownerExecutables;

    bool operator==(const DisposableLocation&) const = default;
};

// Nine rows under the home folder, then three under the system root when the context includes
// system paths. Under the freedesktop layout the user-cache, system-cache and Unix-log rows also
// stand at their Linux twins (~/.cache, /var/cache, /var/log), right after their named places.
std::vector<DisposableLocation> disposableLocations(const ScanContext& context);

// disposableLocations() with each per-child row replaced by one row per entry inside it, sorted
// by name: hidden entries, links, high-volume build and dependency folders ("Build",
// "node_modules", ...), our own cache folder and entries that are another row's location are
// left out. Each child keeps its row's kind, safety, reason and identifier.
std::vector<DisposableLocation> listedDisposableLocations(const ScanContext& context);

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
