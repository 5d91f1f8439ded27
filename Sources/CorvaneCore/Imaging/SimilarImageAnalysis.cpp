#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include <unicode/locid.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Imaging/ImageSimilarity.hpp"
#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"

namespace corvane {
namespace {

bool containsAny(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

std::string extensionOf(const std::filesystem::path& url) {
    auto extension = url.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// Headers may claim absurd sizes; products saturate instead of overflowing.
std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) return std::numeric_limits<std::int64_t>::max();
    return result;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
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

namespace {

// Finds the earlier hashes within the grouping distance of a new one without comparing it with
// every earlier hash. Two hashes at most 8 bits apart agree exactly on at least one of nine
// disjoint bit ranges (pigeonhole), so only hashes sharing a range value are compared.
class CloseHashIndex {
public:
    static constexpr int rangeCount = static_cast<int>(similarImageGroupingDistance) + 1;

    // Calls `visit(id)` for every distinct hash added so far within the grouping distance.
    template <typename Visit>
    void forEachClose(std::uint64_t hash, Visit&& visit) {
        ++generation_;
        for (int range = 0; range < rangeCount; ++range) {
            const auto bucket = buckets_.find(key(range, hash));
            if (bucket == buckets_.end()) continue;
            for (std::size_t id : bucket->second) {
                if (seen_[id] == generation_) continue;
                seen_[id] = generation_;
                if (SimilarImageSimilarityMath::hammingDistance(hashes_[id], hash) <= similarImageGroupingDistance) visit(id);
            }
        }
    }

    // The id of a distinct hash, adding it when new.
    std::size_t idOf(std::uint64_t hash) {
        const auto [it, inserted] = ids_.try_emplace(hash, hashes_.size());
        if (inserted) {
            hashes_.push_back(hash);
            seen_.push_back(0);
            for (int range = 0; range < rangeCount; ++range) buckets_[key(range, hash)].push_back(it->second);
        }
        return it->second;
    }

private:
    // Range r covers bits [r·64/9, (r+1)·64/9): seven or eight bits.
    static std::uint64_t key(int range, std::uint64_t hash) {
        const int first = range * 64 / rangeCount;
        const int last = (range + 1) * 64 / rangeCount;
        const std::uint64_t mask = (std::uint64_t{1} << (last - first)) - 1;
        return (static_cast<std::uint64_t>(range) << 8) | ((hash >> first) & mask);
    }

    std::unordered_map<std::uint64_t, std::size_t> ids_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint64_t> seen_;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> buckets_;
};

} // namespace

std::vector<SimilarImageGroup> groupSimilarImages(std::vector<std::pair<FileMetadata, std::uint64_t>> hashedImages) {
    std::stable_sort(hashedImages.begin(), hashedImages.end(),
                     [](const auto& a, const auto& b) { return a.first.url.string() < b.first.url.string(); });
    // Joining the first opened group that holds a close member is joining the lowest-numbered
    // group among the close earlier images; per distinct hash that lowest number is kept.
    CloseHashIndex index;
    std::vector<std::size_t> lowestGroupOfHash;
    std::vector<std::vector<std::size_t>> groups; // positions in hashedImages, in joining order
    for (std::size_t position = 0; position < hashedImages.size(); ++position) {
        const std::uint64_t hash = hashedImages[position].second;
        std::size_t group = groups.size();
        index.forEachClose(hash, [&](std::size_t id) { group = std::min(group, lowestGroupOfHash[id]); });
        if (group == groups.size()) groups.emplace_back();
        groups[group].push_back(position);
        const std::size_t id = index.idOf(hash);
        if (id == lowestGroupOfHash.size()) lowestGroupOfHash.push_back(group);
        else lowestGroupOfHash[id] = std::min(lowestGroupOfHash[id], group);
    }
    std::vector<SimilarImageGroup> result;
    for (const auto& members : groups) {
        if (members.size() < 2) continue;
        SimilarImageGroup group;
        group.perceptualHash = hashedImages[members.front()].second;
        for (std::size_t member : members) group.files.push_back(hashedImages[member].first);
        result.push_back(std::move(group));
    }
    return result;
}

double sharpnessScore(const DecodedThumbnail& thumbnail) {
    const int w = thumbnail.width;
    const int h = thumbnail.height;
    if (w < 2 || h < 2) return 0.0;
    const int stepX = w < 16 ? 1 : w / 16;
    const int stepY = h < 16 ? 1 : h / 16;
    double sum = 0.0;
    std::int64_t count = 0;
    for (int y = 0; y < h - 1; y += stepY) {
        for (int x = 0; x < w - 1; x += stepX) {
            const double here = luminance(thumbnail, x, y);
            sum += std::abs(here - luminance(thumbnail, x + 1, y)) + std::abs(here - luminance(thumbnail, x, y + 1));
            count += 2;
        }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

bool SimilarImageAnalyzer::isPhotosLibraryAsset(const std::filesystem::path& url) {
    for (const auto& component : FileSystemUtilities::standardizedPath(url)) {
        if (asciiLowercased(component.string()).ends_with(".photoslibrary")) return true;
    }
    return false;
}

std::string SimilarImageAnalyzer::assetIdentifier(const std::filesystem::path& url) {
    const auto path = FileSystemUtilities::standardizedPath(url).string();
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    cryptoApi().SHA256(reinterpret_cast<const unsigned char*>(path.data()), path.size(), digest.data());
    std::string identifier;
    for (std::size_t index = 0; index < 12; ++index) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[index]);
        identifier += pair;
    }
    return identifier;
}

SimilarImageAnalysisMetadata SimilarImageAnalyzer::metadata(const FileMetadata& file) const {
    return metadata(file, decodeThumbnail(file.url, thumbnailBound));
}

SimilarImageAnalysisMetadata SimilarImageAnalyzer::metadata(const FileMetadata& file, const ThumbnailDecodeResult& decoded) const {
    SimilarImageAnalysisMetadata analysis;
    if (decoded.thumbnail) {
        const auto& thumbnail = *decoded.thumbnail;
        analysis.width = thumbnail.sourceWidth > 0 ? thumbnail.sourceWidth : thumbnail.width;
        analysis.height = thumbnail.sourceHeight > 0 ? thumbnail.sourceHeight : thumbnail.height;
        analysis.sharpnessScore = sharpnessScore(thumbnail);
    }
    analysis.pixelCount = saturatingMultiply(analysis.width, analysis.height);
    const auto name = asciiLowercased(file.url.filename().string());
    analysis.editedHint = containsAny(name, {"edit", "retouch", "final"});
    analysis.favoriteHint = containsAny(name, {"favorite", "fav", "select"});
    const auto extension = asciiLowercased(extensionOf(file.url));
    analysis.higherFidelityFormat = extension == "heic" || extension == "raw" || extension == "dng" || extension == "tiff";
    analysis.photosLibraryAsset = isPhotosLibraryAsset(file.url);
    if (analysis.photosLibraryAsset) analysis.photosAssetIdentifier = assetIdentifier(file.url);
    analysis.metadataCompletenessScore = (analysis.width > 0 && analysis.height > 0 ? 3 : 0) +
                                         (file.contentCreationDate ? 1 : 0) + (file.contentModificationDate ? 1 : 0) +
                                         (extension.empty() ? 0 : 1) + (file.allocatedSize > 0 ? 1 : 0);
    return analysis;
}

std::int64_t SimilarImageKeepRecommender::score(const FileMetadata& file, const SimilarImageAnalysisMetadata& analysis) const {
    std::int64_t total = saturatingMultiply(4, analysis.pixelCount);
    total = saturatingAdd(total, file.allocatedSize);
    total = saturatingAdd(total, static_cast<std::int64_t>(analysis.sharpnessScore * 1000.0));
    total = saturatingAdd(total, 500 * analysis.metadataCompletenessScore);
    if (analysis.editedHint || analysis.favoriteHint) total = saturatingAdd(total, 10'000'000);
    if (analysis.higherFidelityFormat) total = saturatingAdd(total, 5'000'000);
    if (file.contentModificationDate) total = saturatingAdd(total, 1);
    return total;
}

std::optional<SimilarImageKeepRecommendation> SimilarImageKeepRecommender::recommendation(const SimilarImageGroup& group) const {
    std::vector<SimilarImageAnalysisMetadata> analyses;
    analyses.reserve(group.files.size());
    for (const auto& file : group.files) analyses.push_back(analyzer.metadata(file));
    return recommendation(group, analyses);
}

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
        if (a.score != b.score) return a.score > b.score;
        return collator.compare(a.file->url.string(), b.file->url.string()) < 0;
    });
    const auto& kept = entries.front();
    SimilarImageKeepRecommendation result;
    result.keepPath = kept.file->url.string();
    result.score = kept.score;
    result.metadata = kept.analysis;
    const auto& a = kept.analysis;
    // A reason says what put the kept image ahead and is true of it against the whole group:
    // it leads the runner-up on that measure and no other image beats it there. An image alone
    // in its group is described by its own analysis.
    const Entry* runnerUp = entries.size() > 1 ? &entries[1] : nullptr;
    const auto leads = [&](auto measure) {
        if (runnerUp == nullptr) return measure(a, *kept.file) > decltype(measure(a, *kept.file)){};
        if (!(measure(a, *kept.file) > measure(runnerUp->analysis, *runnerUp->file))) return false;
        return std::none_of(entries.begin() + 1, entries.end(), [&](const Entry& other) {
            return measure(other.analysis, *other.file) > measure(a, *kept.file);
        });
    };
    const bool runnerUpHasNameHint = runnerUp != nullptr && (runnerUp->analysis.editedHint || runnerUp->analysis.favoriteHint);
    const bool runnerUpHasFormat = runnerUp != nullptr && runnerUp->analysis.higherFidelityFormat;
    using Analysis = SimilarImageAnalysisMetadata;
    if (leads([](const Analysis& m, const FileMetadata&) { return m.pixelCount; })) {
        result.reasons.emplace_back("highest resolution candidate");
    }
    if (leads([](const Analysis& m, const FileMetadata&) { return m.sharpnessScore; })) {
        result.reasons.emplace_back("stronger sharpness score");
    }
    if (a.higherFidelityFormat && !runnerUpHasFormat) result.reasons.emplace_back("higher-fidelity format");
    if (a.editedHint && !runnerUpHasNameHint) result.reasons.emplace_back("edited filename hint");
    if (a.favoriteHint && !runnerUpHasNameHint) result.reasons.emplace_back("favorite filename hint");
    if (leads([](const Analysis& m, const FileMetadata&) { return m.metadataCompletenessScore; })) {
        result.reasons.emplace_back("more complete file metadata");
    }
    if (result.reasons.empty()) {
        // Images alike in every measure above go by size; where no single measure holds against
        // the whole group the sum does; equal sums go by name.
        if (runnerUp == nullptr || leads([](const Analysis&, const FileMetadata& file) { return file.allocatedSize; })) {
            result.reasons.emplace_back("largest file size");
        } else if (kept.score > runnerUp->score) {
            result.reasons.emplace_back("highest keep score");
        } else {
            result.reasons.emplace_back("first by name among equal candidates");
        }
    }
    return result;
}

} // namespace corvane
