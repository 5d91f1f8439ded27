#pragma once

// libpng, opened on first use (Foundation/SharedLibrary): only the commands that decode pictures
// load it (and zlib behind it). The table holds the functions the PNG thumbnail reader calls,
// under their own names without the "png_" prefix. Where it is missing the reader leaves every
// picture to libvips.

#include <png.h>

namespace corvane {

struct PngLibrary {
    decltype(&png_create_info_struct) create_info_struct = nullptr;
    decltype(&png_create_read_struct) create_read_struct = nullptr;
    decltype(&png_destroy_read_struct) destroy_read_struct = nullptr;
    decltype(&png_error) error = nullptr;
    decltype(&png_get_IHDR) get_IHDR = nullptr;
    decltype(&png_get_eXIf_1) get_eXIf_1 = nullptr;
    decltype(&png_get_io_ptr) get_io_ptr = nullptr;
    decltype(&png_get_rowbytes) get_rowbytes = nullptr;
    decltype(&png_get_valid) get_valid = nullptr;
    decltype(&png_read_info) read_info = nullptr;
    decltype(&png_read_row) read_row = nullptr;
    decltype(&png_read_update_info) read_update_info = nullptr;
    decltype(&png_set_chunk_cache_max) set_chunk_cache_max = nullptr;
    decltype(&png_set_chunk_malloc_max) set_chunk_malloc_max = nullptr;
    decltype(&png_set_expand_gray_1_2_4_to_8) set_expand_gray_1_2_4_to_8 = nullptr;
    decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&png_set_option) set_option = nullptr;
    decltype(&png_set_palette_to_rgb) set_palette_to_rgb = nullptr;
    decltype(&png_set_read_fn) set_read_fn = nullptr;
    decltype(&png_set_user_limits) set_user_limits = nullptr;
};

// The library's functions, or null where libpng can't be opened on this system.
const PngLibrary* pngLibrary();

} // namespace corvane
