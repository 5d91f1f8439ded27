/*
 * Groups pictures whose perceptual hashes lie close together and recommends one file of each group
 * to keep. Hashed images enter groupSimilarImages; the analyzer then measures each file of a group
 * from a small decoded thumbnail, its name, its path and its file dates. The recommender turns
 * those measurements into one integer score, ranks the files by it and returns the first with the
 * reasons to show for it. The JSON functions carry measurements and recommendations across a save
 * and a load, so writer and reader must keep the same keys.
 */
#include "CorvaneCore/Review/SimilarImageAnalysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include <openssl/sha.h>
#include <unicode/locid.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Review/ImageSimilarity.hpp"
#include "CorvaneCore/Review/ImageThumbnailDecoding.hpp"

namespace corvane {
namespace {

// Changes only the ASCII letters A to Z, byte by byte, so multi-byte UTF-8 characters stay intact
// and the result does not depend on the process locale.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// Plain substring search, so a word also counts inside a longer one: "edit" is found in
// "credits.jpg". The search is case-sensitive, which is why the text is lowercased before it is
// passed in.
bool containsAny(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// The extension without its dot and with its case kept: "a.TIFF" gives "TIFF". The empty check is
// needed because substr(1) throws on an empty string.
std::string extensionOf(const std::filesystem::path& url) {
    auto extension = url.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// Headers may claim absurd sizes; products saturate instead of overflowing.
std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
    // Every overflow becomes the maximum whatever the signs, which suits factors that are not
    // negative, such as a width and a height.
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) return std::numeric_limits<std::int64_t>::max();
    return result;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &result)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return result;
}

} // namespace

Json toJson(const SimilarImageAnalysisMetadata& m) {
    Json json{{"width", m.width},
              {"height", m.height},
              {"pixelCount", m.pixelCount},
              {"sharpnessScore", m.sharpnessScore},
              {"favoriteHint", m.favoriteHint},
              {"editedHint", m.editedHint},
              {"metadataCompletenessScore", m.metadataCompletenessScore},
              {"higherFidelityFormat", m.higherFidelityFormat},
              {"photosLibraryAsset", m.photosLibraryAsset}};
    // Written only when set; the reader takes a missing key to mean that there is no identifier.
    if (m.photosAssetIdentifier) json["photosAssetIdentifier"] = *m.photosAssetIdentifier;
    return json;
}

SimilarImageAnalysisMetadata similarImageAnalysisMetadataFromJson(const Json& json) {
    SimilarImageAnalysisMetadata m;
    m.width = requireMember<std::int64_t>(json, "width");
    m.height = requireMember<std::int64_t>(json, "height");
    m.pixelCount = requireMember<std::int64_t>(json, "pixelCount");
    m.sharpnessScore = requireMember<double>(json, "sharpnessScore");
    m.favoriteHint = requireMember<bool>(json, "favoriteHint");
    m.editedHint = requireMember<bool>(json, "editedHint");
    m.metadataCompletenessScore = requireMember<std::int64_t>(json, "metadataCompletenessScore");
    m.higherFidelityFormat = requireMember<bool>(json, "higherFidelityFormat");
    m.photosLibraryAsset = requireMember<bool>(json, "photosLibraryAsset");
    if (json.contains("photosAssetIdentifier")) m.photosAssetIdentifier = requireMember<std::string>(json, "photosAssetIdentifier");
    return m;
}

Json toJson(const SimilarImageKeepRecommendation& r) {
    return Json{{"keepPath", r.keepPath}, {"reasons", r.reasons}, {"score", r.score}, {"metadata", toJson(r.metadata)}};
}

SimilarImageKeepRecommendation similarImageKeepRecommendationFromJson(const Json& json) {
    SimilarImageKeepRecommendation r;
    r.keepPath = requireMember<std::string>(json, "keepPath");
    r.reasons = requireMember<std::vector<std::string>>(json, "reasons");
    r.score = requireMember<std::int64_t>(json, "score");
    r.metadata = similarImageAnalysisMetadataFromJson(requireMember<Json>(json, "metadata"));
    return r;
}

// One greedy pass: an image joins the first group that has any member within the grouping
// distance, and groups are never merged afterwards. Order therefore matters. Say B is close to A
// and to C, but A and C are far apart: in the order A, B, C all three share a group through B,
// while in the order A, C, B the image B joins A and C stays alone.
std::vector<SimilarImageGroup> groupSimilarImages(std::vector<std::pair<FileMetadata, std::uint64_t>> hashedImages) {
    // Sorting by path makes the grouping independent of the order in which the files were found.
    std::stable_sort(hashedImages.begin(), hashedImages.end(),
                     [](const auto& a, const auto& b) { return a.first.url.string() < b.first.url.string(); });
    // The groups point into hashedImages, which must not be resized or reordered from here on.
    std::vector<std::vector<const std::pair<FileMetadata, std::uint64_t>*>> groups;
    for (const auto& image : hashedImages) {
        auto joined = std::find_if(groups.begin(), groups.end(), [&](const auto& members) {
            return std::any_of(members.begin(), members.end(), [&](const auto* member) {
                return SimilarImageSimilarityMath::hammingDistance(member->second, image.second) <=
                       similarImageGroupingDistance;
            });
        });
        if (joined != groups.end()) joined->push_back(&image);
        else groups.push_back({&image});
    }
    std::vector<SimilarImageGroup> result;
    for (const auto& members : groups) {
        // An image that nothing else joined has no similar partner, so it forms no group.
        if (members.size() < 2) continue;
        SimilarImageGroup group;
        // The hash of the first file in path order stands for the whole group. Members that joined
        // through another member can differ from it by more than the grouping distance.
        group.perceptualHash = members.front()->second;
        for (const auto* member : members) group.files.push_back(member->first);
        result.push_back(std::move(group));
    }
    return result;
}

// The mean absolute luminance difference between sampled pixels and their right and lower
// neighbours. A grid of about 16 by 16 samples bounds the work: a 64 by 48 thumbnail is read in
// steps of 4 and 3, which gives 256 samples and 512 differences. A flat picture scores 0.
double sharpnessScore(const DecodedThumbnail& thumbnail) {
    const int w = thumbnail.width;
    const int h = thumbnail.height;
    // Each sample needs a right and a lower neighbour, so a picture one pixel wide or high cannot
    // be measured.
    if (w < 2 || h < 2) return 0.0;
    const int stepX = w < 16 ? 1 : w / 16;
    const int stepY = h < 16 ? 1 : h / 16;
    double sum = 0.0;
    std::int64_t count = 0;
    // Both loops stop before the last row and column because y + 1 and x + 1 are read.
    for (int y = 0; y < h - 1; y += stepY) {
        for (int x = 0; x < w - 1; x += stepX) {
            const double here = luminance(thumbnail, x, y);
            sum += std::abs(here - luminance(thumbnail, x + 1, y)) + std::abs(here - luminance(thumbnail, x, y + 1));
            count += 2;
        }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

// Tests each component of the path, not just the last, so a picture deep inside
// "Trip.photoslibrary/originals" counts as an asset of that library. Case is ignored for ASCII
// letters.
bool SimilarImageAnalyzer::isPhotosLibraryAsset(const std::filesystem::path& url) {
    for (const auto& component : FileSystemUtilities::standardizedPath(url)) {
        const auto name = lowercased(component.string());
        static constexpr std::string_view suffix = ".photoslibrary";
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    }
    return false;
}

// The first 12 bytes of the SHA-256 of the standardized path, as 24 hex digits. It depends on the
// path alone: editing the picture keeps the identifier, moving the file changes it.
std::string SimilarImageAnalyzer::assetIdentifier(const std::filesystem::path& url) {
    const auto path = FileSystemUtilities::standardizedPath(url).string();
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(path.data()), path.size(), digest.data());
    std::string identifier;
    for (std::size_t index = 0; index < 12; ++index) {
        // Two hex digits and the terminating null.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[index]);
        identifier += pair;
    }
    return identifier;
}

// When the picture cannot be decoded, the size and sharpness keep their default values, while the
// hints, the format and the library flag are still filled from the path.
SimilarImageAnalysisMetadata SimilarImageAnalyzer::metadata(const FileMetadata& file) const {
    SimilarImageAnalysisMetadata analysis;
    const auto decoded = decodeThumbnail(file.url, 64);
    if (decoded.thumbnail) {
        const auto& thumbnail = *decoded.thumbnail;
        // The source size is preferred because the thumbnail is decoded at a small size; the
        // thumbnail's own size serves only when no source size is reported.
        analysis.width = thumbnail.sourceWidth > 0 ? thumbnail.sourceWidth : thumbnail.width;
        analysis.height = thumbnail.sourceHeight > 0 ? thumbnail.sourceHeight : thumbnail.height;
        analysis.sharpnessScore = sharpnessScore(thumbnail);
    }
    analysis.pixelCount = saturatingMultiply(analysis.width, analysis.height);
    const auto name = lowercased(file.url.filename().string());
    analysis.editedHint = containsAny(name, {"edit", "retouch", "final"});
    analysis.favoriteHint = containsAny(name, {"favorite", "fav", "select"});
    const auto extension = lowercased(extensionOf(file.url));
    analysis.higherFidelityFormat = extension == "heic" || extension == "raw" || extension == "dng" || extension == "tiff";
    analysis.photosLibraryAsset = isPhotosLibraryAsset(file.url);
    if (analysis.photosLibraryAsset) analysis.photosAssetIdentifier = assetIdentifier(file.url);
    // Ranges from 0 to 7: 3 for a known size and 1 each for a creation date, a modification date,
    // an extension and a non-zero allocated size. A decoded file that lacks just the creation date
    // gets 6.
    analysis.metadataCompletenessScore = (analysis.width > 0 && analysis.height > 0 ? 3 : 0) +
                                         (file.contentCreationDate ? 1 : 0) + (file.contentModificationDate ? 1 : 0) +
                                         (extension.empty() ? 0 : 1) + (file.allocatedSize > 0 ? 1 : 0);
    return analysis;
}

// The pixel count usually dominates. For 4000 by 3000 pixels, 3,000,000 allocated bytes, sharpness
// 5.2, completeness 6 and a modification date the sum is 48,000,000 + 3,000,000 + 5,200 + 3,000 +
// 1 = 51,008,201. Each addition saturates, so a huge claimed size cannot wrap round to a negative
// score.
std::int64_t SimilarImageKeepRecommender::score(const FileMetadata& file, const SimilarImageAnalysisMetadata& analysis) const {
    std::int64_t total = saturatingMultiply(4, analysis.pixelCount);
    total = saturatingAdd(total, file.allocatedSize);
    total = saturatingAdd(total, static_cast<std::int64_t>(analysis.sharpnessScore * 1000.0));
    total = saturatingAdd(total, 500 * analysis.metadataCompletenessScore);
    // The bonus is given once, even when both hints are set. It weighs as much as 2.5 million
    // pixels.
    if (analysis.editedHint || analysis.favoriteHint) total = saturatingAdd(total, 10'000'000);
    if (analysis.higherFidelityFormat) total = saturatingAdd(total, 5'000'000);
    if (file.contentModificationDate) total = saturatingAdd(total, 1);
    return total;
}

// The analyses are built in the order of group.files, because the overload below pairs the two
// lists by index.
std::optional<SimilarImageKeepRecommendation> SimilarImageKeepRecommender::recommendation(const SimilarImageGroup& group) const {
    std::vector<SimilarImageAnalysisMetadata> analyses;
    analyses.reserve(group.files.size());
    for (const auto& file : group.files) analyses.push_back(analyzer.metadata(file));
    return recommendation(group, analyses);
}

// analyses[i] must describe group.files[i]. If the lists differ in length, only the part they
// share is ranked; with nothing to rank there is no recommendation.
std::optional<SimilarImageKeepRecommendation> SimilarImageKeepRecommender::recommendation(
    const SimilarImageGroup& group, const std::vector<SimilarImageAnalysisMetadata>& analyses) const {
    struct Entry {
        const FileMetadata* file;
        SimilarImageAnalysisMetadata analysis;
        std::int64_t score;
    };
    std::vector<Entry> entries;
    const std::size_t count = std::min(group.files.size(), analyses.size());
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back({&group.files[i], analyses[i], score(group.files[i], analyses[i])});
    }
    if (entries.empty()) return std::nullopt;
    LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        // Highest score first, then path order in the default locale. Paths that differ only in
        // case compare equal there, and the stable sort then keeps their order in the group.
        if (a.score != b.score) return a.score > b.score;
        return collator.compare(a.file->url.string(), b.file->url.string()) < 0;
    });
    const auto& kept = entries.front();
    SimilarImageKeepRecommendation result;
    result.keepPath = kept.file->url.string();
    result.score = kept.score;
    result.metadata = kept.analysis;
    const auto& a = kept.analysis;
    if (a.pixelCount > 0) result.reasons.emplace_back("highest resolution candidate");
    if (a.sharpnessScore > 0) result.reasons.emplace_back("stronger sharpness score");
    if (a.higherFidelityFormat) result.reasons.emplace_back("higher-fidelity format");
    if (a.editedHint) result.reasons.emplace_back("edited filename hint");
    if (a.favoriteHint) result.reasons.emplace_back("favorite filename hint");
    if (a.metadataCompletenessScore > 0) result.reasons.emplace_back("more complete file metadata");
    // Keeps the list from being empty when none of the tests above added a reason.
    if (result.reasons.empty()) result.reasons.emplace_back("largest file size");
    return result;
}

} // namespace corvane
