#pragma once

// The schedules in the per-user file "maintenance-schedules.json": one JSON array of schedules,
// pretty-printed with sorted keys, dates in whole seconds.
//
// Readers never fail: a missing, oversized (over 512 KiB) or undecodable file reads as no
// schedules. A file edited by hand may hold two entries for one task; only the first (in file
// order) counts, so a task never runs twice for one tick. Writers take the store's lock sidecar
// around read-change-write, and an existing file that cannot be decoded is moved aside
// ("<name>.unreadable-<stamp>") before it is replaced, so nothing is silently destroyed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"

namespace corvane {

class MaintenanceScheduleStore {
public:
    static constexpr std::int64_t maximumFileBytes = 524'288;

    explicit MaintenanceScheduleStore(std::filesystem::path url) : url_(std::move(url)) {}
    static MaintenanceScheduleStore forUser(const CorvanePaths& paths) {
        return MaintenanceScheduleStore(paths.defaultMaintenanceScheduleURL());
    }

    const std::filesystem::path& url() const { return url_; }

    // Ordered by the task key's raw value (dns, mail, periodic, permissions, purgeable-space,
    // ram-pressure, spotlight, time-machine), one per task. Never throws.
    std::vector<MaintenanceSchedule> load() const;

    // Writes the list in the order given. Throws FileOperationError (folder, move aside, write).
    void save(const std::vector<MaintenanceSchedule>& schedules) const;

    // Replaces the task's schedule (or adds it last). Throws like save().
    void upsert(const MaintenanceSchedule& schedule) const;

    // Like upsert(), but only while the task's stored schedule still equals `expected` (or the
    // task has none): a change saved meanwhile by someone else stands. True when written.
    bool upsertIfUnchanged(const MaintenanceSchedule& schedule, const MaintenanceSchedule& expected) const;

private:
    std::filesystem::path url_;
};

} // namespace corvane
