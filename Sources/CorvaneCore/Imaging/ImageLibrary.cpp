#include "CorvaneCore/Imaging/ImageLibrary.hpp"

#include <mutex>

#include <dlfcn.h>
#include <vips/vector.h>

namespace corvane {
namespace {

// The shared object of the ABI these headers describe.
constexpr const char* libraryName = "libvips.so.42";

struct LoadedLibrary {
    void* handle = nullptr;
    ImageLibrary functions{};
    bool started = false;
};

template <typename Function>
bool bind(void* handle, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

LoadedLibrary load() {
    LoadedLibrary library;
    library.handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) return library;
    auto& f = library.functions;
    decltype(&vips_init) init = nullptr;
    decltype(&vips_cache_set_max) cacheSetMax = nullptr;
    decltype(&vips_concurrency_set) concurrencySet = nullptr;
    decltype(&vips_vector_set_enabled) vectorSetEnabled = nullptr;
    const bool bound = bind(library.handle, init, "vips_init") && bind(library.handle, cacheSetMax, "vips_cache_set_max") &&
                       bind(library.handle, concurrencySet, "vips_concurrency_set") &&
                       bind(library.handle, vectorSetEnabled, "vips_vector_set_enabled") &&
                       bind(library.handle, f.errorClear, "vips_error_clear") &&
                       bind(library.handle, f.imageNewFromFile, "vips_image_new_from_file") &&
                       bind(library.handle, f.imageWidth, "vips_image_get_width") &&
                       bind(library.handle, f.imageHeight, "vips_image_get_height") &&
                       bind(library.handle, f.guessInterpretation, "vips_image_guess_interpretation") &&
                       bind(library.handle, f.thumbnail, "vips_thumbnail") &&
                       bind(library.handle, f.colourspace, "vips_colourspace") &&
                       bind(library.handle, f.extractBand, "vips_extract_band") &&
                       bind(library.handle, f.castUchar, "vips_cast_uchar") &&
                       bind(library.handle, f.regionNew, "vips_region_new") &&
                       bind(library.handle, f.regionPrepare, "vips_region_prepare");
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
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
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
    return library.started ? ::dlsym(library.handle, name) : nullptr;
}

} // namespace corvane
