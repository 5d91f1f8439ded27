#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Files/SimilarImageHashing.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// The listing's record of a fixture file (throws when it is missing).
FileMetadata similarHashingMetadata(const std::filesystem::path& path) { return FileSystemUtilities::metadata(path).value(); }

// Hashes and analyses made side by side are those of each file on its own, in input order, with
// files that are no images (by name or by content) left out.
TEST(SimilarImageHashing, HashesAndAnalysesMatchEachFileOnItsOwn) {
    TempDir dir;
    const auto rings = [](int cx, int cy) {
        return [=](int x, int y) { return ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 900 % 2 == 0; };
    };
    std::vector<FileMetadata> files{
        similarHashingMetadata(testing::writeImage(dir, "photo.jpg", 1030, 700, rings(500, 300))),
        similarHashingMetadata(dir.write("broken.jpg", "not a picture")),
        similarHashingMetadata(testing::writeImage(dir, "photo-small.jpg", 515, 350, rings(250, 150))),
        similarHashingMetadata(dir.write("notes.txt", "not an image type")),
        similarHashingMetadata(testing::writeImage(dir, "poster.png", 800, 700, rings(400, 300))),
    };
    std::vector<int> progress;
    const auto hashed = hashSimilarImages(files, nullptr, [&](int n, int total, const std::optional<std::string>&) {
        EXPECT_EQ(total, 4);
        progress.push_back(n);
    });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
    std::vector<std::string> names;
    for (const auto& [file, hash] : hashed) {
        names.push_back(file.url.filename().string());
        EXPECT_EQ(std::optional(hash), perceptualHash(file.url)) << file.url;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "photo-small.jpg", "poster.png"}));

    std::vector<SimilarImageGroup> groups{{0, {files[0], files[1]}}, {0, {files[2], files[4]}}, {0, {files[0], files[4]}}};
    std::vector<std::vector<SimilarImageAnalysisMetadata>> analyses(groups.size());
    analyseGroupedImages(groups, 0, 2, analyses);
    const SimilarImageAnalyzer analyzer;
    for (std::size_t g = 0; g < 2; ++g) {
        ASSERT_EQ(analyses[g].size(), groups[g].files.size());
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            EXPECT_EQ(analyses[g][f], analyzer.metadata(groups[g].files[f])) << groups[g].files[f].url;
        }
    }
    EXPECT_TRUE(analyses[2].empty()); // outside the range asked for
    EXPECT_GT(analyses[0][0].sharpnessScore, 0.0);

    // Hashing that keeps the analyses its decodes give: the same hashes, analyses for the files
    // whose one decode gives both thumbnails, and the same grouped analyses.
    KnownImageAnalyses known;
    const auto hashedWithAnalyses = hashSimilarImages(files, nullptr, {}, &known);
    EXPECT_EQ(hashedWithAnalyses, hashed);
    std::vector<std::string> analysed;
    for (const auto& [path, analysis] : known) {
        analysed.push_back(std::filesystem::path(path).filename().string());
        EXPECT_EQ(analysis, analyzer.metadata(similarHashingMetadata(path))) << path;
    }
    std::sort(analysed.begin(), analysed.end());
    // photo-small.jpg shrinks by 8 while loading for its hash, by 4 for its analysis.
    EXPECT_EQ(analysed, (std::vector<std::string>{"photo.jpg", "poster.png"}));
    std::vector<std::vector<SimilarImageAnalysisMetadata>> analysesWithKnown(groups.size());
    analyseGroupedImages(groups, 0, 2, analysesWithKnown, known);
    EXPECT_EQ(analysesWithKnown, analyses);
}

TEST(SimilarImageHashing, CancelledTokenHashesNothing) {
    TempDir dir;
    const std::vector<FileMetadata> files{
        similarHashingMetadata(testing::writeImage(dir, "a.jpg", 64, 64, [](int x, int) { return x < 32; }))};
    ScanCancellationToken token;
    token.cancel();
    EXPECT_TRUE(hashSimilarImages(files, &token).empty());
}

} // namespace
} // namespace corvane
