/*
 * Holds the rules of the review without threads or Qt: each request has a begin method that sets
 * its flag and an apply method that clears it and takes in the outcome. generation_ ties a listing
 * answer to the list it was asked for. index_ maps each file id to its position in files, so
 * whatever changes files must update it too. The selection is a set of ids, not positions, and so
 * survives rows moving.
 */
#include "CorvaneApp/Cloud/RemoteReviewState.hpp"

#include <algorithm>
#include <exception>
#include <limits>

namespace corvane::app {

// The old files stay visible until an answer arrives, but the selection is dropped at once.
std::uint64_t RemoteReviewState::beginFirstPage() {
    isLoading = true;
    statusMessage.reset();
    isDangerNotice = false;
    selection.clear();
    return ++generation_;
}

// Shares the current generation instead of raising it. If a reload makes it 5 and a next page is
// asked for meanwhile, that page carries 5 too; the reload's success raises it to 6, and the
// page's answer is dropped.
std::uint64_t RemoteReviewState::beginNextPage() {
    isLoadingMore = true;
    return generation_;
}

bool RemoteReviewState::applyFirstPage(std::uint64_t generation, const RemoteListingOutcome& outcome) {
    // Cleared before the generation check, because a dropped answer still ends its request.
    isLoading = false;
    if (generation != generation_) return false;
    // Only a successful page empties the list; after a failure the old rows remain.
    if (std::holds_alternative<CloudFilePage>(outcome)) {
        // Whatever next page was asked for the old list is stale from here on.
        ++generation_;
        files.clear();
        index_.clear();
    }
    applyListing(outcome);
    return true;
}

bool RemoteReviewState::applyNextPage(std::uint64_t generation, const RemoteListingOutcome& outcome) {
    isLoadingMore = false;
    if (generation != generation_) return false;
    applyListing(outcome);
    return true;
}

void RemoteReviewState::applyListing(const RemoteListingOutcome& outcome) {
    if (const auto* message = std::get_if<std::string>(&outcome)) {
        // The rows and the selection stay; the list can only go on after a reload.
        nextCursor.reset();
        statusMessage = *message;
        isDangerNotice = true;
        return;
    }
    const auto& page = std::get<CloudFilePage>(outcome);
    appendUnique(page.files);
    nextCursor = page.nextCursor;
}

void RemoteReviewState::appendUnique(const std::vector<CloudRemoteFile>& page) {
    files.reserve(files.size() + page.size());
    for (const auto& file : page) {
        // files.size() is the position the file is about to take. With a, b and c held, a page of
        // b and d skips b, keeping the earlier copy, and stores d at 3.
        if (index_.try_emplace(file.id, files.size()).second) files.push_back(file);
    }
}

// Needed after erasing, because later files move up: removing a from a, b, c puts b at 0 and c at
// 1.
void RemoteReviewState::rebuildIndex() {
    index_.clear();
    index_.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) index_.emplace(files[i].id, i);
}

void RemoteReviewState::toggleSelection(const std::string& id) {
    // Erasing first means that deselecting works even at the cap; only adding is refused.
    if (selection.erase(id) == 0) {
        if (selection.size() >= selectionCap) {
            statusMessage = selectionCapMessage;
            isDangerNotice = true;
            return;
        }
        selection.insert(id);
    }
    isDangerNotice = false;
    statusMessage.reset();
}

void RemoteReviewState::beginConfirmation(const CloudDeletionGuard& guard, CloudProvider provider, Date now) {
    try {
        pendingConfirmation = guard.issueConfirmation(provider, {selection.begin(), selection.end()}, now);
        isConfirmSheetPresented = true;
    } catch (const std::exception& refusal) {
        // The guard refuses by throwing. Dropping any earlier confirmation keeps performDeletion()
        // from running with it.
        pendingConfirmation.reset();
        statusMessage = refusal.what();
        isDangerNotice = true;
    }
}

void RemoteReviewState::cancelConfirmation() {
    // The request is already out, and its outcome will close the sheet or report the refusal.
    if (isDeleting) return;
    pendingConfirmation.reset();
    isConfirmSheetPresented = false;
}

std::optional<std::vector<std::string>> RemoteReviewState::beginDeletion() {
    if (!pendingConfirmation || isDeleting) return std::nullopt;
    isDeleting = true;
    return std::vector<std::string>(selection.begin(), selection.end());
}

void RemoteReviewState::applyDeletion(const CloudDeletionOutcome& outcome, CloudProvider provider) {
    isDeleting = false;
    isConfirmSheetPresented = false;
    pendingConfirmation.reset();
    const std::set<std::string> deleted(outcome.deletedItemIDs.begin(), outcome.deletedItemIDs.end());
    // Failed items stay selected and can be tried again, but with the confirmation reset that
    // takes a new one.
    for (const auto& id : deleted) selection.erase(id);
    if (!deleted.empty()) {
        std::erase_if(files, [&](const CloudRemoteFile& file) { return deleted.contains(file.id); });
        rebuildIndex();
    }
    const auto deletedCount = std::to_string(outcome.deletedItemIDs.size());
    if (outcome.failures.empty()) {
        statusMessage = "Deleted " + deletedCount + " item(s) from " + std::string(title(provider)) + ".";
        isDangerNotice = false;
    } else {
        // Four deleted and one failed reads "Deleted 4; 1 failed: " plus the reason; with several
        // failures just the first reason is shown.
        statusMessage = "Deleted " + deletedCount + "; " + std::to_string(outcome.failures.size()) +
                        " failed: " + outcome.failures.front().reason;
        isDangerNotice = true;
    }
}

// Unlike applyDeletion(), this keeps the sheet open and the confirmation pending.
void RemoteReviewState::applyDeletionRefusal(const std::string& message) {
    isDeleting = false;
    statusMessage = message;
    isDangerNotice = true;
}

std::int64_t RemoteReviewState::selectedBytes() const {
    std::int64_t total = 0;
    for (const auto& id : selection) {
        const auto at = position(id);
        if (!at) continue;
        // Sizes from outside may be clamped to the largest count; the total stops there too.
        const std::int64_t size = std::max<std::int64_t>(files[*at].sizeBytes, 0);
        // Compares with the room left instead of adding first, since signed overflow is undefined.
        // With 10 bytes of room, a size of 20 gives the maximum.
        total = size > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max()
                                                                        : total + size;
    }
    return total;
}

std::vector<const CloudRemoteFile*> RemoteReviewState::selectedItems() const {
    std::vector<std::size_t> positions;
    positions.reserve(selection.size());
    for (const auto& id : selection) {
        if (const auto at = position(id)) positions.push_back(*at);
    }
    // The selection's own order says nothing about the list, so sorting positions restores the
    // order shown on screen.
    std::sort(positions.begin(), positions.end());
    std::vector<const CloudRemoteFile*> items;
    items.reserve(positions.size());
    for (const auto at : positions) items.push_back(&files[at]);
    return items;
}

std::optional<std::size_t> RemoteReviewState::position(const std::string& id) const {
    const auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

} // namespace corvane::app
