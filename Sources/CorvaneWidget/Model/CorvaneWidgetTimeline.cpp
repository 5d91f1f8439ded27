#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"

#include <system_error>
#include <utility>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"

namespace corvane::widget {

CorvaneWidgetProvider::CorvaneWidgetProvider(std::optional<std::filesystem::path> directory, Clock clock)
    : directory_(std::move(directory)), clock_(std::move(clock)) {}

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
    return {date, reader.read(date)};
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
