#pragma once

// JPEG and PNG thumbnails decoded straight with libjpeg and libpng, row by row into the
// thumbnail resizer, with the settings libvips' loaders use: the same pixels as libvips'
// thumbnailer at a fraction of its cost per picture. Pictures these readers do not take (CMYK,
// alpha, 16-bit, interlaced, or needing enlargement) are left to libvips.
//
// One decode can give several thumbnails: the first request always, each further one when it
// comes from the same decoded pixels (any size from a PNG; from a JPEG the sizes it shrinks by
// the same factor while loading).

#include <span>
#include <vector>

#include "CorvaneCore/Imaging/ThumbnailResampling.hpp"

namespace corvane {

enum class PictureReadOutcome {
    thumbnail, // decoded
    damaged,   // the header read, the pixels did not
    notTaken,  // another decoder must try (or report that it is no picture)
};

struct PictureThumbnailRead {
    PictureReadOutcome outcome = PictureReadOutcome::notTaken;
    std::vector<PixelImage> thumbnails; // before orientation; the requests served, in order
    std::vector<bool> served;            // per request
    int sourceWidth = 0;
    int sourceHeight = 0;
    int orientation = 1; // EXIF orientation, 1 to 8
};

// `descriptor` is open for reading at the start of the file.
PictureThumbnailRead readJpegThumbnails(int descriptor, std::span<const ThumbnailRequest> requests);
PictureThumbnailRead readPngThumbnails(int descriptor, std::span<const ThumbnailRequest> requests);

} // namespace corvane
