#pragma once

// The decoding side of similar-image detection, shared by the Files scan and the benchmark: the
// perceptual hash of every image, and the analysis of every grouped image, each on the bounded
// pool. Where the hash's decode also gives the keep choice's 64-pixel thumbnail (PNG files, and
// JPEG files that shrink by the same factor while loading for both), the analysis is made from
// it on the way, and grouped images are not decoded again; the others are decoded again only
// when grouped.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"

namespace corvane {

// The file types the finder reads as images ("jpg", "jpeg", "png", "heic", "tiff", "gif", any case).
bool hasSimilarImageExtension(const FileMetadata& file);

// Keep-choice analyses made while hashing, by full path.
using KnownImageAnalyses = std::unordered_map<std::string, SimilarImageAnalysisMetadata>;

// The files with an image extension that gave a hash, in input order, hashed side by side.
// Progress is reported on the calling thread for the first ten images, every twentieth and the
// last; a cancelled token skips every image not yet started, and a paused one holds the next.
// With `analyses`, the analyses the hash decodes give on the way are added to it.
std::vector<std::pair<FileMetadata, std::uint64_t>> hashSimilarImages(const std::vector<FileMetadata>& files,
                                                                      const ScanCancellationToken* cancellationToken,
                                                                      const FileAnalysisProgressHandler& progressHandler = {},
                                                                      KnownImageAnalyses* analyses = nullptr);

// Fills `analyses[g]` (one per file, in group order) for the groups in [first, last), side by
// side, taking those in `known` as they are.
void analyseGroupedImages(const std::vector<SimilarImageGroup>& groups, std::size_t first, std::size_t last,
                          std::vector<std::vector<SimilarImageAnalysisMetadata>>& analyses,
                          const KnownImageAnalyses& known = {});

} // namespace corvane
