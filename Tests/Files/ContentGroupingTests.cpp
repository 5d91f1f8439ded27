#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <random>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Files/ParallelIndexing.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;

std::string contentGroupingBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

std::string withByteFlipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
}

// The listing's record of a fixture file (throws when it is missing).
FileMetadata contentGroupingMetadata(const std::filesystem::path& path) { return FileSystemUtilities::metadata(path).value(); }

// Groups as sorted lists of file names, each checked against the SHA-256 of its first file.
std::vector<std::vector<std::string>> namedGroups(const std::vector<ContentGroup>& groups,
                                                  const std::function<std::filesystem::path(std::size_t)>& pathOf) {
    std::vector<std::vector<std::string>> names;
    for (const auto& group : groups) {
        EXPECT_EQ(group.sha256, FileSystemUtilities::sha256Hex(pathOf(group.members.front())));
        EXPECT_TRUE(std::is_sorted(group.members.begin(), group.members.end()));
        std::vector<std::string> members;
        for (std::size_t member : group.members) members.push_back(pathOf(member).filename().string());
        std::sort(members.begin(), members.end());
        names.push_back(members);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<std::string>> namedGroups(const std::vector<ContentGroup>& groups,
                                                  const std::vector<FileMetadata>& files) {
    return namedGroups(groups, [&](std::size_t file) { return files[file].url; });
}

struct ContentGroupingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, content
    std::vector<std::vector<std::string>> expected;
};

std::vector<ContentGroupingCase> contentGroupingCases() {
    const std::string big = contentGroupingBytes(3 * 1'048'576 + 123, 1);
    const std::string small = contentGroupingBytes(1'000, 2);
    const std::string medium = contentGroupingBytes(200'000, 3);
    std::vector<ContentGroupingCase> cases;

    // Large files that agree at both ends and part ways in the middle, two by two: each pair is a
    // group with its own hash although all six read alike for the first megabytes.
    cases.push_back({"large files parting in the middle",
                     {{"base-a", big}, {"base-b", big}, {"late-a", withByteFlipped(big, 2'500'000)},
                      {"late-b", withByteFlipped(big, 2'500'000)}, {"early-a", withByteFlipped(big, 100'000)},
                      {"early-b", withByteFlipped(big, 100'000)}, {"alone", withByteFlipped(big, 1'500'000)}},
                     {{"base-a", "base-b"}, {"early-a", "early-b"}, {"late-a", "late-b"}}});

    // Small files read whole: one byte apart at either end, or equal.
    cases.push_back({"small files",
                     {{"s1", small}, {"s2", small}, {"s-first", withByteFlipped(small, 0)},
                      {"s-last", withByteFlipped(small, 999)}, {"s-last-twin", withByteFlipped(small, 999)}},
                     {{"s-last", "s-last-twin"}, {"s1", "s2"}}});

    // More files of one size than are read side by side: sketched first, then confirmed; the
    // crowded set of equal sketches is split by whole-file hashes.
    ContentGroupingCase crowdedSmall{"crowded small size", {}, {{}, {"odd-a", "odd-b"}}};
    for (int i = 0; i < 40; ++i) {
        crowdedSmall.files.emplace_back("copy" + std::to_string(100 + i), small);
        crowdedSmall.expected[0].push_back("copy" + std::to_string(100 + i));
    }
    crowdedSmall.files.emplace_back("odd-a", withByteFlipped(small, 500));
    crowdedSmall.files.emplace_back("odd-b", withByteFlipped(small, 500));
    crowdedSmall.files.emplace_back("unique", withByteFlipped(small, 501));
    cases.push_back(crowdedSmall);

    ContentGroupingCase crowdedLarge{"crowded large size with equal edges", {}, {{}, {"mid-a", "mid-b"}}};
    for (int i = 0; i < 35; ++i) {
        crowdedLarge.files.emplace_back("copy" + std::to_string(100 + i), medium);
        crowdedLarge.expected[0].push_back("copy" + std::to_string(100 + i));
    }
    crowdedLarge.files.emplace_back("mid-a", withByteFlipped(medium, 100'000));
    crowdedLarge.files.emplace_back("mid-b", withByteFlipped(medium, 100'000));
    crowdedLarge.files.emplace_back("edge", withByteFlipped(medium, 199'999));
    for (int i = 0; i < 30; ++i) crowdedLarge.files.emplace_back("other" + std::to_string(i), contentGroupingBytes(200'000, 50 + i));
    cases.push_back(crowdedLarge);
    return cases;
}

TEST(ContentGrouping, GroupsEqualContentWhateverTheWayItIsRead) {
    for (const auto& testCase : contentGroupingCases()) {
        TempDir dir;
        std::vector<FileMetadata> files;
        for (const auto& [name, content] : testCase.files) files.push_back(contentGroupingMetadata(dir.write(name, content)));
        for (unsigned threads : {1u, 0u}) {
            SCOPED_TRACE(std::string(testCase.name) + ", threads " + std::to_string(threads));
            std::vector<int> counts;
            const auto groups = groupFilesByContent(files, nullptr,
                                                    [&](int processed, int total, const std::optional<std::string>&) {
                                                        EXPECT_EQ(total, static_cast<int>(files.size()));
                                                        counts.push_back(processed);
                                                    },
                                                    threads);
            EXPECT_EQ(namedGroups(groups, files), testCase.expected);
            // Every file shares its size here, so each is reported once, the last at the total.
            ASSERT_FALSE(counts.empty());
            EXPECT_EQ(counts.back(), static_cast<int>(files.size()));

            // The compact index of the same folder, whose paths are built only to open files.
            const auto index = indexScopeCompactly(testing::scanContextFor(dir.path()),
                                                   FileScanScope::selectedFolders({dir.path()}), FileScanOptions());
            ASSERT_EQ(index.size(), files.size());
            std::set<std::string> reported;
            const auto compactGroups = groupFilesByContent(
                index, nullptr, [&](int, int, const std::optional<std::string>& path) { reported.insert(path.value()); },
                threads);
            EXPECT_EQ(namedGroups(compactGroups, [&](std::size_t file) { return std::filesystem::path(index.path(file)); }),
                      testCase.expected);
            for (const auto& path : reported) EXPECT_TRUE(std::filesystem::exists(path)) << path;
        }
    }
}

// The listing gave a size; the files are compared to their actual end, so files that grew alike
// in their listed part but differ after it are no duplicates.
TEST(ContentGrouping, ComparesFilesToTheirEndWhenTheyGrewSinceListing) {
    for (std::size_t size : {std::size_t{700}, std::size_t{300'000}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const std::string content = contentGroupingBytes(size, 9);
        std::vector<FileMetadata> files;
        for (const char* name : {"grew-1", "grew-2", "same-a", "same-b"}) files.push_back(contentGroupingMetadata(dir.write(name, content)));
        const std::map<std::string, std::string> tails{{"grew-1", "one"}, {"grew-2", "two"}, {"same-a", "tail"}, {"same-b", "tail"}};
        for (const auto& [name, tail] : tails) std::ofstream(dir / name, std::ios::app | std::ios::binary) << tail;
        EXPECT_EQ(namedGroups(groupFilesByContent(files), files), (std::vector<std::vector<std::string>>{{"same-a", "same-b"}}));
    }
}

// Files cut short since they were listed are read to their actual end, not to the listed size:
// two cut alike are duplicates of each other, one cut elsewhere or left whole is not.
TEST(ContentGrouping, ComparesFilesToTheirEndWhenTheyShrankSinceListing) {
    for (std::size_t size : {std::size_t{700}, std::size_t{300'000}, std::size_t{3 * 1'048'576 + 5}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const std::string content = contentGroupingBytes(size, 11);
        std::vector<FileMetadata> files;
        for (const char* name : {"cut-a", "cut-b", "cut-elsewhere", "whole"}) {
            files.push_back(contentGroupingMetadata(dir.write(name, content)));
        }
        const std::map<std::string, std::size_t> cuts{{"cut-a", size - 3}, {"cut-b", size - 3}, {"cut-elsewhere", size - 5}};
        for (const auto& [name, length] : cuts) std::filesystem::resize_file(dir / name, length);
        EXPECT_EQ(namedGroups(groupFilesByContent(files), files), (std::vector<std::vector<std::string>>{{"cut-a", "cut-b"}}));
    }
}

// Cancelled part-way: no further file is read, and whatever groups come back are whole and true.
TEST(ContentGrouping, CancelledPartWayReturnsOnlyTrueGroups) {
    TempDir dir;
    std::vector<FileMetadata> files;
    for (int i = 0; i < 60; ++i) {
        const std::string content = contentGroupingBytes(static_cast<std::size_t>(100 + i % 30), static_cast<unsigned>(i % 30));
        files.push_back(contentGroupingMetadata(dir.write("f" + std::to_string(i), content)));
    }
    ScanCancellationToken token;
    const auto groups = groupFilesByContent(
        files, &token, [&](int processed, int, const std::optional<std::string>&) { if (processed == 3) token.cancel(); }, 2);
    for (const auto& names : namedGroups(groups, files)) {
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(std::stoi(names[0].substr(1)) % 30, std::stoi(names[1].substr(1)) % 30);
    }
}

} // namespace
} // namespace corvane
