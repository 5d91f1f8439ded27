#include "CorvaneCore/Cleanup/TrashReview.hpp"

#include <algorithm>

#include <unistd.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// A record is a few lines; anything longer is not one.
constexpr std::int64_t kMaximumRecordBytes = 64 * 1024;

std::optional<Date> trashedAt(const TrashBin& bin, const std::string& name) {
    if (bin.information) {
        try {
            const auto record = BoundedDataReader::readPrefix(*bin.information / (name + ".trashinfo"), kMaximumRecordBytes);
            if (auto date = Trash::recordDeletionDate(record)) return date;
        } catch (const std::exception&) {
            // No readable record: the item's own date below.
        }
    }
    if (const auto metadata = fsu::metadata(bin.contents / name)) return metadata->contentModificationDate;
    return std::nullopt;
}

} // namespace

std::int64_t TrashReview::itemCount() const {
    std::int64_t count = 0;
    for (const auto& bin : bins) count += bin.itemCount;
    return count;
}

std::int64_t TrashReview::sizeBytes() const {
    std::int64_t size = 0;
    for (const auto& bin : bins) size += bin.candidate.sizeBytes;
    return size;
}

std::optional<Date> TrashReview::oldestItemDate() const {
    std::optional<Date> oldest;
    for (const auto& bin : bins) {
        if (bin.oldestItemDate && (!oldest || *bin.oldestItemDate < *oldest)) oldest = bin.oldestItemDate;
    }
    return oldest;
}

std::vector<ScanCandidate> TrashReview::candidates() const {
    std::vector<ScanCandidate> candidates;
    for (const auto& bin : bins) candidates.push_back(bin.candidate);
    return candidates;
}

TrashReview reviewTrash(const ScanContext& context, std::shared_ptr<const TrashMoving> trash) {
    TrashReview review;
    try {
        CleanScanner scanner;
        scanner.trash = trash;
        const auto candidates = scanner.scanTrashBins(context, review.issues);
        const auto bins =
            trashBinsToScan(context.homeDirectory, context.systemRoot, desktopTrashBins(trash.get(), context.homeDirectory, context.homeLayout),
                            ::geteuid());
        for (const auto& candidate : candidates) {
            TrashBinReview reviewed{candidate, 0, std::nullopt};
            const auto bin = std::find_if(bins.begin(), bins.end(), [&](const TrashBin& found) {
                return candidate.path && fsu::pathRelativeToHome(found.root, context.homeDirectory) == *candidate.path;
            });
            if (bin != bins.end()) {
                fsu::FolderListingOptions listing;
                listing.includeHidden = bin->includesHiddenItems;
                listing.typeEveryEntry = false;
                for (const auto& entry : fsu::folderEntries(bin->contents, listing).value_or(std::vector<fsu::FolderEntry>{})) {
                    ++reviewed.itemCount;
                    const auto date = trashedAt(*bin, entry.name);
                    if (date && (!reviewed.oldestItemDate || *date < *reviewed.oldestItemDate)) reviewed.oldestItemDate = date;
                }
            }
            review.bins.push_back(std::move(reviewed));
        }
    } catch (const std::exception&) {
        // A review that could not be made shows what was measured so far.
    }
    return review;
}

} // namespace corvane
