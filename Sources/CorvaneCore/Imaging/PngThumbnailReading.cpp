#include "CorvaneCore/Imaging/PictureThumbnailReading.hpp"

#include <cerrno>
#include <algorithm>
#include <csetjmp>
#include <span>
#include <vector>

#include <png.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr std::size_t pngInputBufferBytes = 64 * 1024;
// libvips' bounds: coordinates up to ten million, chunks up to 50 MB, at most 100 ancillary ones.
constexpr png_uint_32 largestSide = 10'000'000;
constexpr png_alloc_size_t largestChunk = 50 * 1024 * 1024;
constexpr png_uint_32 mostCachedChunks = 100;

struct DescriptorInput {
    int descriptor;
    png_bytep buffer;
    std::size_t available = 0;
    png_bytep next = nullptr;
};

void readInput(png_structp png, png_bytep data, png_size_t length) {
    auto* input = static_cast<DescriptorInput*>(png_get_io_ptr(png));
    while (length > 0) {
        if (input->available == 0) {
            ssize_t count;
            do {
                count = ::read(input->descriptor, input->buffer, pngInputBufferBytes);
            } while (count < 0 && errno == EINTR);
            if (count <= 0) png_error(png, "not enough data");
            input->next = input->buffer;
            input->available = static_cast<std::size_t>(count);
        }
        const std::size_t part = std::min(input->available, length);
        std::copy(input->next, input->next + part, data);
        data += part;
        length -= part;
        input->next += part;
        input->available -= part;
    }
}

[[noreturn]] void leaveOnError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// No object with a destructor lives in this frame: libpng leaves it by longjmp on errors.
void decode(DescriptorInput& input, std::span<const ThumbnailRequest> requests, PictureThumbnailRead& read,
            std::vector<ThumbnailResizer>& resizers, std::vector<std::uint8_t>& row) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);
    if (!png) return;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    volatile bool pixelsStarted = false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        read.outcome = pixelsStarted ? PictureReadOutcome::damaged : PictureReadOutcome::notTaken;
        return;
    }
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_user_limits(png, largestSide, largestSide);
    png_set_chunk_malloc_max(png, largestChunk);
    png_set_chunk_cache_max(png, mostCachedChunks);
    png_set_read_fn(png, &input, readInput);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    // Left to libvips: alpha (shrunk premultiplied), 16-bit samples, interlacing (decoded whole)
    // and EXIF (orientation).
    const bool taken = depth <= 8 && interlace == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS) &&
                       (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_PALETTE) &&
                       png_get_eXIf_1(png, info, &exifLength, &exif) == 0;
    if (!taken) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    const int bands = colour == PNG_COLOR_TYPE_GRAY ? 1 : 3;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_read_update_info(png, info);
    read.sourceWidth = static_cast<int>(width);
    read.sourceHeight = static_cast<int>(height);
    for (const auto& request : requests) {
        resizers.emplace_back(read.sourceWidth, read.sourceHeight, bands, request.bound, request.fit);
        read.served.push_back(resizers.back().shrinksOnly());
        if (!read.served.back()) resizers.pop_back();
    }
    if (!read.served.front() || png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * static_cast<std::size_t>(bands)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    pixelsStarted = true;
    row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bands));
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (auto& resizer : resizers) resizer.addRow(row.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    read.outcome = PictureReadOutcome::thumbnail;
}

} // namespace

PictureThumbnailRead readPngThumbnails(int descriptor, std::span<const ThumbnailRequest> requests) {
    PictureThumbnailRead read;
    if (requests.empty()) return read;
    std::vector<png_byte> buffer(pngInputBufferBytes);
    DescriptorInput input{descriptor, buffer.data()};
    std::vector<ThumbnailResizer> resizers;
    resizers.reserve(requests.size());
    std::vector<std::uint8_t> row;
    decode(input, requests, read, resizers, row);
    if (read.outcome == PictureReadOutcome::thumbnail) {
        for (auto& resizer : resizers) read.thumbnails.push_back(resizer.finish());
    }
    return read;
}

} // namespace corvane
