#pragma once

// The orientation a picture's EXIF block asks for, read the way libvips reads it, so that the
// pictures this engine decodes itself turn exactly as those libvips decodes.

#include <cstddef>
#include <cstdint>

namespace corvane {

// The orientation (1 to 8, 1 = as stored) in a JPEG APP1 payload that starts with "Exif\0\0":
// tag 0x0112 of the first image directory, its first value. Anything missing, damaged or out of
// range gives 1.
int exifOrientation(const std::uint8_t* payload, std::size_t length);

} // namespace corvane
