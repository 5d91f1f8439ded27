#pragma once

// Fixture images for the image tests, drawn in memory and saved with libvips.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

// `white` says which pixels are white, all others are black. `orientation` other than 0 is
// written as the file's EXIF orientation (kept by JPEG files).
template <typename IsWhite>
std::filesystem::path writeImage(const TempDir& dir, const std::string& name, int width, int height, IsWhite white,
                                 int orientation = 0) {
    EXPECT_TRUE(ensureImageLibraryStarted());
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t value = white(x, y) ? 255 : 0;
            const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = value;
        }
    }
    VipsImage* image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    EXPECT_NE(image, nullptr);
    image->Type = VIPS_INTERPRETATION_sRGB;
    if (orientation != 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    const auto path = dir.path() / name;
    EXPECT_EQ(vips_image_write_to_file(image, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
    return path;
}

} // namespace corvane::testing
