#pragma once

// The decoding side of similar-image detection, shared by the Files scan and the benchmark: the
// perceptual hash of every image, and the analysis of every grouped image, each on the bounded
// pool. The keep choice's 64-pixel thumbnail is decoded only for grouped images: making it for
// every image while its hash thumbnail is decoded costs more (libvips' work per thumbnail, not
// the file's decoding, dominates) than decoding the grouped ones again, most so where few
// pictures look alike.

#include <cstdint>
#include <utility>
#include <vector>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Review/SimilarImageAnalysis.hpp"

namespace corvane {

// The file types the finder reads as images ("jpg", "jpeg", "png", "heic", "tiff", "gif", any case).
bool hasSimilarImageExtension(const FileMetadata& file);

// The files with an image extension that gave a hash, in input order, hashed side by side.
// Progress is reported on the calling thread for the first ten images, every twentieth and the
// last; a cancelled token skips every image not yet started, and a paused one holds the next.
std::vector<std::pair<FileMetadata, std::uint64_t>> hashSimilarImages(const std::vector<FileMetadata>& files,
                                                                      const ScanCancellationToken* cancellationToken,
                                                                      const FileAnalysisProgressHandler& progressHandler = {});

// Fills `analyses[g]` (one per file, in group order) for the groups in [first, last), side by side.
void analyseGroupedImages(const std::vector<SimilarImageGroup>& groups, std::size_t first, std::size_t last,
                          std::vector<std::vector<SimilarImageAnalysisMetadata>>& analyses);

} // namespace corvane
