/*
 * Encodes small JPEG and PNG pictures in memory with libjpeg and libpng and returns their file
 * bytes as strings. Both encoders take their samples from one computed pattern without randomness,
 * so repeated runs with the same libraries give the same seeds. The final list varies size, colour
 * type, bit depth, progressive or interlaced storage and Exif orientation.
 */
#include "PictureSeeds.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

// Each sample is the low byte of a mix of its index: for index 8, 296 xor 1 is 297, stored as 41.
std::vector<unsigned char> pattern(int width, int height, int components) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * components));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37) ^ (i >> 3));
    return pixels;
}

std::string jpeg(int width, int height, bool grey, bool progressive, int orientation) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, since creation itself
    // may report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the progressive script then
    // replaces the default scan settings.
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (orientation != 0) {
        // "Exif\0\0", little-endian TIFF header, one entry: orientation (0x0112), short, 1 value.
        const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                      1, 0, 0, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
        // libjpeg takes extra markers only after compression has started and before the first
        // scanline. Orientation 0 writes no Exif block at all.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    const auto pixels = pattern(width, height, info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * static_cast<unsigned>(width * info.input_components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Finishing the compression settles buffer and length, so the copy comes after it. The library
    // allocated the buffer with malloc and leaves freeing it to the caller.
    std::string bytes(reinterpret_cast<char*>(buffer), length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // libpng hands over output piecemeal; the io pointer is the string registered in png().
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

std::string png(int width, int height, int colourType, int depth, bool interlaced) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sixteen entries cover every index a 4-bit pixel can hold, so any pattern byte is valid in
    // the palette seed.
    std::vector<png_color> palette(16);
    for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(i * 16), 0, static_cast<png_byte>(255 - i)};
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 16);
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // Rows are packed and rounded up to whole bytes: 33 grey pixels of 2 bits are 66 bits, hence 9
    // bytes.
    const auto rowBytes = static_cast<std::size_t>((width * channels * depth + 7) / 8);
    auto pixels = pattern(static_cast<int>(rowBytes), height, 1);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) rows.push_back(pixels.data() + rowBytes * static_cast<std::size_t>(y));
    // Takes pointers to all rows at once because interlacing goes over the picture in several
    // passes, so pixels must stay alive until then.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

std::vector<std::string> pictureSeeds() {
    return {
        jpeg(96, 64, false, false, 0),       jpeg(70, 130, false, false, 6), jpeg(48, 48, true, false, 0),
        jpeg(150, 100, false, true, 3),      png(40, 24, PNG_COLOR_TYPE_RGB, 8, false),
        png(33, 17, PNG_COLOR_TYPE_GRAY, 2, false), png(30, 30, PNG_COLOR_TYPE_PALETTE, 4, false),
        png(64, 40, PNG_COLOR_TYPE_RGB, 8, true),
    };
}
