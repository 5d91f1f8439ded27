#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane::app {

std::string reviewCountNoun(std::int64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

namespace {

std::string panelCount(std::size_t count) { return std::to_string(count); }

std::string panelNextActionSummary(const ResultsIndex& index, const std::string& scopeName) {
    const auto s = static_cast<std::int64_t>(index.safe.size());
    const auto b = static_cast<std::int64_t>(index.batchReview.size());
    const auto r = static_cast<std::int64_t>(index.rowReview.size());
    const auto w = static_cast<std::int64_t>(index.workflow.size());
    if (s != 0 || b != 0 || r != 0 || w != 0) {
        return reviewCountNoun(s, "safe cleanup item", "safe cleanup items") + ", " +
               reviewCountNoun(b, "batch-review cleanup item", "batch-review cleanup items") + ", " +
               reviewCountNoun(r, "row-review item", "row-review items") + ", " +
               reviewCountNoun(w, "guided workflow item", "guided workflow items") + ".";
    }
    if (!index.blocked.empty()) return scopeName + " has blocked items that need permissions or policy changes.";
    return scopeName + " has no cleanup actions in this scan.";
}

} // namespace

std::string ResultsActionPanelPresenter::safeRunLabel(const std::string& scopeName) {
    return asciiLowercased(scopeName) + " cleanup action(s)";
}

ResultsActionPanelPresentation ResultsActionPanelPresenter::present(const ResultsActionPanelInput& input) {
    const auto& index = input.index;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    const std::string safeSize = formatters.fileSize(index.safeBytes);
    const std::string batchSize = formatters.fileSize(index.batchReviewBytes);
    const std::string reviewSize = formatters.fileSize(index.reviewBytes);
    const bool busy = input.isScanning || input.isExecutingActions;

    ResultsActionPanelPresentation p;
    p.eyebrow = "Next actions";
    p.nextActionSummary = panelNextActionSummary(index, input.scopeName);
    p.message = input.actionExecutionMessage;

    p.safeButton.title = "Clean safe items";
    p.safeButton.symbol = "sparkles";
    p.safeButton.tone = "brand";
    p.safeButton.enabled = !index.safe.empty() && !busy;
    p.safeButton.accessibilityLabel = "Clean safe " + input.scopeName + " items";
    p.safeButton.accessibilityValue = panelCount(index.safe.size()) + " items, " + safeSize;
    p.safeButton.accessibilityHint = "Moves only auto-selected safe cleanup candidates through the cleanup executor.";

    p.batchButton.title = "Review & clean batch";
    p.batchButton.symbol = "checklist";
    p.batchButton.tone = "energy";
    p.batchButton.enabled = !index.batchReview.empty() && !busy;
    p.batchButton.accessibilityLabel = "Review and clean " + input.scopeName + " batch";
    p.batchButton.accessibilityValue = panelCount(index.batchReview.size()) + " items, " + batchSize;
    p.batchButton.accessibilityHint = "Opens one confirmation flow for batch-safe review candidates.";

    const auto stat = [](std::string label, std::string value, std::string detail, std::string tone) {
        std::string spoken = value + ", " + detail;
        return ResultsActionStat{std::move(label), std::move(value), std::move(detail), std::move(tone),
                                 std::move(spoken)};
    };
    p.stats = {
        stat("Safe", panelCount(index.safe.size()), safeSize, "brand"),
        stat("Batch", panelCount(index.batchReview.size()), batchSize, "energy"),
        // Every finding to review, as the module's header counts them; the summary says how many
        // of them the batch takes.
        stat("Review", panelCount(index.reviewCount()), reviewSize, "neutral"),
        stat("Workflow", panelCount(index.workflow.size()), "guided", "neutral"),
        stat("Blocked", panelCount(index.blocked.size()), "permissions", index.blocked.empty() ? "neutral" : "danger"),
    };

    p.accessibilityLabel = input.scopeName + " cleanup actions";
    p.accessibilityValue = p.nextActionSummary + ", Safe " + panelCount(index.safe.size()) + ", " + safeSize +
                           ", Batch review " + panelCount(index.batchReview.size()) + ", " + batchSize +
                           ", Row review " + panelCount(index.rowReview.size()) + ", Guided workflow " +
                           panelCount(index.workflow.size()) + ", Blocked " + panelCount(index.blocked.size());
    return p;
}

} // namespace corvane::app
