#pragma once

// The remote file review's state for one account and the rules that move it: listing pages, the
// capped selection, issuing and cancelling a deletion confirmation, and applying a deletion's
// outcome. Main thread only; no Qt.
//
//   * Listed ids are unique: an id already listed, or repeated within a page, keeps its first place.
//     An index of the listed ids is kept with the list, so a page costs its own size, not the list's.
//   * Each first-page request starts a new listing generation, and so does applying its page: a
//     next page requested for an older generation is dropped when it arrives, so a late page never
//     lands on a reloaded list.
//   * The selection holds at most 100 ids; the 101st is refused with a warning.
//   * While a deletion runs the confirmation cannot be cancelled: the sheet stays until the outcome.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "CorvaneCore/Cloud/CloudDeletionGuard.hpp"
#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"

namespace corvane::app {

// What one listing request ended with: its page, or the error's sentence.
using RemoteListingOutcome = std::variant<CloudFilePage, std::string>;

struct RemoteReviewState {
    static constexpr std::size_t selectionCap = static_cast<std::size_t>(CloudDeletionGuard::maximumItemsPerConfirmedBatch);
    static constexpr const char* selectionCapMessage =
        "Selection capped at 100 items per batch. Delete this batch first, then continue.";

    std::vector<CloudRemoteFile> files;
    std::optional<std::string> nextCursor;
    std::set<std::string> selection;
    bool isLoading = false;
    bool isLoadingMore = false;
    std::optional<std::string> statusMessage;
    bool isDangerNotice = false;
    std::optional<CloudDeletionConfirmation> pendingConfirmation;
    bool isConfirmSheetPresented = false;
    bool isDeleting = false;

    // Starts a first-page request: clears the status line and the selection; the list stays until
    // the page arrives. Returns the request's generation.
    std::uint64_t beginFirstPage();
    // Starts a next-page request; the status line and the selection stay. Returns its generation.
    std::uint64_t beginNextPage();
    // Applies a first page (replacing the list) or a next page (appending). A next page of an older
    // generation changes nothing but ending the request; returns whether the outcome was applied.
    bool applyFirstPage(std::uint64_t generation, const RemoteListingOutcome& outcome);
    bool applyNextPage(std::uint64_t generation, const RemoteListingOutcome& outcome);

    void toggleSelection(const std::string& id);
    bool isSelected(const std::string& id) const { return selection.contains(id); }

    // The footer's delete button: asks the guard for a confirmation of the selection at `now` and
    // opens the sheet, or shows the guard's refusal as a warning.
    void beginConfirmation(const CloudDeletionGuard& guard, CloudProvider provider, Date now);
    // Cancel and Escape; ignored while deleting.
    void cancelConfirmation();
    // The confirm action: the ids to delete (selection order), or none when there is no pending
    // confirmation or a deletion already runs.
    std::optional<std::vector<std::string>> beginDeletion();
    void applyDeletion(const CloudDeletionOutcome& outcome, CloudProvider provider);
    // The client refused before sending anything: the sheet stays open with its confirmation.
    void applyDeletionRefusal(const std::string& message);

    // Sum of the sizes of the listed, selected items.
    std::int64_t selectedBytes() const;
    // The listed items whose ids are selected, in list order.
    std::vector<const CloudRemoteFile*> selectedItems() const;
    // Position of a listed id, or none.
    std::optional<std::size_t> position(const std::string& id) const;

private:
    // A page extends the list (already emptied for a first page); an error keeps it and warns.
    void applyListing(const RemoteListingOutcome& outcome);
    void appendUnique(const std::vector<CloudRemoteFile>& page);
    void rebuildIndex();

    std::unordered_map<std::string, std::size_t> index_;
    std::uint64_t generation_ = 0;
};

} // namespace corvane::app
