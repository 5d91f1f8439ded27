#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"

#include <system_error>
#include <utility>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"

namespace corvane::widget {

CorvaneWidgetProvider::CorvaneWidgetProvider(std::optional<std::filesystem::path> directory, Clock clock,
                                             StorageReader storage)
    : directory_(std::move(directory)), clock_(std::move(clock)), storage_(std::move(storage)) {}

CorvaneWidgetProvider::StorageReader CorvaneWidgetProvider::homeVolumeStorage(std::filesystem::path home) {
    return [home = std::move(home)] {
        // The mount is looked up at every read: a volume mounted over the home later is the one read.
        return SystemMonitor().storageMetric(watchedVolumes(home).front());
    };
}

std::optional<StorageMetric> CorvaneWidgetProvider::storage() const {
    if (!storage_) return std::nullopt;
    return storage_();
}

Date CorvaneWidgetProvider::now() const {
    if (clock_) return clock_();
    return Date(std::chrono::system_clock::now());
}

CorvaneWidgetEntry CorvaneWidgetProvider::placeholder() const {
    return {now(), WidgetSnapshotRead{std::nullopt, WidgetSnapshotReadState::missing, std::nullopt}};
}

CorvaneWidgetEntry CorvaneWidgetProvider::snapshot() const {
    const Date date = now();
    // A new reader for every entry: the folder rule is applied again, so a shared folder that
    // appears later is found.
    const WidgetSnapshotReader reader(directory_, WidgetSnapshotReader::defaultStalenessThreshold,
                                      [date] { return date; });
    return {date, reader.read(date), storage()};
}

CorvaneWidgetTimeline CorvaneWidgetProvider::timeline() const {
    auto entry = snapshot();
    const Date reloadAfter = nextRefreshDate(entry.date);
    return {std::move(entry), reloadAfter};
}

std::filesystem::path CorvaneWidgetProvider::snapshotDirectory() const {
    return directory_ ? *directory_ : WidgetSnapshotLocation::currentUserDirectory();
}

Date CorvaneWidgetProvider::nextRefreshDate(Date entryDate) {
    // Plain elapsed time: 30 minutes later is one instant whatever the calendar or a clock change
    // does to the wall time, so there is no case in which it cannot be formed.
    return entryDate + std::chrono::duration_cast<Date::duration>(refreshInterval);
}

std::filesystem::path CorvaneWidgetProvider::watchedFolder(const std::filesystem::path& snapshotDirectory) {
    std::filesystem::path folder = snapshotDirectory.lexically_normal();
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

} // namespace corvane::widget
