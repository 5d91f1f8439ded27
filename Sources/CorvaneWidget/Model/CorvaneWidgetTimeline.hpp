#pragma once

// The widget's one kind and its timeline: every entry is a fresh read of "widget-snapshot.json"
// made at the entry's date, and the next entry is due 30 minutes later (sooner when the app puts
// a new snapshot in place, which the window notices by watching the folder). Nothing is kept
// between entries and nothing here fails: every problem with the file is a read state.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotReader.hpp"
#include "CorvaneWidget/Model/WidgetFamily.hpp"

namespace corvane::widget {

struct CorvaneStatusWidget {
    // The kind the app names when it asks for a reload after writing a snapshot: the same literal.
    static constexpr std::string_view kind = "CorvaneStatusWidget";
    static constexpr std::string_view displayName = "Corvane Status";
    static constexpr std::string_view description =
        "Reclaimed space, Mac health, and the next scheduled run. Read-only \u2014 it never cleans anything itself.";
    // The same for this desktop's menus (the autostart entry exists only there).
    static constexpr std::string_view desktopDescription =
        "Reclaimed space, computer health, and the next scheduled run. Read-only \u2014 it never cleans anything "
        "itself.";
    static constexpr std::array<WidgetFamily, 2> supportedFamilies{WidgetFamily::small, WidgetFamily::medium};
};

struct CorvaneWidgetEntry {
    Date date{};
    WidgetSnapshotRead read;
    // The home's volume read when the entry was made, so the free space is the figure the Monitor
    // shows now rather than the snapshot's; none when it could not be read (the snapshot's figure
    // is then shown with its time).
    std::optional<StorageMetric> storage{};

    bool operator==(const CorvaneWidgetEntry&) const = default;
};

struct CorvaneWidgetTimeline {
    CorvaneWidgetEntry entry;  // a timeline holds exactly one
    Date reloadAfter{};

    bool operator==(const CorvaneWidgetTimeline&) const = default;
};

class CorvaneWidgetProvider {
public:
    static constexpr std::chrono::seconds refreshInterval{30 * 60};

    using Clock = WidgetSnapshotReader::Clock;
    using StorageReader = std::function<std::optional<StorageMetric>()>;

    // No folder: each read resolves the snapshot folder for this process's user afresh. No clock:
    // the current date. No storage reader: entries carry no live reading.
    explicit CorvaneWidgetProvider(std::optional<std::filesystem::path> directory = std::nullopt, Clock clock = {},
                                   StorageReader storage = {});

    // The volume that holds `home`, as the app's Monitor measures it (statvfs through the engine's
    // system monitor), read afresh at every call.
    static StorageReader homeVolumeStorage(std::filesystem::path home);

    // Dated now, no snapshot, missing: drawn exactly as a missing file.
    CorvaneWidgetEntry placeholder() const;
    // One entry from a new reader with the default staleness threshold.
    CorvaneWidgetEntry snapshot() const;
    CorvaneWidgetTimeline timeline() const;
    // The live reading alone, for a refresh of the free space between entries.
    std::optional<StorageMetric> storage() const;

    // The folder a new reader would use now.
    std::filesystem::path snapshotDirectory() const;

    static Date nextRefreshDate(Date entryDate);
    // The folder to watch for the app's next snapshot: the snapshot folder itself, or until it
    // exists its nearest existing parent (whose change then shows the folder appearing).
    static std::filesystem::path watchedFolder(const std::filesystem::path& snapshotDirectory);

private:
    Date now() const;

    std::optional<std::filesystem::path> directory_;
    Clock clock_;
    StorageReader storage_;
};

} // namespace corvane::widget
