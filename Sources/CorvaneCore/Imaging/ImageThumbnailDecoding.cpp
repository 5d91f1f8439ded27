#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include <unistd.h>

#include "CorvaneCore/Imaging/ImageLibrary.hpp"
#include "CorvaneCore/Imaging/PictureFile.hpp"
#include "CorvaneCore/Imaging/PictureThumbnailReading.hpp"

namespace corvane {
namespace {

// Owns one reference of a libvips image (or region).
template <typename Object>
struct Reference {
    Object* object = nullptr;
    Reference() = default;
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    ~Reference() {
        if (object) imageLibrary()->objectUnref(object);
    }
};
using ImageReference = Reference<VipsImage>;

ThumbnailDecodeResult failed(ThumbnailDecodeFailure failure) {
    ThumbnailDecodeResult result;
    result.failure = failure;
    return result;
}

// Decoding through libvips, for the pictures the engine's own readers leave to it.
class LibraryDecoder {
public:
    explicit LibraryDecoder(const ImageLibrary& vips) : vips_(vips) {}

    ThumbnailDecodeResult thumbnail(const std::string& path, const ThumbnailRequest& request) const {
        ImageReference header;
        if (!openHeader(path, header)) return failedDroppingErrorText(ThumbnailDecodeFailure::unreadableFile);
        ImageReference thumbnail;
        const VipsSize sizing = request.fit == ThumbnailFit::exactSquare ? VIPS_SIZE_FORCE : VIPS_SIZE_DOWN;
        if (vips_.thumbnail(path.c_str(), &thumbnail.object, request.bound, "height", request.bound, "size", sizing,
                            "fail_on", VIPS_FAIL_ON_ERROR, nullptr) != 0) {
            // A damaged or truncated image fails instead of decoding to black, which would make
            // every damaged photo look alike.
            return failedDroppingErrorText(ThumbnailDecodeFailure::decodeFailed);
        }
        return finish(thumbnail.object, header.object);
    }

    // The header alone: opening is lazy, so nothing is decoded here.
    bool openHeader(const std::string& path, ImageReference& header) const {
        header.object = vips_.imageNewFromFile(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        if (!header.object) vips_.errorClear();
        return header.object != nullptr;
    }

private:
    // libvips keeps its error text in one process-wide buffer; failures here are reported as
    // values, so the text is dropped to keep the buffer from growing.
    ThumbnailDecodeResult failedDroppingErrorText(ThumbnailDecodeFailure failure) const {
        vips_.errorClear();
        return failed(failure);
    }

    // Brings any decoded thumbnail to three 8-bit sRGB bands; alpha is dropped.
    bool toEightBitRGB(VipsImage* in, ImageReference& out) const {
        // Already three 8-bit sRGB bands: the conversions would only copy.
        if (in->Coding == VIPS_CODING_NONE && in->Bands == 3 && in->BandFmt == VIPS_FORMAT_UCHAR &&
            vips_.guessInterpretation(in) == VIPS_INTERPRETATION_sRGB) {
            out.object = in;
            vips_.objectRef(in);
            return true;
        }
        ImageReference srgb;
        if (vips_.colourspace(in, &srgb.object, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
        ImageReference bands;
        if (srgb.object->Bands > 3) {
            if (vips_.extractBand(srgb.object, &bands.object, 0, "n", 3, nullptr) != 0) return false;
        } else {
            bands.object = srgb.object;
            vips_.objectRef(bands.object);
        }
        if (bands.object->Bands != 3) return false;
        return vips_.castUchar(bands.object, &out.object, nullptr) == 0;
    }

    // Computes the pixels of a three-band 8-bit image on the calling thread, row by row into
    // `rgb`. A thumbnail is a few thousand pixels; writing it to memory through libvips' sink
    // would hand it to a worker thread and then walk every open image under a process-wide lock.
    bool computePixels(VipsImage* image, std::vector<std::uint8_t>& rgb) const {
        const int width = vips_.imageWidth(image);
        const int height = vips_.imageHeight(image);
        const auto rowBytes = static_cast<std::size_t>(width) * 3;
        if (width <= 0 || height <= 0 || image->Bands != 3 || image->BandFmt != VIPS_FORMAT_UCHAR) return false;
        Reference<VipsRegion> region;
        region.object = vips_.regionNew(image);
        if (!region.object) return false;
        VipsRect all{0, 0, width, height};
        if (vips_.regionPrepare(region.object, &all) != 0) return false;
        rgb.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const VipsPel* row = region.object->data + static_cast<std::size_t>(y - region.object->valid.top) *
                                                           VIPS_REGION_LSKIP(region.object);
            std::memcpy(rgb.data() + rowBytes * static_cast<std::size_t>(y), row, rowBytes);
        }
        return true;
    }

    // The pixels of a thumbnail made by libvips, with the source's header size beside them.
    ThumbnailDecodeResult finish(VipsImage* thumbnail, VipsImage* header) const {
        ImageReference rgb;
        if (!toEightBitRGB(thumbnail, rgb)) return failedDroppingErrorText(ThumbnailDecodeFailure::decodeFailed);
        DecodedThumbnail decoded;
        decoded.width = vips_.imageWidth(rgb.object);
        decoded.height = vips_.imageHeight(rgb.object);
        decoded.sourceWidth = std::max(0, vips_.imageWidth(header));
        decoded.sourceHeight = std::max(0, vips_.imageHeight(header));
        if (!computePixels(rgb.object, decoded.rgb)) return failedDroppingErrorText(ThumbnailDecodeFailure::decodeFailed);
        ThumbnailDecodeResult result;
        result.thumbnail = std::move(decoded);
        return result;
    }

    const ImageLibrary& vips_;
};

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
std::optional<OwnDecodeResults> decodeWithOwnReaders(const PictureFile& file, std::span<const ThumbnailRequest> requests) {
    OwnDecodeResults results(requests.size());
    std::uint8_t magic[8];
    const ssize_t length = ::pread(file.descriptor(), magic, sizeof magic, 0);
    PictureThumbnailRead read;
    if (startsLikeJpeg(magic, length)) read = readJpegThumbnails(file.descriptor(), requests);
    else if (startsLikePng(magic, length)) read = readPngThumbnails(file.descriptor(), requests);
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

// Through libvips, reading the opened file; nothing when libvips is missing.
ThumbnailDecodeResult decodeThroughLibrary(const PictureFile& file, const ThumbnailRequest& request) {
    const ImageLibrary* vips = imageLibrary();
    if (!vips) return {};
    return LibraryDecoder(*vips).thumbnail(file.libraryPath(), request);
}

// A pipe or device named like a picture is no picture to read.
std::optional<PictureFile> openedPicture(const std::filesystem::path& file) {
    auto opened = openPictureFile(file);
    if (auto* picture = std::get_if<PictureFile>(&opened)) return std::move(*picture);
    return std::nullopt;
}

ThumbnailDecodeResult decode(const std::filesystem::path& file, int maximumPixelSize, ThumbnailFit fit) {
    const auto picture = openedPicture(file);
    if (!picture) return failed(ThumbnailDecodeFailure::unreadableFile);
    const ThumbnailRequest request{clampedBound(maximumPixelSize), fit};
    if (auto own = decodeWithOwnReaders(*picture, {&request, 1})) return std::move(*own->front());
    return decodeThroughLibrary(*picture, request);
}

} // namespace

bool ensureImageLibraryStarted() { return imageLibrary() != nullptr; }

ThumbnailDecodeResult decodeThumbnail(const std::filesystem::path& file, int maximumPixelSize) {
    return decode(file, maximumPixelSize, ThumbnailFit::withinBox);
}

ThumbnailDecodeResult decodeSquareThumbnail(const std::filesystem::path& file, int side) {
    return decode(file, side, ThumbnailFit::exactSquare);
}

SquareAndBoundedThumbnails decodeSquareAndBoundedThumbnails(const std::filesystem::path& file, int side, int bound) {
    SquareAndBoundedThumbnails thumbnails;
    const auto picture = openedPicture(file);
    if (!picture) {
        thumbnails.square = failed(ThumbnailDecodeFailure::unreadableFile);
        return thumbnails;
    }
    const std::array<ThumbnailRequest, 2> requests{{{clampedBound(side), ThumbnailFit::exactSquare},
                                                    {clampedBound(bound), ThumbnailFit::withinBox}}};
    auto own = decodeWithOwnReaders(*picture, requests);
    if (!own) {
        thumbnails.square = decodeThroughLibrary(*picture, requests[0]);
        return thumbnails;
    }
    thumbnails.square = std::move(*(*own)[0]);
    thumbnails.bounded = std::move((*own)[1]);
    return thumbnails;
}

} // namespace corvane
