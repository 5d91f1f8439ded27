#include "CorvaneApp/Model/SimilarImageCompareBridge.hpp"

#include <algorithm>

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

std::optional<SimilarImageGroup> SimilarImageCompareBridge::group(const std::vector<ScanCandidate>& candidates,
                                                                  const std::filesystem::path& homeDirectory) {
    std::vector<const ScanCandidate*> images;
    for (const auto& candidate : candidates) {
        if (candidate.kind == CandidateKind::similarImage) images.push_back(&candidate);
    }
    if (images.size() < 2) return std::nullopt;
    std::vector<FileMetadata> files;
    for (const auto* candidate : images) {
        if (!candidate->path || candidate->path->empty()) continue;
        const std::string& path = *candidate->path;
        std::filesystem::path url;
        if (path == "~") url = homeDirectory;
        else if (path.starts_with("~/")) url = homeDirectory / path.substr(2);
        else url = path;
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

} // namespace corvane::app
