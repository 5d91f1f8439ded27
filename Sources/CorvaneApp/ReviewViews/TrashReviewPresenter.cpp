#include "CorvaneApp/ReviewViews/TrashReviewPresenter.hpp"

namespace corvane::app {

namespace {

std::string itemCountText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

} // namespace

TrashReviewPresentation TrashReviewPresenter::present(const TrashReviewInput& input) {
    TrashReviewPresentation p;
    p.presented = input.preparing || input.review != nullptr;
    if (!p.presented) return p;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    p.title = "Review Trash";
    p.subtitle = "Items in the Trash are still on disk. Emptying deletes them for good; items Corvane cannot read or "
                 "remove stay where they are.";
    p.closeTitle = "Close";
    p.emptyTitle = "Empty Trash";
    p.emptyAccessibilityHint = "Asks for a confirmation before deleting the Trash's items permanently.";
    p.message = input.message;
    if (!input.review) {
        p.measuring = true;
        p.message = "Measuring the Trash\u2026";
        return p;
    }
    const TrashReview& review = *input.review;
    const auto oldest = review.oldestItemDate();
    p.stats = {{"Items", std::to_string(review.itemCount())},
               {"Size", formatters.fileSize(review.sizeBytes())},
               {"Oldest", oldest ? formatters.dateOnly(*oldest) : std::string("\u2014")}};
    for (const auto& bin : review.bins) {
        TrashReviewBinRow row;
        row.name = bin.candidate.displayName;
        row.path = bin.candidate.path.value_or("");
        row.detail = itemCountText(bin.itemCount) + " \u00b7 " + formatters.fileSize(bin.candidate.sizeBytes);
        if (bin.oldestItemDate) row.detail += " \u00b7 oldest " + formatters.dateOnly(*bin.oldestItemDate);
        if (const auto blocked = bin.candidate.metadata.find("blockedItemCount"); blocked != bin.candidate.metadata.end()) {
            row.note = blocked->second + " item(s) Corvane cannot read or remove stay in this Trash folder.";
        }
        p.bins.push_back(std::move(row));
    }
    if (review.bins.empty()) p.emptyNote = "The Trash is empty.";
    p.emptyEnabled = review.itemCount() > 0 && !input.isExecutingActions;
    p.confirming = input.confirming && p.emptyEnabled;
    p.confirmTitle = "Empty the Trash permanently?";
    p.confirmMessage = itemCountText(review.itemCount()) + " (" + formatters.fileSize(review.sizeBytes()) +
                       ") will be deleted for good. This cannot be undone.";
    p.confirmButtonTitle = "Empty Trash";
    return p;
}

} // namespace corvane::app
