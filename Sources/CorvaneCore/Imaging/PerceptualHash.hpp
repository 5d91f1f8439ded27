#pragma once

// The 64-bit average hash of an image: the one hash the file scan groups similar images by and
// the compare sheet measures shown images with, so the two always agree.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"

namespace corvane {

// Average hash of an already decoded thumbnail: an 8 × 8 grid sampled rows first (sample
// x, y reads pixel (x·W/8, y·H/8)); bit 8·y + x is set when its luminance is at least the mean.
std::uint64_t averageHash(const DecodedThumbnail& thumbnail);
// The side of the square thumbnail the hash is read from.
inline constexpr int perceptualHashThumbnailSide = 8;

// Decodes an 8 × 8 thumbnail of the whole picture and hashes it; absent when the file cannot be
// opened or decoded. The thumbnail is square whatever the picture's shape: fitting it within 8
// pixels would round a 16:9 picture to 5 rows and its half-size copy to 4, and sampling 8 rows
// over 4 or 5 moves a third of the bits, so resized copies of wide pictures would never match.
std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file);

// The hash in lowercase hexadecimal without leading zeros, as findings carry it.
std::string perceptualHashText(std::uint64_t hash);
// "similar-image:" followed by perceptualHashText(hash).
std::string similarImageGroupKey(std::uint64_t hash);

// Replaceable hashing capability of the compare sheet; never throws.
class SimilarImagePerceptualHashing {
public:
    virtual ~SimilarImagePerceptualHashing() = default;
    virtual std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file) const = 0;
    // The same, giving no value once `cancellation` has been requested (looked at after the
    // decode, which is not interrupted). Hashers without their own check are asked first and
    // their result is dropped when the caller cancelled meanwhile.
    virtual std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file,
                                                        std::stop_token cancellation) const {
        if (cancellation.stop_requested()) return std::nullopt;
        auto hash = perceptualHash(file);
        if (cancellation.stop_requested()) return std::nullopt;
        return hash;
    }
};

// The libvips hasher; keeps no state and may be used from any number of threads at once.
class SimilarImagePerceptualHasher final : public SimilarImagePerceptualHashing {
public:
    std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file) const override;
    std::optional<std::uint64_t> perceptualHash(const std::filesystem::path& file,
                                                std::stop_token cancellation) const override;
};

} // namespace corvane
