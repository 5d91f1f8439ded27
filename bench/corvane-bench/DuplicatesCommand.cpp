// corvane-bench duplicates DIR... [--threads N]
// Exact duplicate groups below the given folders, found by the Files scan's own indexing and
// duplicate engine with no budgets (the index in its compact form, as nothing but contents is
// compared): prints each group's full SHA-256 and its sorted paths as JSON
// (groups sorted by their first path); the times of the steps go to stderr. --threads caps the
// threads that read and compare (default: one per hardware thread).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "BenchCommand.hpp"
#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Files/ParallelIndexing.hpp"

namespace corvane::bench {
namespace {

using DuplicatesClock = std::chrono::steady_clock;

// A JSON string of a path: quotes, backslashes and control characters escaped, other bytes as
// they are (paths here are UTF-8).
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

int runDuplicatesCommand(const std::vector<std::string>& arguments) {
    const auto folders = positionalArguments(arguments);
    unsigned threads = 0;
    if (const auto text = optionValue(arguments, "--threads"); !text.empty()) {
        if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 4 || std::stoul(text) == 0) {
            std::cerr << "corvane-bench duplicates: --threads takes a count above 0\n";
            return 2;
        }
        threads = static_cast<unsigned>(std::stoul(text));
    }
    if (folders.empty()) {
        std::cerr << "usage: corvane-bench duplicates DIR... [--threads N]\n";
        return 2;
    }
    std::vector<std::filesystem::path> roots;
    for (const auto& folder : folders) roots.push_back(std::filesystem::absolute(folder));

    const auto started = DuplicatesClock::now();
    ScanContext context;
    context.homeDirectory = roots.front();
    context.maximumTraversalDepth = 4096;
    const auto files =
        indexScopeCompactly(context, FileScanScope::selectedFolders(roots), FileScanOptions::comprehensive());
    const auto indexed = DuplicatesClock::now();
    // The engine behind FileScanner::duplicateGroups, asked directly for its thread cap.
    const auto groups = groupFilesByContent(files, nullptr, {}, threads);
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
    std::string output = "[";
    output.reserve(outputBytes);
    for (const auto& [paths, hash] : sorted) {
        output += output.size() == 1 ? "\n" : ",\n";
        output += R"(  {"hash": ")";
        output += *hash;
        output += R"(", "paths": [)";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) output += ", ";
            appendDuplicatesJsonText(output, paths[i]);
        }
        output += "]}";
    }
    output += "\n]\n";
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::fflush(stdout);
    const auto printed = DuplicatesClock::now();
    std::cerr << "duplicates: " << files.size() << " files, " << groups.size() << " groups; indexing "
              << duplicatesSeconds(started, indexed) << " s, hashing " << duplicatesSeconds(indexed, finished)
              << " s, printing " << duplicatesSeconds(finished, printed) << " s, total "
              << duplicatesSeconds(started, printed) << " s\n";
    return 0;
}

const bool duplicatesRegistered = registerCommand("duplicates", "DIR... [--threads N]", runDuplicatesCommand);

} // namespace
} // namespace corvane::bench
