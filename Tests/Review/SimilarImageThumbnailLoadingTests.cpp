#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "CorvaneCore/Review/SimilarImageThumbnailLoading.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

using testing::writeImage;

bool white(int, int) { return true; }

// Runs a load that must fail and returns the load error it failed with.
SimilarImageLoadError loadError(const std::filesystem::path& file, std::int64_t bound = 64) {
    try {
        (void)ImageIOThumbnailLoader().loadThumbnail(file, bound, {});
    } catch (const SimilarImageLoadFailure& failure) {
        return failure.error();
    }
    ADD_FAILURE() << "loaded " << file;
    return SimilarImageLoadError::decodeFailed;
}

TEST(SimilarImageThumbnailLoading, BoundsTheLongerSideAndReportsTheSourceSize) {
    testing::TempDir dir;
    const auto landscape = writeImage(dir, "landscape.png", 400, 300, white);
    const auto small = writeImage(dir, "small.png", 10, 6, white);
    // EXIF orientation 6 turns the stored 400 × 300 pixels upright for display.
    const auto turned = writeImage(dir, "turned.jpg", 400, 300, white, 6);
    struct Case {
        std::string name;
        std::filesystem::path file;
        std::int64_t bound;
        int width, height;
        std::int64_t pixelWidth, pixelHeight, decodedPixelSize;
    };
    const std::vector<Case> cases{
        {"bounded", landscape, 64, 64, 48, 400, 300, 64},
        {"bound 0 means 16", landscape, 0, 16, 12, 400, 300, 16},
        {"negative bound means 16", landscape, -500, 16, 12, 400, 300, 16},
        {"below 16 means 16", landscape, 5, 16, 12, 400, 300, 16},
        {"never enlarged", small, 64, 10, 6, 10, 6, 10},
        {"bound beyond any image", small, std::numeric_limits<std::int64_t>::max(), 10, 6, 10, 6, 10},
        // The thumbnail is upright; the pixel size is the stored one, as the header gives it.
        {"orientation applied", turned, 64, 48, 64, 400, 300, 64},
    };
    for (const auto& c : cases) {
        const auto thumbnail = ImageIOThumbnailLoader().loadThumbnail(c.file, c.bound, {});
        EXPECT_EQ(thumbnail.image.width, c.width) << c.name;
        EXPECT_EQ(thumbnail.image.height, c.height) << c.name;
        EXPECT_EQ(thumbnail.image.rgb.size(), static_cast<std::size_t>(c.width * c.height * 3)) << c.name;
        EXPECT_EQ(thumbnail.pixelWidth, c.pixelWidth) << c.name;
        EXPECT_EQ(thumbnail.pixelHeight, c.pixelHeight) << c.name;
        EXPECT_EQ(thumbnail.decodedPixelSize, c.decodedPixelSize) << c.name;
    }
}

TEST(SimilarImageThumbnailLoading, FilesThatAreNotImagesFailWithTheirError) {
    testing::TempDir dir;
    // A busy pattern, so the pixel data is large and a cut leaves the header whole.
    EXPECT_EQ(loadError(dir.path() / "missing.png"), SimilarImageLoadError::unreadableFile);
    // Nothing in the bytes says "image", so no image can be opened from it.
    EXPECT_EQ(loadError(dir.write("notes.jpg", "plain text, not a picture")), SimilarImageLoadError::unreadableFile);
    EXPECT_EQ(loadError(dir.path()), SimilarImageLoadError::unreadableFile);
    // Callers that only show a sentence get one; it never comes from the decoder.
    try {
        (void)ImageIOThumbnailLoader().loadThumbnail(dir.path() / "missing.png", 64, {});
        FAIL();
    } catch (const CorvaneError& error) {
        EXPECT_STREQ(error.what(), "The image file could not be read.");
    }
}

// The stand-in decoder below cancels the load while "decoding" and gives a header without sizes.
std::stop_source* cancelDuringDecode = nullptr;

ThumbnailDecodeResult decodeWithoutHeaderSize(const std::filesystem::path&, int maximumPixelSize) {
    if (cancelDuringDecode) cancelDuringDecode->request_stop();
    DecodedThumbnail image;
    image.width = maximumPixelSize;
    image.height = maximumPixelSize / 2;
    image.rgb.assign(static_cast<std::size_t>(image.width * image.height * 3), 0);
    return {image, ThumbnailDecodeFailure::decodeFailed};
}

// libvips fills damaged pixel data rather than failing, so a file that opens but does not decode
// is stood in for.
ThumbnailDecodeResult openButUndecodable(const std::filesystem::path&, int) {
    return {std::nullopt, ThumbnailDecodeFailure::decodeFailed};
}

TEST(SimilarImageThumbnailLoading, AnUndecodableImageFailsWithDecodeFailed) {
    try {
        (void)ImageIOThumbnailLoader(&openButUndecodable).loadThumbnail("/any/image.png", 64, {});
        FAIL();
    } catch (const SimilarImageLoadFailure& failure) {
        EXPECT_EQ(failure.error(), SimilarImageLoadError::decodeFailed);
        EXPECT_STREQ(failure.what(), "The image could not be decoded.");
    }
}

TEST(SimilarImageThumbnailLoading, CancelledLoadsNeverReturnAThumbnail) {
    testing::TempDir dir;
    const auto image = writeImage(dir, "image.png", 40, 30, white);
    std::stop_source before;
    before.request_stop();
    // Looked at before the file is opened: even a missing file ends as cancelled.
    for (const auto& file : {image, dir.path() / "missing.png"}) {
        EXPECT_THROW((void)ImageIOThumbnailLoader().loadThumbnail(file, 64, before.get_token()),
                     SimilarImageLoadCancelled)
            << file;
    }

    std::stop_source during;
    cancelDuringDecode = &during;
    const ImageIOThumbnailLoader stubbed(&decodeWithoutHeaderSize);
    EXPECT_THROW((void)stubbed.loadThumbnail(image, 64, during.get_token()), SimilarImageLoadCancelled);
    cancelDuringDecode = nullptr;

    // Without cancellation the same decode loads, and a header without sizes reports the
    // thumbnail's own.
    const auto thumbnail = stubbed.loadThumbnail(image, 64, std::stop_source().get_token());
    EXPECT_EQ(thumbnail.pixelWidth, 64);
    EXPECT_EQ(thumbnail.pixelHeight, 32);
    EXPECT_EQ(thumbnail.decodedPixelSize, 64);
}

TEST(SimilarImageThumbnailLoading, HasherGivesNoValueOnceCancelled) {
    testing::TempDir dir;
    const auto image = writeImage(dir, "left.png", 80, 60, [](int x, int) { return x < 40; });
    const SimilarImagePerceptualHasher hasher;
    const SimilarImagePerceptualHashing& hashing = hasher;
    std::stop_source running;
    EXPECT_EQ(hashing.perceptualHash(image, running.get_token()), perceptualHash(image));
    EXPECT_TRUE(hashing.perceptualHash(image, running.get_token()).has_value());
    running.request_stop();
    EXPECT_FALSE(hashing.perceptualHash(image, running.get_token()).has_value());

    // A hasher that knows nothing of cancellation still has its result dropped.
    struct PlainHasher final : SimilarImagePerceptualHashing {
        using SimilarImagePerceptualHashing::perceptualHash;
        std::optional<std::uint64_t> perceptualHash(const std::filesystem::path&) const override { return 7; }
    };
    const PlainHasher plain;
    EXPECT_EQ(plain.perceptualHash(image, std::stop_token{}), 7u);
    EXPECT_FALSE(plain.perceptualHash(image, running.get_token()).has_value());
}

} // namespace
} // namespace corvane
