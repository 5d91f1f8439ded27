#pragma once

// The shreds that have begun and not yet ended ("shreds-in-progress.json" in the support folder,
// beside the activity log). The shredder writes a record before the first byte of a file is
// overwritten and removes it once the file's outcome is in the activity log, so a shred cut short
// (the program killed, the machine off) is found at the next start: the file keeps its name and
// size while its content is already overwritten, and nothing else would say so.
//
// A record names the process that runs the shred (pid and its start time), so a shred still
// running in another program is not taken for one cut short. Writes are atomic under the store's
// lock (StoreFile); an unreadable file loads as no records and is moved aside by the next write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

class ActivityStore;
class RunningProcessListing;

struct UnfinishedShred {
    std::string id = makeUUID();
    std::string path;  // canonical path of the file
    std::int64_t bytes = 0;
    int passesRequested = 0;
    Date startedAt{};
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int processID = 0;
    std::uint64_t processStartTicks = 0;
    // The app has told the user of it (in the activity log), so a later start does not again.
    bool reported = false;

    bool operator==(const UnfinishedShred&) const = default;
};

void to_json(Json& json, const UnfinishedShred& shred);
void from_json(const Json& json, UnfinishedShred& shred);

class UnfinishedShredStore {
public:
    static constexpr std::int64_t maximumFileBytes = 1024 * 1024;
    static constexpr const char* fileName = "shreds-in-progress.json";

    explicit UnfinishedShredStore(std::filesystem::path url);
    // The store of the support folder that holds `activityURL`.
    static UnfinishedShredStore besideActivityLog(const std::filesystem::path& activityURL);

    const std::filesystem::path& url() const { return url_; }

    // Never throws: a missing or unreadable file gives no records.
    std::vector<UnfinishedShred> load() const;
    // Adds the record, replacing any other record of the same path (a shred begun again finishes
    // the earlier one). Throws FileOperationError or CorvaneError when it cannot be written.
    void begin(const UnfinishedShred& shred) const;
    // Removes the record; nothing when it is not there. Throws as begin() does.
    void end(const std::string& id) const;
    // Marks the records as told to the user. Throws as begin() does.
    void markReported(const std::vector<std::string>& ids) const;

    // The records whose process is no longer running (its pid gone or now another process's).
    std::vector<UnfinishedShred> cutShort(const RunningProcessListing& processes) const;
    // Of those, the ones whose file is still there under its name (the same device and inode,
    // reached without following a link): the files left overwritten and in place.
    std::vector<UnfinishedShred> leftInPlace(const RunningProcessListing& processes) const;

    // The start-up report: one activity event (module shredder, status "interrupted", no bytes)
    // for each shred left in place that no earlier start reported, which is then marked reported;
    // records of shreds cut short whose file is gone are forgotten. Returns the shreds left in
    // place. Throws what the stores' writes throw.
    std::vector<UnfinishedShred> reportCutShort(const ActivityStore& activity,
                                                const RunningProcessListing& processes) const;

    // The sentence shown beside such a file.
    static std::string leftInPlaceMessage(const UnfinishedShred& shred);

    // A record for a shred this process is about to begin.
    static UnfinishedShred forThisProcess(std::string path, std::int64_t bytes, int passesRequested,
                                          std::uint64_t device, std::uint64_t inode, Date now);

private:
    std::filesystem::path url_;
};

} // namespace corvane
