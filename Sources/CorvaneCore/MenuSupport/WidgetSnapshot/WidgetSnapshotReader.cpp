#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotReader.hpp"

#include <chrono>
#include <system_error>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"

namespace corvane {
namespace {

inline constexpr EnumTable<WidgetSnapshotReadState, 4> kWidgetSnapshotReadStateNames{{{
    {WidgetSnapshotReadState::fresh, "fresh"},
    {WidgetSnapshotReadState::stale, "stale"},
    {WidgetSnapshotReadState::missing, "missing"},
    {WidgetSnapshotReadState::unreadable, "unreadable"},
}}};

WidgetSnapshotRead widgetSnapshotUnreadable() { return {std::nullopt, WidgetSnapshotReadState::unreadable, std::nullopt}; }

} // namespace

std::string_view toString(WidgetSnapshotReadState state) { return kWidgetSnapshotReadStateNames.name(state); }

WidgetSnapshotReader::WidgetSnapshotReader(std::optional<std::filesystem::path> directory, double stalenessThreshold,
                                           Clock clock)
    : directory_(directory ? std::move(*directory) : WidgetSnapshotLocation::currentUserDirectory()),
      stalenessThreshold_(stalenessThreshold),
      clock_(clock ? std::move(clock) : Clock([] { return Date(std::chrono::system_clock::now()); })) {}

std::filesystem::path WidgetSnapshotReader::snapshotURL() const { return WidgetSnapshotLocation::snapshotURL(directory_); }

WidgetSnapshotRead WidgetSnapshotReader::read(std::optional<Date> now) const {
    const Date readTime = now ? *now : clock_();
    const auto path = snapshotURL();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A lookup that itself failed (no permission on the folder) is not "nothing there".
        if (error && error != std::errc::no_such_file_or_directory) return widgetSnapshotUnreadable();
        return {std::nullopt, WidgetSnapshotReadState::missing, std::nullopt};
    }
    WidgetSnapshot snapshot;
    try {
        snapshot = WidgetSnapshot::decodeJSON(BoundedDataReader::read(path, maximumFileBytes));
    } catch (const std::exception&) {
        return widgetSnapshotUnreadable();
    }
    if (!snapshot.isValidForDisplay()) return widgetSnapshotUnreadable();
    const auto elapsed = std::chrono::duration<double>(readTime - snapshot.generatedAt).count();
    const double age = elapsed < 0 ? 0.0 : elapsed;
    const auto state = age > stalenessThreshold_ ? WidgetSnapshotReadState::stale : WidgetSnapshotReadState::fresh;
    return {std::move(snapshot), state, age};
}

} // namespace corvane
