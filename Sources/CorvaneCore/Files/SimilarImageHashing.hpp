#pragma once

// The decoding side of similar-image detection: the perceptual hash of every image and the
// analysis of every grouped image, with each picture decoded once where the decoder allows.
//
// Hashing decodes an 8 × 8 thumbnail of each picture on the bounded pool. Where the same decode
// also gives the keep choice's 64-pixel thumbnail at no extra read (JPEG pictures the decoder
// shrinks alike for both sizes, PNG pictures of a few megabytes), its facts are kept beside the
// hash, so the analysis of a grouped image only decodes the pictures that had no such luck. The
// hashes, facts and analyses are exactly those of hashing and analysing each file on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Review/SimilarImageAnalysis.hpp"

namespace corvane {

// The file types the finder reads as images ("jpg", "jpeg", "png", "heic", "tiff", "gif", any case).
bool hasSimilarImageExtension(const FileMetadata& file);

struct SimilarImageHashes {
    std::vector<std::pair<FileMetadata, std::uint64_t>> hashed; // images that gave a hash, input order
    std::unordered_map<std::string, SimilarImagePictureFacts> facts; // by full path, where hashing gave them
};

// Hashes the files with an image extension, in input order, side by side. Progress is reported on
// the calling thread for the first ten images, every twentieth and the last; a cancelled token
// skips every image not yet started, and a paused one holds the next.
SimilarImageHashes hashSimilarImages(const std::vector<FileMetadata>& files, const ScanCancellationToken* cancellationToken,
                                     const FileAnalysisProgressHandler& progressHandler = {});

// Fills `analyses[g]` (one per file, in group order) for the groups in [first, last), side by side,
// decoding only the pictures `hashes` holds no facts for.
void analyseGroupedImages(const std::vector<SimilarImageGroup>& groups, std::size_t first, std::size_t last,
                          const SimilarImageHashes& hashes, std::vector<std::vector<SimilarImageAnalysisMetadata>>& analyses);

} // namespace corvane
