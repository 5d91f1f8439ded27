#include "CorvaneCore/Maintenance/MaintenanceScheduleRunStore.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

std::vector<MaintenanceScheduleRunRecord> runStoreDecode(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The maintenance run file does not hold a list.");
    return json.get<std::vector<MaintenanceScheduleRunRecord>>();
}

void runStoreSort(std::vector<MaintenanceScheduleRunRecord>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const MaintenanceScheduleRunRecord& a, const MaintenanceScheduleRunRecord& b) {
                         return toString(a.taskKey) < toString(b.taskKey);
                     });
}

StoreFile::Document<std::vector<MaintenanceScheduleRunRecord>> runStoreRead(const std::filesystem::path& url) {
    auto document = StoreFile::load<std::vector<MaintenanceScheduleRunRecord>>(
        url, MaintenanceScheduleRunStore::maximumFileBytes, runStoreDecode);
    if (document.value) runStoreSort(*document.value);
    return document;
}

void runStoreWrite(const std::filesystem::path& url, StoreFile::State previous,
                   std::vector<MaintenanceScheduleRunRecord> records) {
    runStoreSort(records);
    const std::string bytes = StoreFile::encodeDocument(Json(records));
    if (previous == StoreFile::State::unusable) StoreFile::moveAside(url);
    StoreFile::writeAtomically(url, bytes);
}

} // namespace

std::vector<MaintenanceScheduleRunRecord> MaintenanceScheduleRunStore::load() const {
    return runStoreRead(url_).value.value_or(std::vector<MaintenanceScheduleRunRecord>{});
}

void MaintenanceScheduleRunStore::save(std::vector<MaintenanceScheduleRunRecord> records) const {
    StoreFileLock lock(url_);
    runStoreWrite(url_, runStoreRead(url_).state, std::move(records));
}

void MaintenanceScheduleRunStore::upsert(const MaintenanceScheduleRunRecord& record) const {
    StoreFileLock lock(url_);
    auto document = runStoreRead(url_);
    auto records = document.value.value_or(std::vector<MaintenanceScheduleRunRecord>{});
    std::erase_if(records, [&](const MaintenanceScheduleRunRecord& stored) { return stored.taskKey == record.taskKey; });
    records.push_back(record);
    runStoreWrite(url_, document.state, std::move(records));
}

} // namespace corvane
