#pragma once

// The results list: the grouped overview of result cards with its pager, the column header, one
// page of candidate rows with their actions, and the footer that explains the paging. Everything is
// read from the list's index; only the visible cards and rows are worked out, so a page costs the
// same for 30 findings as for 100,000.
//
// The two counters (cards and rows shown) are the view's own state: the view starts them at 8 and
// 30, passes them in, and stores the `next…` values a press of "Show more groups" or "Show next"
// gives. Counters are clamped on every use, so a shorter list after a clean needs no reset.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentation.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

// The kind of a row's primary button.
enum class ResultPrimaryAction { confirm, workflow, reveal, blocked };
// The view-model operation a row's primary button runs.
// openSimilarImageCompare: the compare sheet of the row's group (the row's workflow when its group
// has no second image).
enum class ResultRowOperation { requestManualTrash, openCandidateWorkflow, revealCandidateInFinder, openSimilarImageCompare };

// One card of the grouped overview.
struct ResultGroupTilePresentation {
    std::string id;
    std::string module; // raw value, for the module's icon tile
    std::string title;
    std::string detail;
    std::string pillLabel;
    std::string pillTone;
    std::string itemsText;
    std::string sizeText;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const ResultGroupTilePresentation&) const = default;
};

struct ResultRowPresentation {
    std::string id;
    std::string name;
    std::string detail;
    std::string module; // raw value
    std::string moduleTitle;
    std::string safetyLabel;
    std::string safetyTone;
    std::string sizeText;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool revealShown = false;
    std::string revealAccessibilityLabel;
    bool compareShown = false;
    bool compareEnabled = false;
    std::string compareAccessibilityLabel;
    ResultPrimaryAction primaryKind = ResultPrimaryAction::confirm;
    ResultRowOperation primaryOperation = ResultRowOperation::requestManualTrash;
    ReviewButton primary;
    bool dividerAfter = false;

    bool operator==(const ResultRowPresentation&) const = default;
};

struct ResultsListPresentation {
    std::string accessibilityLabel;
    std::string accessibilityValue;

    // Grouped overview.
    bool overviewShown = false;
    std::string overviewEyebrow;
    std::string overviewLine;
    std::string totalSize;
    std::vector<ResultGroupTilePresentation> tiles;
    bool groupPagerShown = false;
    std::string groupDisplaySummary;
    bool showMoreGroupsShown = false;
    std::string showMoreGroupsAccessibilityValue;
    bool groupedSummaryPillShown = false;
    int nextVisibleGroupCount = 0;

    // Column header: Item, Module, Safety, Size, Action.
    std::vector<std::string> columns;

    std::vector<ResultRowPresentation> rows;

    // Footer.
    bool footerShown = false;
    std::string rowDisplaySummary;
    bool showNextShown = false;
    std::string showNextTitle;
    std::string showNextAccessibilityValue;
    bool useGroupsPillShown = false;
    int nextVisibleRowCount = 0;

    bool operator==(const ResultsListPresentation&) const = default;
};

struct ResultsListInput {
    const ResultsIndex& index;
    int visibleRowCount = 30;
    int visibleGroupCount = 8;
    int maxRows = 30;
    bool isScanning = false;
    bool isExecutingActions = false;
    bool isPreparingSimilarImageCompare = false;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

class ResultsListPresenter {
public:
    static constexpr int maxVisibleRows = 240;
    static constexpr int maxVisibleGroups = 48;

    static ResultsListPresentation present(const ResultsListInput& input);

    static ResultPrimaryAction primaryAction(const ScanCandidate& candidate, VellScanSelectionDisposition disposition);
    // What pressing the primary button runs. A reveal-only finding without a path but with a
    // "managementAction" opens its workflow (the key that routes it), since revealing needs a path.
    static ResultRowOperation primaryOperation(const ScanCandidate& candidate, VellScanSelectionDisposition disposition);
    // Whether the primary button is enabled (the view model's busy flags aside).
    static bool primaryActionAllowed(const ScanCandidate& candidate, VellScanSelectionDisposition disposition);
    // The line under a row's name; under the freedesktop layout a swap finding's signal is in words
    // ("Swap writes are elevated · 2 MB/hr · …"), never its code.
    static std::string detailText(const ScanCandidate& candidate, const LocaleFormatters& formatters,
                                  HomeLayoutKind layout = HomeLayoutKind::macOS);
    // `partial`: a finding of the card was measured only in part, so its total is shown as such.
    static ResultGroupTilePresentation groupTile(const ScanResultGroup& group, const LocaleFormatters& formatters,
                                                 bool partial = false);
};

std::string_view toString(ResultRowOperation operation);
std::string_view toString(ResultPrimaryAction action);

} // namespace corvane::app
