#pragma once

// Shared fixtures of the Files tests: a scan context over a temporary home folder, quick file
// makers, and running a piece of code as an unprivileged user (folder permissions mean nothing
// to root, and the tests may run as root).

#include <sys/stat.h>

#include <functional>
#include <string>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "Support/TempDir.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane::testing {

inline ScanContext scanContextFor(const std::filesystem::path& home, int depth = 12, std::int64_t threshold = 52'428'800) {
    ScanContext context;
    context.homeDirectory = home;
    context.systemRoot = home / "system-root";
    context.maximumTraversalDepth = depth;
    context.largeFileThresholdBytes = threshold;
    context.now = dateFromUnixSeconds(1'735'689'600); // 2025-01-01
    return context;
}

inline void writeFiles(const TempDir& dir, const std::string& folder, int count, const std::string& prefix = "f") {
    dir.mkdir(folder);
    for (int i = 0; i < count; ++i) {
        std::ofstream(dir / (folder + "/" + prefix + std::to_string(i) + ".txt")) << prefix << i;
    }
}

} // namespace corvane::testing
