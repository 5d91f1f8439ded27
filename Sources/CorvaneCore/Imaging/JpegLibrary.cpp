/*
 * Binds the libjpeg functions into one table on the first call and hands out the same pointer, or
 * the same null, from then on.
 */
#include "CorvaneCore/Imaging/JpegLibrary.hpp"

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

const JpegLibrary* loadJpegLibrary() {
    // The library version must match the jpeglib.h compiled against, since both sides share its
    // struct layouts. The table is static because the returned pointer outlives this call.
    static SharedLibrary library("libjpeg.so.62");
    static JpegLibrary functions;
    auto& f = functions;
    const bool bound = library.bind(f.CreateDecompress, "jpeg_CreateDecompress") &&
                       library.bind(f.calc_output_dimensions, "jpeg_calc_output_dimensions") &&
                       library.bind(f.destroy_decompress, "jpeg_destroy_decompress") &&
                       library.bind(f.read_header, "jpeg_read_header") &&
                       library.bind(f.read_scanlines, "jpeg_read_scanlines") &&
                       library.bind(f.resync_to_restart, "jpeg_resync_to_restart") &&
                       library.bind(f.save_markers, "jpeg_save_markers") &&
                       library.bind(f.start_decompress, "jpeg_start_decompress") &&
                       library.bind(f.std_error, "jpeg_std_error");
    // Binding stops at the first missing symbol, and a partly filled table is never handed out.
    return bound ? &functions : nullptr;
}

} // namespace

const JpegLibrary* jpegLibrary() {
    // Loaded once, by the first caller; the others wait for it.
    static const JpegLibrary* const loaded = loadJpegLibrary();
    return loaded;
}

} // namespace corvane
