#pragma once

// Decoding of small, orientation-corrected thumbnails. JPEG and PNG files go through the
// engine's own libjpeg and libpng readers, streamed row by row into a resizer that gives exactly
// libvips' thumbnailer's pixels (JPEGs shrunk while loading), so large photographs cost little
// memory and time; other pictures go through libvips.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace corvane {

// Loads and starts libvips once per process; safe to call from any thread, any number of times.
// Returns false when the library is missing or could not start (JPEG and PNG files still decode;
// other pictures then yield nothing).
bool ensureImageLibraryStarted();

// An 8-bit sRGB thumbnail: `rgb` holds width × height pixels, three components each, row by row.
struct DecodedThumbnail {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Pixel size written in the file's header (before orientation); 0 when the header has none.
    std::int64_t sourceWidth = 0;
    std::int64_t sourceHeight = 0;

    // Red, green and blue from 0.0 to 1.0 of the pixel at column x, row y (both in range).
    double component(int x, int y, int channel) const {
        return rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3 +
                   static_cast<std::size_t>(channel)] /
               255.0;
    }
};

enum class ThumbnailDecodeFailure { unreadableFile, decodeFailed };

struct ThumbnailDecodeResult {
    std::optional<DecodedThumbnail> thumbnail;
    ThumbnailDecodeFailure failure = ThumbnailDecodeFailure::decodeFailed; // meaningful without a thumbnail
};

// Decodes the first image of `file` with its EXIF orientation applied, its longer side at most
// `maximumPixelSize` (never enlarged). A file that is no picture reports `unreadableFile`; one
// whose header reads but whose pixels do not reports `decodeFailed`.
ThumbnailDecodeResult decodeThumbnail(const std::filesystem::path& file, int maximumPixelSize);
// The same, stretched or squeezed to exactly `side` × `side` pixels whatever the image's shape.
ThumbnailDecodeResult decodeSquareThumbnail(const std::filesystem::path& file, int side);

// The square thumbnail of `side` and, when the same decode gives it, the thumbnail within
// `bound`: a PNG file gives both from one decode, a JPEG file when it shrinks by the same factor
// while loading for both sizes. Each is what the single-thumbnail calls above give.
struct SquareAndBoundedThumbnails {
    ThumbnailDecodeResult square;
    std::optional<ThumbnailDecodeResult> bounded;
};
SquareAndBoundedThumbnails decodeSquareAndBoundedThumbnails(const std::filesystem::path& file, int side, int bound);

// Luminance of a pixel with the weights 0.299, 0.587 and 0.114, added in that order.
inline double luminance(const DecodedThumbnail& image, int x, int y) {
    return (0.299 * image.component(x, y, 0) + 0.587 * image.component(x, y, 1)) + 0.114 * image.component(x, y, 2);
}

} // namespace corvane
