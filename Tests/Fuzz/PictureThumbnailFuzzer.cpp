// Pictures from anywhere on the disk: the engine's JPEG and PNG readers must decode or refuse any
// bytes without crashing, and a thumbnail they give must have the shape asked for. The EXIF
// orientation reader must give 1 to 8 for any block.
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "CorvaneCore/Imaging/ExifOrientation.hpp"
#include "CorvaneCore/Imaging/PictureThumbnailReading.hpp"
#include "CorvaneCore/Imaging/ThumbnailResampling.hpp"

namespace {

using namespace corvane;

// A single write may take fewer bytes than asked, so the loop moves the pointer and shrinks the
// size until nothing is left. The final seek puts the offset back to 0, because the picture
// readers share this descriptor's offset. Empty input skips the loop and still succeeds.
bool writeAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return ::lseek(descriptor, 0, SEEK_SET) == 0;
}

void checkShape(const PixelImage& image, const ThumbnailRequest& request) {
    // Width and height are tested for at least 1 before the casts, so no negative side is turned
    // into a huge size_t. An 8 by 8 picture with 3 bands must hold exactly 192 values.
    const bool fits = image.width >= 1 && image.height >= 1 && (image.bands == 1 || image.bands == 3) &&
                      image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                                 static_cast<std::size_t>(image.bands) &&
                      image.width <= request.bound && image.height <= request.bound;
    if (!fits) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int orientation = exifOrientation(data, size);
    if (orientation < 1 || orientation > 8) __builtin_trap();

    const int descriptor = ::memfd_create("picture", MFD_CLOEXEC);
    if (descriptor < 0 || !writeAll(descriptor, data, size)) __builtin_trap();
    const ThumbnailRequest requests[] = {{8, ThumbnailFit::exactSquare}, {64, ThumbnailFit::withinBox}};
    // The size test guards the two reads. Bytes without the JPEG start marker all go to the PNG
    // reader, so it must also cope with input that is no picture.
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    auto read = jpeg ? readJpegThumbnails(descriptor, requests) : readPngThumbnails(descriptor, requests);
    ::close(descriptor);
    if (read.outcome != PictureReadOutcome::thumbnail) return 0;
    // Thumbnails are packed: requests that were not served leave no gap. With served as {false,
    // true}, thumbnails[0] is checked against requests[1], whose bound is 64.
    std::size_t next = 0;
    for (std::size_t index = 0; index < read.served.size(); ++index) {
        if (!read.served[index]) continue;
        if (next >= read.thumbnails.size()) __builtin_trap();
        checkShape(read.thumbnails[next], requests[index]);
        const auto turned = orientedImage(read.thumbnails[next++], read.orientation);
        if (turned.pixels.size() != read.thumbnails[next - 1].pixels.size()) __builtin_trap();
    }
    // A thumbnail left over belongs to no served request.
    if (next != read.thumbnails.size()) __builtin_trap();
    return 0;
}
