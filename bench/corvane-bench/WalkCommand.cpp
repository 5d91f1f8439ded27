// corvane-bench walk DIR [--max-depth N]   : the listing walk and the measuring walk over DIR
// corvane-bench sha256 DIR [--max-depth N] : the SHA-256 of every file the listing walk finds
//
// JSON on stdout (counts, bytes, seconds, rates); a one-line summary on stderr. A file with several
// hard links is one file, as du counts it: "files" and the bytes count it once, at the first of
// its names met, and "names" counts every name the listing met.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::bench {
namespace {

namespace fsu = FileSystemUtilities;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time (user and system) of this process: on a busy machine it shows a walk's own cost,
// which its wall time hides under everyone else's.
double walkProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct WalkArguments {
    std::string folder;
    int depth = 1000;
};

WalkArguments parseArguments(const CommandArguments& arguments) {
    WalkArguments parsed;
    const auto& positional = arguments.operands();
    if (positional.size() != 1) throw UsageError("one folder is required");
    parsed.folder = existingFolder(positional.front()).string();
    parsed.depth = static_cast<int>(arguments.wholeNumber("--max-depth", parsed.depth));
    return parsed;
}

const CommandRules walkRules{"DIR", {wholeNumberOption("--max-depth", 0, 100'000)}};

int runWalk(const CommandArguments& arguments) {
    const WalkArguments parsed = parseArguments(arguments);
    fsu::UnreadableTally unreadable;
    fsu::noteIfUnlistable(parsed.folder, &unreadable);
    fsu::WalkOptions options;
    options.maximumDepth = parsed.depth;
    options.unreadable = &unreadable;
    auto start = Clock::now();
    double processorStart = walkProcessorSeconds();
    const auto files = fsu::recursivelyEnumerateFiles(parsed.folder, options);
    const double listSeconds = secondsSince(start);
    const double listProcessorSeconds = walkProcessorSeconds() - processorStart;
    std::int64_t allocated = 0;
    std::int64_t logical = 0;
    std::int64_t fileCount = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> linkedFiles;
    for (const auto& file : files) {
        if (file.linkCount > 1 && file.inode != 0 && !linkedFiles.emplace(file.deviceID, file.inode).second) continue;
        ++fileCount;
        allocated += file.allocatedSize;
        logical += file.logicalSize;
    }

    // The measuring walk counts files one level below where it meets them: one more level.
    start = Clock::now();
    processorStart = walkProcessorSeconds();
    fsu::WalkOptions measuring;
    measuring.maximumDepth = parsed.depth + 1;
    measuring.countLinkedFilesOnce = true;
    const std::int64_t measured = fsu::directorySize(parsed.folder, measuring);
    const double measureSeconds = secondsSince(start);
    const double measureProcessorSeconds = walkProcessorSeconds() - processorStart;

    const auto count = static_cast<double>(files.size());
    nlohmann::json result = {
        {"folder", parsed.folder},
        {"files", fileCount},
        {"names", files.size()},
        {"allocatedBytes", allocated},
        {"logicalBytes", logical},
        {"listSeconds", listSeconds},
        {"listProcessorSeconds", listProcessorSeconds},
        {"listFilesPerSecond", listSeconds > 0 ? count / listSeconds : 0.0},
        {"measuredBytes", measured},
        {"measureSeconds", measureSeconds},
        {"measureProcessorSeconds", measureProcessorSeconds},
        {"measureFilesPerSecond", measureSeconds > 0 ? count / measureSeconds : 0.0},
    };
    printJson(result);
    std::fprintf(stderr, "walk: %lld files (%zu names), %lld allocated bytes; list %.3f s, measure %.3f s\n",
                 static_cast<long long>(fileCount), files.size(), static_cast<long long>(allocated), listSeconds,
                 measureSeconds);
    if (unreadable.count() > 0) {
        // The measuring walk counts an unlisted folder's own blocks, so the totals differ too.
        reportUnreadable("walk", unreadable.count(), unreadable.firstPath());
        return 1;
    }
    if (measured != allocated) {
        std::fprintf(stderr, "corvane-bench walk: the measuring walk counted %lld bytes where the listing counted %lld\n",
                     static_cast<long long>(measured), static_cast<long long>(allocated));
        return 1;
    }
    return 0;
}

int runSha256(const CommandArguments& arguments) {
    const WalkArguments parsed = parseArguments(arguments);
    fsu::UnreadableTally unreadableFolders;
    fsu::noteIfUnlistable(parsed.folder, &unreadableFolders);
    fsu::WalkOptions options;
    options.maximumDepth = parsed.depth;
    options.unreadable = &unreadableFolders;
    const auto files = fsu::recursivelyEnumerateFiles(parsed.folder, options);
    const auto start = Clock::now();
    std::int64_t bytes = 0;
    std::size_t unreadable = 0;
    for (const auto& file : files) {
        if (fsu::sha256Hex(file.url)) {
            bytes += file.logicalSize;
        } else {
            if (unreadable == 0) std::cerr << "corvane-bench sha256: cannot read " << shellQuoted(file.url.native()) << "\n";
            ++unreadable;
        }
    }
    const double seconds = secondsSince(start);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    nlohmann::json result = {
        {"files", files.size()},
        {"unreadable", unreadable},
        {"unreadableFolders", unreadableFolders.count()},
        {"bytes", bytes},
        {"seconds", seconds},
        {"megabytesPerSecond", seconds > 0 ? megabytes / seconds : 0.0},
        {"filesPerSecond", seconds > 0 ? static_cast<double>(files.size()) / seconds : 0.0},
    };
    setByteTextMember(result, "folder", parsed.folder);
    printJson(result);
    std::fprintf(stderr, "sha256: %zu files, %.1f MB in %.3f s\n", files.size(), megabytes, seconds);
    reportUnreadable("sha256", unreadableFolders.count(), unreadableFolders.firstPath());
    return unreadable == 0 && unreadableFolders.count() == 0 ? 0 : 1;
}

const bool walkRegistered = registerCommand("walk", walkRules, runWalk);
const bool sha256Registered = registerCommand("sha256", walkRules, runSha256);

} // namespace
} // namespace corvane::bench
