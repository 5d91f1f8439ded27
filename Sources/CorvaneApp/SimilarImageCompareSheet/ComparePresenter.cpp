/*
 * Derives the whole compare sheet from the review model: header, panes, footer sums and the state
 * of the confirm button. present() is the entry point; it calls the smaller text functions and
 * builds one pane for each item being compared. The functions keep nothing between calls, so the
 * sheet has to be presented again after the model changes. What counts as discarded follows from
 * the keep path alone, through one helper shared by the count and the summary.
 */
#include "CorvaneApp/SimilarImageCompareSheet/ComparePresenter.hpp"

#include <filesystem>

#include "CorvaneCore/Foundation/FileSizeKBToGB.hpp"

namespace corvane::app {

namespace {

// Without a keep path every item counts as discarded, so callers that act on the result have to
// check for a keep path themselves.
bool compareIsDiscarded(const SimilarImageCompareItem& item, const std::optional<std::string>& keepPath) {
    return !keepPath || item.path != *keepPath;
}

// The separator depends on the text so far, not on the index: "", "a", "b" gives "a, b", while an
// empty part in the middle still leaves two separators in a row.
std::string compareJoined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

} // namespace

std::string ComparePresenter::pixelText(std::int64_t width, std::int64_t height) {
    // One unusable side is enough: 0 by 3024 reads "Unknown", not a half-known size.
    if (width < 1 || height < 1) return "Unknown";
    return std::to_string(width) + " \u00D7 " + std::to_string(height);
}

std::string ComparePresenter::imageAccessibilityLabel(const std::string& name, const SimilarImagePaneState& state) {
    using Phase = SimilarImagePaneState::Phase;
    switch (state.phase) {
    case Phase::loaded: return "Preview of " + name + ", loaded";
    case Phase::loading: return "Preview of " + name + ", loading";
    case Phase::failed: return "Preview of " + name + " failed. " + state.message;
    // Idle leaves the switch to share the final return, which also covers a value outside the
    // enum.
    case Phase::idle: break;
    }
    return "Preview of " + name + ", not loaded yet";
}

// An empty locale identifier means none was given, so the formatter's form without a locale is
// used instead of passing the empty text on.
std::string ComparePresenter::sizeText(std::int64_t bytes, const FormattingEnvironment& environment) {
    return environment.systemLocaleIdentifier.empty() ? formatFileSizeKBToGB(bytes)
                                                      : formatFileSizeKBToGB(bytes, environment.systemLocaleIdentifier);
}

// isKept is the current choice and isRecommendedKeep the suggestion; they are independent, so a
// recommended pane can read "discarded" once another image is kept.
ComparePanePresentation ComparePresenter::pane(const SimilarImageCompareItem& item, const SimilarImagePaneState& state,
                                               bool isKept, bool isRecommendedKeep,
                                               const std::vector<std::string>& keepReasons,
                                               const LocaleFormatters& formatters) {
    using Phase = SimilarImagePaneState::Phase;
    const std::string& name = item.displayName;
    ComparePanePresentation pane;
    pane.path = item.path;
    pane.displayName = name;
    // Only idle and failed set a placeholder message; loading and loaded leave it as it was
    // constructed.
    switch (state.phase) {
    case Phase::idle: pane.state = "idle"; pane.placeholderMessage = "Preview unavailable"; break;
    case Phase::loading: pane.state = "loading"; break;
    case Phase::loaded: pane.state = "loaded"; break;
    case Phase::failed: pane.state = "failed"; pane.placeholderMessage = state.message; break;
    }
    pane.imageAccessibilityLabel = imageAccessibilityLabel(name, state);
    pane.isKept = isKept;
    pane.isRecommendedKeep = isRecommendedKeep;
    pane.accessibilityLabel = "Image " + name + (isKept ? ", kept" : ", discarded");
    pane.keepAccessibilityLabel = "Keep " + name;
    pane.keepAccessibilityValue = isKept ? "Kept" : "Not kept";
    pane.discardAccessibilityLabel = "Discard " + name;
    pane.discardAccessibilityValue = isKept ? "Kept" : "Discarded";
    pane.sizeText = sizeText(item.sizeBytes, formatters.environment);
    pane.pixelText = pixelText(item.pixelWidth, item.pixelHeight);
    if (item.modifiedDate) pane.modifiedText = formatters.date(*item.modifiedDate);
    pane.pathAccessibilityLabel = "Path " + item.path;
    // The reasons belong to the recommended item, not to the kept one, so they stay on that pane
    // when the choice moves elsewhere.
    if (isRecommendedKeep && !keepReasons.empty()) pane.reasonsText = "Recommended: " + compareJoined(keepReasons, ", ");
    pane.showsPhotosNotice = item.isPhotosLibraryAsset;
    return pane;
}

// Counts the items that would go to the Trash: neither the kept one nor Photos-library assets,
// which discardSummary() reports separately.
std::int64_t ComparePresenter::discardCount(const SimilarImageReviewModel& model) {
    std::int64_t count = 0;
    for (const auto& item : model.items()) {
        if (compareIsDiscarded(item, model.keepPath()) && !item.isPhotosLibraryAsset) ++count;
    }
    return count;
}

// With four items, one kept and one of the others a Photos asset, the text says "2 of 4 copies"
// and adds a sentence for 1 skipped item. The total includes the kept item.
std::string ComparePresenter::discardSummary(const SimilarImageReviewModel& model) {
    std::int64_t photos = 0;
    for (const auto& item : model.items()) {
        if (compareIsDiscarded(item, model.keepPath()) && item.isPhotosLibraryAsset) ++photos;
    }
    std::string text = std::to_string(discardCount(model)) + " of " + std::to_string(model.items().size()) +
                       " copies will move to the Trash.";
    if (photos > 0) {
        text += " " + std::to_string(photos) +
                " Photos-library item(s) need the Photos Recently Deleted workflow and are skipped.";
    }
    return text;
}

std::string ComparePresenter::leftOutText(const SimilarImageReviewModel& model) {
    constexpr std::size_t shownSentences = 3;
    const auto& leftOut = model.leftOut();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < leftOut.size() && i < shownSentences; ++i) lines.push_back(leftOut[i].message);
    // Five left-out files give three messages and "2 more files were left out"; four give "1 more
    // file was"; with three or fewer no such line is added.
    if (leftOut.size() > shownSentences) {
        const auto rest = leftOut.size() - shownSentences;
        lines.push_back(std::to_string(rest) + (rest == 1 ? " more file was" : " more files were") +
                        " left out of the comparison.");
    }
    return compareJoined(lines, "\n");
}

ComparePresentation ComparePresenter::present(const SimilarImageReviewModel& model, const CompareFormatting& formatting) {
    ComparePresentation presentation;
    // Set before the early return below, so a sheet with nothing to compare can still say which
    // files were left out.
    presentation.leftOutText = leftOutText(model);
    const auto& items = model.items();
    if (items.empty()) {
        presentation.isEmpty = true;
        return presentation;
    }
    const auto count = std::to_string(items.size());
    presentation.title = "Compare " + count + " similar images";
    presentation.similarityPill = model.comparisonSimilarityLabel();
    // The model's index counts from zero: index 0 of five items reads "Image 1 of 5".
    presentation.positionPill = "Image " + std::to_string(model.currentIndex() + 1) + " of " + count;

    const LocaleFormatters formatters(formatting.localeIdentifier, formatting.environment);
    const auto& recommended = model.recommendedKeepPath();
    for (const auto& item : model.comparisonItems()) {
        // The qualified name is needed, because the new variable pane already hides the function
        // inside its own initializer.
        auto pane = ComparePresenter::pane(item, model.paneState(item.path), model.isKept(item),
                                           recommended && *recommended == item.path, model.keepRecommendationReasons(),
                                           formatters);
        // A source is given only once the pane is loaded, even if a thumbnail is already on
        // record. A loaded pane without a recorded thumbnail keeps its imageSource unset.
        if (pane.state == "loaded") {
            if (const auto source = formatting.thumbnailSources.find(item.path); source != formatting.thumbnailSources.end()) {
                pane.imageSource = source->second;
            }
        }
        presentation.panes.push_back(std::move(pane));
    }
    presentation.browseEnabled = items.size() >= 2;
    if (const auto& keep = model.keepPath()) {
        // Only the last path component is shown, so "/a/b/cat.jpg" reads "Keeping cat.jpg".
        const auto fileName = std::filesystem::path(*keep).filename().string();
        presentation.keepingText = "Keeping " + fileName;
        presentation.keepingAccessibilityLabel = "Currently keeping " + fileName;
    }
    const auto reclaimable = model.reclaimableBytes();
    presentation.reclaimableText = sizeText(reclaimable, formatting.environment);
    presentation.discardCount = discardCount(model);
    presentation.summaryText = discardSummary(model);
    // Both tests matter: with no keep path every item counts as discarded, and confirming then
    // would leave no copy chosen to stay.
    presentation.confirmEnabled = reclaimable > 0 && model.keepPath().has_value();
    presentation.showsPermanentDelete = model.allowsPermanentDelete();
    // Uses the count stored just above, so that assignment has to come first. Only 1 takes the
    // singular; 0 reads "0 discarded images".
    presentation.trashAccessibilityLabel = "Move " + std::to_string(presentation.discardCount) +
                                           (presentation.discardCount == 1 ? " discarded image" : " discarded images") +
                                           " to the Trash";
    return presentation;
}

} // namespace corvane::app
