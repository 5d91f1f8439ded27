#include "CorvaneCore/Imaging/PictureThumbnailReading.hpp"

#include <cerrno>
#include <algorithm>
#include <csetjmp>
#include <span>
#include <vector>

#include <unistd.h>

#include "CorvaneCore/Imaging/PngLibrary.hpp"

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
    const PngLibrary& library = *pngLibrary();
    auto* input = static_cast<DescriptorInput*>(library.get_io_ptr(png));
    while (length > 0) {
        if (input->available == 0) {
            ssize_t count;
            do {
                count = ::read(input->descriptor, input->buffer, pngInputBufferBytes);
            } while (count < 0 && errno == EINTR);
            if (count <= 0) library.error(png, "not enough data");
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

// What libpng's png_jmpbuf() gives, through the opened library.
std::jmp_buf& pngJumpBuffer(const PngLibrary& library, png_structp png) {
    return *library.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
}

[[noreturn]] void leaveOnError(png_structp png, png_const_charp) { std::longjmp(pngJumpBuffer(*pngLibrary(), png), 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// No object with a destructor lives in this frame: libpng leaves it by longjmp on errors.
void decode(const PngLibrary& library, DescriptorInput& input, std::span<const ThumbnailRequest> requests,
            PictureThumbnailRead& read, std::vector<ThumbnailResizer>& resizers, std::vector<std::uint8_t>& row) {
    png_structp png = library.create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);
    if (!png) return;
    png_infop info = library.create_info_struct(png);
    if (!info) {
        library.destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    volatile bool pixelsStarted = false;
    if (setjmp(pngJumpBuffer(library, png))) {
        library.destroy_read_struct(&png, &info, nullptr);
        read.outcome = pixelsStarted ? PictureReadOutcome::damaged : PictureReadOutcome::notTaken;
        return;
    }
    library.set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    library.set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    library.set_user_limits(png, largestSide, largestSide);
    library.set_chunk_malloc_max(png, largestChunk);
    library.set_chunk_cache_max(png, mostCachedChunks);
    library.set_read_fn(png, &input, readInput);
    library.read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    library.get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    // Left to libvips: alpha (shrunk premultiplied), 16-bit samples, interlacing (decoded whole)
    // and EXIF (orientation).
    const bool taken = depth <= 8 && interlace == PNG_INTERLACE_NONE && !library.get_valid(png, info, PNG_INFO_tRNS) &&
                       (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_PALETTE) &&
                       library.get_eXIf_1(png, info, &exifLength, &exif) == 0;
    if (!taken) {
        library.destroy_read_struct(&png, &info, nullptr);
        return;
    }
    const int bands = colour == PNG_COLOR_TYPE_GRAY ? 1 : 3;
    if (colour == PNG_COLOR_TYPE_PALETTE) library.set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) library.set_expand_gray_1_2_4_to_8(png);
    library.read_update_info(png, info);
    read.sourceWidth = static_cast<int>(width);
    read.sourceHeight = static_cast<int>(height);
    for (const auto& request : requests) {
        resizers.emplace_back(read.sourceWidth, read.sourceHeight, bands, request.bound, request.fit);
        read.served.push_back(resizers.back().shrinksOnly());
        if (!read.served.back()) resizers.pop_back();
    }
    if (!read.served.front() || library.get_rowbytes(png, info) != static_cast<std::size_t>(width) * static_cast<std::size_t>(bands)) {
        library.destroy_read_struct(&png, &info, nullptr);
        return;
    }
    pixelsStarted = true;
    row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bands));
    for (png_uint_32 y = 0; y < height; ++y) {
        library.read_row(png, row.data(), nullptr);
        for (auto& resizer : resizers) resizer.addRow(row.data());
    }
    library.destroy_read_struct(&png, &info, nullptr);
    read.outcome = PictureReadOutcome::thumbnail;
}

} // namespace

PictureThumbnailRead readPngThumbnails(int descriptor, std::span<const ThumbnailRequest> requests) {
    PictureThumbnailRead read;
    const PngLibrary* library = pngLibrary();
    if (requests.empty() || library == nullptr) return read;
    std::vector<png_byte> buffer(pngInputBufferBytes);
    DescriptorInput input{descriptor, buffer.data()};
    std::vector<ThumbnailResizer> resizers;
    resizers.reserve(requests.size());
    std::vector<std::uint8_t> row;
    decode(*library, input, requests, read, resizers, row);
    if (read.outcome == PictureReadOutcome::thumbnail) {
        for (auto& resizer : resizers) read.thumbnails.push_back(resizer.finish());
    }
    return read;
}

} // namespace corvane
