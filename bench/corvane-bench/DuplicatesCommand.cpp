// corvane-bench duplicates DIR...
// Exact duplicate groups below the given folders, found by the Files scan's own duplicate engine
// with no budgets: prints each group's full SHA-256 and its sorted paths as JSON (groups sorted
// by their first path); the elapsed time goes to stderr.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"

namespace corvane::bench {
namespace {

int runDuplicatesCommand(const std::vector<std::string>& arguments) {
    const auto folders = positionalArguments(arguments);
    if (folders.empty()) {
        std::cerr << "usage: corvane-bench duplicates DIR...\n";
        return 2;
    }
    std::vector<std::filesystem::path> roots;
    for (const auto& folder : folders) roots.push_back(std::filesystem::absolute(folder));

    const auto started = std::chrono::steady_clock::now();
    ScanContext context;
    context.homeDirectory = roots.front();
    context.maximumTraversalDepth = 4096;
    const FileScanner scanner;
    const auto index = scanner.indexScope(context, FileScanScope::selectedFolders(roots), FileScanOptions::comprehensive());
    const auto& files = index.files;
    const auto indexed = std::chrono::steady_clock::now();
    auto groups = scanner.duplicateGroups(files);
    const auto finished = std::chrono::steady_clock::now();

    std::sort(groups.begin(), groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.files.front().url < b.files.front().url; });
    Json output = Json::array();
    for (const auto& group : groups) {
        Json paths = Json::array();
        for (const auto& file : group.files) paths.push_back(file.url.string());
        output.push_back({{"hash", group.hash}, {"paths", paths}});
    }
    std::cout << output.dump(2) << "\n";
    std::cerr << "duplicates: " << files.size() << " files, " << groups.size() << " groups; indexing "
              << std::chrono::duration<double>(indexed - started).count() << " s, hashing "
              << std::chrono::duration<double>(finished - indexed).count() << " s, total "
              << std::chrono::duration<double>(finished - started).count() << " s\n";
    return 0;
}

const bool registered = registerCommand("duplicates", "DIR...", runDuplicatesCommand);

} // namespace
} // namespace corvane::bench
