#pragma once

// What the similar-image compare sheet shows, built from its review model on every published
// change: the header's title and pills, one pane per image of the shown window (preview state,
// chips, facts, accessibility texts), the keeper line, the reclaimable amount, the summary and
// which confirm buttons exist and are enabled. Pure: no Qt, no file access.
//
// Beyond the plain texts:
//  * Sizes are file-style counts held to KB, MB and GB (FileSizeKBToGB.hpp).
//  * Both confirm buttons (and Ctrl+Return) are off without a keeper, as well as when nothing
//    reclaimable is discarded: without a keeper the model gives no plan, so a button that looked
//    ready would do nothing.
//  * Photos-library images never count as copies to remove; the summary says how many are skipped.
//  * Files the model left out of the comparison (a pipe, device or folder named like a picture)
//    get a note with the model's sentence for each, the empty state included, so the user knows
//    why the sheet shows fewer images than the group has.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"

namespace corvane::app {

struct ComparePanePresentation {
    std::string path;
    std::string displayName;
    std::string state;               // "idle", "loading", "loaded" or "failed"
    std::string placeholderMessage;  // idle and failed: the line under the name
    std::string imageAccessibilityLabel;
    std::string imageSource;         // loaded: the thumbnail's address for the image provider
    bool isKept = false;
    bool isRecommendedKeep = false;
    std::string accessibilityLabel;  // "Image <name>, kept" / ", discarded"
    std::string keepAccessibilityLabel;
    std::string keepAccessibilityValue;
    std::string discardAccessibilityLabel;
    std::string discardAccessibilityValue;
    std::string sizeText;
    std::string pixelText;
    std::optional<std::string> modifiedText;
    std::string pathAccessibilityLabel;
    std::string reasonsText;         // empty: no reasons row
    bool showsPhotosNotice = false;

    bool operator==(const ComparePanePresentation&) const = default;
};

struct ComparePresentation {
    bool isEmpty = false;
    std::string title;               // "Compare <n> similar images"
    std::optional<std::string> similarityPill;
    std::string positionPill;        // "Image <i> of <n>"
    std::vector<ComparePanePresentation> panes;
    bool browseEnabled = false;
    std::optional<std::string> keepingText;  // "Keeping <file name>"
    std::string keepingAccessibilityLabel;
    std::string reclaimableText;
    std::int64_t discardCount = 0;
    std::string summaryText;
    bool confirmEnabled = false;
    bool showsPermanentDelete = false;
    std::string trashAccessibilityLabel;
    std::string leftOutText;         // one line per file left out; empty: no note

    bool operator==(const ComparePresentation&) const = default;
};

struct CompareFormatting {
    std::string localeIdentifier = "en_US";
    FormattingEnvironment environment;
    // Image addresses of loaded thumbnails by path; a loaded pane without one shows no image.
    std::map<std::string, std::string> thumbnailSources;
};

struct ComparePresenter {
    static std::string pixelText(std::int64_t width, std::int64_t height);
    static std::string imageAccessibilityLabel(const std::string& name, const SimilarImagePaneState& state);
    static std::string sizeText(std::int64_t bytes, const FormattingEnvironment& environment);
    static ComparePanePresentation pane(const SimilarImageCompareItem& item, const SimilarImagePaneState& state,
                                        bool isKept, bool isRecommendedKeep, const std::vector<std::string>& keepReasons,
                                        const LocaleFormatters& formatters);
    static std::int64_t discardCount(const SimilarImageReviewModel& model);
    static std::string discardSummary(const SimilarImageReviewModel& model);
    // The first three sentences of the model's left-out files, then one line counting the rest.
    static std::string leftOutText(const SimilarImageReviewModel& model);
    static ComparePresentation present(const SimilarImageReviewModel& model, const CompareFormatting& formatting);
};

} // namespace corvane::app
