#include <gtest/gtest.h>

#include "CorvaneCore/Files/SimilarImageHashing.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Review/PerceptualHash.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// The listing's record of a fixture file (throws when it is missing).
FileMetadata similarHashingMetadata(const std::filesystem::path& path) { return FileSystemUtilities::metadata(path).value(); }

// What hashing keeps must be what hashing and analysing each file on its own gives, whichever
// files one decode served for both.
TEST(SimilarImageHashing, HashesFactsAndAnalysesMatchDecodingEachFileOnItsOwn) {
    TempDir dir;
    const auto rings = [](int cx, int cy) {
        return [=](int x, int y) { return ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 900 % 2 == 0; };
    };
    std::vector<FileMetadata> files{
        similarHashingMetadata(testing::writeImage(dir, "photo.jpg", 1030, 700, rings(500, 300))),
        similarHashingMetadata(testing::writeImage(dir, "photo-small.jpg", 515, 350, rings(250, 150))),
        similarHashingMetadata(testing::writeImage(dir, "poster.png", 800, 700, rings(400, 300))),
        similarHashingMetadata(testing::writeImage(dir, "icon.png", 200, 150, rings(100, 70))),
        similarHashingMetadata(dir.write("broken.jpg", "not a picture")),
        similarHashingMetadata(dir.write("notes.txt", "not an image type")),
    };
    std::vector<int> progress;
    const auto hashes = hashSimilarImages(files, nullptr, [&](int n, int total, const std::optional<std::string>&) {
        EXPECT_EQ(total, 5);
        progress.push_back(n);
    });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));

    ASSERT_EQ(hashes.hashed.size(), 4u);
    for (const auto& [file, hash] : hashes.hashed) EXPECT_EQ(std::optional(hash), perceptualHash(file.url)) << file.url;
    // The photograph and the small PNG come with their facts; the large PNG, and the JPEG that the
    // decoder shrinks differently for the two sizes, are decoded again.
    for (const char* name : {"photo.jpg", "icon.png"}) {
        const auto facts = hashes.facts.find((dir / name).string());
        ASSERT_NE(facts, hashes.facts.end()) << name;
        EXPECT_EQ(facts->second, SimilarImageAnalyzer::pictureFacts(decodeThumbnail(dir / name, 64))) << name;
    }
    EXPECT_EQ(hashes.facts.count((dir / "poster.png").string()), 0u);
    EXPECT_EQ(hashes.facts.count((dir / "photo-small.jpg").string()), 0u);

    std::vector<SimilarImageGroup> groups{{0, {files[0], files[1]}}, {0, {files[2], files[3], files[4]}}};
    std::vector<std::vector<SimilarImageAnalysisMetadata>> analyses(groups.size());
    analyseGroupedImages(groups, 0, groups.size(), hashes, analyses);
    const SimilarImageAnalyzer analyzer;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ASSERT_EQ(analyses[g].size(), groups[g].files.size());
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            EXPECT_EQ(analyses[g][f], analyzer.metadata(groups[g].files[f])) << groups[g].files[f].url;
        }
    }
    EXPECT_GT(analyses[0][0].sharpnessScore, 0.0);
}

TEST(SimilarImageHashing, CancelledTokenHashesNothing) {
    TempDir dir;
    const std::vector<FileMetadata> files{
        similarHashingMetadata(testing::writeImage(dir, "a.jpg", 64, 64, [](int x, int) { return x < 32; }))};
    ScanCancellationToken token;
    token.cancel();
    const auto hashes = hashSimilarImages(files, &token);
    EXPECT_TRUE(hashes.hashed.empty());
    EXPECT_TRUE(hashes.facts.empty());
}

} // namespace
} // namespace corvane
