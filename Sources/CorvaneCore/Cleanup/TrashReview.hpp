#pragma once

// What the Trash holds now, bin by bin, for the guided review that comes before emptying it: each
// non-empty bin's finding exactly as the cleanup scanner makes it (so TrashCleaner empties what
// was reviewed, behind its own guards), the number of items emptying would take, and the date the
// oldest of them was trashed. The bins are those the cleanup scanner measures: the home Trash and
// the Trash folder of every other mount where this user has one.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

struct TrashBinReview {
    ScanCandidate candidate;       // kind trash, removePermanently, sizeBytes the measured size
    std::int64_t itemCount = 0;    // the bin's items (hidden ones left out where emptying leaves them)
    // When the oldest item was trashed: its record's deletion date in a bin that keeps records,
    // else the item's modification date; absent for an empty listing.
    std::optional<Date> oldestItemDate;
};

struct TrashReview {
    std::vector<TrashBinReview> bins;
    // The permission notices of bins holding items this user cannot read or remove.
    std::vector<ScanIssue> issues;

    std::int64_t itemCount() const;
    std::int64_t sizeBytes() const;
    std::optional<Date> oldestItemDate() const;
    std::vector<ScanCandidate> candidates() const;
};

// Measures the bins of the context's home (and "<systemRoot>/Volumes") now. `trash` lists the
// desktop's bins; when empty, the platform's Trash for the home folder. Never throws.
TrashReview reviewTrash(const ScanContext& context, std::shared_ptr<const TrashMoving> trash);

} // namespace corvane
