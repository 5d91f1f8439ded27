#pragma once

// How alike two perceptual hashes are: differing bits, a fraction, a whole percentage and the
// label the compare sheet shows ("88% similar").

#include <cstdint>
#include <string>

namespace corvane::SimilarImageSimilarityMath {

inline constexpr std::int64_t hashBitWidth = 64;

std::int64_t hammingDistance(std::uint64_t a, std::uint64_t b);
// 0 for a width of 0 or below; the distance is clamped to 0…width first.
double similarityFraction(std::int64_t hammingDistance, std::int64_t hashBitWidth);
// The fraction × 100, halves rounded away from zero.
std::int64_t similarityPercentage(std::int64_t hammingDistance, std::int64_t hashBitWidth);
std::string similarityLabel(std::int64_t hammingDistance, std::int64_t hashBitWidth);
std::int64_t similarityPercentage(std::uint64_t a, std::uint64_t b);

} // namespace corvane::SimilarImageSimilarityMath
