#pragma once

// The latest run record of each maintenance task, in "maintenance-schedule-runs.json" of the
// support folder: a JSON array ordered by task key raw value, pretty-printed with sorted keys.
// Reads never fail (missing, over 512 KiB or undecodable: no records). Writes take the lock
// sidecar around read-change-write and move an undecodable file aside before replacing it.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRun.hpp"

namespace corvane {

class MaintenanceScheduleRunStore {
public:
    static constexpr std::int64_t maximumFileBytes = 524'288;

    explicit MaintenanceScheduleRunStore(std::filesystem::path url) : url_(std::move(url)) {}
    static MaintenanceScheduleRunStore forUser(const CorvanePaths& paths) {
        return MaintenanceScheduleRunStore(paths.maintenanceScheduleRunsURL());
    }

    const std::filesystem::path& url() const { return url_; }

    // Ordered by task key raw value; never throws.
    std::vector<MaintenanceScheduleRunRecord> load() const;
    // Writes the records sorted by task key raw value. Throws FileOperationError.
    void save(std::vector<MaintenanceScheduleRunRecord> records) const;
    // Replaces the task's record. Throws like save().
    void upsert(const MaintenanceScheduleRunRecord& record) const;

private:
    std::filesystem::path url_;
};

} // namespace corvane
