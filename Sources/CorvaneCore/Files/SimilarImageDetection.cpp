// Similar images: which indexed images the analysis may read, and the finder itself.

#include <algorithm>
#include <array>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"

namespace corvane {
namespace {

bool isImageFile(const FileMetadata& file) {
    static constexpr std::array<std::string_view, 6> extensions{"jpg", "jpeg", "png", "heic", "tiff", "gif"};
    const auto extension = lowercasedPathExtension(file.url);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<FileMetadata> qualifyingImages(const std::vector<FileMetadata>& files,
                                           std::optional<std::int64_t> maximumFileBytes) {
    std::vector<FileMetadata> images;
    for (const auto& file : files) {
        if (file.isDirectory || !isImageFile(file)) continue;
        if (maximumFileBytes && file.allocatedSize > *maximumFileBytes) continue;
        images.push_back(file);
    }
    return images;
}

} // namespace

std::vector<FileMetadata> FileScanner::similarImageAnalysisFiles(const std::vector<FileMetadata>& files,
                                                                 std::optional<int> limit,
                                                                 std::optional<std::int64_t> maximumFileBytes) const {
    auto images = qualifyingImages(files, maximumFileBytes);
    std::stable_sort(images.begin(), images.end(), [](const FileMetadata& a, const FileMetadata& b) {
        if (a.allocatedSize != b.allocatedSize) return a.allocatedSize < b.allocatedSize;
        return a.url.string() < b.url.string();
    });
    if (limit && *limit < static_cast<int>(images.size())) images.resize(static_cast<std::size_t>(std::max(*limit, 0)));
    return images;
}

int FileScanner::similarImageCandidateFileCount(const std::vector<FileMetadata>& files,
                                                std::optional<std::int64_t> maximumFileBytes) const {
    return static_cast<int>(qualifyingImages(files, maximumFileBytes).size());
}

// Perceptual hashing and grouping of similar images are not part of the engine yet: the finder
// reports nothing, and the scan's stage order, progress and notices already account for it.
FileCandidateBatch FileScanner::similarImageCandidates(const std::vector<FileMetadata>&, const ScanContext&,
                                                       const FileScanScope&, const CorvaneSettings&, std::optional<int>,
                                                       const FileAnalysisProgressHandler&) const {
    return {};
}

} // namespace corvane
