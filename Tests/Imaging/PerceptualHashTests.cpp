#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Imaging/ImageSimilarity.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

using testing::writeImage;

TEST(PerceptualHash, FixtureImagesHashToTheirPatterns) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        std::filesystem::path file;
        std::uint64_t expected;
    };
    const std::vector<Case> cases{
        // All samples equal the mean, so every bit is set.
        {"black", writeImage(dir, "black.png", 800, 600, [](int, int) { return false; }), 0xFFFFFFFFFFFFFFFFULL},
        // An 8 × 6 thumbnail: columns 0-3 of every row are white.
        {"left half white", writeImage(dir, "left.png", 800, 600, [](int x, int) { return x < 400; }),
         0x0F0F0F0F0F0F0F0FULL},
        // Rows 0-3 of the grid are white: bits 0-31.
        {"top half white", writeImage(dir, "top.png", 600, 800, [](int, int y) { return y < 400; }),
         0x00000000FFFFFFFFULL},
        // Turned for display by its EXIF orientation 6 (90° clockwise): the stored left half
        // becomes the top half.
        {"orientation 6", writeImage(dir, "turned.jpg", 800, 600, [](int x, int) { return x < 400; }, 6),
         0x00000000FFFFFFFFULL},
    };
    for (const auto& testCase : cases) {
        const auto hash = perceptualHash(testCase.file);
        ASSERT_TRUE(hash.has_value()) << testCase.name;
        EXPECT_EQ(*hash, testCase.expected) << testCase.name << std::hex << " got " << *hash;
    }
}

TEST(PerceptualHash, ResizedCopiesOfWidePicturesHashAlike) {
    // A white band across the middle of a 16:9 picture: fitted within 8 pixels the original
    // would become 8 × 5 and its copies 8 × 4, putting their hashes 24 bits apart.
    testing::TempDir dir;
    const auto bands = [](int height) {
        return [height](int, int y) { return y * 10 / height == 4 || y * 10 / height == 5; };
    };
    const auto original = perceptualHash(writeImage(dir, "wide.jpg", 1920, 1080, bands(1080)));
    ASSERT_TRUE(original.has_value());
    for (const auto& [width, height] : {std::pair{960, 540}, std::pair{1440, 810}, std::pair{640, 360}}) {
        const auto copy = perceptualHash(writeImage(dir, "copy.jpg", width, height, bands(height)));
        ASSERT_TRUE(copy.has_value());
        EXPECT_LE(SimilarImageSimilarityMath::hammingDistance(*original, *copy), 8) << width << "x" << height;
    }
}

TEST(PerceptualHash, UnreadableFilesGiveNoHash) {
    testing::TempDir dir;
    const auto notAnImage = dir.write("notes.jpg", "plain text, not a picture");
    const auto truncated = writeImage(dir, "whole.png", 64, 64, [](int x, int) { return x < 32; });
    std::string bytes;
    {
        std::ifstream in(truncated, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto cut = dir.write("cut.png", bytes.substr(0, bytes.size() / 3));
    for (const auto& file : {dir.path() / "missing.png", notAnImage, cut}) {
        EXPECT_FALSE(perceptualHash(file).has_value()) << file;
        EXPECT_FALSE(SimilarImagePerceptualHasher().perceptualHash(file).has_value()) << file;
    }
    const auto missing = decodeThumbnail(dir.path() / "missing.png", 16);
    EXPECT_FALSE(missing.thumbnail);
    EXPECT_EQ(missing.failure, ThumbnailDecodeFailure::unreadableFile);
}

TEST(PerceptualHash, ThumbnailsKeepTheHeaderSizeAndAreNeverEnlarged) {
    testing::TempDir dir;
    const auto large = writeImage(dir, "large.png", 800, 600, [](int, int) { return true; });
    const auto small = writeImage(dir, "small.png", 5, 3, [](int, int) { return true; });
    const auto largeThumbnail = decodeThumbnail(large, 64);
    ASSERT_TRUE(largeThumbnail.thumbnail);
    EXPECT_EQ(largeThumbnail.thumbnail->width, 64);
    EXPECT_EQ(largeThumbnail.thumbnail->height, 48);
    EXPECT_EQ(largeThumbnail.thumbnail->sourceWidth, 800);
    EXPECT_EQ(largeThumbnail.thumbnail->sourceHeight, 600);
    const auto smallThumbnail = decodeThumbnail(small, 64);
    ASSERT_TRUE(smallThumbnail.thumbnail);
    EXPECT_EQ(smallThumbnail.thumbnail->width, 5);
    EXPECT_EQ(smallThumbnail.thumbnail->height, 3);
}

TEST(PerceptualHash, GroupKeyIsLowercaseHexWithoutLeadingZeros) {
    EXPECT_EQ(similarImageGroupKey(0xFFFFFFFFFFFFFFFFULL), "similar-image:ffffffffffffffff");
    EXPECT_EQ(similarImageGroupKey(0x0F0F0F0F0F0F0F0FULL), "similar-image:f0f0f0f0f0f0f0f");
    EXPECT_EQ(similarImageGroupKey(0), "similar-image:0");
}

TEST(ImageSimilarity, DistancesGivePercentagesAndLabels) {
    namespace math = SimilarImageSimilarityMath;
    struct Case {
        std::int64_t distance;
        std::int64_t width;
        std::int64_t percentage;
        std::string label;
    };
    const std::vector<Case> cases{
        {0, 64, 100, "100% similar"}, {1, 64, 98, "98% similar"},  {8, 64, 88, "88% similar"},
        {24, 64, 63, "63% similar"},  {40, 64, 38, "38% similar"}, {63, 64, 2, "2% similar"},
        {64, 64, 0, "0% similar"},    {80, 64, 0, "0% similar"},   {-3, 64, 100, "100% similar"},
        {8, 0, 0, "0% similar"},      {0, -5, 0, "0% similar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(math::similarityPercentage(c.distance, c.width), c.percentage) << c.distance << "/" << c.width;
        EXPECT_EQ(math::similarityLabel(c.distance, c.width), c.label) << c.distance << "/" << c.width;
    }
    EXPECT_DOUBLE_EQ(math::similarityFraction(8, 64), 0.875);
    EXPECT_DOUBLE_EQ(math::similarityFraction(8, 0), 0.0);
    EXPECT_EQ(math::hammingDistance(0, 0xFFFFFFFFFFFFFFFFULL), 64);
    EXPECT_EQ(math::hammingDistance(0x0F0F0F0F0F0F0F0FULL, 0x0F0F0F0F0F0F0F0EULL), 1);
    EXPECT_EQ(math::similarityPercentage(std::uint64_t{0xFF}, std::uint64_t{0}), 88);
}

} // namespace
} // namespace corvane
