#include "CorvaneCore/Imaging/ImageLibrary.hpp"

#include <mutex>

#include <vips/vector.h>

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

// The shared object of the ABI these headers describe.
constexpr const char* libraryName = "libvips.so.42";

struct LoadedLibrary {
    ImageLibrary functions{};
    bool started = false;
};

const SharedLibrary& sharedVips() {
    static SharedLibrary shared(libraryName);
    return shared;
}

LoadedLibrary load() {
    const SharedLibrary& shared = sharedVips();
    LoadedLibrary library;
    if (!shared.isOpen()) return library;
    auto& f = library.functions;
    decltype(&vips_init) init = nullptr;
    decltype(&vips_cache_set_max) cacheSetMax = nullptr;
    decltype(&vips_concurrency_set) concurrencySet = nullptr;
    decltype(&vips_vector_set_enabled) vectorSetEnabled = nullptr;
    decltype(&g_log_set_handler) logSetHandler = nullptr;
    const bool bound = shared.bind(init, "vips_init") && shared.bind(cacheSetMax, "vips_cache_set_max") &&
                       shared.bind(concurrencySet, "vips_concurrency_set") &&
                       shared.bind(vectorSetEnabled, "vips_vector_set_enabled") &&
                       shared.bind(f.errorClear, "vips_error_clear") &&
                       shared.bind(f.imageNewFromFile, "vips_image_new_from_file") &&
                       shared.bind(f.imageWidth, "vips_image_get_width") &&
                       shared.bind(f.imageHeight, "vips_image_get_height") &&
                       shared.bind(f.guessInterpretation, "vips_image_guess_interpretation") &&
                       shared.bind(f.thumbnail, "vips_thumbnail") &&
                       shared.bind(f.colourspace, "vips_colourspace") &&
                       shared.bind(f.extractBand, "vips_extract_band") &&
                       shared.bind(f.castUchar, "vips_cast_uchar") &&
                       shared.bind(f.regionNew, "vips_region_new") &&
                       shared.bind(f.regionPrepare, "vips_region_prepare") &&
                       shared.bind(f.objectRef, "g_object_ref") && shared.bind(f.objectUnref, "g_object_unref") &&
                       shared.bind(logSetHandler, "g_log_set_handler");
    if (!bound || init("corvane") != 0) return library;
    // Results must follow the file as it is now, and thumbnails are never worth keeping.
    cacheSetMax(0);
    // Callers decode many images side by side, one per thread, each to a few dozen pixels:
    // libvips' own worker threads per image would only add hand-offs (measured: a sixth more
    // processor time on a photo collection).
    concurrencySet(1);
    // Images are decoded on several threads at once; the run-time SIMD code generator under the
    // library frees its code unsafely when operations end concurrently (seen as crashes), and
    // plain C paths cost little on thumbnail-sized images. The engine's own resizer repeats
    // these plain C paths exactly.
    vectorSetEnabled(FALSE);
    // A damaged file is an ordinary result here (it has no thumbnail); the library's own
    // warnings about it would only flood the log of a scan over many photos.
    logSetHandler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    library.started = true;
    return library;
}

const LoadedLibrary& loaded() {
    static std::once_flag once;
    static LoadedLibrary library;
    std::call_once(once, [] { library = load(); });
    return library;
}

} // namespace

const ImageLibrary* imageLibrary() {
    const auto& library = loaded();
    return library.started ? &library.functions : nullptr;
}

void* imageLibraryFunction(const char* name) {
    const auto& library = loaded();
    return library.started ? sharedVips().symbol(name) : nullptr;
}

} // namespace corvane
