/*
 * Builds the sentence a Trash error shows and answers Trash requests from memory. Settings,
 * requests and queries on a RecordingTrash take the same mutex, so threads can share one, and the
 * failures and bins set beforehand decide what later calls throw or return.
 */
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

TrashError::TrashError(const std::filesystem::path& item, const std::string& reason)
    : CorvaneError("Could not move \"" + item.string() + "\" to the Trash: " + reason), item_(item) {}

TrashedItem TrashMoving::moveEntryToTrash(int /*folder*/, const std::filesystem::path& item) { return moveToTrash(item); }

RecordingTrash::RecordingTrash(std::filesystem::path binRoot) : bin_{std::move(binRoot), true}, bins_{bin_} {}

void RecordingTrash::failFor(const std::filesystem::path& item, std::string reason) {
    std::lock_guard lock(mutex_);
    failures_[item] = std::move(reason);
}

void RecordingTrash::setTrashBins(std::vector<DesktopTrashBin> bins) {
    std::lock_guard lock(mutex_);
    bins_ = std::move(bins);
}

TrashedItem RecordingTrash::moveToTrash(const std::filesystem::path& item) {
    std::lock_guard lock(mutex_);
    if (const auto failure = failures_.find(item); failure != failures_.end()) throw TrashError(item, failure->second);
    moved_.push_back(item);
    // The suffix comes from the count of accepted moves, not from a name clash: if b.txt is the
    // second move, it becomes b.txt.2 with the record b.txt.2.trashinfo. A refused request uses up
    // no number.
    const std::string name = item.filename().string() + (moved_.size() > 1 ? "." + std::to_string(moved_.size()) : "");
    return TrashedItem{item, bin_.files() / name, bin_.info() / (name + ".trashinfo"), bin_};
}

std::vector<DesktopTrashBin> RecordingTrash::trashBins() const {
    std::lock_guard lock(mutex_);
    return bins_;
}

std::vector<std::filesystem::path> RecordingTrash::movedItems() const {
    std::lock_guard lock(mutex_);
    return moved_;
}

} // namespace corvane
