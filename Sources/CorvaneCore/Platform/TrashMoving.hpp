#pragma once

// Moving items to the desktop's Trash (freedesktop.org layout: a bin holds "files/" with the
// trashed items and "info/<name>.trashinfo" with where each came from and when). Every "move to
// Trash" of the engine goes through a TrashMoving; the real one is Platform/Trash.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

// One Trash bin: its items lie in root/files, their records in root/info.
struct DesktopTrashBin {
    std::filesystem::path root;
    bool isHomeTrash = false; // the home folder's bin (else the bin of another mount)

    std::filesystem::path files() const { return root / "files"; }
    std::filesystem::path info() const { return root / "info"; }

    bool operator==(const DesktopTrashBin&) const = default;
};

// Where a moved item went.
struct TrashedItem {
    std::filesystem::path originalPath; // standardized absolute path it had
    std::filesystem::path trashedPath;  // bin/files/<name>
    std::filesystem::path infoPath;     // bin/info/<name>.trashinfo
    DesktopTrashBin bin;

    bool operator==(const TrashedItem&) const = default;
};

// A move that did not happen; what() is the sentence to show. The item is where it was.
class TrashError : public CorvaneError {
public:
    TrashError(const std::filesystem::path& item, const std::string& reason);
    const std::filesystem::path& item() const noexcept { return item_; }

private:
    std::filesystem::path item_;
};

class TrashMoving {
public:
    virtual ~TrashMoving() = default;

    // Moves the item (a symbolic link as the link itself) into the bin of its own volume, by
    // rename only: nothing is ever copied. Throws TrashError when no bin can take it.
    virtual TrashedItem moveToTrash(const std::filesystem::path& item) = 0;
    // The same for the entry item.filename() of `folder`, a folder the caller has already opened
    // (without links) at item.parent_path(): the entry is moved out of that open folder, so a
    // folder swapped for a link after the caller opened it cannot redirect the move. `item` is
    // the path the record names. This default, for doubles that touch nothing, calls moveToTrash().
    virtual TrashedItem moveEntryToTrash(int folder, const std::filesystem::path& item);
    // The bins that exist now: the home bin first, then those of other mounts.
    virtual std::vector<DesktopTrashBin> trashBins() const = 0;
};

// Touches nothing: records each request and answers from its settings. For tests of callers.
class RecordingTrash final : public TrashMoving {
public:
    explicit RecordingTrash(std::filesystem::path binRoot = "/recording-trash");

    // Requests for this exact path throw TrashError with `reason`.
    void failFor(const std::filesystem::path& item, std::string reason);
    void setTrashBins(std::vector<DesktopTrashBin> bins);

    TrashedItem moveToTrash(const std::filesystem::path& item) override;
    std::vector<DesktopTrashBin> trashBins() const override;

    std::vector<std::filesystem::path> movedItems() const;

private:
    mutable std::mutex mutex_;
    DesktopTrashBin bin_;
    std::map<std::filesystem::path, std::string> failures_;
    std::vector<DesktopTrashBin> bins_;
    std::vector<std::filesystem::path> moved_;
};

} // namespace corvane
