/*
 * Turns the number of differing bits between two hashes into a fraction, a rounded percentage and
 * a label, each built on the one before.
 */
#include "CorvaneCore/Imaging/ImageSimilarity.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvane::SimilarImageSimilarityMath {

std::int64_t hammingDistance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

double similarityFraction(std::int64_t hammingDistance, std::int64_t hashBitWidth) {
    if (hashBitWidth <= 0) return 0.0;
    const auto distance = std::clamp<std::int64_t>(hammingDistance, 0, hashBitWidth);
    // With 8 of 64 bits differing this gives 0.875, which the percentage rounds from 87.5 to 88.
    return 1.0 - static_cast<double>(distance) / static_cast<double>(hashBitWidth);
}

std::int64_t similarityPercentage(std::int64_t hammingDistance, std::int64_t hashBitWidth) {
    if (hashBitWidth <= 0) return 0;
    return static_cast<std::int64_t>(std::round(similarityFraction(hammingDistance, hashBitWidth) * 100.0));
}

std::string similarityLabel(std::int64_t hammingDistance, std::int64_t hashBitWidth) {
    return std::to_string(similarityPercentage(hammingDistance, hashBitWidth)) + "% similar";
}

// The signed arguments of the inner call select the distance-and-width overload, so this does not
// call itself; the width is the namespace's 64.
std::int64_t similarityPercentage(std::uint64_t a, std::uint64_t b) {
    return similarityPercentage(hammingDistance(a, b), hashBitWidth);
}

} // namespace corvane::SimilarImageSimilarityMath
