#include "CorvaneCore/Imaging/PictureThumbnailReading.hpp"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include <jerror.h>
#include <unistd.h>

#include "CorvaneCore/Imaging/ExifOrientation.hpp"
#include "CorvaneCore/Imaging/JpegLibrary.hpp"

namespace corvane {
namespace {

constexpr std::size_t jpegInputBufferBytes = 64 * 1024;
// A damaged stream gives a warning per fault; this many of them end the decode, as in libvips.
constexpr long warningLimit = 100;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void leaveOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void countWarnings(j_common_ptr info, int level) {
    if (level < 0 && ++info->err->num_warnings >= warningLimit) info->err->error_exit(info);
}

struct DescriptorSource {
    jpeg_source_mgr pub;
    int descriptor;
    JOCTET* buffer;
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// A file that ends early is damaged: no made-up end of image.
boolean fillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<DescriptorSource*>(info->src);
    ssize_t count;
    do {
        count = ::read(source->descriptor, source->buffer, jpegInputBufferBytes);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) ERREXIT(info, JERR_INPUT_EOF);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<std::size_t>(count);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    auto& source = *info->src;
    if (count <= 0) return;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        fillInput(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

int orientationOf(j_decompress_ptr info) {
    // The first APP1 block that starts "Exif" is the picture's EXIF, damaged or not.
    for (auto* marker = info->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 4 && std::memcmp(marker->data, "Exif", 4) == 0) {
            return exifOrientation(marker->data, marker->data_length);
        }
    }
    return 1;
}

// No object with a destructor lives in this frame: libjpeg leaves it by longjmp on errors.
void decode(const JpegLibrary& jpeg, int descriptor, JOCTET* input, std::span<const ThumbnailRequest> requests, PictureThumbnailRead& read,
            std::vector<ThumbnailResizer>& resizers, std::vector<std::uint8_t>& row) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    DescriptorSource source;
    volatile bool pixelsStarted = false;
    info.err = jpeg.std_error(&errors.pub);
    errors.pub.error_exit = leaveOnError;
    errors.pub.emit_message = countWarnings;
    if (setjmp(errors.jump)) {
        jpeg.destroy_decompress(&info);
        read.outcome = pixelsStarted ? PictureReadOutcome::damaged : PictureReadOutcome::notTaken;
        return;
    }
    jpeg.CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
    source.descriptor = descriptor;
    source.buffer = input;
    source.pub.init_source = startSource;
    source.pub.fill_input_buffer = fillInput;
    source.pub.skip_input_data = skipInput;
    source.pub.resync_to_restart = jpeg.resync_to_restart;
    source.pub.term_source = endSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    info.src = &source.pub;
    jpeg.save_markers(&info, JPEG_APP0 + 1, 0xffff);

    const int bands = [&] {
        if (jpeg.read_header(&info, TRUE) != JPEG_HEADER_OK) return 0;
        if (info.out_color_space == JCS_GRAYSCALE) return 1;
        return info.out_color_space == JCS_RGB ? 3 : 0;
    }();
    if (bands == 0) {
        jpeg.destroy_decompress(&info);
        return;
    }
    read.sourceWidth = static_cast<int>(info.image_width);
    read.sourceHeight = static_cast<int>(info.image_height);
    read.orientation = orientationOf(&info);
    const auto loadShrink = [&](const ThumbnailRequest& request) {
        return jpegLoadShrink(read.sourceWidth, read.sourceHeight, request.bound, request.fit);
    };
    const int shrink = loadShrink(requests.front());
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(shrink);
    jpeg.calc_output_dimensions(&info);
    // libjpeg rounds a shrunk size up, making up the last column and row from a part of a block;
    // the thumbnailer keeps whole blocks only.
    const int width = read.sourceWidth / shrink;
    const int height = read.sourceHeight / shrink;
    for (const auto& request : requests) {
        const bool sameLoad = loadShrink(request) == shrink;
        if (sameLoad) resizers.emplace_back(width, height, bands, request.bound, request.fit);
        read.served.push_back(sameLoad && resizers.back().shrinksOnly());
        if (sameLoad && !read.served.back()) resizers.pop_back();
    }
    if (!read.served.front()) {
        jpeg.destroy_decompress(&info);
        return;
    }
    pixelsStarted = true;
    jpeg.start_decompress(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(bands));
    // Rows are decoded in strips of eight, as libvips decodes them, so a fault it would meet
    // stops this decode too.
    const unsigned decodedRows = std::min(info.output_height, (static_cast<unsigned>(height) + 7) / 8 * 8);
    while (info.output_scanline < decodedRows) {
        JSAMPROW rows[1] = {row.data()};
        jpeg.read_scanlines(&info, rows, 1);
        if (info.output_scanline <= static_cast<unsigned>(height)) {
            for (auto& resizer : resizers) resizer.addRow(row.data());
        }
    }
    // What follows the last row does not matter to the picture.
    jpeg.destroy_decompress(&info);
    read.outcome = PictureReadOutcome::thumbnail;
}

} // namespace

PictureThumbnailRead readJpegThumbnails(int descriptor, std::span<const ThumbnailRequest> requests) {
    PictureThumbnailRead read;
    const JpegLibrary* jpeg = jpegLibrary();
    if (requests.empty() || jpeg == nullptr) return read;
    std::vector<JOCTET> input(jpegInputBufferBytes);
    std::vector<ThumbnailResizer> resizers;
    resizers.reserve(requests.size());
    std::vector<std::uint8_t> row;
    decode(*jpeg, descriptor, input.data(), requests, read, resizers, row);
    if (read.outcome == PictureReadOutcome::thumbnail) {
        for (auto& resizer : resizers) read.thumbnails.push_back(resizer.finish());
    }
    return read;
}

} // namespace corvane
