#pragma once

// Thumbnails shrunk exactly as libvips 8.14's thumbnailer shrinks 8-bit pictures: per axis a box
// shrink by the whole part of the factor, then a three-lobe Lanczos filter in fixed point, rows
// before columns. The perceptual hash and the keep choice read these pixels, so the pictures this
// engine decodes itself give the same hashes as those libvips decodes.

#include <array>
#include <cstdint>
#include <vector>

namespace corvane {

// 8-bit pixels, `bands` interleaved components each (1 grey, 3 red-green-blue), row by row.
struct PixelImage {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<std::uint8_t> pixels;
};

enum class ThumbnailFit {
    withinBox,   // the longer side at most the bound, never enlarged
    exactSquare, // stretched or squeezed to bound × bound
};

// One thumbnail asked of a picture.
struct ThumbnailRequest {
    int bound = 0;
    ThumbnailFit fit = ThumbnailFit::withinBox;
};

// How much a picture of `width` × `height` shrinks on each axis to become its thumbnail.
struct ThumbnailShrink {
    double horizontal = 1.0;
    double vertical = 1.0;
};
ThumbnailShrink thumbnailShrink(int width, int height, int bound, ThumbnailFit fit);

// The factor (1, 2, 4 or 8) a JPEG decoder shrinks by while loading: it leaves at least a factor
// of two for the filter, as the thumbnailer does.
int jpegLoadShrink(int width, int height, int bound, ThumbnailFit fit);

// One axis of the reduce: its box shrink, then its filter.
struct AxisReduction {
    int inputSize = 0;
    int boxFactor = 1;
    int boxedSize = 0;
    int outputSize = 0;
    bool filtered = false;
    double factor = 1.0; // what the filter shrinks by
    double offset = 0.0; // where the filter's first window starts, in boxed pixels
    int points = 0;      // filter taps
    int pad = 0;         // edge pixels repeated before the first one
};

// Takes a picture row by row (so a large one never needs to be held whole) and gives its
// thumbnail.
class ThumbnailResizer {
public:
    ThumbnailResizer(int width, int height, int bands, int bound, ThumbnailFit fit);

    // False when the thumbnail would be larger than the picture on an axis; the thumbnailer then
    // enlarges with another filter, which this resizer does not do.
    bool shrinksOnly() const { return shrinksOnly_; }

    // `width × bands` bytes; rows top to bottom, `height` of them.
    void addRow(const std::uint8_t* row);
    PixelImage finish();

private:
    void keepBoxedRow(const std::uint8_t* row);
    void keepBoxAverage();

    int width_;
    int height_;
    int bands_;
    bool shrinksOnly_ = true;
    AxisReduction rows_;
    AxisReduction columns_;
    // Each axis's taps per position between two pixels (1/64 steps), made when first needed.
    std::array<std::vector<int>, 65> rowTaps_;
    std::array<std::vector<int>, 65> columnTaps_;
    std::vector<int> sums_;          // the box rows summed so far
    int summedRows_ = 0;
    int receivedRows_ = 0;
    std::vector<std::uint8_t> boxed_; // rows after the vertical box shrink
};

// The picture turned and flipped as EXIF orientation 1 to 8 asks.
PixelImage orientedImage(PixelImage image, int orientation);

} // namespace corvane
