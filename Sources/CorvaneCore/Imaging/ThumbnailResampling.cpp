#include "CorvaneCore/Imaging/ThumbnailResampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

// Every floating-point step below is written as libvips writes it, in the same order: the filter
// positions and taps must round exactly as there (this file is built without contracting
// multiply-adds).

namespace corvane {
namespace {

// Positions between two pixels are quantised to 1/64 pixel; each has its own taps.
constexpr int positionSteps = 64;
// Taps are fixed point with 12 fraction bits.
constexpr int tapShift = 12;
constexpr int tapScale = 1 << tapShift;
// The filter's output rows are made in strips of this many rows, each strip stepping from its own
// start: the row positions accumulate from there.
constexpr int rowStripHeight = 10;
constexpr double pi = 3.14159265358979323846;
constexpr int lobes = 3;

// The thumbnailer's rounding: half up, for the non-negative values it meets.
int roundHalfUp(double value) { return static_cast<int>(value + 0.5); }

AxisReduction planAxis(int size, double scale) {
    AxisReduction axis;
    axis.inputSize = size;
    axis.boxedSize = size;
    axis.outputSize = size;
    if (!(scale < 1.0)) return axis;
    double factor = 1.0 / scale;
    const int output = roundHalfUp(static_cast<double>(size) / factor);
    double extra = output * factor - size;
    axis.boxFactor = std::max(1, static_cast<int>(std::floor(static_cast<double>(size) / output / 2.0)));
    if (axis.boxFactor > 1) {
        axis.boxedSize = static_cast<int>(std::ceil(static_cast<double>(size) / axis.boxFactor));
        factor /= axis.boxFactor;
        extra /= axis.boxFactor;
    }
    if (factor == 1.0) {
        axis.outputSize = axis.boxedSize;
        return axis;
    }
    axis.filtered = true;
    axis.outputSize = output;
    axis.factor = factor;
    axis.points = static_cast<int>(2 * std::rint(lobes * factor) + 1);
    axis.offset = (1 + extra) / 2.0 - 1;
    axis.pad = static_cast<int>(std::ceil(axis.points / 2.0)) - 1;
    return axis;
}

// The taps at `x` (0 to 1) between two pixels, normalised to a sum of one, then truncated to
// fixed point.
std::vector<int> lanczosTaps(double factor, double x) {
    const int points = static_cast<int>(2 * std::rint(lobes * factor) + 1);
    const double half = x + points / 2.0 - 1;
    std::vector<double> taps(static_cast<std::size_t>(points));
    double sum = 0;
    for (int i = 0; i < points; ++i) {
        const double xp = (i - half) / factor;
        double l;
        if (xp == 0.0) l = 1.0;
        else if (xp < -lobes || xp > lobes) l = 0.0;
        else l = static_cast<double>(lobes) * std::sin(pi * xp) * std::sin(pi * xp / static_cast<double>(lobes)) /
                 (pi * pi * xp * xp);
        taps[static_cast<std::size_t>(i)] = l;
        sum += l;
    }
    std::vector<int> fixed(taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) {
        taps[i] /= sum;
        fixed[i] = static_cast<int>(taps[i] * tapScale);
    }
    return fixed;
}

// Which tap table a filter position uses.
int tapTableOf(double position) {
    const int scaled = static_cast<int>(position * positionSteps * 2);
    return ((scaled & (positionSteps * 2 - 1)) + 1) >> 1;
}

// The taps of `axis` at a position, made on first use.
const std::vector<int>& tapsAt(const AxisReduction& axis, std::array<std::vector<int>, 65>& tables, int position) {
    auto& taps = tables[static_cast<std::size_t>(position)];
    if (taps.empty()) taps = lanczosTaps(axis.factor, static_cast<double>(static_cast<float>(position) / positionSteps));
    return taps;
}

std::uint8_t fixedPointPixel(int sum) {
    return static_cast<std::uint8_t>(std::clamp((sum + (tapScale >> 1)) >> tapShift, 0, 255));
}

} // namespace

ThumbnailShrink thumbnailShrink(int width, int height, int bound, ThumbnailFit fit) {
    ThumbnailShrink shrink{static_cast<double>(width) / bound, static_cast<double>(height) / bound};
    if (fit == ThumbnailFit::withinBox) {
        shrink.horizontal = shrink.vertical = std::max(shrink.horizontal, shrink.vertical);
        shrink.horizontal = std::max(1.0, shrink.horizontal);
        shrink.vertical = std::max(1.0, shrink.vertical);
    }
    // No axis shrinks below one pixel.
    shrink.horizontal = std::min(shrink.horizontal, static_cast<double>(width));
    shrink.vertical = std::min(shrink.vertical, static_cast<double>(height));
    return shrink;
}

int jpegLoadShrink(int width, int height, int bound, ThumbnailFit fit) {
    const auto shrink = thumbnailShrink(width, height, bound, fit);
    const double common = std::min(shrink.horizontal, shrink.vertical);
    if (common >= 16) return 8;
    if (common >= 8) return 4;
    if (common >= 4) return 2;
    return 1;
}

ThumbnailResizer::ThumbnailResizer(int width, int height, int bands, int bound, ThumbnailFit fit)
    : width_(width), height_(height), bands_(bands) {
    const auto shrink = thumbnailShrink(width, height, bound, fit);
    const double horizontal = std::max(1.0 / shrink.horizontal, 1.0 / width);
    const double vertical = std::max(1.0 / shrink.vertical, 1.0 / height);
    shrinksOnly_ = !(horizontal > 1.0) && !(vertical > 1.0);
    rows_ = planAxis(height, vertical);
    columns_ = planAxis(width, horizontal);
}

void ThumbnailResizer::keepBoxedRow(const std::uint8_t* row) {
    boxed_.insert(boxed_.end(), row, row + static_cast<std::size_t>(width_) * static_cast<std::size_t>(bands_));
}

void ThumbnailResizer::addRow(const std::uint8_t* row) {
    ++receivedRows_;
    if (rows_.boxFactor == 1) {
        keepBoxedRow(row);
        return;
    }
    // Memory follows the rows that arrive, never the size a header claims.
    if (sums_.empty()) sums_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(bands_), 0);
    for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += row[i];
    if (++summedRows_ == rows_.boxFactor) {
        keepBoxAverage();
    } else if (receivedRows_ == height_) {
        // The last box is short: the rows past the picture repeat its last row.
        for (; summedRows_ < rows_.boxFactor; ++summedRows_) {
            for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += row[i];
        }
        keepBoxAverage();
    }
}

void ThumbnailResizer::keepBoxAverage() {
    const int factor = rows_.boxFactor;
    const auto start = boxed_.size();
    boxed_.resize(start + sums_.size());
    for (std::size_t i = 0; i < sums_.size(); ++i) boxed_[start + i] = static_cast<std::uint8_t>((sums_[i] + factor / 2) / factor);
    std::fill(sums_.begin(), sums_.end(), 0);
    summedRows_ = 0;
}

PixelImage ThumbnailResizer::finish() {
    const auto bands = static_cast<std::size_t>(bands_);
    const int boxedRows = static_cast<int>(boxed_.size() / std::max<std::size_t>(1, static_cast<std::size_t>(width_) * bands));

    // Rows: the filter over the boxed rows.
    std::vector<std::uint8_t> filteredRows;
    int rowCount = boxedRows;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * bands;
    if (rows_.filtered) {
        rowCount = rows_.outputSize;
        filteredRows.resize(rowBytes * static_cast<std::size_t>(rowCount));
        for (int stripTop = 0; stripTop < rowCount; stripTop += rowStripHeight) {
            double position = (stripTop + 0.5) * rows_.factor - 0.5 - rows_.offset;
            for (int y = stripTop; y < std::min(rowCount, stripTop + rowStripHeight); ++y, position += rows_.factor) {
                const int first = static_cast<int>(position);
                const auto& taps = tapsAt(rows_, rowTaps_, tapTableOf(position));
                std::uint8_t* out = filteredRows.data() + rowBytes * static_cast<std::size_t>(y);
                for (std::size_t element = 0; element < rowBytes; ++element) {
                    int sum = 0;
                    for (int i = 0; i < rows_.points; ++i) {
                        const int source = std::clamp(first + i - rows_.pad, 0, boxedRows - 1);
                        sum += taps[static_cast<std::size_t>(i)] * boxed_[rowBytes * static_cast<std::size_t>(source) + element];
                    }
                    out[element] = fixedPointPixel(sum);
                }
            }
        }
    } else {
        filteredRows = std::move(boxed_);
    }

    // Columns: the box shrink, then the filter, row by row.
    PixelImage result;
    result.width = columns_.outputSize;
    result.height = rowCount;
    result.bands = bands_;
    result.pixels.resize(static_cast<std::size_t>(result.width) * bands * static_cast<std::size_t>(rowCount));
    std::vector<std::uint8_t> boxedRow(static_cast<std::size_t>(columns_.boxedSize) * bands);
    const int factor = columns_.boxFactor;
    for (int y = 0; y < rowCount; ++y) {
        const std::uint8_t* in = filteredRows.data() + rowBytes * static_cast<std::size_t>(y);
        if (factor > 1) {
            for (int x = 0; x < columns_.boxedSize; ++x) {
                for (std::size_t b = 0; b < bands; ++b) {
                    int sum = 0;
                    for (int k = 0; k < factor; ++k) {
                        const int source = std::min(x * factor + k, width_ - 1);
                        sum += in[static_cast<std::size_t>(source) * bands + b];
                    }
                    boxedRow[static_cast<std::size_t>(x) * bands + b] = static_cast<std::uint8_t>((sum + factor / 2) / factor);
                }
            }
        } else {
            std::memcpy(boxedRow.data(), in, boxedRow.size());
        }
        std::uint8_t* out = result.pixels.data() + static_cast<std::size_t>(result.width) * bands * static_cast<std::size_t>(y);
        if (!columns_.filtered) {
            std::memcpy(out, boxedRow.data(), boxedRow.size());
            continue;
        }
        double position = 0.5 * columns_.factor - 0.5 - columns_.offset;
        for (int x = 0; x < result.width; ++x, position += columns_.factor) {
            const int first = static_cast<int>(position);
            const auto& taps = tapsAt(columns_, columnTaps_, tapTableOf(position));
            for (std::size_t b = 0; b < bands; ++b) {
                int sum = 0;
                for (int i = 0; i < columns_.points; ++i) {
                    const int source = std::clamp(first + i - columns_.pad, 0, columns_.boxedSize - 1);
                    sum += taps[static_cast<std::size_t>(i)] * boxedRow[static_cast<std::size_t>(source) * bands + b];
                }
                out[static_cast<std::size_t>(x) * bands + b] = fixedPointPixel(sum);
            }
        }
    }
    return result;
}

PixelImage orientedImage(PixelImage image, int orientation) {
    // Orientation as a turn clockwise, then a left-right flip.
    int quarterTurns = 0;
    bool flip = false;
    switch (orientation) {
    case 2: flip = true; break;
    case 3: quarterTurns = 2; break;
    case 4: quarterTurns = 2; flip = true; break;
    case 5: quarterTurns = 1; flip = true; break;
    case 6: quarterTurns = 1; break;
    case 7: quarterTurns = 3; flip = true; break;
    case 8: quarterTurns = 3; break;
    default: return image;
    }
    const int w = image.width;
    const int h = image.height;
    const auto bands = static_cast<std::size_t>(image.bands);
    PixelImage turned;
    turned.bands = image.bands;
    turned.width = quarterTurns % 2 ? h : w;
    turned.height = quarterTurns % 2 ? w : h;
    turned.pixels.resize(image.pixels.size());
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            const int ox = flip ? turned.width - 1 - x : x; // the flip comes last, so it undoes first
            int sx = ox, sy = y;
            if (quarterTurns == 1) sx = y, sy = h - 1 - ox;
            else if (quarterTurns == 2) sx = w - 1 - ox, sy = h - 1 - y;
            else if (quarterTurns == 3) sx = w - 1 - y, sy = ox;
            std::memcpy(turned.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(turned.width) +
                                                static_cast<std::size_t>(x)) * bands,
                        image.pixels.data() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                                               static_cast<std::size_t>(sx)) * bands,
                        bands);
        }
    }
    return turned;
}

} // namespace corvane
