#pragma once

// Similar images: grouping by perceptual hash, the analysis of one image (size, sharpness, name,
// format and metadata hints, Photos-library membership) and which image of a group to keep.
// Nothing here is stored or changes anything on disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct SimilarImageGroup {
    std::uint64_t perceptualHash = 0;  // hash of the image that opened the group
    std::vector<FileMetadata> files;   // two or more, ascending by full path

    bool operator==(const SimilarImageGroup&) const = default;
};

// Images whose hashes differ in at most this many bits are grouped.
inline constexpr std::int64_t similarImageGroupingDistance = 8;

// Greedy grouping: pairs are taken ascending by full path; each joins the first group (in the
// order opened) holding a member within the grouping distance, else opens a new group. Only
// groups of two or more are returned.
std::vector<SimilarImageGroup> groupSimilarImages(std::vector<std::pair<FileMetadata, std::uint64_t>> hashedImages);

struct SimilarImageAnalysisMetadata {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelCount = 0;
    double sharpnessScore = 0.0;
    bool favoriteHint = false;
    bool editedHint = false;
    std::int64_t metadataCompletenessScore = 0; // 0 to 7
    bool higherFidelityFormat = false;
    bool photosLibraryAsset = false;
    std::optional<std::string> photosAssetIdentifier; // 24 lowercase hex digits, Photos assets only

    bool operator==(const SimilarImageAnalysisMetadata&) const = default;
};

struct SimilarImageKeepRecommendation {
    std::string keepPath;
    std::vector<std::string> reasons; // never empty
    std::int64_t score = 0;
    SimilarImageAnalysisMetadata metadata;

    bool operator==(const SimilarImageKeepRecommendation&) const = default;
};

// JSON with the field names as keys; "photosAssetIdentifier" only when present. Decoding throws
// CorvaneError for a missing or mistyped key.
Json toJson(const SimilarImageAnalysisMetadata& metadata);
SimilarImageAnalysisMetadata similarImageAnalysisMetadataFromJson(const Json& json);
Json toJson(const SimilarImageKeepRecommendation& recommendation);
SimilarImageKeepRecommendation similarImageKeepRecommendationFromJson(const Json& json);

struct ThumbnailDecodeResult;

class SimilarImageAnalyzer {
public:
    // Never fails: what cannot be read counts as unknown (0 or false).
    SimilarImageAnalysisMetadata metadata(const FileMetadata& file) const;
    // The same from the file's 64-pixel thumbnail decoded already (`decodeThumbnail(url, 64)`).
    SimilarImageAnalysisMetadata metadata(const FileMetadata& file, const ThumbnailDecodeResult& thumbnail) const;
    static constexpr int thumbnailBound = 64;
    // True when a path component ends in ".photoslibrary" (any case): such files are not
    // removed directly but through the library.
    static bool isPhotosLibraryAsset(const std::filesystem::path& url);
    // First 12 bytes of the SHA-256 of the standardized path, as 24 lowercase hex digits.
    static std::string assetIdentifier(const std::filesystem::path& url);
};

// Mean luminance step between neighbouring pixels of a thumbnail, sampled on a grid of at most
// 16 × 16 points; 0.0 for a thumbnail narrower or lower than 2 pixels.
struct DecodedThumbnail;
double sharpnessScore(const DecodedThumbnail& thumbnail);

class SimilarImageKeepRecommender {
public:
    // Absent for a group without files. Highest keep score wins; equal scores go to the path
    // that sorts first case-insensitively in the user's locale, then to the group's order. The
    // reasons name what put the kept image ahead of the runner-up and hold against every image of
    // the group (a higher resolution only when none has more pixels); alone in its group, an
    // image's reasons come from its own analysis.
    std::optional<SimilarImageKeepRecommendation> recommendation(const SimilarImageGroup& group) const;
    // The same choice from analyses already made, one per file of the group in its order (a
    // caller that shows every file's analysis anyway decodes each image once).
    std::optional<SimilarImageKeepRecommendation> recommendation(
        const SimilarImageGroup& group, const std::vector<SimilarImageAnalysisMetadata>& analyses) const;
    // Resolution, size, sharpness, completeness, name and format bonuses, modification date.
    std::int64_t score(const FileMetadata& file, const SimilarImageAnalysisMetadata& analysis) const;

    SimilarImageAnalyzer analyzer;
};

} // namespace corvane
