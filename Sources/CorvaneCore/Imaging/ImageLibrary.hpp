#pragma once

// libvips, loaded the first time a picture needs it. The engine's own readers take JPEG and PNG
// files, so a program that never meets another picture never maps libvips and the hundred
// libraries behind it (a fifth of a second of start-up work; in the privileged helper, code it
// never runs). Include only where libvips is called: it brings libvips' and GLib's headers.

#include <vips/vips.h>

namespace corvane {

// The libvips functions the engine calls. Variadic ones take their options as libvips
// documents them, ending with nullptr.
struct ImageLibrary {
    decltype(&vips_error_clear) errorClear;
    decltype(&vips_image_new_from_file) imageNewFromFile;
    decltype(&vips_image_get_width) imageWidth;
    decltype(&vips_image_get_height) imageHeight;
    decltype(&vips_image_guess_interpretation) guessInterpretation;
    decltype(&vips_thumbnail) thumbnail;
    decltype(&vips_colourspace) colourspace;
    decltype(&vips_extract_band) extractBand;
    decltype(&vips_cast_uchar) castUchar;
    decltype(&vips_region_new) regionNew;
    decltype(&vips_region_prepare) regionPrepare;
    // GObject's reference counting of libvips' images and regions, found through libvips' own
    // dependencies so that no program links GObject for them.
    decltype(&g_object_ref) objectRef;
    decltype(&g_object_unref) objectUnref;
};

// The started library, configured for many small thumbnails decoded side by side; null when
// libvips is not installed or would not start. Loads and starts it once per process, from any
// thread.
const ImageLibrary* imageLibrary();

// Any other libvips function by name (for tools built on the engine); null when missing.
void* imageLibraryFunction(const char* name);

} // namespace corvane
