/*
 * Turns the shred queue, the run's progress and the pass plan into the texts, colours and flags
 * the page displays. One walk over the queue builds the rows and adds up the totals, and those
 * totals then decide the titles, the shred button and the alert. Each row takes its path-and-size
 * line from a text cache, which the caller can pass in so that it outlives a single call. The
 * fixed texts are separate: they sit in static tables chosen by home layout and do not depend on
 * the queue.
 */
#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"

namespace corvane::app {

namespace {

std::string shredderCount(long long value) { return std::to_string(value); }


// A path ending in a separator has an empty filename, so the whole path is used instead:
// "/a/b.txt" gives "b.txt", while "/a/" stays "/a/". A row or progress line therefore has a name
// for any non-empty path.
std::string shredderFileName(const std::filesystem::path& url) {
    const auto name = url.filename().string();
    return name.empty() ? url.string() : name;
}

} // namespace

// The item's id is the only key. Once a line is stored, a different home, path or size passed
// under the same id has no effect until clear() is called. The returned reference survives later
// insertions, since unordered_map does not move its elements, but it ends with clear() or with
// this object.
const std::string& ShredderRowTexts::detail(const ShredQueue::QueueItem& item, const std::filesystem::path& home) {
    auto found = details_.find(item.id);
    if (found == details_.end()) {
        found = details_.emplace(item.id, ShredQueue::displayPath(item.url, home) + " \u00b7 " + formatters_.fileSize(item.sizeBytes)).first;
    }
    return found->second;
}

// Both tables are built on first use and live until the program ends, so callers may keep the
// returned reference.
const std::vector<std::pair<std::string, std::string>>& ShredderPresenter::fixedTexts(HomeLayoutKind layout) {
    static const std::vector<std::pair<std::string, std::string>> texts{
        {"pageEyebrow", "Care surface"},
        {"pageTitle", std::string(title(CorvaneModule::shredder))},
        {"pageSummary", std::string(heroHeadline(CorvaneModule::shredder))},
        {"editionEyebrow", "Edition"},
        {"editionTitle", "Shredder"},
        {"explanationTitle", "Shredder is not available in the Mac App Store edition"},
        {"explanationBody",
         "Shredding overwrites files permanently before removing them. App Sandbox rules forbid the permanent, "
         "bypass-the-Trash filesystem writes this requires, so the Shredder ships only in the Direct edition of "
         "Corvane, which is signed and notarized outside the Mac App Store. In this edition, use Move to Trash from "
         "any care surface instead \u2014 it is recoverable and sandbox-safe."},
        {"explanationAccessibilityLabel", "Shredder unavailable in the Mac App Store edition"},
        {"explanationAccessibilityValue",
         "Shredding requires permanent filesystem writes that the App Sandbox forbids. Available in the Direct edition only."},
        {"heroAccessibilityLabel", "Shredder"},
        {"heroAccessibilityHint",
         "Shredding overwrites files permanently before removal. Each file needs an explicit confirm; there is no "
         "Trash and no undo."},
        {"queuedAccessibilityLabel", "Queued files"},
        {"permanenceTitle", "Shredding is permanent \u2014 no Trash, no undo"},
        {"permanenceAccessibilityLabel", "Warning: shredding is permanent"},
        {"permanenceAccessibilityValue", "Confirmed files are overwritten, truncated, and unlinked with no Trash and no undo."},
        {"permanenceAccessibilityHint", "Confirm each file individually; nothing runs without its own confirmation."},
        {"limitsTitle", "Honest limits: snapshots and SSD wear-leveling"},
        {"limitsAccessibilityLabel", "Honest limits of shredding on APFS snapshots and SSDs"},
        {"limitsAccessibilityValue", std::string(ShredderExecutor::recoverabilityCaveat)},
        {"passPlanEyebrow", "Overwrite plan"},
        {"passPlanTitle", "Passes before removal"},
        {"passPlanPickerTitle", "Overwrite passes"},
        {"passPlanSingle", "1 pass \u2014 random"},
        {"passPlanThree", "3 passes \u2014 0x55, 0xAA, random"},
        {"passPlanAccessibilityLabel", "Overwrite pass count"},
        {"passPlanAccessibilityHint",
         "More passes cost more time and SSD wear without a proven recovery benefit. One pass is the fastest honest "
         "default; each extra pass multiplies write wear without measurably lowering recovery risk."},
        {"addEyebrow", "Queue"},
        {"addTitle", "Add files to shred"},
        {"addButton", "Add Files\u2026"},
        {"addAccessibilityLabel", "Add files to the shred queue"},
        {"addAccessibilityHint", "Opens a file picker. Only regular files can be shredded; folders are refused."},
        {"addHelper", "or drag files onto the zone"},
        {"queueMessageAccessibilityLabel", "Queue message"},
        {"pickerPrompt", "Add to Shredder"},
        {"pickerMessage", "Choose files to shred. Folders cannot be shredded; only regular files."},
        {"dropAccessibilityLabel", "File drop zone"},
        {"dropAccessibilityHint",
         "Drop files to add them to the shred queue. Each file still requires an explicit confirm before shredding."},
        {"queueEyebrow", "Review"},
        {"emptyTitle", "Nothing queued yet"},
        {"emptyDetail",
         "Add files with the picker or drag-and-drop. Each row needs an explicit Confirm before the Shred button "
         "becomes active, so nothing is destroyed by accident."},
        {"overallAccessibilityLabel", "Overall shred progress"},
        {"shredAccessibilityLabel", "Shred confirmed files"},
        {"shredAccessibilityHint", "Permanently overwrites and removes every confirmed file. This cannot be undone."},
        {"confirmedSizeAccessibilityLabel", "Total size of confirmed files"},
        {"clearQueue", "Clear Queue"},
        {"clearQueueAccessibilityLabel", "Clear the shred queue"},
        {"alertConfirm", "Shred Permanently"},
        {"alertCancel", "Keep Files"},
        {"completionEyebrow", "Result"},
        {"completionTitle", "Completion summary"},
        {"completionAccessibilityLabel", "Shred completion summary"},
    };
    // Any layout other than freedesktop gets the base table unchanged.
    if (layout != HomeLayoutKind::freedesktop) return texts;
    // Copies the base table and swaps two values in place, so both tables keep the same keys in
    // the same order. A text added to the base table reaches the freedesktop one without further
    // work.
    static const std::vector<std::pair<std::string, std::string>> desktopTexts = [] {
        auto desktop = texts;
        for (auto& [key, value] : desktop) {
            // Entries are matched by key text. If the key were renamed only in the base table,
            // nothing would match and the APFS wording would silently remain.
            if (key == "limitsAccessibilityLabel") value = "Honest limits of shredding on file-system snapshots and SSDs";
            if (key == "limitsAccessibilityValue") value = std::string(ShredderExecutor::desktopRecoverabilityCaveat);
        }
        return desktop;
    }();
    return desktopTexts;
}

// Rounds to a whole number: 0.125 gives 12.5 and so 13, and -0.125 gives -13. The finite test must
// come first, because clamping does not remove NaN and converting NaN to an integer is undefined.
// The result is not limited to 0...100, so a fraction of 1.5 reads 150.
long long ShredderPresenter::percent(double fraction) {
    if (!std::isfinite(fraction)) return 0;
    // Clamped before the conversion, so no value can overflow it.
    return static_cast<long long>(std::round(std::clamp(fraction, -1e6, 1e6) * 100));
}

double ShredderPresenter::fillWidth(double fraction, double width) {
    // Written as !(width >= 0) so that a NaN width is caught together with negative ones.
    if (!std::isfinite(fraction) || fraction <= 0 || !(width >= 0)) return 0;
    if (fraction >= 1) return std::max(width, 4.0);
    return std::max(fraction * width, 4.0);
}

// Works in two steps: the switch on the status picks a look and fills in the control and bar
// texts, then the look's symbol, tone and pill are copied into the row. Fields a status does not
// mention keep their defaults from ShredderRow.
ShredderRow ShredderPresenter::row(const ShredQueue::QueueItem& item, bool isRunning, const std::filesystem::path& home,
                                   ShredderRowTexts& sizes) {
    // The look of each state: symbol, tone (symbol and note), pill text and pill tone.
    struct Look {
        const char* symbol;
        ShredderColor tone;
        const char* pill;
        const char* pillTone;
    };
    static const Look needsConfirm{"doc", {"ink", "tertiary"}, "Needs confirm", "neutral"};
    static const Look confirmed{"doc", {"palette", "danger"}, "Confirmed", "danger"};
    static const Look shredding{"cross.case", {"palette", "warning"}, "Shredding\u2026", "energy"};
    static const Look shredded{"checkmark.circle", {"palette", "brand"}, "Shredded", "brand"};
    static const Look refused{"hand.raised", {"palette", "danger"}, "Refused", "danger"};
    static const Look failed{"exclamationmark.circle", {"palette", "danger"}, "Failed", "danger"};

    ShredderRow row;
    row.id = item.id;
    row.fileName = shredderFileName(item.url);
    row.detail = sizes.detail(item, home);
    row.message = item.message.value_or("");
    // The starting look is the one for a queued item without confirmation, so that branch sets no
    // look of its own and the pointer is never null.
    const Look* look = &needsConfirm;
    switch (item.status) {
    case ShredQueue::ItemStatus::queued:
        // Confirm and Undo are disabled during a run, so the set of confirmed files cannot be
        // changed from a row while files are being destroyed. The other statuses leave
        // controlEnabled at its default of true.
        row.controlEnabled = !isRunning;
        // The confirmed flag is read only while the item is queued. In every later status the
        // status itself decides the look, whatever the flag says.
        if (item.isConfirmed) {
            look = &confirmed;
            row.control = "undo";
            row.controlText = "Undo";
            row.controlAccessibilityLabel = "Undo confirmation for " + row.fileName;
        } else {
            row.control = "confirm";
            row.controlText = "Confirm";
            row.controlAccessibilityLabel = "Confirm " + row.fileName + " for shredding";
            row.controlAccessibilityHint = "Issues a per-file confirmation token. Shredding is permanent and cannot be undone.";
        }
        break;
    case ShredQueue::ItemStatus::shredding:
        look = &shredding;
        row.control = "spinner";
        row.showsBar = true;
        row.fraction = item.fileFraction;
        row.barAccessibilityLabel = "Shredding " + row.fileName;
        // The spoken value goes through percent(), so a fraction of 0.42 reads "42 percent
        // complete" and one that is not finite reads 0.
        row.barAccessibilityValue = shredderCount(percent(item.fileFraction)) + " percent complete";
        break;
    case ShredQueue::ItemStatus::shredded:
    case ShredQueue::ItemStatus::refused:
    case ShredQueue::ItemStatus::failed:
        // The three finished states differ only in look. They share the remove control, which has
        // an accessibility label but no visible text.
        look = item.status == ShredQueue::ItemStatus::shredded  ? &shredded
               : item.status == ShredQueue::ItemStatus::refused ? &refused
                                                                 : &failed;
        row.control = "remove";
        row.controlAccessibilityLabel = "Remove " + row.fileName + " from the queue";
        break;
    }
    row.symbol = look->symbol;
    row.tone = look->tone;
    row.pillText = look->pill;
    row.pillTone = look->pillTone;
    return row;
}

// Reads only its input and returns a complete presentation. The one thing it may change outside
// itself is the caller's text cache, which gains lines for items not seen before.
ShredderPresentation ShredderPresenter::present(const ShredderInput& input) {
    // Stands in when no queue is given, so the rest of the function works on an empty list without
    // further null checks.
    static const std::vector<ShredQueue::QueueItem> noItems;
    const auto& items = input.items ? *input.items : noItems;
    const LocaleFormatters fallback("en_US");
    const LocaleFormatters& formatters = input.formatters ? *input.formatters : fallback;
    // A throwaway cache for callers that bring none. A cache passed in formats with its own
    // formatters, so it should be built on the same ones as input.formatters, or row sizes and
    // totals could differ in style.
    ShredderRowTexts ownSizes(formatters);
    ShredderRowTexts& sizes = input.sizeTexts ? *input.sizeTexts : ownSizes;

    ShredderPresentation p;
    p.directEdition = input.directEdition;

    // One pass over the queue for every count and total.
    long long confirmed = 0;
    std::int64_t confirmedBytes = 0;
    std::int64_t queuedBytes = 0;
    // Adds without overflowing, which would be undefined for signed integers. A negative size
    // counts as 0, and the room left is checked before adding: with a total 10 below INT64_MAX,
    // adding 20 gives INT64_MAX.
    const auto add = [](std::int64_t total, std::int64_t bytes) {
        bytes = std::max<std::int64_t>(bytes, 0);
        return total > INT64_MAX - bytes ? INT64_MAX : total + bytes;
    };
    p.rows.reserve(items.size());
    for (const auto& item : items) {
        // Counts every item in the list, finished ones included, so the hero and queue title
        // describe the whole list and not just what is left to shred.
        queuedBytes = add(queuedBytes, item.sizeBytes);
        // An item counts as confirmed only while it is still queued. With three confirmed files,
        // the number drops to two once one of them is being shredded.
        if (item.isConfirmed && item.status == ShredQueue::ItemStatus::queued) {
            ++confirmed;
            confirmedBytes = add(confirmedBytes, item.sizeBytes);
        }
        p.rows.push_back(row(item, input.isRunning, input.homeDirectory, sizes));
        // row() does not know an item's position, so every row gets a divider here and the last
        // one loses it after the loop.
        p.rows.back().showsDivider = true;
    }
    // The empty check is required, because back() on an empty vector is undefined.
    if (!p.rows.empty()) p.rows.back().showsDivider = false;

    const auto count = static_cast<long long>(items.size());
    p.heroEyebrow = "SHREDDER";
    p.showsPulse = input.isRunning;
    // Capped to fit the int field; the texts below use the full count.
    p.queuedCount = static_cast<int>(std::min<long long>(count, INT32_MAX));
    p.queuedUnit = count == 1 ? "file queued" : "files queued";
    p.queuedAccessibilityValue = count == 0 ? "None" : shredderCount(count) + " file(s), " + formatters.fileSize(queuedBytes);
    p.heroSubtitle = input.isRunning ? "Shredding confirmed files\u2026" : "Each file confirms first \u2014 no undo";

    // Any pass count other than 1 selects the three-pass entry, here and in the accessibility
    // text, so a plan with another count would need its own case.
    p.passPlanIndex = input.passPlan.passes == 1 ? 0 : 1;
    p.passPlanEnabled = !input.isRunning;
    p.passPlanAccessibilityValue = input.passPlan.passes == 1 ? "1 pass of random data"
                                                              : "3 passes, alternating pattern ending with random data";

    p.addEnabled = !input.isRunning;
    p.queueMessage = input.queueMessage.value_or("");
    p.dropText = input.isDropTargeted ? "Drop to add" : "Drag files here";
    p.dropSymbolColor = input.isDropTargeted ? ShredderColor{"palette", "danger"} : ShredderColor{"ink", "tertiary"};
    // The resting zone is recessed into its panel: the inset fill at 0.55 stays darker than the
    // panel and, in the dark appearance, no darker than the page (the inset token alone is).
    p.dropFill = input.isDropTargeted ? ShredderColor{"palette", "dangerSoft"} : ShredderColor{"surface", "inset", 0.55};
    p.dropOutline = input.isDropTargeted ? ShredderColor{"palette", "danger"} : ShredderColor{"surface", "hairlineStrong"};

    p.queueTitle = count == 0 ? "No files queued" : shredderCount(count) + " file(s) \u00b7 " + formatters.fileSize(queuedBytes);

    // The progress section follows the presence of progress data, not isRunning.
    if (input.overallProgress) {
        const auto& progress = *input.overallProgress;
        p.showsProgress = true;
        // fileIndex starts at zero, so index 1 of 4 reads "Shredding 2 of 4".
        p.progressTitle = "Shredding " + shredderCount(static_cast<long long>(progress.fileIndex) + 1) + " of " +
                          shredderCount(progress.totalFiles);
        p.progressPercent = shredderCount(percent(progress.overallFraction)) + "%";
        // A fraction that is not finite becomes 0 here, so the bar agrees with the "0%" text from
        // percent().
        p.overallFraction = std::isfinite(progress.overallFraction) ? progress.overallFraction : 0;
        p.progressAccessibilityValue = shredderCount(percent(progress.overallFraction)) + " percent";
        p.progressFileName = shredderFileName(std::filesystem::path(progress.path));
    }
    p.shredButtonText = confirmed == 0 ? "Shred Confirmed Files" : "Shred " + shredderCount(confirmed) + " Confirmed File(s)";
    // Needs at least one confirmed file that is still queued and no run in progress. The confirmed
    // size is shown under the same condition.
    p.shredEnabled = !input.isRunning && confirmed > 0;
    p.shredAccessibilityValue =
        confirmed == 0 ? "No confirmed files" : shredderCount(confirmed) + " file(s), " + formatters.fileSize(confirmedBytes);
    p.showsConfirmedSize = confirmed >= 1 && !input.isRunning;
    p.confirmedSizeText = formatters.fileSize(confirmedBytes);
    // Depends on the whole list, so a queue holding only finished items can still be cleared.
    p.showsClearQueue = count > 0 && !input.isRunning;

    p.alertOpen = input.pendingShredAlert;
    // The count is taken anew at each presentation, so an open alert follows any change to the
    // confirmed files.
    p.alertTitle = "Shred " + shredderCount(confirmed) + " file(s) permanently?";
    // Uses the plan's actual pass count, not the picker index: a single-pass plan reads
    // "overwritten 1 time(s)".
    p.alertMessage = "Each confirmed file will be overwritten " + shredderCount(input.passPlan.passes) +
                     " time(s), truncated, and unlinked \u2014 no Trash, no undo. Snapshot and SSD copies may still "
                     "exist; see the honesty caveat above.";

    // The result appears only when both the summary and its caveat are present, so a summary is
    // never shown without its limits. The texts below are filled either way and fall back to empty
    // strings.
    p.showsCompletion = input.summaryText.has_value() && input.summaryCaveat.has_value();
    p.summaryText = input.summaryText.value_or("");
    p.summaryCaveat = input.summaryCaveat.value_or("");
    p.completionAccessibilityValue =
        p.summaryText + " Recorded in Activity: each shred's path, bytes, passes, timestamp, and outcome.";
    return p;
}

} // namespace corvane::app
