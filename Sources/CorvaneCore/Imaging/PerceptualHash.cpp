#include "CorvaneCore/Imaging/PerceptualHash.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvane {

std::uint64_t averageHash(const DecodedThumbnail& thumbnail) {
    const int width = thumbnail.width;
    const int height = thumbnail.height;
    std::array<double, 64> samples{};
    if (width > 0 && height > 0) {
        for (int y = 0; y < 8; ++y) {
            const int row = std::min(std::max(0, (y * height) / 8), height - 1);
            for (int x = 0; x < 8; ++x) {
                const int column = std::min(std::max(0, (x * width) / 8), width - 1);
                samples[static_cast<std::size_t>(8 * y + x)] = luminance(thumbnail, column, row);
            }
        }
    }
    double total = 0.0;
    for (double sample : samples) total += sample;
    const double mean = total / 64.0;
    std::uint64_t hash = 0;
    for (std::size_t bit = 0; bit < samples.size(); ++bit) {
        if (samples[bit] >= mean) hash |= std::uint64_t{1} << bit;
    }
    return hash;
}

std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file) {
    const auto decoded = decodeSquareThumbnail(file, perceptualHashThumbnailSide);
    if (!decoded.thumbnail) return std::nullopt;
    return averageHash(*decoded.thumbnail);
}

std::string perceptualHashText(std::uint64_t hash) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(hash));
    return digits;
}

std::string similarImageGroupKey(std::uint64_t hash) { return "similar-image:" + perceptualHashText(hash); }

std::optional<std::uint64_t> SimilarImagePerceptualHasher::perceptualHash(const std::filesystem::path& file) const {
    return corvane::perceptualHash(file);
}

std::optional<std::uint64_t> SimilarImagePerceptualHasher::perceptualHash(const std::filesystem::path& file,
                                                                        std::stop_token cancellation) const {
    const auto decoded = decodeSquareThumbnail(file, perceptualHashThumbnailSide);
    if (!decoded.thumbnail || cancellation.stop_requested()) return std::nullopt;
    return averageHash(*decoded.thumbnail);
}

} // namespace corvane
