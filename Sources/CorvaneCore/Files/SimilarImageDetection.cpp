// Similar images: which indexed images the analysis may read, their perceptual hashes, the groups
// of look-alikes and one finding for every image of a group that is not the recommended keeper.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/SimilarImageHashing.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DecimalText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"

namespace corvane {
namespace {

bool qualifiesForSimilarImages(const FileMetadata& file, std::optional<std::int64_t> maximumFileBytes) {
    if (file.isDirectory || !hasSimilarImageExtension(file)) return false;
    return !maximumFileBytes || file.allocatedSize <= *maximumFileBytes;
}

// The facts of one finding the review screens show beside the image.
Metadata similarImageMetadata(const SimilarImageGroup& group, const FileMetadata& file,
                              const SimilarImageAnalysisMetadata& image,
                              const std::optional<SimilarImageKeepRecommendation>& recommendation,
                              std::int64_t totalBytes, std::size_t selectedCount, const ScanContext& context) {
    const auto& home = context.homeDirectory;
    Metadata metadata{
        {"perceptualHash", perceptualHashText(group.perceptualHash)},
        {"groupCount", std::to_string(group.files.size())},
        {"groupTotalBytes", std::to_string(totalBytes)},
        {"groupSelectedCount", std::to_string(selectedCount)},
        {"similarityAlgorithm", "average-hash-plus-metadata"},
        {"similarityHashDistanceThreshold", std::to_string(similarImageGroupingDistance)},
        {"recommendedKeep", "false"},
        {"imageWidth", std::to_string(image.width)},
        {"imageHeight", std::to_string(image.height)},
        {"imagePixelCount", std::to_string(image.pixelCount)},
        {"sharpnessScore", shortestDecimalText(image.sharpnessScore)},
        {"favoriteHint", metadataFlag(image.favoriteHint)},
        {"editedHint", metadataFlag(image.editedHint)},
        {"metadataCompletenessScore", std::to_string(image.metadataCompletenessScore)},
        {"higherFidelityFormat", metadataFlag(image.higherFidelityFormat)},
        {"thumbnailSourcePath", FileSystemUtilities::pathRelativeToHome(file.url, home)},
        {"photosLibrary", metadataFlag(image.photosLibraryAsset)},
        {"photosRemovalWorkflow",
         image.photosLibraryAsset ? "photos-recently-deleted" : "file-trash-or-permanent-delete"},
        {"directFileRemovalBlocked", metadataFlag(image.photosLibraryAsset)},
    };
    if (recommendation) {
        const std::filesystem::path keepPath = recommendation->keepPath;
        const auto& kept = recommendation->metadata;
        metadata["recommendedKeepPath"] = FileSystemUtilities::pathRelativeToHome(keepPath, home);
        metadata["recommendedKeepName"] = keepPath.filename().string();
        metadata["recommendedKeepReasons"] = joinedText(recommendation->reasons);
        metadata["recommendedKeepScore"] = std::to_string(recommendation->score);
        metadata["recommendedKeepImageWidth"] = std::to_string(kept.width);
        metadata["recommendedKeepImageHeight"] = std::to_string(kept.height);
        metadata["recommendedKeepSharpnessScore"] = shortestDecimalText(kept.sharpnessScore);
        metadata["recommendedKeepMetadataCompletenessScore"] = std::to_string(kept.metadataCompletenessScore);
    }
    if (image.photosAssetIdentifier) metadata["photosAssetIdentifier"] = *image.photosAssetIdentifier;
    return metadata;
}

} // namespace

std::vector<FileMetadata> FileScanner::similarImageAnalysisFiles(const std::vector<FileMetadata>& files,
                                                                 std::optional<int> limit,
                                                                 std::optional<std::int64_t> maximumFileBytes) const {
    // Ordered by address; only the images kept are copied. A budget takes the largest images
    // first: the photos worth comparing, not the icons and tiles that outnumber them.
    std::vector<const FileMetadata*> images;
    for (const auto& file : files) {
        if (qualifiesForSimilarImages(file, maximumFileBytes)) images.push_back(&file);
    }
    std::stable_sort(images.begin(), images.end(), [](const FileMetadata* a, const FileMetadata* b) {
        if (a->allocatedSize != b->allocatedSize) return a->allocatedSize > b->allocatedSize;
        return a->url.native() < b->url.native();
    });
    if (limit && *limit < static_cast<int>(images.size())) images.resize(static_cast<std::size_t>(std::max(*limit, 0)));
    std::vector<FileMetadata> kept;
    kept.reserve(images.size());
    for (const FileMetadata* image : images) kept.push_back(*image);
    return kept;
}

int FileScanner::similarImageCandidateFileCount(const std::vector<FileMetadata>& files,
                                                std::optional<std::int64_t> maximumFileBytes) const {
    return static_cast<int>(std::count_if(files.begin(), files.end(), [&](const FileMetadata& file) {
        return qualifiesForSimilarImages(file, maximumFileBytes);
    }));
}

std::vector<SimilarImageGroup> FileScanner::similarImageGroups(const std::vector<FileMetadata>& files,
                                                               const ScanCancellationToken* cancellationToken,
                                                               const FileAnalysisProgressHandler& progressHandler) const {
    return groupSimilarImages(hashSimilarImages(files, cancellationToken, progressHandler));
}

FileCandidateBatch FileScanner::similarImageCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                                       const FileScanScope& scope, const CorvaneSettings& settings,
                                                       std::optional<int> limit,
                                                       const FileAnalysisProgressHandler& progressHandler) const {
    FileCandidateBatch batch;
    KnownImageAnalyses knownAnalyses;
    auto groups =
        groupSimilarImages(hashSimilarImages(files, context.cancellationToken.get(), progressHandler, &knownAnalyses));
    std::erase_if(groups, [&](const SimilarImageGroup& group) {
        return settings.ignoredGroupKeys.count(similarImageGroupKey(group.perceptualHash)) > 0;
    });
    if (groups.empty()) return batch;
    // Where the finding limit cuts the list, the groups holding the most bytes are the ones kept.
    const auto groupBytes = [](const SimilarImageGroup& group) {
        std::int64_t bytes = 0;
        for (const auto& file : group.files) bytes = saturatingAdd(bytes, file.allocatedSize);
        return bytes;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const SimilarImageGroup& a, const SimilarImageGroup& b) {
        return groupBytes(a) > groupBytes(b);
    });

    // Every grouped image is analysed once, a wave of groups at a time side by side; the keep
    // choice and the findings both read these analyses. Waves end early at the finding limit.
    const SimilarImageKeepRecommender recommender;
    const std::size_t waveSize = 8 * static_cast<std::size_t>(boundedWorkerCount(SIZE_MAX));
    std::vector<std::vector<SimilarImageAnalysisMetadata>> analyses(groups.size());
    std::size_t analysedGroups = 0;
    const auto analyseWaveFrom = [&](std::size_t first) {
        std::size_t last = first;
        for (std::size_t members = 0; last < groups.size() && members < waveSize; ++last) members += groups[last].files.size();
        analyseGroupedImages(groups, first, last, analyses, knownAnalyses);
        analysedGroups = last;
    };

    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g == analysedGroups) analyseWaveFrom(g);
        const auto& group = groups[g];
        const auto recommendation = recommender.recommendation(group, analyses[g]);
        const std::string keepPath = recommendation ? recommendation->keepPath : group.files.front().url.string();
        std::int64_t totalBytes = 0;
        std::size_t selectedCount = 0;
        for (const auto& file : group.files) {
            totalBytes = saturatingAdd(totalBytes, file.allocatedSize);
            if (file.url.string() != keepPath) ++selectedCount;
        }
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            const auto& file = group.files[f];
            if (file.url.string() == keepPath) continue;
            if (limit && static_cast<int>(batch.candidates.size()) >= *limit) {
                batch.limitReached = true;
                return batch;
            }
            const auto& image = analyses[g][f];
            Metadata metadata = FilePresentationMetadata::metadata(file, context.homeDirectory);
            FilePresentationMetadata::mergeKeepingExisting(
                metadata, FilePresentationMetadata::scopeMetadata(file.url, scope, context.homeDirectory));
            FilePresentationMetadata::mergeKeepingExisting(
                metadata, similarImageMetadata(group, file, image, recommendation, totalBytes, selectedCount, context));

            ScanCandidate candidate;
            candidate.module = CorvaneModule::files;
            candidate.kind = CandidateKind::similarImage;
            candidate.displayName = file.url.filename().string();
            candidate.path = FileSystemUtilities::pathRelativeToHome(file.url, context.homeDirectory);
            candidate.sizeBytes = file.allocatedSize;
            candidate.safety = SafetyClassification::reviewRecommended;
            if (image.photosLibraryAsset) {
                candidate.behavior = RemovalBehavior::unsupported;
                candidate.reason = "This image is visually similar to another image and belongs to a Photos library. "
                                   "Use the Photos Recently Deleted workflow after review.";
            } else {
                candidate.behavior = RemovalBehavior::moveToTrash;
                candidate.reason =
                    "This image is visually similar to another image by perceptual hash and metadata. Review before removal.";
            }
            candidate.metadata = std::move(metadata);
            candidate.detectedAt = std::chrono::system_clock::now();
            const std::string stableKey = candidate.stableKey();
            if (settings.ignoredCandidateKeys.count(stableKey) > 0) continue;
            batch.candidates.push_back(candidate.replacing(std::nullopt, std::nullopt, std::nullopt, {{"stableKey", stableKey}}));
        }
    }
    return batch;
}

} // namespace corvane
