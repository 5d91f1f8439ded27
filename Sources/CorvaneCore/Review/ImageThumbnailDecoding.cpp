#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <vips/vips.h>
#include <vips/vector.h>

namespace corvane {
namespace {

// Owns one reference of a libvips image.
struct ImageReference {
    VipsImage* image = nullptr;
    ImageReference() = default;
    ImageReference(const ImageReference&) = delete;
    ImageReference& operator=(const ImageReference&) = delete;
    ~ImageReference() {
        if (image) g_object_unref(image);
    }
};

// libvips keeps its error text in one process-wide buffer; failures here are reported as values,
// so the text is dropped to keep the buffer from growing.
void dropErrorText() { vips_error_clear(); }

// Brings any decoded thumbnail to three 8-bit sRGB bands; alpha is dropped.
bool toEightBitRGB(VipsImage* in, ImageReference& out) {
    ImageReference srgb;
    if (vips_colourspace(in, &srgb.image, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
    ImageReference bands;
    if (srgb.image->Bands > 3) {
        if (vips_extract_band(srgb.image, &bands.image, 0, "n", 3, nullptr) != 0) return false;
    } else {
        bands.image = srgb.image;
        g_object_ref(bands.image);
    }
    if (bands.image->Bands != 3) return false;
    return vips_cast_uchar(bands.image, &out.image, nullptr) == 0;
}

} // namespace

bool ensureImageLibraryStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT("corvane") == 0;
        // Results must follow the file as it is now, and thumbnails are never worth keeping.
        if (started) vips_cache_set_max(0);
        // Images are decoded on several threads at once; the run-time SIMD code generator under
        // the library frees its code unsafely when operations end concurrently (seen as crashes),
        // and plain C paths cost little on thumbnail-sized images.
        if (started) vips_vector_set_enabled(FALSE);
        // A damaged file is an ordinary result here (it has no thumbnail); the library's own
        // warnings about it would only flood the log of a scan over many photos.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
    return started;
}

namespace {

ThumbnailDecodeResult decode(const std::filesystem::path& file, int maximumPixelSize, VipsSize sizing) {
    ThumbnailDecodeResult result;
    if (!ensureImageLibraryStarted()) return result;
    const std::string path = file.string();

    // The header alone: opening is lazy, so nothing is decoded here.
    ImageReference header;
    header.image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header.image) {
        dropErrorText();
        result.failure = ThumbnailDecodeFailure::unreadableFile;
        return result;
    }
    const std::int64_t sourceWidth = vips_image_get_width(header.image);
    const std::int64_t sourceHeight = vips_image_get_height(header.image);

    // libvips rejects a bound past its largest coordinate; no image is that large, so such a
    // bound simply means "never shrink".
    const int bound = std::clamp(maximumPixelSize, 1, VIPS_MAX_COORD);
    ImageReference thumbnail;
    // A damaged or truncated image fails instead of decoding to black, which would make every
    // damaged photo look alike.
    if (vips_thumbnail(path.c_str(), &thumbnail.image, bound, "height", bound, "size", sizing, "fail_on",
                       VIPS_FAIL_ON_ERROR, nullptr) != 0) {
        dropErrorText();
        result.failure = ThumbnailDecodeFailure::decodeFailed;
        return result;
    }
    ImageReference rgb;
    if (!toEightBitRGB(thumbnail.image, rgb)) {
        dropErrorText();
        result.failure = ThumbnailDecodeFailure::decodeFailed;
        return result;
    }
    std::size_t length = 0;
    void* memory = vips_image_write_to_memory(rgb.image, &length);
    if (!memory) {
        dropErrorText();
        result.failure = ThumbnailDecodeFailure::decodeFailed;
        return result;
    }
    DecodedThumbnail decoded;
    decoded.width = vips_image_get_width(rgb.image);
    decoded.height = vips_image_get_height(rgb.image);
    decoded.sourceWidth = sourceWidth > 0 ? sourceWidth : 0;
    decoded.sourceHeight = sourceHeight > 0 ? sourceHeight : 0;
    const auto expected = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) * 3;
    if (decoded.width <= 0 || decoded.height <= 0 || length != expected) {
        g_free(memory);
        result.failure = ThumbnailDecodeFailure::decodeFailed;
        return result;
    }
    decoded.rgb.resize(length);
    std::memcpy(decoded.rgb.data(), memory, length);
    g_free(memory);
    result.thumbnail = std::move(decoded);
    return result;
}

} // namespace

ThumbnailDecodeResult decodeThumbnail(const std::filesystem::path& file, int maximumPixelSize) {
    return decode(file, maximumPixelSize, VIPS_SIZE_DOWN);
}

ThumbnailDecodeResult decodeSquareThumbnail(const std::filesystem::path& file, int side) {
    return decode(file, side, VIPS_SIZE_FORCE);
}

} // namespace corvane
