#pragma once

// The shredder screen's queue: the files the user collected, each confirmed on its own, and the
// bookkeeping of one run over the confirmed ones. Plain values on one thread (the screen's);
// nothing of it is stored.
//
// Items are keyed by a UUID made when the file is added, and every operation and every piece of a
// run's outcome addresses an item by that id, never by its position: removing a finished row
// while a later run is under way shifts positions but leaves ids alone, so no result ever lands
// on the wrong row. A run remembers, per request index, the id of the item it came from.
//
// No two items share a standardized path ("." and ".." folded, links not resolved). Confirming
// issues a 300-second token on the queue's clock; the executor judges it when the file's turn
// comes. Only a run changes an item's status; shredded, refused and failed are final.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Actions/ShredRecords.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

class ShredQueue {
public:
    enum class ItemStatus { queued, shredding, shredded, refused, failed };

    struct QueueItem {
        std::string id;               // new for every added file
        std::filesystem::path url;    // as delivered, not standardized
        std::int64_t sizeBytes = 0;   // logical size when added; 0 when it could not be read
        std::optional<ShredConfirmationToken> confirmationToken;
        bool isConfirmed = false;     // exactly when a token is set
        ItemStatus status = ItemStatus::queued;
        double fileFraction = 0;      // 0...1
        std::optional<std::string> message;

        bool operator==(const QueueItem&) const = default;
    };

    // The requests of one run, and for request k the id of the item it shreds.
    struct Run {
        std::vector<std::string> itemIDs;
        std::vector<ShredFileRequest> requests;
    };

    static constexpr double confirmationSeconds = 300;
    static constexpr std::string_view confirmedMessage =
        "Confirmed. The real shred re-verifies this token; it expires after 5 minutes.";
    static constexpr std::string_view nothingAddedMessage = "Nothing was added.";

    using Clock = std::function<Date()>;
    // No clock: the system clock.
    explicit ShredQueue(Clock clock = {});

    const std::vector<QueueItem>& items() const { return items_; }
    const QueueItem* item(std::string_view id) const;
    bool empty() const { return items_.empty(); }

    // Adds the files in order and returns the queue message: a path where nothing exists is
    // skipped uncounted, a folder (or a link to one) is a skipped folder, a path already queued
    // (also one added earlier in this call) a skipped duplicate.
    std::string addFiles(const std::vector<std::filesystem::path>& urls);

    // Each returns false and changes nothing for an unknown id or an item in the wrong state
    // (confirm and unconfirm: queued items only; remove: any item).
    bool confirm(std::string_view id);
    // Sets the message of a queued item (a file a shred cut short, say so).
    bool note(std::string_view id, std::string message);
    bool unconfirm(std::string_view id);
    bool remove(std::string_view id);
    void clear() { items_.clear(); }

    // Confirmed items still queued; their bytes; the bytes of every item.
    int confirmedCount() const;
    std::int64_t totalConfirmedBytes() const;
    std::int64_t totalQueuedBytes() const;

    // Marks every confirmed queued item shredding (fraction 0, no message) and returns the run;
    // none when there is nothing to shred (then nothing changed).
    std::optional<Run> beginRun();
    // The report's request index names the item; a report for an item no longer queued is dropped.
    void applyProgress(const Run& run, const ShredProgress& progress);
    // Result k goes to the item of request k, when that item is still in the queue.
    void applyResults(const Run& run, const ShredBatchResult& batch);

    // The standardized path, with the home folder written "~" ("~/Documents/a.txt").
    static std::string displayPath(const std::filesystem::path& url, const std::filesystem::path& home);

private:
    QueueItem* find(std::string_view id);

    Clock clock_;
    std::vector<QueueItem> items_;
};

inline constexpr EnumTable<ShredQueue::ItemStatus, 5> kShredQueueItemStatusNames{{{
    {ShredQueue::ItemStatus::queued, "queued"},
    {ShredQueue::ItemStatus::shredding, "shredding"},
    {ShredQueue::ItemStatus::shredded, "shredded"},
    {ShredQueue::ItemStatus::refused, "refused"},
    {ShredQueue::ItemStatus::failed, "failed"},
}}};

std::string_view toString(ShredQueue::ItemStatus status);
std::optional<ShredQueue::ItemStatus> parseShredQueueItemStatus(std::string_view rawValue);

} // namespace corvane
