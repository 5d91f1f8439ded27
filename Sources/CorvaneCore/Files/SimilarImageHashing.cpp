#include "CorvaneCore/Files/SimilarImageHashing.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Review/PerceptualHash.hpp"

namespace corvane {

bool hasSimilarImageExtension(const FileMetadata& file) {
    static constexpr std::array<std::string_view, 6> extensions{"jpg", "jpeg", "png", "heic", "tiff", "gif"};
    const auto extension = lowercasedPathExtension(file.url);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

SimilarImageHashes hashSimilarImages(const std::vector<FileMetadata>& files, const ScanCancellationToken* cancellationToken,
                                     const FileAnalysisProgressHandler& progressHandler) {
    std::vector<const FileMetadata*> images;
    for (const auto& file : files) {
        if (hasSimilarImageExtension(file)) images.push_back(&file);
    }
    const int total = static_cast<int>(images.size());
    // Each worker decodes one image at a time straight to thumbnail size, so memory stays small
    // whatever the images' size.
    std::vector<std::optional<std::uint64_t>> hashes(images.size());
    std::vector<std::optional<SimilarImagePictureFacts>> facts(images.size());
    runInParallel(
        images.size(),
        [&](std::size_t index) {
            if (cancellationToken && !cancellationToken->waitIfPaused()) return;
            const auto decoded = decodeSquareAndBoundedThumbnails(images[index]->url, 8,
                                                                  SimilarImageAnalyzer::analysisThumbnailSize);
            if (decoded.square.thumbnail) hashes[index] = averageHash(*decoded.square.thumbnail);
            if (decoded.bounded) facts[index] = SimilarImageAnalyzer::pictureFacts(*decoded.bounded);
        },
        [&](std::size_t index, std::size_t completed) {
            const int n = static_cast<int>(completed);
            if (progressHandler && (n <= 10 || n % 20 == 0 || n == total)) progressHandler(n, total, images[index]->url.string());
        });

    SimilarImageHashes result;
    for (std::size_t index = 0; index < images.size(); ++index) {
        if (hashes[index]) result.hashed.emplace_back(*images[index], *hashes[index]);
        if (hashes[index] && facts[index]) result.facts.emplace(images[index]->url.string(), *facts[index]);
    }
    return result;
}

void analyseGroupedImages(const std::vector<SimilarImageGroup>& groups, std::size_t first, std::size_t last,
                          const SimilarImageHashes& hashes, std::vector<std::vector<SimilarImageAnalysisMetadata>>& analyses) {
    const SimilarImageAnalyzer analyzer;
    std::vector<std::pair<std::size_t, std::size_t>> undecoded; // (group, file)
    for (std::size_t g = first; g < last; ++g) {
        analyses[g].resize(groups[g].files.size());
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            const auto& file = groups[g].files[f];
            if (const auto known = hashes.facts.find(file.url.string()); known != hashes.facts.end()) {
                analyses[g][f] = analyzer.metadata(file, known->second);
            } else {
                undecoded.emplace_back(g, f);
            }
        }
    }
    runInParallel(undecoded.size(), [&](std::size_t index) {
        const auto [g, f] = undecoded[index];
        analyses[g][f] = analyzer.metadata(groups[g].files[f]);
    });
}

} // namespace corvane
