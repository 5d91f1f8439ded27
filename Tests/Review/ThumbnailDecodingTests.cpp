/*
 * Compares the corvane thumbnail decoder with libvips' own thumbnailer on generated pictures. A
 * picture is written to a temporary folder, then decoded by the decoder and by
 * thumbnailerReference, and expectSameResult compares sizes and pixels, so the expected values
 * come from the libvips in use and not from stored images. The second test covers damaged, missing
 * and wrongly named files: there the kind of failure is checked against a table, and the reference
 * only says whether decoding should succeed.
 */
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
    // libvips has to be started before the first vips_ call below.
    EXPECT_TRUE(ensureImageLibraryStarted());
    // The seed depends on the dimensions alone, so a picture has the same pixels in each run: 300
    // x 200 with 3 bands gives 9300 + 1400 + 3 = 10703.
    std::mt19937 generator(static_cast<unsigned>(width * 31 + height * 7 + bands));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bands));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                // A gradient offset by 60 per band: at x 150, y 100, band 1 of a 300 x 200 picture
                // it is 127 + 64 + 60 = 251. Noise of 0 to 63 is added below and wraps at 256, so
                // 251 + 10 is stored as 5.
                const int smooth = (x * 255 / width + y * 128 / height + b * 60) % 256;
                const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                    static_cast<std::size_t>(bands) + static_cast<std::size_t>(b);
                pixels[at] = static_cast<std::uint8_t>((smooth + static_cast<int>(generator() % 64)) % 256);
            }
        }
    }
    // The image gets its own copy of the pixels, so it does not depend on how long the vector
    // lives.
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    EXPECT_NE(image, nullptr);
    image->Type = bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    // 0 means no orientation tag is written. With 6 the stored pixels stay as they are and a
    // viewer turns them by a quarter, so 1600 x 1200 is shown as a portrait.
    if (orientation != 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    const auto path = dir / name;
    // libvips picks the file format from the suffix of the name, so the name in a test's table
    // also chooses between JPEG and PNG.
    EXPECT_EQ(vips_image_write_to_file(image, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
    return path;
}

// What libvips' own thumbnailer makes of the file, brought to 8-bit sRGB as the decoder brings
// its thumbnails: the reference the decoder's faster loads must match pixel for pixel.
ThumbnailDecodeResult thumbnailerReference(const std::filesystem::path& path, int bound, VipsSize sizing) {
    ThumbnailDecodeResult result;
    VipsImage* thumbnail = nullptr;
    // Width and height share one bound. VIPS_SIZE_FORCE ignores the proportions and gives a bound
    // x bound square; VIPS_SIZE_DOWN fits the picture inside and does not enlarge it, so at 512 a
    // 1030 x 700 picture becomes 512 x 348 and a 40 x 30 one keeps its size. VIPS_FAIL_ON_ERROR
    // makes truncated data an error instead of a partly filled picture.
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
    // The first step that fails stops the chain and leaves the later pointers null. Conversion to
    // sRGB comes first because it turns grey into three bands; taking bands 0 to 2 then also drops
    // alpha.
    if (vips_colourspace(thumbnail, &srgb, VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
        vips_extract_band(srgb, &bands, 0, "n", 3, nullptr) == 0 && vips_cast_uchar(bands, &eight, nullptr) == 0) {
        // libvips computes pixels on demand, so damage in the picture data may surface only here,
        // as a null buffer.
        memory = vips_image_write_to_memory(eight, &length);
    }
    if (memory) {
        DecodedThumbnail decoded;
        decoded.width = vips_image_get_width(eight);
        decoded.height = vips_image_get_height(eight);
        // The thumbnail knows only its shrunk size, so the file is opened again for the source
        // size. This is the stored size, before any turn by the orientation tag.
        VipsImage* header = vips_image_new_from_file(path.c_str(), nullptr);
        decoded.sourceWidth = header ? vips_image_get_width(header) : 0;
        decoded.sourceHeight = header ? vips_image_get_height(header) : 0;
        if (header) g_object_unref(header);
        decoded.rgb.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
        g_free(memory);
        result.thumbnail = std::move(decoded);
    }
    // The error buffer is shared and accumulates; left filled, it would add old text to the
    // message of a later failed write.
    vips_error_clear();
    for (VipsImage* image : {eight, bands, srgb, thumbnail}) {
        if (image) g_object_unref(image);
    }
    return result;
}

void expectSameResult(const ThumbnailDecodeResult& actual, const ThumbnailDecodeResult& expected) {
    // ASSERT_EQ leaves only this helper, not the calling test. It must come first, since the
    // comparisons below read both optionals.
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

// The decoder makes JPEG thumbnails from shrink-on-loads of its own; they must give exactly what
// libvips' thumbnailer gives, across the decoder's shrink steps for each size: the perceptual hash
// and the keep choice's analysis are read from these pixels.
TEST(JpegThumbnailDecoding, GivesThePixelsOfTheThumbnailer) {
    struct Case {
        const char* name;
        int width, height, bands, orientation;
    };
    const std::vector<Case> cases{
        {"tiny.jpg", 40, 30, 3, 0},        {"small.jpg", 130, 90, 3, 0},
        {"medium.jpg", 300, 200, 3, 0},    {"steps-apart.jpg", 700, 500, 3, 0},
        {"below-a-step.jpg", 900, 600, 3, 0}, {"strip.jpg", 1000, 110, 3, 0},
        {"photo.jpg", 1030, 700, 3, 0},    {"large.jpg", 2100, 1500, 3, 0},
        {"portrait-turned.jpg", 1600, 1200, 3, 6}, {"tall.jpg", 300, 2400, 3, 0},
        {"grey.jpg", 1200, 900, 1, 0},     {"upper-case.JPEG", 640, 480, 3, 0},
        {"small.png", 300, 200, 3, 0},     {"alpha.png", 240, 180, 4, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = writeNoisyPicture(dir, c.name, c.width, c.height, c.bands, c.orientation);
        // Forced squares distort the picture, so strip.jpg shrinks by 125 across but only by about
        // 14 down at side 8.
        for (int side : {8, 16}) expectSameResult(decodeSquareThumbnail(path, side), thumbnailerReference(path, side, VIPS_SIZE_FORCE));
        for (int bound : {64, 512}) expectSameResult(decodeThumbnail(path, bound), thumbnailerReference(path, bound, VIPS_SIZE_DOWN));
    }
}

// A file named as a JPEG that is something else, or damaged, fails as with the thumbnailer.
TEST(JpegThumbnailDecoding, ReportsFailuresLikeOtherPictures) {
    TempDir dir;
    const auto whole = writeNoisyPicture(dir, "whole.jpg", 1200, 900, 3);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto png = writeNoisyPicture(dir, "really.png", 300, 200, 3);
    // PNG data under a JPEG name has to decode, so the suffix alone must not decide how the file
    // is read.
    std::filesystem::copy_file(png, dir / "named-wrongly.jpg");
    struct Case {
        std::filesystem::path path;
        std::optional<ThumbnailDecodeFailure> failure; // none: decodes
    };
    // Half a JPEG still has its header, so it opens and fails later with decodeFailed; text and a
    // missing file fail on opening with unreadableFile.
    const std::vector<Case> cases{
        {dir.write("truncated.jpg", bytes.substr(0, bytes.size() / 2)), ThumbnailDecodeFailure::decodeFailed},
        {dir.write("text.jpg", "plain text, not a picture"), ThumbnailDecodeFailure::unreadableFile},
        {dir / "missing.jpg", ThumbnailDecodeFailure::unreadableFile},
        {dir / "named-wrongly.jpg", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        const auto square = decodeSquareThumbnail(c.path, 8);
        EXPECT_EQ(square.thumbnail.has_value(), !c.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(square.failure, *c.failure);
        }
        const auto reference = thumbnailerReference(c.path, 8, VIPS_SIZE_FORCE);
        // The reference does not fill in a failure kind, so a failed case is compared by presence
        // only and the full comparison needs both thumbnails.
        EXPECT_EQ(square.thumbnail.has_value(), reference.thumbnail.has_value());
        if (square.thumbnail && reference.thumbnail) expectSameResult(square, reference);
    }
}

} // namespace
} // namespace corvane
