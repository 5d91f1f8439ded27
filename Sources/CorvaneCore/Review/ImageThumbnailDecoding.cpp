#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <vips/vips.h>
#include <vips/vector.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"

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
    // Already three 8-bit sRGB bands (most photographs): the conversions would only copy.
    if (in->Coding == VIPS_CODING_NONE && in->Bands == 3 && in->BandFmt == VIPS_FORMAT_UCHAR &&
        vips_image_guess_interpretation(in) == VIPS_INTERPRETATION_sRGB) {
        out.image = in;
        g_object_ref(in);
        return true;
    }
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
        // Callers decode many images side by side, one per thread, each to a few dozen pixels:
        // libvips' own worker threads per image would only add hand-offs (measured: a sixth more
        // processor time on a photo collection).
        if (started) vips_concurrency_set(1);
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

ThumbnailDecodeResult failed(ThumbnailDecodeFailure failure) {
    dropErrorText();
    ThumbnailDecodeResult result;
    result.failure = failure;
    return result;
}

// The header alone: opening is lazy, so nothing is decoded here.
bool openHeader(const std::string& path, ImageReference& header) {
    header.image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    return header.image != nullptr;
}

// The pixels of a thumbnail made by libvips, with the source's header size beside them.
// Computes the pixels of a three-band 8-bit image on the calling thread, row by row into `rgb`.
// A thumbnail is a few thousand pixels; writing it to memory through libvips' sink would hand it
// to a worker thread and then walk every open image under a process-wide lock.
bool computePixels(VipsImage* image, std::vector<std::uint8_t>& rgb) {
    const int width = vips_image_get_width(image);
    const int height = vips_image_get_height(image);
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    if (width <= 0 || height <= 0 || static_cast<std::size_t>(VIPS_IMAGE_SIZEOF_LINE(image)) != rowBytes) return false;
    VipsRegion* region = vips_region_new(image);
    if (!region) return false;
    VipsRect all{0, 0, width, height};
    const bool computed = vips_region_prepare(region, &all) == 0;
    if (computed) {
        rgb.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::memcpy(rgb.data() + rowBytes * static_cast<std::size_t>(y), VIPS_REGION_ADDR(region, 0, y), rowBytes);
        }
    }
    g_object_unref(region);
    return computed;
}

ThumbnailDecodeResult finish(VipsImage* thumbnail, const VipsImage* header) {
    ImageReference rgb;
    if (!toEightBitRGB(thumbnail, rgb)) return failed(ThumbnailDecodeFailure::decodeFailed);
    DecodedThumbnail decoded;
    decoded.width = vips_image_get_width(rgb.image);
    decoded.height = vips_image_get_height(rgb.image);
    decoded.sourceWidth = std::max(0, vips_image_get_width(header));
    decoded.sourceHeight = std::max(0, vips_image_get_height(header));
    if (!computePixels(rgb.image, decoded.rgb)) return failed(ThumbnailDecodeFailure::decodeFailed);
    ThumbnailDecodeResult result;
    result.thumbnail = std::move(decoded);
    return result;
}

// libvips rejects a bound past its largest coordinate; no image is that large, so such a bound
// simply means "never shrink".
int clampedBound(int maximumPixelSize) { return std::clamp(maximumPixelSize, 1, VIPS_MAX_COORD); }

// How much libvips' thumbnailer shrinks a picture of `width` × `height` on both axes to fit a
// `bound` × `bound` box in the given sizing (orientation plays no part for a square box).
double thumbnailCommonShrink(int width, int height, int bound, VipsSize sizing) {
    double horizontal = static_cast<double>(width) / bound;
    double vertical = static_cast<double>(height) / bound;
    if (sizing != VIPS_SIZE_FORCE) horizontal = vertical = std::max(horizontal, vertical);
    if (sizing == VIPS_SIZE_DOWN) {
        horizontal = std::max(1.0, horizontal);
        vertical = std::max(1.0, vertical);
    }
    horizontal = std::min(horizontal, static_cast<double>(width));
    vertical = std::min(vertical, static_cast<double>(height));
    return std::min(horizontal, vertical);
}

// The factor the thumbnailer asks the JPEG decoder to shrink by while loading: a power of two up
// to 8 that leaves at least a factor of two for the final resize.
int jpegLoadShrink(double shrink) {
    if (shrink >= 16) return 8;
    if (shrink >= 8) return 4;
    if (shrink >= 4) return 2;
    return 1;
}

// A picture opened for thumbnails: its header, and whether it was opened through the JPEG loader
// directly (named so and really so). A JPEG thumbnail is then made from a shrink-on-load this
// code asks for, with the factor the thumbnailer would pick, instead of by the thumbnailer, which
// probes every loader and reads the header twice per call; the pixels are the same.
enum class PictureLoader { jpeg, other };

struct OpenedPicture {
    ImageReference header;
    PictureLoader loader = PictureLoader::other;
};

bool openPicture(const std::filesystem::path& file, const std::string& path, OpenedPicture& picture) {
    const std::string extension = asciiLowercased(file.extension().string());
    if (extension == ".jpg" || extension == ".jpeg") {
        if (vips_jpegload(path.c_str(), &picture.header.image, "access", VIPS_ACCESS_SEQUENTIAL, nullptr) == 0) {
            picture.loader = PictureLoader::jpeg;
            return true;
        }
        dropErrorText();
        picture.header.image = nullptr;
    }
    return openHeader(path, picture.header);
}

// The image the thumbnailer would load: JPEG shrunk on load by `jpegShrink`, decoding failing on
// damage as the thumbnailer is asked to.
VipsImage* loadJpegForThumbnail(const std::string& path, int jpegShrink) {
    VipsImage* loaded = nullptr;
    if (vips_jpegload(path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_ERROR, "shrink",
                      jpegShrink, nullptr) != 0) {
        return nullptr;
    }
    return loaded;
}

int jpegShrinkFor(const OpenedPicture& picture, int bound, VipsSize sizing) {
    return jpegLoadShrink(thumbnailCommonShrink(vips_image_get_width(picture.header.image),
                                                vips_image_get_height(picture.header.image), bound, sizing));
}

ThumbnailDecodeResult thumbnailOf(const std::string& path, const OpenedPicture& picture, int bound, VipsSize sizing) {
    ImageReference thumbnail;
    if (picture.loader == PictureLoader::jpeg) {
        ImageReference loaded;
        loaded.image = loadJpegForThumbnail(path, jpegShrinkFor(picture, bound, sizing));
        if (!loaded.image ||
            vips_thumbnail_image(loaded.image, &thumbnail.image, bound, "height", bound, "size", sizing, nullptr) != 0) {
            return failed(ThumbnailDecodeFailure::decodeFailed);
        }
    } else if (vips_thumbnail(path.c_str(), &thumbnail.image, bound, "height", bound, "size", sizing, "fail_on",
                              VIPS_FAIL_ON_ERROR, nullptr) != 0) {
        // A damaged or truncated image fails instead of decoding to black, which would make
        // every damaged photo look alike.
        return failed(ThumbnailDecodeFailure::decodeFailed);
    }
    return finish(thumbnail.image, picture.header.image);
}

ThumbnailDecodeResult decode(const std::filesystem::path& file, int maximumPixelSize, VipsSize sizing) {
    if (!ensureImageLibraryStarted()) return {};
    const std::string path = file.string();
    OpenedPicture picture;
    if (!openPicture(file, path, picture)) return failed(ThumbnailDecodeFailure::unreadableFile);
    return thumbnailOf(path, picture, clampedBound(maximumPixelSize), sizing);
}

} // namespace

ThumbnailDecodeResult decodeThumbnail(const std::filesystem::path& file, int maximumPixelSize) {
    return decode(file, maximumPixelSize, VIPS_SIZE_DOWN);
}

ThumbnailDecodeResult decodeSquareThumbnail(const std::filesystem::path& file, int side) {
    return decode(file, side, VIPS_SIZE_FORCE);
}

} // namespace corvane
