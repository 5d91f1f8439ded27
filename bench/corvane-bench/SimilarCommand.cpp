// corvane-bench similar DIR
// Groups of similar images below DIR, found by the Files scan's own similar-image finder with no
// budgets: the listing walk gathers the files, the scanner picks the images it would analyse,
// hashes them and groups them, and the keep recommender names the image to keep in each group
// from analyses of every grouped image made side by side, as the Files scan makes them.
// Prints each group's hash (16 hexadecimal digits), its sorted paths and the kept path as JSON
// (groups sorted by their first path); the times of the three steps go to stderr.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/SimilarImageHashing.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"

namespace corvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

int runSimilarCommand(const CommandArguments& arguments) {
    const auto folders = arguments.operands();
    if (folders.size() != 1) throw UsageError("one folder is required");
    const auto root = existingFolder(folders.front());

    const auto started = Clock::now();
    const FileScanner scanner;
    FileSystemUtilities::UnreadableTally unreadable;
    FileSystemUtilities::noteIfUnlistable(root, &unreadable);
    FileSystemUtilities::WalkOptions walk;
    walk.maximumDepth = 4096;
    walk.unreadable = &unreadable;
    const auto files = FileSystemUtilities::recursivelyEnumerateFiles(root, walk);
    const auto images = scanner.similarImageAnalysisFiles(files, std::nullopt, std::nullopt);
    const auto listed = Clock::now();
    // As the Files scan does: the analyses the hash decodes give on the way are kept.
    KnownImageAnalyses knownAnalyses;
    auto groups = groupSimilarImages(hashSimilarImages(images, nullptr, {}, &knownAnalyses));
    const auto grouped = Clock::now();

    std::sort(groups.begin(), groups.end(), [](const SimilarImageGroup& a, const SimilarImageGroup& b) {
        return a.files.front().url < b.files.front().url;
    });
    const SimilarImageKeepRecommender recommender;
    std::vector<std::vector<SimilarImageAnalysisMetadata>> analyses(groups.size());
    analyseGroupedImages(groups, 0, groups.size(), analyses, knownAnalyses);

    nlohmann::json output = nlohmann::json::array();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& group = groups[g];
        std::vector<std::string> paths;
        for (const auto& file : group.files) paths.push_back(file.url.string());
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(group.perceptualHash));
        const auto recommendation = recommender.recommendation(group, analyses[g]);
        nlohmann::json row{{"hash", hash}};
        setByteTextListMember(row, "paths", paths);
        setByteTextMember(row, "keep", recommendation ? recommendation->keepPath : "");
        output.push_back(std::move(row));
    }
    const auto finished = Clock::now();

    printJson(output);
    std::size_t groupedImages = 0;
    for (const auto& group : groups) groupedImages += group.files.size();
    std::fprintf(stderr,
                 "similar: %zu files, %zu images, %zu groups holding %zu images; listing %.3f s, hashing and "
                 "grouping %.3f s, keep choice %.3f s, total %.3f s\n",
                 files.size(), images.size(), groups.size(), groupedImages, secondsBetween(started, listed),
                 secondsBetween(listed, grouped), secondsBetween(grouped, finished), secondsBetween(started, finished));
    reportUnreadable("similar", unreadable.count(), unreadable.firstPath());
    return unreadable.count() == 0 ? 0 : 1;
}

const bool similarRegistered = registerCommand("similar", {"DIR", {}}, runSimilarCommand);

} // namespace
} // namespace corvane::bench
