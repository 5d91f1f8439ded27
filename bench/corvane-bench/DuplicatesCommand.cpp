// corvane-bench duplicates DIR... [--threads N]
// Exact duplicate groups below the given folders, found by the Files scan's own indexing and
// duplicate engine with no budgets (the index in its compact form, as nothing but contents is
// compared): prints {"groups": [...], "unreadable": [...]} as JSON, each group's full SHA-256 and
// its sorted paths (groups sorted by their first path; a group holding a path that is not UTF-8
// also has "pathsBase64", the exact bytes of every path in order), and every folder and file that
// could not be read, each also named on stderr; the times of the steps go to stderr.
// --threads caps the threads that read and compare (default: one per hardware thread).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string_view>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Files/ParallelIndexing.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane::bench {
namespace {

using DuplicatesClock = std::chrono::steady_clock;

constexpr const char* kDuplicatesRules =
    "Groups the files below the folders given whose bytes are the same (same size, same SHA-256).\n"
    "  - Hidden files and folders (names starting with \".\") are left out.\n"
    "  - Empty files are never grouped.\n"
    "  - Hard links to one file are grouped as its copies are (as jdupes -H does), though they hold its\n"
    "    bytes once.\n"
    "  - A folder given as a link is followed; links below it are not.\n"
    "  - Every folder or file that cannot be read is named on standard error and in \"unreadable\", and\n"
    "    the exit status is 1 (a file that could not be read joins no group).";

// A JSON string of a path that is valid UTF-8: quotes, backslashes and control characters escaped,
// other bytes as they are. The printing of large results stays a plain append; a group with any
// other path is written through the byte-text writer instead.
void appendDuplicatesJsonText(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (plain) {
        out += text;
    } else {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

double duplicatesSeconds(DuplicatesClock::time_point from, DuplicatesClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

int runDuplicatesCommand(const CommandArguments& arguments) {
    const auto folders = arguments.operands();
    // Absent: one thread per hardware thread.
    const auto threads = static_cast<unsigned>(arguments.wholeNumber("--threads", 0));
    if (folders.empty()) throw UsageError("no folder given");
    std::vector<std::filesystem::path> roots;
    for (const auto& folder : folders) roots.push_back(existingFolder(folder));
    FileSystemUtilities::UnreadableTally unreadable;
    for (const auto& root : roots) FileSystemUtilities::noteIfUnlistable(root, &unreadable);

    const auto started = DuplicatesClock::now();
    ScanContext context;
    context.homeDirectory = roots.front();
    context.maximumTraversalDepth = 4096;
    const auto files = indexScopeCompactly(context, FileScanScope::selectedFolders(roots), FileScanOptions::comprehensive(),
                                           nullptr, &unreadable);
    const auto indexed = DuplicatesClock::now();
    // The engine behind FileScanner::duplicateGroups, asked directly for its thread cap.
    const auto groups = groupFilesByContent(files, nullptr, {}, threads, &unreadable);
    const auto finished = DuplicatesClock::now();

    // Each group's paths sorted, groups by their first path; paths are built for grouped files only.
    struct PrintedGroup {
        std::vector<std::string> paths;
        const std::string* hash;
    };
    std::vector<PrintedGroup> sorted;
    sorted.reserve(groups.size());
    std::size_t outputBytes = 16;
    for (const auto& group : groups) {
        PrintedGroup printed{{}, &group.sha256};
        printed.paths.reserve(group.members.size());
        for (std::size_t member : group.members) {
            printed.paths.push_back(files.path(member));
            outputBytes += printed.paths.back().size() + 4;
        }
        std::sort(printed.paths.begin(), printed.paths.end());
        outputBytes += 100;
        sorted.push_back(std::move(printed));
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const PrintedGroup& a, const PrintedGroup& b) { return a.paths.front() < b.paths.front(); });
    const std::string opening = "{\"groups\": [";
    std::string output = opening;
    output.reserve(outputBytes);
    for (const auto& [paths, hash] : sorted) {
        output += output.size() == opening.size() ? "\n" : ",\n";
        if (!std::all_of(paths.begin(), paths.end(), [](const std::string& path) { return isValidUtf8(path); })) {
            Json group{{"hash", *hash}};
            setByteTextListMember(group, "paths", paths);
            output += "  " + group.dump();
            continue;
        }
        output += R"(  {"hash": ")";
        output += *hash;
        output += R"(", "paths": [)";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) output += ", ";
            appendDuplicatesJsonText(output, paths[i]);
        }
        output += "]}";
    }
    const auto unreadablePaths = unreadable.paths();
    Json unreadableMember = Json::object();
    setByteTextListMember(unreadableMember, "unreadable", unreadablePaths);
    output += "\n],\n";
    for (auto member = unreadableMember.begin(); member != unreadableMember.end(); ++member) {
        output += " " + Json(member.key()).dump() + ": " + member.value().dump() + (std::next(member) == unreadableMember.end() ? "\n" : ",\n");
    }
    output += "}\n";
    printText(output);
    const auto printed = DuplicatesClock::now();
    std::cerr << "duplicates: " << files.size() << " files, " << groups.size() << " groups; indexing "
              << duplicatesSeconds(started, indexed) << " s, hashing " << duplicatesSeconds(indexed, finished)
              << " s, printing " << duplicatesSeconds(finished, printed) << " s, total "
              << duplicatesSeconds(started, printed) << " s\n";
    return reportUnreadable("duplicates", unreadable) == 0 ? 0 : 1;
}

const bool duplicatesRegistered = registerCommand(
    "duplicates",
    {"DIR...", {threadsOption()}, kDuplicatesRules}, runDuplicatesCommand);

} // namespace
} // namespace corvane::bench
