#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include <vips/vips.h>

#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// A noisy picture with `bands` 8-bit bands (1 grey, 3 colour, 4 colour with alpha), so that any
// difference in how it is shrunk shows in the thumbnail's pixels.
std::filesystem::path writeNoisyPicture(const TempDir& dir, const std::string& name, int width, int height, int bands,
                                        int orientation = 0) {
    EXPECT_TRUE(ensureImageLibraryStarted());
    std::mt19937 generator(static_cast<unsigned>(width * 31 + height * 7 + bands));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bands));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                const int smooth = (x * 255 / width + y * 128 / height + b * 60) % 256;
                const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                    static_cast<std::size_t>(bands) + static_cast<std::size_t>(b);
                pixels[at] = static_cast<std::uint8_t>((smooth + static_cast<int>(generator() % 64)) % 256);
            }
        }
    }
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    EXPECT_NE(image, nullptr);
    image->Type = bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    if (orientation != 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    const auto path = dir / name;
    EXPECT_EQ(vips_image_write_to_file(image, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
    return path;
}

// What libvips' own thumbnailer makes of the file, brought to 8-bit sRGB as the decoder brings
// its thumbnails: the reference the decoder's faster loads must match pixel for pixel.
ThumbnailDecodeResult thumbnailerReference(const std::filesystem::path& path, int bound, VipsSize sizing) {
    ThumbnailDecodeResult result;
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail(path.c_str(), &thumbnail, bound, "height", bound, "size", sizing, "fail_on", VIPS_FAIL_ON_ERROR,
                       nullptr) != 0) {
        vips_error_clear();
        return result;
    }
    VipsImage* srgb = nullptr;
    VipsImage* bands = nullptr;
    VipsImage* eight = nullptr;
    std::size_t length = 0;
    void* memory = nullptr;
    if (vips_colourspace(thumbnail, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
        vips_extract_band(srgb, &bands, 0, "n", 3, nullptr) == 0 && vips_cast_uchar(bands, &eight, nullptr) == 0) {
        memory = vips_image_write_to_memory(eight, &length);
    }
    if (memory) {
        DecodedThumbnail decoded;
        decoded.width = vips_image_get_width(eight);
        decoded.height = vips_image_get_height(eight);
        VipsImage* header = vips_image_new_from_file(path.c_str(), nullptr);
        decoded.sourceWidth = header ? vips_image_get_width(header) : 0;
        decoded.sourceHeight = header ? vips_image_get_height(header) : 0;
        if (header) g_object_unref(header);
        decoded.rgb.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
        g_free(memory);
        result.thumbnail = std::move(decoded);
    }
    vips_error_clear();
    for (VipsImage* image : {eight, bands, srgb, thumbnail}) {
        if (image) g_object_unref(image);
    }
    return result;
}

void expectSameResult(const ThumbnailDecodeResult& actual, const ThumbnailDecodeResult& expected) {
    ASSERT_EQ(actual.thumbnail.has_value(), expected.thumbnail.has_value());
    if (!expected.thumbnail) {
        EXPECT_EQ(actual.failure, expected.failure);
        return;
    }
    EXPECT_EQ(actual.thumbnail->width, expected.thumbnail->width);
    EXPECT_EQ(actual.thumbnail->height, expected.thumbnail->height);
    EXPECT_EQ(actual.thumbnail->sourceWidth, expected.thumbnail->sourceWidth);
    EXPECT_EQ(actual.thumbnail->sourceHeight, expected.thumbnail->sourceHeight);
    EXPECT_EQ(actual.thumbnail->rgb, expected.thumbnail->rgb); // pixel for pixel
}

// The decoder's own loads, and one decode serving both thumbnails, must give exactly what libvips'
// thumbnailer gives: the perceptual hash and the keep choice's analysis are read from these pixels.
TEST(SharedThumbnailDecoding, GivesThePixelsOfTheSeparateDecodes) {
    struct Case {
        const char* name;
        int width, height, bands, orientation;
        bool shared; // whether one decode serves both
    };
    const std::vector<Case> cases{
        // JPEG, on both sides of the decoder's shrink steps for the two sizes.
        {"tiny.jpg", 40, 30, 3, 0, true},
        {"small.jpg", 130, 90, 3, 0, false},  // 8 × 8 shrinks more on load than 64
        {"medium.jpg", 300, 200, 3, 0, false},
        {"steps-apart.jpg", 700, 500, 3, 0, false},
        {"below-a-step.jpg", 900, 600, 3, 0, false}, // 64 shrinks by 4 on load, 8 × 8 by 8
        {"strip.jpg", 1000, 110, 3, 0, true},         // both shrink by 4 on load
        {"photo.jpg", 1030, 700, 3, 0, true},
        {"large.jpg", 2100, 1500, 3, 0, true},
        {"portrait-turned.jpg", 1600, 1200, 3, 6, true},
        {"tall.jpg", 300, 2400, 3, 0, true},
        {"grey.jpg", 1200, 900, 1, 0, true},
        // PNG: loaded whole, so shared only while small.
        {"small.png", 300, 200, 3, 0, true},
        {"alpha.png", 240, 180, 4, 0, true},
        {"big.png", 800, 700, 3, 0, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = writeNoisyPicture(dir, c.name, c.width, c.height, c.bands, c.orientation);
        const auto square = thumbnailerReference(path, 8, VIPS_SIZE_FORCE);
        const auto bounded = thumbnailerReference(path, 64, VIPS_SIZE_DOWN);
        ASSERT_TRUE(square.thumbnail && bounded.thumbnail);
        expectSameResult(decodeSquareThumbnail(path, 8), square);
        expectSameResult(decodeThumbnail(path, 64), bounded);
        expectSameResult(decodeThumbnail(path, 512), thumbnailerReference(path, 512, VIPS_SIZE_DOWN));
        const auto both = decodeSquareAndBoundedThumbnails(path, 8, 64);
        expectSameResult(both.square, square);
        EXPECT_EQ(both.bounded.has_value(), c.shared);
        if (both.bounded) expectSameResult(*both.bounded, bounded);
    }
}

TEST(SharedThumbnailDecoding, ReportsFailuresAsTheSeparateDecodesDo) {
    TempDir dir;
    const auto whole = writeNoisyPicture(dir, "whole.jpg", 1200, 900, 3);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto truncated = dir.write("truncated.jpg", bytes.substr(0, bytes.size() / 2));
    const auto notAnImage = dir.write("text.jpg", "plain text, not a picture");
    for (const auto& path : {truncated, notAnImage, dir / "missing.jpg"}) {
        SCOPED_TRACE(path.filename().string());
        const auto both = decodeSquareAndBoundedThumbnails(path, 8, 64);
        expectSameResult(both.square, decodeSquareThumbnail(path, 8));
        EXPECT_FALSE(both.square.thumbnail.has_value());
        if (both.bounded) expectSameResult(*both.bounded, decodeThumbnail(path, 64));
    }
}

} // namespace
} // namespace corvane
