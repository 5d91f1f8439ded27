#include "CorvaneCore/Maintenance/MaintenanceScheduleStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

std::vector<MaintenanceSchedule> scheduleStoreDecode(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The maintenance schedule file does not hold a list.");
    return json.get<std::vector<MaintenanceSchedule>>();
}

// Sorted by raw task key, file order kept among equal keys, later duplicates dropped.
void scheduleStoreNormalise(std::vector<MaintenanceSchedule>& schedules) {
    std::stable_sort(schedules.begin(), schedules.end(), [](const MaintenanceSchedule& a, const MaintenanceSchedule& b) {
        return toString(a.taskKey) < toString(b.taskKey);
    });
    auto last = std::unique(schedules.begin(), schedules.end(), [](const MaintenanceSchedule& a, const MaintenanceSchedule& b) {
        return a.taskKey == b.taskKey;
    });
    schedules.erase(last, schedules.end());
}

StoreFile::Document<std::vector<MaintenanceSchedule>> scheduleStoreRead(const std::filesystem::path& url) {
    auto document = StoreFile::load<std::vector<MaintenanceSchedule>>(url, MaintenanceScheduleStore::maximumFileBytes,
                                                                        scheduleStoreDecode);
    if (document.value) scheduleStoreNormalise(*document.value);
    return document;
}

void scheduleStoreWrite(const std::filesystem::path& url, StoreFile::State previous,
                        const std::vector<MaintenanceSchedule>& schedules) {
    const std::string bytes = StoreFile::encodeDocument(Json(schedules));
    if (previous == StoreFile::State::unusable) StoreFile::moveAside(url);
    StoreFile::writeAtomically(url, bytes);
}

} // namespace

std::vector<MaintenanceSchedule> MaintenanceScheduleStore::load() const {
    return scheduleStoreRead(url_).value.value_or(std::vector<MaintenanceSchedule>{});
}

void MaintenanceScheduleStore::save(const std::vector<MaintenanceSchedule>& schedules) const {
    StoreFileLock lock(url_);
    scheduleStoreWrite(url_, scheduleStoreRead(url_).state, schedules);
}

void MaintenanceScheduleStore::upsert(const MaintenanceSchedule& schedule) const {
    StoreFileLock lock(url_);
    auto document = scheduleStoreRead(url_);
    auto schedules = document.value.value_or(std::vector<MaintenanceSchedule>{});
    std::erase_if(schedules, [&](const MaintenanceSchedule& stored) { return stored.taskKey == schedule.taskKey; });
    schedules.push_back(schedule);
    scheduleStoreWrite(url_, document.state, schedules);
}

bool MaintenanceScheduleStore::upsertIfUnchanged(const MaintenanceSchedule& schedule,
                                                 const MaintenanceSchedule& expected) const {
    StoreFileLock lock(url_);
    auto document = scheduleStoreRead(url_);
    auto schedules = document.value.value_or(std::vector<MaintenanceSchedule>{});
    auto stored = std::find_if(schedules.begin(), schedules.end(),
                               [&](const MaintenanceSchedule& entry) { return entry.taskKey == schedule.taskKey; });
    if (stored != schedules.end() && !(*stored == expected)) return false;
    std::erase_if(schedules, [&](const MaintenanceSchedule& entry) { return entry.taskKey == schedule.taskKey; });
    schedules.push_back(schedule);
    scheduleStoreWrite(url_, document.state, schedules);
    return true;
}

} // namespace corvane
