/*
 * Turns a results index and a few view values into the texts, tones, buttons and paging state of
 * the results list. present() first draws the group cards through groupTile, then the rows, then
 * the footer. A row's button starts from the index's disposition: primaryAction picks the kind,
 * and the wording, tone and operation follow from that kind, while primaryActionAllowed and the
 * busy flags decide whether it can be pressed. Nothing is kept between calls: the visible counts
 * come in with the input, and the counts for a next page go out with the result.
 */
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"

#include <algorithm>
#include <charconv>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Monitoring/SwapWriteSignalText.hpp"

namespace corvane::app {

namespace {

// The spaces belong to the separator, so the detail lines join their parts with it directly.
constexpr const char* listDot = " \u00B7 ";

// Plain digits with no grouping marks: only sizes go through the locale's formatters.
std::string listCount(std::int64_t count) { return std::to_string(count); }

// "3 items" with the plain "s" rule of the list's counts.
std::string listCounted(std::int64_t count, const char* noun) {
    // Only exactly 1 is singular, so an empty list reads "0 items".
    return listCount(count) + " " + noun + (count == 1 ? "" : "s");
}

// The words of a row's safety pill. The return after the switch is reached only by a value outside
// the enumerators.
std::string listSafetyLabel(SafetyClassification safety) {
    switch (safety) {
    case SafetyClassification::safeDefault: return "Safe";
    case SafetyClassification::safeWithAppClosed: return "Close app";
    case SafetyClassification::reviewRecommended: return "Review";
    case SafetyClassification::highRisk: return "High risk";
    case SafetyClassification::blocked: return "Blocked";
    }
    return "Review";
}

// The close-app and review classes share one tone, so only their labels tell them apart.
std::string listSafetyTone(SafetyClassification safety) {
    switch (safety) {
    case SafetyClassification::safeDefault: return "brand";
    case SafetyClassification::safeWithAppClosed:
    case SafetyClassification::reviewRecommended: return "energy";
    case SafetyClassification::highRisk: return "danger";
    case SafetyClassification::blocked: return "neutral";
    }
    return "neutral";
}

// Null means the key is absent; a key with an empty value gives a pointer to that empty text, so
// the callers' fallbacks do not replace it. The pointer refers into the candidate's own metadata
// and must not outlive it.
const std::string* listMetadata(const ScanCandidate& candidate, const char* key) {
    const auto found = candidate.metadata.find(key);
    return found == candidate.metadata.end() ? nullptr : &found->second;
}

std::string listHyphensAsSpaces(std::string text) {
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

// A signed 64-bit decimal integer taking the whole text (a leading "+" allowed); else 0.
std::int64_t listDecimal(const std::string* text) {
    if (!text || text->empty()) return 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over by hand.
    if (*begin == '+') ++begin;
    // A lone "+" leaves nothing to parse, and "+-5" would otherwise be read as -5 once its plus is
    // gone.
    if (begin == end || (*begin == '-' && text->front() == '+')) return 0;
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Overflow sets the error, and trailing text leaves stop short of the end: "+250" gives 250,
    // "250 MB" gives 0. Callers cannot tell a bad value from a real zero.
    return error == std::errc() && stop == end ? value : 0;
}

// The members point at string literals, so a spec can be returned by value and owns nothing.
struct ListPrimarySpec {
    const char* title;
    const char* icon;
    const char* hint;
};

// The wording of a row's button for a kind that primaryAction has already chosen. Within a kind
// the first match wins, so the order of the tests matters.
ListPrimarySpec listPrimarySpec(const ScanCandidate& candidate, ResultPrimaryAction kind, HomeLayoutKind layout) {
    static constexpr const char* workflowHint = "Opens the guided workflow for this item.";
    switch (kind) {
    case ResultPrimaryAction::confirm:
        // Behavior is tested ahead of safety: a quarantine item classed safeDefault reads
        // "Quarantine", not "Clean".
        if (candidate.behavior == RemovalBehavior::quarantine) {
            return {"Quarantine", "lock.doc", "Opens a confirmation before quarantining this item."};
        }
        if (candidate.safety == SafetyClassification::safeDefault) {
            return {"Clean", "trash", "Moves this safe cleanup item to Trash."};
        }
        return {"Review cleanup", "trash", "Opens a confirmation before moving this item to Trash."};
    case ResultPrimaryAction::workflow:
        // The two behaviors that lead to a system settings page come before the candidate's kind,
        // so a trash candidate reads "Review Trash" only when its behavior is neither of them.
        if (candidate.behavior == RemovalBehavior::revokePermission) return {"Open Settings", "arrow.right.circle", workflowHint};
        if (candidate.behavior == RemovalBehavior::disable) {
            return {layout == HomeLayoutKind::freedesktop ? "Open Startup Items" : "Open Login Items", "arrow.right.circle",
                    workflowHint};
        }
        if (candidate.kind == CandidateKind::trash) return {"Review Trash", "arrow.right.circle", workflowHint};
        return {"Guided review", "arrow.right.circle", workflowHint};
    case ResultPrimaryAction::reveal: return {"Reveal", "folder", "Reveals the item location for manual review."};
    case ResultPrimaryAction::blocked:
        if (candidate.safety == SafetyClassification::highRisk) {
            return {"High risk", "lock", "This item is high risk and requires a guided review before any action."};
        }
        return {"Blocked", "lock", "Corvane cannot act on this item until permissions or safety policy allow it."};
    }
    return {"Blocked", "lock", ""};
}

// Tests in the same order as the confirm case of listPrimarySpec, so title and tone agree:
// "Quarantine" is danger, "Clean" is brand, "Review cleanup" is energy. Change the two together.
std::string listButtonTone(const ScanCandidate& candidate, ResultPrimaryAction kind) {
    if (kind != ResultPrimaryAction::confirm) return "brand";
    if (candidate.behavior == RemovalBehavior::quarantine) return "danger";
    return candidate.safety == SafetyClassification::safeDefault ? "brand" : "energy";
}

// The disposition decides and safety only refines needsReview: a safeWithAppClosed group reads
// "Close app" when it needs review, but "Safe" when it is auto-selected.
std::string listDispositionLabel(const ScanResultGroup& group) {
    switch (group.disposition) {
    case VellScanSelectionDisposition::autoSelected: return "Safe";
    case VellScanSelectionDisposition::needsReview:
        return group.safety == SafetyClassification::safeWithAppClosed ? "Close app" : "Confirm";
    case VellScanSelectionDisposition::manualWorkflow: return "Workflow";
    case VellScanSelectionDisposition::blocked: return "Blocked";
    }
    return "Confirm";
}

// Not the scale of listSafetyTone: a blocked disposition is "danger" on a card, while a blocked
// safety class is "neutral" on a row.
std::string listDispositionTone(VellScanSelectionDisposition disposition) {
    switch (disposition) {
    case VellScanSelectionDisposition::autoSelected: return "brand";
    case VellScanSelectionDisposition::needsReview: return "energy";
    case VellScanSelectionDisposition::manualWorkflow: return "soft";
    case VellScanSelectionDisposition::blocked: return "danger";
    }
    return "soft";
}

} // namespace

// The text is the enumerator's own spelling, and the view refers to a literal, so it stays valid
// after the call. Renaming a text here changes what any reader comparing it sees.
std::string_view toString(ResultRowOperation operation) {
    switch (operation) {
    case ResultRowOperation::requestManualTrash: return "requestManualTrash";
    case ResultRowOperation::openCandidateWorkflow: return "openCandidateWorkflow";
    case ResultRowOperation::revealCandidateInFinder: return "revealCandidateInFinder";
    case ResultRowOperation::openSimilarImageCompare: return "openSimilarImageCompare";
    }
    return "";
}

std::string_view toString(ResultPrimaryAction action) {
    switch (action) {
    case ResultPrimaryAction::confirm: return "confirm";
    case ResultPrimaryAction::workflow: return "workflow";
    case ResultPrimaryAction::reveal: return "reveal";
    case ResultPrimaryAction::blocked: return "blocked";
    }
    return "";
}

// The disposition settles the kind; the candidate's behavior counts only for manual workflows,
// where revealOnly becomes a reveal. A value outside the enumerators falls to blocked, the kind
// that offers no action.
ResultPrimaryAction ResultsListPresenter::primaryAction(const ScanCandidate& candidate,
                                                        VellScanSelectionDisposition disposition) {
    switch (disposition) {
    case VellScanSelectionDisposition::autoSelected:
    case VellScanSelectionDisposition::needsReview: return ResultPrimaryAction::confirm;
    case VellScanSelectionDisposition::manualWorkflow:
        return candidate.behavior == RemovalBehavior::revealOnly ? ResultPrimaryAction::reveal
                                                                 : ResultPrimaryAction::workflow;
    case VellScanSelectionDisposition::blocked: return ResultPrimaryAction::blocked;
    }
    return ResultPrimaryAction::blocked;
}

// Maps the kind from primaryAction to the operation a press asks for. It does not say whether the
// press is allowed; primaryActionAllowed answers that separately, and a view needs both.
ResultRowOperation ResultsListPresenter::primaryOperation(const ScanCandidate& candidate,
                                                          VellScanSelectionDisposition disposition) {
    switch (primaryAction(candidate, disposition)) {
    case ResultPrimaryAction::confirm: return ResultRowOperation::requestManualTrash;
    case ResultPrimaryAction::reveal:
        // Without a path there is no location to reveal, so an item that names a managementAction
        // opens its workflow instead.
        if (!candidate.path && candidate.metadata.count("managementAction") != 0) {
            return ResultRowOperation::openCandidateWorkflow;
        }
        return ResultRowOperation::revealCandidateInFinder;
    case ResultPrimaryAction::workflow:
        // A similar image's guided review is the comparison of its group.
        if (candidate.kind == CandidateKind::similarImage) return ResultRowOperation::openSimilarImageCompare;
        return ResultRowOperation::openCandidateWorkflow;
    // A blocked row still carries an operation, but primaryActionAllowed refuses the blocked
    // disposition, so its button stays disabled.
    case ResultPrimaryAction::blocked: return ResultRowOperation::openCandidateWorkflow;
    }
    return ResultRowOperation::openCandidateWorkflow;
}

// Besides blocked items, this refuses a revealOnly candidate with neither a path nor a
// managementAction entry, since it has nowhere to lead. Either one is enough to allow the press,
// matching the choice primaryOperation makes for a reveal.
bool ResultsListPresenter::primaryActionAllowed(const ScanCandidate& candidate, VellScanSelectionDisposition disposition) {
    if (disposition == VellScanSelectionDisposition::blocked) return false;
    return !(candidate.behavior == RemovalBehavior::revealOnly && !candidate.path &&
             candidate.metadata.count("managementAction") == 0);
}

// The module picks the layout of the line, and a missing metadata key falls back part by part, so
// the separators keep their places. A memory-pressure finding with workloadKind "model-server",
// physicalMemoryPercent "12" and no recommendedControl reads "model server · 12% RAM · " followed
// by its reason.
std::string ResultsListPresenter::detailText(const ScanCandidate& candidate, const LocaleFormatters& formatters,
                                             HomeLayoutKind layout) {
    if (candidate.module == CorvaneModule::siliconHealth) {
        if (candidate.kind == CandidateKind::memoryPressure) {
            const auto* workload = listMetadata(candidate, "workloadKind");
            const auto* percent = listMetadata(candidate, "physicalMemoryPercent");
            const auto* control = listMetadata(candidate, "recommendedControl");
            return (workload ? listHyphensAsSpaces(*workload) : std::string("process")) + listDot +
                   (percent ? *percent : std::string("0")) + "% RAM" + listDot + (control ? *control : candidate.reason);
        }
        const auto* signal = listMetadata(candidate, "writeCycleSignal");
        const auto* advice = listMetadata(candidate, "recommendation");
        // A missing or malformed rate becomes 0, and the line then leaves the rate out instead of
        // showing a zero.
        const std::int64_t rate = listDecimal(listMetadata(candidate, "swapWriteBytesPerHour"));
        std::string text = signal ? *signal : std::string("monitor");
        // On this layout the raw signal, and the "monitor" fallback with it, is replaced by the
        // wording of swapWriteSignalWords.
        if (layout == HomeLayoutKind::freedesktop) text = swapWriteSignalWords(signal ? *signal : "");
        if (rate > 0) text += listDot + formatters.fileSize(rate) + "/hr";
        return text + listDot + (advice ? *advice : candidate.reason);
    }
    if (candidate.module == CorvaneModule::localAI) {
        const auto* provider = listMetadata(candidate, "provider");
        const auto* category = listMetadata(candidate, "artifactCategory");
        const auto* policy = listMetadata(candidate, "selectionPolicy");
        // The last part falls back to the row's safety label, so the line ends with a policy or a
        // safety class.
        return (provider ? *provider : std::string(title(CorvaneModule::localAI))) + listDot +
               (category ? listHyphensAsSpaces(*category) : std::string(title(candidate.kind))) + listDot +
               (policy ? listHyphensAsSpaces(*policy) : listSafetyLabel(candidate.safety));
    }
    return candidate.path ? *candidate.path : candidate.reason;
}

// Whether the size is partial comes from the caller, because the index keeps that in
// partialGroupIDs and not in the group.
ResultGroupTilePresentation ResultsListPresenter::groupTile(const ScanResultGroup& group,
                                                            const LocaleFormatters& formatters, bool partial) {
    ResultGroupTilePresentation tile;
    tile.id = group.id;
    tile.module = std::string(toString(group.module));
    tile.title = group.title;
    tile.detail = group.detail;
    tile.pillLabel = listDispositionLabel(group);
    tile.pillTone = listDispositionTone(group.disposition);
    tile.itemsText = listCount(group.count);
    // A card of storage-map nodes is a map of the disk: it has no size to add to the others.
    const bool map = group.kind == CandidateKind::storageNode;
    // The conditional covers the whole sum, so a storage-map card gets neither a size nor a stray
    // "+".
    tile.sizeText = map ? std::string() : formatters.fileSize(group.totalBytes) + (partial ? "+" : "");
    tile.accessibilityLabel = group.title;
    const std::string spokenSize =
        map ? std::string() : (partial ? "at least " : "") + formatters.fileSize(group.totalBytes);
    // The spoken form says "at least" where the tile shows "+": three items read "3 items, at
    // least 2 GB, Safe" for a partial size of 2 GB, and "3 items, Workflow" for a storage-map
    // card, with no empty part between the commas.
    tile.accessibilityValue =
        listCounted(group.count, "item") + (spokenSize.empty() ? "" : ", " + spokenSize) + ", " + tile.pillLabel;
    tile.accessibilityHint = group.detail;
    return tile;
}

// Builds the whole list in one pass over the visible groups and rows; the index is only read. The
// cost follows the visible counts, not the length of the list, because totals, groups and
// dispositions are already worked out.
ResultsListPresentation ResultsListPresenter::present(const ResultsListInput& input) {
    const auto& index = input.index;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    const PlatformTerms terms(input.layout);
    const std::string finder(terms[PlatformTerm::finder]);
    const auto count = static_cast<std::int64_t>(index.size());
    const auto groupCount = static_cast<std::int64_t>(index.groups.size());
    // A total that counts a partial size is partial too, as its rows and cards say.
    const std::string totalSize = formatters.fileSize(index.totalBytes) + (index.totalIsPartial ? "+" : "");
    const std::string spokenTotal = (index.totalIsPartial ? "at least " : "") + formatters.fileSize(index.totalBytes);

    ResultsListPresentation p;
    p.accessibilityLabel = "Scan results";
    p.accessibilityValue = listCounted(count, "item") + ", " + listCounted(groupCount, "group") + ", " + spokenTotal;

    // ---- Grouped overview
    const std::int64_t groupCounter = std::max(0, input.visibleGroupCount);
    // Bounded by the groups there are, by the cap and by the caller's counter, whose negative
    // values were raised to 0 above. The loop below can therefore index the groups directly.
    const std::int64_t visibleGroups = std::min(groupCount, std::min<std::int64_t>(maxVisibleGroups, groupCounter));
    // Ten findings or fewer in a single group get no overview, since one card would only repeat
    // the rows.
    p.overviewShown = count > 10 || groupCount >= 2;
    p.overviewEyebrow = "Review groups";
    p.overviewLine = listCounted(groupCount, "group") + " from " + listCounted(count, "item");
    p.totalSize = totalSize;
    if (p.overviewShown) {
        p.tiles.reserve(static_cast<std::size_t>(visibleGroups));
        for (std::int64_t i = 0; i < visibleGroups; ++i) {
            const auto& group = index.groups[static_cast<std::size_t>(i)];
            // The index files partial findings under scanResultGroupingKey, so this lookup relies
            // on a card's id being that same key.
            p.tiles.push_back(groupTile(group, formatters, index.partialGroupIDs.contains(group.id)));
        }
    }
    p.groupPagerShown = p.overviewShown && groupCount > 8;
    // Three cases in order: everything is visible, more can still be opened, or the cap is reached
    // with groups left over. With 20 groups, 8 visible and a cap above 8, the text is "+ 12 more
    // group(s)".
    if (visibleGroups >= groupCount) {
        p.groupDisplaySummary = "Showing all " + listCount(groupCount) + " group(s).";
    } else if (visibleGroups < maxVisibleGroups) {
        p.groupDisplaySummary = "+ " + listCount(groupCount - visibleGroups) + " more group(s)";
    } else {
        p.groupDisplaySummary =
            "Showing " + listCount(visibleGroups) + " group(s); smaller groups stay summarized to keep review responsive.";
    }
    p.showMoreGroupsShown = p.groupPagerShown && visibleGroups < groupCount && visibleGroups < maxVisibleGroups;
    p.showMoreGroupsAccessibilityValue =
        listCount(visibleGroups) + " of " + listCount(groupCount) + " currently visible";
    // Takes the place of the show-more button once the cap is reached with groups still hidden;
    // the two are never shown together.
    p.groupedSummaryPillShown = p.groupPagerShown && !p.showMoreGroupsShown && visibleGroups < groupCount;
    // One step is 8 groups, the same number above which the pager appears. With 20 groups and a
    // cap of at least 20, a counter of 8 leads to 16 and then to 20. The sum is made in 64 bits
    // and bounded before the cast, so a large counter cannot overflow it.
    p.nextVisibleGroupCount = static_cast<int>(
        std::min(groupCount, std::min<std::int64_t>(maxVisibleGroups, groupCounter + 8)));

    p.columns = {"Item", "Module", "Safety", "Size", "Action"};

    // ---- Rows
    const std::int64_t rowCounter = std::max(0, input.visibleRowCount);
    // Bounded by the cap but not by the list, unlike visibleRows: with 30 findings, a counter of
    // 50 and a cap of at least 50, this is 50 and visibleRows is 30. The footer compares this one
    // with the count; the loop must use the other.
    const std::int64_t shownRows = std::min<std::int64_t>(rowCounter, maxVisibleRows);
    const std::int64_t visibleRows = std::min(count, shownRows);
    const bool busy = input.isScanning || input.isExecutingActions;
    p.rows.reserve(static_cast<std::size_t>(visibleRows));
    for (std::int64_t i = 0; i < visibleRows; ++i) {
        const auto position = static_cast<std::size_t>(i);
        const auto& candidate = index.at(position);
        // Dispositions run parallel to the candidates, so one position serves both, and the
        // similar-image lookup below as well.
        const auto disposition = index.dispositions[position];
        ResultRowPresentation row;
        row.id = candidate.id;
        row.name = candidate.displayName;
        row.detail = detailText(candidate, formatters, input.layout);
        row.module = std::string(toString(candidate.module));
        row.moduleTitle = std::string(title(candidate.module));
        row.safetyLabel = listSafetyLabel(candidate.safety);
        row.safetyTone = listSafetyTone(candidate.safety);
        // A size measured only in part is never shown as if it were all of the item.
        const bool partial = sizeIsPartial(candidate);
        row.sizeText = formatters.fileSize(candidate.sizeBytes) + (partial ? "+" : "");
        row.accessibilityLabel = candidate.displayName;
        row.accessibilityValue = row.moduleTitle + ", " + row.safetyLabel + ", " +
                                 (partial ? "at least " + formatters.fileSize(candidate.sizeBytes) : row.sizeText);
        // The kind is worked out once and feeds the title, symbol, style, tone and hint, so these
        // cannot disagree within a row.
        row.primaryKind = primaryAction(candidate, disposition);
        row.primaryOperation = primaryOperation(candidate, disposition);
        const auto spec = listPrimarySpec(candidate, row.primaryKind, input.layout);
        row.primary.title = spec.title;
        row.primary.symbol = spec.icon;
        row.primary.style = row.primaryKind == ResultPrimaryAction::confirm ? "primary" : "ghost";
        row.primary.tone = listButtonTone(candidate, row.primaryKind);
        // A scan or a running action disables the primary button of every row; the compare button
        // follows its own flag instead.
        row.primary.enabled = !busy && primaryActionAllowed(candidate, disposition);
        row.primary.accessibilityLabel = std::string(spec.title) + " " + candidate.displayName;
        row.primary.accessibilityHint = spec.hint;
        // Left out when the primary button already reveals the item, and when there is no path to
        // reveal.
        row.revealShown = candidate.path.has_value() && row.primaryKind != ResultPrimaryAction::reveal;
        row.revealAccessibilityLabel = "Reveal " + candidate.displayName + " in " + finder;
        row.compareShown = index.similarImageComparable(position);
        row.compareEnabled = !input.isPreparingSimilarImageCompare;
        row.compareAccessibilityLabel = "Compare similar images for " + candidate.displayName;
        // Compares with the visible rows, not the whole list, so the last row drawn has no divider
        // under it.
        row.dividerAfter = i + 1 < visibleRows;
        p.rows.push_back(std::move(row));
    }

    // ---- Footer
    const int maxRows = std::max(0, input.maxRows);
    // maxRows serves both as the length beyond which a footer appears and as the page size of the
    // next step.
    p.footerShown = count > maxRows;
    // The same three cases as for the groups. In the last one shownRows equals maxVisibleRows, so
    // the count left over is taken from the cap.
    if (shownRows >= count) {
        p.rowDisplaySummary = "Showing all " + listCounted(count, "item") + ".";
    } else if (shownRows < maxVisibleRows) {
        p.rowDisplaySummary = "Showing " + listCount(shownRows) + " of " + listCount(count) +
                              " items; remaining items are summarized in the groups above.";
    } else {
        p.rowDisplaySummary = "Showing " + listCount(maxVisibleRows) + " items; " + listCount(count - maxVisibleRows) +
                              " more stay summarized in the groups above to keep the app responsive.";
    }
    p.showNextShown = p.footerShown && shownRows < maxVisibleRows && shownRows < count;
    // The last page names only what is left: 30 findings with 25 visible and a page of 25 give
    // "Show next 5".
    p.showNextTitle = "Show next " + listCount(std::min<std::int64_t>(count - visibleRows, maxRows));
    p.showNextAccessibilityValue = listCount(visibleRows) + " of " + listCount(count) + " currently visible";
    // Shown once the row cap, not the end of the list, is what stops further paging.
    p.useGroupsPillShown = p.footerShown && !p.showNextShown && visibleRows < count;
    p.nextVisibleRowCount =
        static_cast<int>(std::min(count, std::min<std::int64_t>(maxVisibleRows, rowCounter + maxRows)));
    return p;
}

} // namespace corvane::app
