#include "CorvaneCore/Imaging/PngLibrary.hpp"

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

const PngLibrary* loadPngLibrary() {
    static SharedLibrary library("libpng16.so.16");
    static PngLibrary functions;
    auto& f = functions;
    const bool bound = library.bind(f.create_info_struct, "png_create_info_struct") &&
                       library.bind(f.create_read_struct, "png_create_read_struct") &&
                       library.bind(f.destroy_read_struct, "png_destroy_read_struct") &&
                       library.bind(f.error, "png_error") &&
                       library.bind(f.get_IHDR, "png_get_IHDR") &&
                       library.bind(f.get_eXIf_1, "png_get_eXIf_1") &&
                       library.bind(f.get_io_ptr, "png_get_io_ptr") &&
                       library.bind(f.get_rowbytes, "png_get_rowbytes") &&
                       library.bind(f.get_valid, "png_get_valid") &&
                       library.bind(f.read_info, "png_read_info") &&
                       library.bind(f.read_row, "png_read_row") &&
                       library.bind(f.read_update_info, "png_read_update_info") &&
                       library.bind(f.set_chunk_cache_max, "png_set_chunk_cache_max") &&
                       library.bind(f.set_chunk_malloc_max, "png_set_chunk_malloc_max") &&
                       library.bind(f.set_expand_gray_1_2_4_to_8, "png_set_expand_gray_1_2_4_to_8") &&
                       library.bind(f.set_longjmp_fn, "png_set_longjmp_fn") &&
                       library.bind(f.set_option, "png_set_option") &&
                       library.bind(f.set_palette_to_rgb, "png_set_palette_to_rgb") &&
                       library.bind(f.set_read_fn, "png_set_read_fn") &&
                       library.bind(f.set_user_limits, "png_set_user_limits");
    return bound ? &functions : nullptr;
}

} // namespace

const PngLibrary* pngLibrary() {
    // Loaded once, by the first caller; the others wait for it.
    static const PngLibrary* const loaded = loadPngLibrary();
    return loaded;
}

} // namespace corvane
