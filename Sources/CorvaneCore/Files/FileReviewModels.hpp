#pragma once

// Review groups of the Files scan's exact duplicates and similar images, built from the
// findings alone: the candidate fields and the metadata keys the finders and the presentation
// metadata wrote. Every key has a fallback, so findings that lack some of them still present.
// The presenters are stateless values; nothing here reads the disk or fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Files/DuplicateReviewSelection.hpp"
#include "CorvaneCore/Files/DuplicateSmartSelection.hpp"
#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/SimilarImageReviewSelection.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Metadata values are text. An integer counts only when the whole text is a base-10 integer
// (optional leading "+" or "-") that fits in 64 bits; a real only when the whole text is a
// C-locale floating-point literal without leading white space; anything else is missing.
std::optional<std::int64_t> metadataInteger(const Metadata& metadata, const std::string& key);
std::optional<double> metadataReal(const Metadata& metadata, const std::string& key);

struct DuplicateReviewItem {
    std::string stableKey;
    std::string groupKey;
    std::string name;
    std::string location;
    std::string creationDate;
    std::int64_t sizeBytes = 0;
    FilePreviewKind previewKind = FilePreviewKind::generic;
    std::optional<std::string> previewSourcePath;
    std::string metadataSummary;
    DuplicateSelectionRole smartSelectionRole = DuplicateSelectionRole::review;
    std::optional<std::string> recommendedKeepName;
    std::optional<std::string> recommendedKeepPath;
    bool selected = false;

    bool operator==(const DuplicateReviewItem&) const = default;
};

struct DuplicateReviewGroupModel {
    std::string groupKey;
    std::string duplicateHash;
    std::int64_t fileCount = 0;
    std::int64_t reclaimableBytes = 0;
    std::int64_t selectedCount = 0;
    std::vector<DuplicateReviewItem> items;

    bool operator==(const DuplicateReviewGroupModel&) const = default;
};

class DuplicateReviewPresenter {
public:
    // One group per set of identical files, largest reclaimable bytes first (ties by group key).
    // With a selection state an item is selected exactly when its stable key is in the state's
    // selection; without one, exactly when its "smartSelectionRole" is "remove".
    std::vector<DuplicateReviewGroupModel> groups(const std::vector<ScanCandidate>& candidates,
                                                  const std::optional<DuplicateReviewSelectionState>& selection) const;

private:
    DuplicateReviewItem item(const ScanCandidate& candidate, const std::string& groupKey,
                             const std::optional<DuplicateReviewSelectionState>& selection) const;
};

struct SimilarImageReviewItem {
    std::string stableKey;
    std::string name;
    std::optional<std::string> path;
    std::optional<std::string> thumbnailSourcePath;
    std::int64_t sizeBytes = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    double sharpnessScore = 0;
    bool favoriteHint = false;
    bool editedHint = false;
    std::int64_t metadataCompletenessScore = 0;
    bool recommendedKeep = false;
    bool selected = false;

    bool operator==(const SimilarImageReviewItem&) const = default;
};

struct SimilarImageReviewGroupModel {
    std::string groupKey;
    std::string perceptualHash;
    std::vector<std::string> thumbnailSourcePaths;
    std::int64_t fileCount = 0;
    std::int64_t totalSizeBytes = 0;
    std::int64_t selectedCount = 0;
    std::optional<std::string> recommendedKeepPath;
    std::vector<SimilarImageReviewItem> items;

    bool operator==(const SimilarImageReviewGroupModel&) const = default;
};

class SimilarImageReviewPresenter {
public:
    // One group per set of similar images, largest total bytes first (ties by group key). With a
    // selection state an item is selected exactly when its stable key is in the state's
    // selection; without one, unless it is marked "recommendedKeep" "true".
    std::vector<SimilarImageReviewGroupModel> groups(const std::vector<ScanCandidate>& candidates,
                                                     const std::optional<SimilarImageReviewSelectionState>& selection) const;

private:
    SimilarImageReviewItem item(const ScanCandidate& candidate,
                                const std::optional<SimilarImageReviewSelectionState>& selection) const;
};

// Keys are the field names; absent optional fields are left out and may be missing when read.
void to_json(nlohmann::json& json, const DuplicateReviewItem& item);
void from_json(const nlohmann::json& json, DuplicateReviewItem& item);
void to_json(nlohmann::json& json, const DuplicateReviewGroupModel& group);
void from_json(const nlohmann::json& json, DuplicateReviewGroupModel& group);
void to_json(nlohmann::json& json, const SimilarImageReviewItem& item);
void from_json(const nlohmann::json& json, SimilarImageReviewItem& item);
void to_json(nlohmann::json& json, const SimilarImageReviewGroupModel& group);
void from_json(const nlohmann::json& json, SimilarImageReviewGroupModel& group);

} // namespace corvane
