#include "CorvaneApp/Model/SimilarImageCompareBridge.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::app {

std::optional<std::uint64_t> SimilarImageCompareBridge::parsePerceptualHash(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    int significantDigits = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        if (significantDigits > 0 || digit != 0) ++significantDigits;
        if (significantDigits > 16) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

namespace {

std::filesystem::path expandedImagePath(const std::string& path, const std::filesystem::path& homeDirectory) {
    if (path == "~") return homeDirectory;
    if (path.starts_with("~/")) return homeDirectory / path.substr(2);
    return path;
}

} // namespace

std::optional<SimilarImageGroup> SimilarImageCompareBridge::group(const std::vector<ScanCandidate>& candidates,
                                                                  const std::filesystem::path& homeDirectory) {
    std::vector<const ScanCandidate*> images;
    for (const auto& candidate : candidates) {
        if (candidate.kind == CandidateKind::similarImage) images.push_back(&candidate);
    }
    // The rows' own files, then the copy the scan keeps in their place (never a row itself).
    std::vector<std::string> paths;
    for (const auto* candidate : images) {
        if (candidate->path && !candidate->path->empty()) paths.push_back(*candidate->path);
    }
    for (const auto* candidate : images) {
        const auto* kept = metadataValue(*candidate, "recommendedKeepPath");
        if (kept && !kept->empty()) paths.push_back(*kept);
    }
    std::vector<FileMetadata> files;
    std::set<std::filesystem::path> seen;
    for (const auto& path : paths) {
        const auto url = FileSystemUtilities::standardizedPath(expandedImagePath(path, homeDirectory));
        if (!seen.insert(url).second) continue;
        if (auto metadata = FileSystemUtilities::metadata(url)) files.push_back(std::move(*metadata));
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const FileMetadata& a, const FileMetadata& b) { return a.url.native() < b.url.native(); });
    if (files.size() < 2) return std::nullopt;
    SimilarImageGroup group;
    for (const auto* candidate : images) {
        const auto* value = metadataValue(*candidate, "perceptualHash");
        if (!value || value->empty()) continue;
        if (const auto hash = parsePerceptualHash(*value)) {
            group.perceptualHash = *hash;
            break;
        }
    }
    group.files = std::move(files);
    return group;
}

std::optional<SimilarImageKeepRecommendation> SimilarImageCompareBridge::scanRecommendation(
    const std::vector<ScanCandidate>& candidates, const std::filesystem::path& homeDirectory) {
    for (const auto& candidate : candidates) {
        if (candidate.kind != CandidateKind::similarImage) continue;
        const auto* kept = metadataValue(candidate, "recommendedKeepPath");
        if (!kept || kept->empty()) continue;
        SimilarImageKeepRecommendation recommendation;
        recommendation.keepPath = FileSystemUtilities::standardizedPath(expandedImagePath(*kept, homeDirectory)).string();
        if (const auto* reasons = metadataValue(candidate, "recommendedKeepReasons")) {
            std::size_t start = 0;
            while (start <= reasons->size()) {
                const std::size_t end = std::min(reasons->find(',', start), reasons->size());
                if (end > start) recommendation.reasons.push_back(reasons->substr(start, end - start));
                start = end + 1;
            }
        }
        if (const auto* score = metadataValue(candidate, "recommendedKeepScore")) {
            std::from_chars(score->data(), score->data() + score->size(), recommendation.score);
        }
        return recommendation;
    }
    return std::nullopt;
}

} // namespace corvane::app
