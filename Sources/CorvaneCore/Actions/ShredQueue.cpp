#include "CorvaneCore/Actions/ShredQueue.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace {

std::int64_t shredQueueSaturatingAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

bool shredQueueIsConfirmedAndQueued(const ShredQueue::QueueItem& item) {
    return item.isConfirmed && item.status == ShredQueue::ItemStatus::queued;
}

} // namespace

std::string_view toString(ShredQueue::ItemStatus status) { return kShredQueueItemStatusNames.name(status); }
std::optional<ShredQueue::ItemStatus> parseShredQueueItemStatus(std::string_view rawValue) {
    return kShredQueueItemStatusNames.parse(rawValue);
}

ShredQueue::ShredQueue(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return Date(std::chrono::system_clock::now()); };
}

const ShredQueue::QueueItem* ShredQueue::item(std::string_view id) const {
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const QueueItem& item) { return item.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

ShredQueue::QueueItem* ShredQueue::find(std::string_view id) { return const_cast<QueueItem*>(std::as_const(*this).item(id)); }

std::string ShredQueue::addFiles(const std::vector<std::filesystem::path>& urls) {
    long long added = 0;
    long long folders = 0;
    long long duplicates = 0;
    for (const auto& url : urls) {
        std::error_code error;
        const auto status = std::filesystem::status(url, error);  // follows a link
        if (error || !std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status)) {
            ++folders;
            continue;
        }
        const auto standardized = FileSystemUtilities::standardizedPath(url);
        const bool queued = std::any_of(items_.begin(), items_.end(), [&](const QueueItem& item) {
            return FileSystemUtilities::standardizedPath(item.url) == standardized;
        });
        if (queued) {
            ++duplicates;
            continue;
        }
        const auto size = std::filesystem::file_size(standardized, error);
        QueueItem item;
        item.id = makeUUID();
        item.url = url;
        item.sizeBytes = error ? 0 : static_cast<std::int64_t>(std::min<std::uintmax_t>(size, std::numeric_limits<std::int64_t>::max()));
        items_.push_back(std::move(item));
        ++added;
    }
    std::vector<std::string> sentences;
    if (added > 0) sentences.push_back("Added " + std::to_string(added) + " file(s).");
    if (folders > 0) {
        sentences.push_back(std::to_string(folders) +
                            " folder(s) skipped \u2014 the shredder never recurses into directories; add individual files instead.");
    }
    if (duplicates > 0) sentences.push_back(std::to_string(duplicates) + " duplicate(s) skipped.");
    if (sentences.empty()) return std::string(nothingAddedMessage);
    std::string message = sentences.front();
    for (std::size_t k = 1; k < sentences.size(); ++k) message += " " + sentences[k];
    return message;
}

bool ShredQueue::note(std::string_view id, std::string message) {
    auto* item = find(id);
    if (!item || item->status != ItemStatus::queued) return false;
    item->message = std::move(message);
    return true;
}

bool ShredQueue::confirm(std::string_view id) {
    QueueItem* item = find(id);
    if (!item || item->status != ItemStatus::queued) return false;
    item->confirmationToken = ShredConfirmationToken::issue(item->url, confirmationSeconds, clock_());
    item->isConfirmed = true;
    item->message = std::string(confirmedMessage);
    return true;
}

bool ShredQueue::unconfirm(std::string_view id) {
    QueueItem* item = find(id);
    if (!item || item->status != ItemStatus::queued) return false;
    item->confirmationToken.reset();
    item->isConfirmed = false;
    item->message.reset();
    return true;
}

bool ShredQueue::remove(std::string_view id) {
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const QueueItem& item) { return item.id == id; });
    if (found == items_.end()) return false;
    items_.erase(found);
    return true;
}

int ShredQueue::confirmedCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), shredQueueIsConfirmedAndQueued));
}

std::int64_t ShredQueue::totalConfirmedBytes() const {
    std::int64_t total = 0;
    for (const auto& item : items_) {
        if (shredQueueIsConfirmedAndQueued(item)) total = shredQueueSaturatingAdd(total, std::max<std::int64_t>(item.sizeBytes, 0));
    }
    return total;
}

std::int64_t ShredQueue::totalQueuedBytes() const {
    std::int64_t total = 0;
    for (const auto& item : items_) total = shredQueueSaturatingAdd(total, std::max<std::int64_t>(item.sizeBytes, 0));
    return total;
}

std::optional<ShredQueue::Run> ShredQueue::beginRun() {
    Run run;
    for (auto& item : items_) {
        if (!shredQueueIsConfirmedAndQueued(item)) continue;
        item.status = ItemStatus::shredding;
        item.fileFraction = 0;
        item.message.reset();
        run.itemIDs.push_back(item.id);
        run.requests.push_back(ShredFileRequest{item.url, item.confirmationToken});
    }
    if (run.requests.empty()) return std::nullopt;
    return run;
}

void ShredQueue::applyProgress(const Run& run, const ShredProgress& progress) {
    if (progress.fileIndex < 0 || static_cast<std::size_t>(progress.fileIndex) >= run.itemIDs.size()) return;
    QueueItem* item = find(run.itemIDs[static_cast<std::size_t>(progress.fileIndex)]);
    if (!item || item->status != ItemStatus::shredding) return;
    const double fraction = progress.fileFraction;
    item->fileFraction = fraction >= 0 && fraction <= 1 ? fraction : (fraction > 1 ? 1.0 : 0.0);
}

void ShredQueue::applyResults(const Run& run, const ShredBatchResult& batch) {
    const std::size_t count = std::min(run.itemIDs.size(), batch.results.size());
    for (std::size_t k = 0; k < count; ++k) {
        QueueItem* item = find(run.itemIDs[k]);
        if (!item) continue;
        const auto& result = batch.results[k];
        switch (result.status) {
        case ShredOutcomeStatus::shredded:
            item->status = ItemStatus::shredded;
            item->fileFraction = 1;
            break;
        case ShredOutcomeStatus::refused: item->status = ItemStatus::refused; break;
        case ShredOutcomeStatus::failed: item->status = ItemStatus::failed; break;
        case ShredOutcomeStatus::dryRun: item->status = ItemStatus::queued; break;
        }
        item->message = result.message;
    }
    // A request the executor gave no result for must not stay "shredding" forever.
    for (std::size_t k = count; k < run.itemIDs.size(); ++k) {
        QueueItem* item = find(run.itemIDs[k]);
        if (item && item->status == ItemStatus::shredding) item->status = ItemStatus::queued;
    }
}

std::string ShredQueue::displayPath(const std::filesystem::path& url, const std::filesystem::path& home) {
    return FileSystemUtilities::pathRelativeToHome(url, home);
}

} // namespace corvane
