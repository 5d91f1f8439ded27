#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vips/vips.h>
#include <vips/vector.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Review/PictureThumbnailReading.hpp"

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

bool startsLikeJpeg(const std::uint8_t* magic, ssize_t length) { return length >= 2 && magic[0] == 0xFF && magic[1] == 0xD8; }

bool startsLikePng(const std::uint8_t* magic, ssize_t length) {
    static constexpr std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    return length >= 8 && std::memcmp(magic, signature, sizeof signature) == 0;
}

DecodedThumbnail decodedFrom(PixelImage thumbnail, const PictureThumbnailRead& read) {
    PixelImage image = orientedImage(std::move(thumbnail), read.orientation);
    DecodedThumbnail decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.sourceWidth = read.sourceWidth;
    decoded.sourceHeight = read.sourceHeight;
    if (image.bands == 3) {
        decoded.rgb = std::move(image.pixels);
    } else {
        decoded.rgb.resize(image.pixels.size() * 3);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            decoded.rgb[3 * i] = decoded.rgb[3 * i + 1] = decoded.rgb[3 * i + 2] = image.pixels[i];
        }
    }
    return decoded;
}

// One result per request when the engine's own readers take the file (JPEG and PNG files by
// content, whatever their name): the first always, the others when the same decode gave them.
// Nothing when they leave the file to libvips.
using OwnDecodeResults = std::vector<std::optional<ThumbnailDecodeResult>>;
std::optional<OwnDecodeResults> decodeWithOwnReaders(const std::string& path, std::span<const ThumbnailRequest> requests) {
    OwnDecodeResults results(requests.size());
    // Opened without blocking and only when a plain file: a pipe or device named like a picture
    // must not stall the scan (libvips would wait on it).
    UniqueFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        results.front() = failed(ThumbnailDecodeFailure::unreadableFile);
        return results;
    }
    std::uint8_t magic[8];
    const ssize_t length = ::pread(file.get(), magic, sizeof magic, 0);
    PictureThumbnailRead read;
    if (startsLikeJpeg(magic, length)) read = readJpegThumbnails(file.get(), requests);
    else if (startsLikePng(magic, length)) read = readPngThumbnails(file.get(), requests);
    if (read.outcome == PictureReadOutcome::notTaken) return std::nullopt;
    std::size_t next = 0;
    for (std::size_t index = 0; index < requests.size(); ++index) {
        if (!read.served[index]) continue;
        if (read.outcome == PictureReadOutcome::damaged) {
            results[index] = failed(ThumbnailDecodeFailure::decodeFailed);
        } else {
            results[index].emplace().thumbnail = decodedFrom(std::move(read.thumbnails[next++]), read);
        }
    }
    return results;
}

ThumbnailDecodeResult decodeThroughLibrary(const std::string& path, const ThumbnailRequest& request) {
    ImageReference header;
    if (!openHeader(path, header)) return failed(ThumbnailDecodeFailure::unreadableFile);
    ImageReference thumbnail;
    const VipsSize sizing = request.fit == ThumbnailFit::exactSquare ? VIPS_SIZE_FORCE : VIPS_SIZE_DOWN;
    if (vips_thumbnail(path.c_str(), &thumbnail.image, request.bound, "height", request.bound, "size", sizing,
                       "fail_on", VIPS_FAIL_ON_ERROR, nullptr) != 0) {
        // A damaged or truncated image fails instead of decoding to black, which would make
        // every damaged photo look alike.
        return failed(ThumbnailDecodeFailure::decodeFailed);
    }
    return finish(thumbnail.image, header.image);
}

ThumbnailDecodeResult decode(const std::filesystem::path& file, int maximumPixelSize, ThumbnailFit fit) {
    if (!ensureImageLibraryStarted()) return {};
    const std::string path = file.string();
    const ThumbnailRequest request{clampedBound(maximumPixelSize), fit};
    if (auto own = decodeWithOwnReaders(path, {&request, 1})) return std::move(*own->front());
    return decodeThroughLibrary(path, request);
}

} // namespace

ThumbnailDecodeResult decodeThumbnail(const std::filesystem::path& file, int maximumPixelSize) {
    return decode(file, maximumPixelSize, ThumbnailFit::withinBox);
}

ThumbnailDecodeResult decodeSquareThumbnail(const std::filesystem::path& file, int side) {
    return decode(file, side, ThumbnailFit::exactSquare);
}

SquareAndBoundedThumbnails decodeSquareAndBoundedThumbnails(const std::filesystem::path& file, int side, int bound) {
    SquareAndBoundedThumbnails thumbnails;
    if (!ensureImageLibraryStarted()) return thumbnails;
    const std::string path = file.string();
    const std::array<ThumbnailRequest, 2> requests{{{clampedBound(side), ThumbnailFit::exactSquare},
                                                    {clampedBound(bound), ThumbnailFit::withinBox}}};
    auto own = decodeWithOwnReaders(path, requests);
    if (!own) {
        thumbnails.square = decodeThroughLibrary(path, requests[0]);
        return thumbnails;
    }
    thumbnails.square = std::move(*(*own)[0]);
    thumbnails.bounded = std::move((*own)[1]);
    return thumbnails;
}

} // namespace corvane
