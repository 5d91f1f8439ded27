#pragma once

// libjpeg, opened on first use (Foundation/SharedLibrary): only the commands that decode photos
// load it. The table holds the functions the JPEG thumbnail reader calls, under their own names
// without the "jpeg_" prefix. Where it is missing the reader leaves every picture to libvips.

#include <cstdio>

#include <jpeglib.h>

namespace corvane {

struct JpegLibrary {
    decltype(&jpeg_CreateDecompress) CreateDecompress = nullptr;
    decltype(&jpeg_calc_output_dimensions) calc_output_dimensions = nullptr;
    decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;
    decltype(&jpeg_read_header) read_header = nullptr;
    decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
    decltype(&jpeg_resync_to_restart) resync_to_restart = nullptr;
    decltype(&jpeg_save_markers) save_markers = nullptr;
    decltype(&jpeg_start_decompress) start_decompress = nullptr;
    decltype(&jpeg_std_error) std_error = nullptr;
};

// The library's functions, or null where libjpeg can't be opened on this system.
const JpegLibrary* jpegLibrary();

} // namespace corvane
