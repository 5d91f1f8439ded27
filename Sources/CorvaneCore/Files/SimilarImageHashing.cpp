#include "CorvaneCore/Files/SimilarImageHashing.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"

namespace corvane {

bool hasSimilarImageExtension(const FileMetadata& file) {
    static constexpr std::array<std::string_view, 6> extensions{"jpg", "jpeg", "png", "heic", "tiff", "gif"};
    const auto extension = lowercasedPathExtension(file.url);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<std::pair<FileMetadata, std::uint64_t>> hashSimilarImages(const std::vector<FileMetadata>& files,
                                                                      const ScanCancellationToken* cancellationToken,
                                                                      const FileAnalysisProgressHandler& progressHandler,
                                                                      KnownImageAnalyses* analyses) {
    std::vector<const FileMetadata*> images;
    for (const auto& file : files) {
        if (hasSimilarImageExtension(file)) images.push_back(&file);
    }
    const int total = static_cast<int>(images.size());
    // Each worker decodes one image at a time straight to its thumbnails, so memory stays small
    // whatever the images' size.
    std::vector<std::optional<std::uint64_t>> hashes(images.size());
    std::vector<std::optional<SimilarImageAnalysisMetadata>> madeAnalyses(analyses ? images.size() : 0);
    const SimilarImageAnalyzer analyzer;
    runInParallel(
        images.size(),
        [&](std::size_t index) {
            if (cancellationToken && !cancellationToken->waitIfPaused()) return;
            const auto& image = *images[index];
            if (!analyses) {
                hashes[index] = perceptualHash(image.url);
                return;
            }
            const auto thumbnails = decodeSquareAndBoundedThumbnails(image.url, perceptualHashThumbnailSide,
                                                                     SimilarImageAnalyzer::thumbnailBound);
            if (thumbnails.square.thumbnail) hashes[index] = averageHash(*thumbnails.square.thumbnail);
            if (thumbnails.bounded) madeAnalyses[index] = analyzer.metadata(image, *thumbnails.bounded);
        },
        [&](std::size_t index, std::size_t completed) {
            const int n = static_cast<int>(completed);
            if (progressHandler && (n <= 10 || n % 20 == 0 || n == total)) progressHandler(n, total, images[index]->url.string());
        });

    std::vector<std::pair<FileMetadata, std::uint64_t>> hashed;
    for (std::size_t index = 0; index < images.size(); ++index) {
        if (hashes[index]) hashed.emplace_back(*images[index], *hashes[index]);
        if (analyses && madeAnalyses[index]) analyses->insert_or_assign(images[index]->url.string(), std::move(*madeAnalyses[index]));
    }
    return hashed;
}

void analyseGroupedImages(const std::vector<SimilarImageGroup>& groups, std::size_t first, std::size_t last,
                          std::vector<std::vector<SimilarImageAnalysisMetadata>>& analyses, const KnownImageAnalyses& known) {
    const SimilarImageAnalyzer analyzer;
    std::vector<std::pair<std::size_t, std::size_t>> members; // (group, file) still to analyse
    for (std::size_t g = first; g < last; ++g) {
        analyses[g].resize(groups[g].files.size());
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            const auto found = known.find(groups[g].files[f].url.string());
            if (found != known.end()) analyses[g][f] = found->second;
            else members.emplace_back(g, f);
        }
    }
    runInParallel(members.size(), [&](std::size_t index) {
        const auto [g, f] = members[index];
        analyses[g][f] = analyzer.metadata(groups[g].files[f]);
    });
}

} // namespace corvane
