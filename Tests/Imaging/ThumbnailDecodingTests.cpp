#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <random>

#include <png.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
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

// A noisy PNG written with libpng, for the forms libvips does not write: a palette (with or
// without a transparent entry), grey of fewer than eight bits, 16-bit samples, interlacing.
struct PngForm {
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    bool transparentEntry = false;
};

std::filesystem::path writeNoisyPng(const TempDir& dir, const std::string& name, int width, int height, PngForm form) {
    const auto path = dir / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), form.bitDepth,
                 form.colourType, form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (form.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(256);
        for (int i = 0; i < 256; ++i) {
            palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                                                    static_cast<png_byte>(i * 7)};
        }
        png_set_PLTE(png, info, palette.data(), 1 << form.bitDepth);
        if (form.transparentEntry) {
            png_byte alpha = 0;
            png_set_tRNS(png, info, &alpha, 1, nullptr);
        }
    }
    png_write_info(png, info);
    png_set_packing(png);
    if (form.bitDepth == 16) png_set_swap(png);
    const int channels = form.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    const int sampleBytes = form.bitDepth == 16 ? 2 : 1;
    const int levels = form.bitDepth == 16 ? 256 : 1 << form.bitDepth;
    std::mt19937 generator(static_cast<unsigned>(width * 13 + height));
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height),
                                            std::vector<png_byte>(static_cast<std::size_t>(width * channels * sampleBytes)));
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * channels; ++i) {
            const int value = ((i * levels / (width * channels) + y * levels / (2 * height)) + static_cast<int>(generator() % 3)) % levels;
            for (int byte = 0; byte < sampleBytes; ++byte) {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(i * sampleBytes + byte)] = static_cast<png_byte>(value);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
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

void expectThumbnailerPixels(const std::filesystem::path& path) {
    for (int side : {8, 16}) expectSameResult(decodeSquareThumbnail(path, side), thumbnailerReference(path, side, VIPS_SIZE_FORCE));
    for (int bound : {64, 512}) expectSameResult(decodeThumbnail(path, bound), thumbnailerReference(path, bound, VIPS_SIZE_DOWN));
}

// JPEG and PNG thumbnails come from the engine's own readers and resizer; they must give exactly
// what libvips' thumbnailer gives, across the shrink-on-load steps for each size, boxes that do
// not divide the picture, turned pictures and every form a reader leaves to libvips: the
// perceptual hash and the keep choice's analysis are read from these pixels.
TEST(ThumbnailDecoding, GivesThePixelsOfTheThumbnailer) {
    struct Case {
        const char* name;
        int width, height, bands, orientation;
    };
    const std::vector<Case> cases{
        {"tiny.jpg", 40, 30, 3, 0},        {"small.jpg", 130, 90, 3, 0},
        {"medium.jpg", 300, 200, 3, 0},    {"steps-apart.jpg", 700, 500, 3, 0},
        {"below-a-step.jpg", 900, 600, 3, 0}, {"strip.jpg", 1000, 110, 3, 0},
        {"photo.jpg", 1030, 700, 3, 0},    {"large.jpg", 2100, 1500, 3, 0},
        {"tall.jpg", 300, 2400, 3, 0},     {"grey.jpg", 1200, 900, 1, 0},
        {"upper-case.JPEG", 640, 480, 3, 0},
        // Sizes no block or box divides: the shrunk picture keeps whole blocks only, and the
        // last box repeats the last row or column.
        {"odd.jpg", 341, 257, 3, 0},       {"odd-large.jpg", 2051, 1543, 3, 0},
        // Thumbnails larger than the picture on an axis are enlarged by libvips.
        {"smaller-than-the-square.jpg", 6, 5, 3, 0}, {"thread.jpg", 900, 3, 3, 0},
        {"small.png", 300, 200, 3, 0},     {"alpha.png", 240, 180, 4, 0},
        {"grey.png", 517, 333, 1, 0},      {"photo.png", 1152, 1536, 3, 0},
        {"thread.png", 3, 700, 3, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectThumbnailerPixels(writeNoisyPicture(dir, c.name, c.width, c.height, c.bands, c.orientation));
    }
    {
        // The filter steps from row to row by adding its factor, afresh every ten rows: at this
        // size the sum and a fresh start land on different taps, which shows on sharp stripes.
        SCOPED_TRACE("row-steps.png");
        const int width = 10, height = 385;
        std::mt19937 generator(7);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto at = static_cast<std::size_t>((y * width + x) * 3);
                pixels[at] = (x / 3 + y) % 2 ? 255 : 0;
                pixels[at + 1] = static_cast<std::uint8_t>(generator());
                pixels[at + 2] = static_cast<std::uint8_t>(generator());
            }
        }
        VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
        const auto path = dir / "row-steps.png";
        ASSERT_EQ(vips_image_write_to_file(image, path.c_str(), nullptr), 0);
        g_object_unref(image);
        expectThumbnailerPixels(path);
    }
    // Every EXIF orientation, on a picture whose sides differ.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const auto name = "turned-" + std::to_string(orientation) + ".jpg";
        SCOPED_TRACE(name);
        expectThumbnailerPixels(writeNoisyPicture(dir, name, 1600, 1000, 3, orientation));
    }
    const std::vector<std::pair<const char*, PngForm>> pngForms{
        {"palette.png", {PNG_COLOR_TYPE_PALETTE, 8}},
        {"palette-four-bit.png", {PNG_COLOR_TYPE_PALETTE, 4}},
        {"palette-transparent.png", {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
        {"grey-two-bit.png", {PNG_COLOR_TYPE_GRAY, 2}},
        {"sixteen-bit.png", {PNG_COLOR_TYPE_RGB, 16}},
        {"interlaced.png", {PNG_COLOR_TYPE_RGB, 8, true}},
    };
    for (const auto& [name, form] : pngForms) {
        SCOPED_TRACE(name);
        expectThumbnailerPixels(writeNoisyPng(dir, name, 411, 299, form));
    }
}

// One decode gives the hash's square and the keep choice's bounded thumbnail where it can, each
// the very thumbnail of its own decode.
TEST(ThumbnailDecoding, SharesOneDecodeBetweenSizesWhereTheLoadAllows) {
    TempDir dir;
    struct Case {
        std::filesystem::path path;
        bool shared;
    };
    const std::vector<Case> cases{
        {writeNoisyPicture(dir, "photo.jpg", 1600, 1200, 3), true},     // both shrink by 8 while loading
        {writeNoisyPicture(dir, "turned.jpg", 1600, 1000, 3, 6), true},
        {writeNoisyPicture(dir, "small.jpg", 341, 256, 3), false},      // 8 for the square, 2 for the bound
        {writeNoisyPicture(dir, "poster.png", 700, 500, 3), true},      // PNG: any size from one decode
        {writeNoisyPicture(dir, "alpha.png", 700, 500, 4), false},      // left to libvips
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        const auto both = decodeSquareAndBoundedThumbnails(c.path, 8, 64);
        expectSameResult(both.square, decodeSquareThumbnail(c.path, 8));
        ASSERT_EQ(both.bounded.has_value(), c.shared);
        if (both.bounded) expectSameResult(*both.bounded, decodeThumbnail(c.path, 64));
    }
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file named as a picture that is something else, or damaged, fails as with the thumbnailer.
TEST(ThumbnailDecoding, ReportsFailuresLikeTheThumbnailer) {
    TempDir dir;
    const std::string jpeg = fileBytes(writeNoisyPicture(dir, "whole.jpg", 1200, 900, 3));
    const std::string png = fileBytes(writeNoisyPicture(dir, "whole.png", 600, 400, 3));
    std::filesystem::copy_file(dir / "whole.png", dir / "named-wrongly.jpg");
    std::filesystem::copy_file(dir / "whole.jpg", dir / "named-wrongly.png");
    std::string flipped = jpeg;
    for (std::size_t at = flipped.size() / 3; at < flipped.size() / 3 + 400; ++at) flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    struct Case {
        std::filesystem::path path;
        std::optional<ThumbnailDecodeFailure> failure; // none: decodes
    };
    const std::vector<Case> cases{
        {dir.write("truncated.jpg", jpeg.substr(0, jpeg.size() / 2)), ThumbnailDecodeFailure::decodeFailed},
        {dir.write("header-only.jpg", jpeg.substr(0, jpeg.find("\xFF\xDA") + 20)), ThumbnailDecodeFailure::decodeFailed},
        {dir.write("scrambled.jpg", flipped), std::nullopt}, // damaged data decodes with grey blocks
        {dir.write("truncated.png", png.substr(0, png.size() / 2)), ThumbnailDecodeFailure::decodeFailed},
        {dir.write("signature-only.png", png.substr(0, 8)), ThumbnailDecodeFailure::unreadableFile},
        {dir.write("text.jpg", "plain text, not a picture"), ThumbnailDecodeFailure::unreadableFile},
        {dir.write("empty.png", ""), ThumbnailDecodeFailure::unreadableFile},
        {dir / "missing.jpg", ThumbnailDecodeFailure::unreadableFile},
        {dir.path(), ThumbnailDecodeFailure::unreadableFile},
        {dir / "named-wrongly.jpg", std::nullopt},
        {dir / "named-wrongly.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        const auto square = decodeSquareThumbnail(c.path, 8);
        EXPECT_EQ(square.thumbnail.has_value(), !c.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(square.failure, *c.failure);
        }
        const auto reference = thumbnailerReference(c.path, 8, VIPS_SIZE_FORCE);
        EXPECT_EQ(square.thumbnail.has_value(), reference.thumbnail.has_value());
        if (square.thumbnail && reference.thumbnail) expectSameResult(square, reference);
    }
}

// A pipe named like a picture is no picture, and is never waited on.
TEST(ThumbnailDecoding, NeverWaitsOnAPipe) {
    TempDir dir;
    const auto pipe = dir / "pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto decoded = std::async(std::launch::async, [&] { return decodeSquareThumbnail(pipe, 8); });
    ASSERT_EQ(decoded.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto result = decoded.get();
    EXPECT_FALSE(result.thumbnail.has_value());
    EXPECT_EQ(result.failure, ThumbnailDecodeFailure::unreadableFile);
}

} // namespace
} // namespace corvane
