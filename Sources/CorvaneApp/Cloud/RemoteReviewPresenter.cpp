/*
 * Derives the review's texts and enabled flags from a const state and keeps nothing between calls,
 * so equal input gives equal output. present() formats the selected size once and passes it to the
 * footer and the sheet, so both quote the same total. Rows of the main list are left out of it and
 * made one at a time by row(), which keeps the cost of a publish independent of formatting the
 * whole list.
 */
#include "CorvaneApp/Cloud/RemoteReviewPresenter.hpp"

#include <algorithm>

namespace corvane::app {
namespace {

// Zero takes the plural: 0 gives "0 items", 1 gives "1 item", 2 gives "2 items".
std::string remoteReviewCount(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

RemoteReviewFooter remoteReviewFooter(const RemoteReviewState& state, const std::string& providerTitle,
                                      const std::string& selectedSize) {
    RemoteReviewFooter footer;
    const auto count = state.selection.size();
    // With no rows the same message appears as the empty text in present(), so the footer would
    // repeat it.
    footer.showsStatus = state.statusMessage.has_value() && !state.files.empty();
    footer.statusText = state.statusMessage.value_or("");
    footer.statusDanger = state.isDangerNotice;
    footer.summary = std::to_string(count) + " selected \u00B7 " + selectedSize;
    footer.summaryAccessibilityLabel = std::to_string(count) + " items selected, " + selectedSize + " total";
    footer.capNote = "Batches are capped at " + std::to_string(RemoteReviewState::selectionCap) +
                     " items per confirmation.";
    footer.reloadEnabled = !state.isLoading;
    footer.reloadAccessibilityLabel = "Reload " + providerTitle + " file list";
    footer.deleteTitle = count == 0 ? "Review deletion\u2026" : "Delete " + remoteReviewCount(count, "item", "items") + "\u2026";
    footer.deleteEnabled = count > 0 && !state.isDeleting;
    footer.deleteAccessibilityLabel = "Delete selected " + providerTitle + " files";
    return footer;
}

RemoteReviewSheet remoteReviewSheet(const RemoteReviewState& state, CloudProvider provider,
                                    const std::string& providerTitle, const std::string& selectedSize,
                                    const LocaleFormatters& formatters) {
    RemoteReviewSheet sheet;
    sheet.presented = state.isConfirmSheetPresented;
    // A hidden sheet keeps its defaults, with no rows and confirm disabled, and skips the work of
    // collecting the selection on every publish.
    if (!sheet.presented) return sheet;
    // These point into state.files, so they hold only while the state is unchanged; they come in
    // list order.
    const auto items = state.selectedItems();
    const auto count = items.size();
    sheet.notice = std::string(remoteDeletionDescription(provider));
    sheet.scope = "This removes " + remoteReviewCount(count, "item", "items") + " (" + selectedSize + ") from your " +
                  providerTitle + " account over its API. Only the items listed below are affected. The batch cap is " +
                  std::to_string(RemoteReviewState::selectionCap) +
                  " items; larger cleanups must be split into separate confirmations.";
    bool holdsFolder = false;
    sheet.rows.reserve(count);
    for (const auto* item : items) {
        const auto size = formatters.fileSize(item->sizeBytes);
        holdsFolder = holdsFolder || item->isFolder;
        // The values follow the field order of RemoteReviewSheetRow. All four are strings, so
        // swapping two would still compile.
        sheet.rows.push_back({item->id, item->path, size,
                              item->isFolder ? "Will delete " + item->name + " and everything inside it, " + size
                                             : "Will delete " + item->name + ", " + size});
    }
    if (holdsFolder) sheet.folderWarning = RemoteReviewPresenter::folderWarning;
    sheet.cancelEnabled = !state.isDeleting;
    // After a refused deletion the confirmation is still pending and isDeleting is false, so the
    // button becomes available again.
    sheet.confirmEnabled = state.pendingConfirmation.has_value() && !state.isDeleting;
    sheet.confirmTitle = state.isDeleting ? "Deleting\u2026" : "Delete " + remoteReviewCount(count, "item", "items");
    sheet.confirmAccessibilityLabel = "Confirm deletion of " + std::to_string(count) + " items";
    sheet.confirmHint = "Sends the delete request to " + providerTitle + " for exactly the listed items.";
    return sheet;
}

} // namespace

RemoteReviewPresentation RemoteReviewPresenter::present(const RemoteReviewState& state, CloudProvider provider,
                                                        const LocaleFormatters& formatters) {
    const std::string providerTitle(title(provider));
    const auto selectedSize = formatters.fileSize(state.selectedBytes());
    RemoteReviewPresentation p;
    p.accessibilityLabel = providerTitle + " remote file review";
    p.title = providerTitle + " files";
    p.glyph = std::string(settingsGlyph(provider));
    // Existing rows win over loading: a reload of a filled list keeps showing "list", while
    // "loading" appears only when there is nothing to show yet.
    p.content = !state.files.empty() ? "list" : state.isLoading ? "loading" : "empty";
    p.loadingText = "Listing files from " + providerTitle + "\u2026";
    p.loadingAccessibilityLabel = "Loading " + providerTitle + " files";
    // A first listing that fails shows its error here, and so does the result message after the
    // last listed item was deleted.
    p.emptyText = state.statusMessage.value_or("No files were returned for this account.");
    p.emptyAccessibilityLabel = state.statusMessage.value_or("No remote files");
    // The cursor survives until the next page is answered, so the button stays visible, disabled
    // and busy, during the request.
    p.showsLoadMore = state.nextCursor.has_value();
    p.loadMoreEnabled = !state.isLoadingMore;
    p.loadMoreBusy = state.isLoadingMore;
    p.loadMoreAccessibilityLabel = "Load more " + providerTitle + " files";
    p.footer = remoteReviewFooter(state, providerTitle, selectedSize);
    p.sheet = remoteReviewSheet(state, provider, providerTitle, selectedSize, formatters);
    return p;
}

// Selection is passed in because the file itself does not know it. It affects isSelected and the
// accessibility value but not the label, which is why RemoteReviewRows announces just those two
// roles when a row is toggled.
RemoteReviewRow RemoteReviewPresenter::row(const CloudRemoteFile& file, bool selected,
                                           const LocaleFormatters& formatters) {
    RemoteReviewRow r;
    r.id = file.id;
    r.name = file.name;
    r.path = file.path;
    r.sizeText = formatters.fileSize(file.sizeBytes);
    if (file.modifiedAt) r.dateText = formatters.dateOnly(*file.modifiedAt);
    r.symbol = file.isFolder ? "folder" : "doc";
    r.isSelected = selected;
    r.isCached = file.isLocalCached;
    // For an uncached file this reads as name, comma, size; a cached one adds ", cached locally".
    r.accessibilityLabel = file.name + ", " + r.sizeText + (file.isLocalCached ? ", cached locally" : "");
    r.accessibilityValue = selected ? "Selected for deletion" : "Not selected";
    return r;
}

} // namespace corvane::app
