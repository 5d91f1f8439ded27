#pragma once

// The items of one batch of actions that were skipped (refused by a guard, cancelled before they
// ran), told in the activity log by one summary event for the batch rather than one row each:
// a long run of refusals (an exclusion saved after the scan) would otherwise push the records of
// what was done out of the capped log. The action audit keeps every item.
//
// The summary is an actionCompleted event with the status "skipped" (readers total only
// "completed", so it never counts as reclaimed space or as a removed file), the batch's skipped
// count as its candidateCount, the module the skipped items share (none when they differ), and
// the metadata "summary" = "skippedItems", "skippedCount", "batchItemCount" and, when the batch
// has one, "batchID".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"

namespace corvane {

class SkippedBatchItems {
public:
    static constexpr std::string_view summaryKey = "summary";
    static constexpr std::string_view summaryValue = "skippedItems";
    // Reasons named one by one in the summary; the rest are counted together.
    static constexpr std::size_t namedReasons = 4;

    // One item is not a batch: its refusal is its own event.
    static bool summarizes(std::int64_t itemCount) { return itemCount > 1; }

    // One skipped item: its module and the result's message (the refusal sentence).
    void add(std::optional<CorvaneModule> module, const std::string& message);

    std::int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The summary event (dated `now`, no id chosen by the caller) for a batch of `itemCount`
    // items called `batchName` (what the app said it ran, "clean cleanup action(s)"; empty: "this
    // batch"); nothing when no item was skipped.
    std::optional<ActivityEvent> summaryEvent(Date now, std::int64_t itemCount, std::string_view batchName,
                                              std::string_view batchID) const;

private:
    std::int64_t count_ = 0;
    std::optional<CorvaneModule> module_;
    bool mixedModules_ = false;
    // By the reason's sentence without the item's own place ("…in an excluded path"), in the
    // order first met.
    std::map<std::string, std::int64_t> reasonCounts_;
    std::map<std::string, std::size_t> reasonOrder_;
};

} // namespace corvane
