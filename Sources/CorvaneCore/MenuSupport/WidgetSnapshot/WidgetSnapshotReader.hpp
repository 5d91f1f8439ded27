#pragma once

// The widget's side: classifies what lies at "widget-snapshot.json" as fresh, stale, missing or
// unreadable. Every read looks at the file again; nothing is cached and nothing is thrown.
//
// The file is read whole but never past 1 MiB (a real snapshot is a few hundred bytes): a larger
// file, like one that does not decode or fails isValidForDisplay(), is unreadable.

#include <filesystem>
#include <functional>
#include <optional>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"

namespace corvane {

enum class WidgetSnapshotReadState { fresh, stale, missing, unreadable };

std::string_view toString(WidgetSnapshotReadState state);

struct WidgetSnapshotRead {
    std::optional<WidgetSnapshot> snapshot;  // fresh and stale only
    WidgetSnapshotReadState state = WidgetSnapshotReadState::missing;
    std::optional<double> age;  // seconds, never negative; fresh and stale only

    // The widget shows a snapshot only when this holds; everything else is its empty state.
    bool isRenderable() const { return state == WidgetSnapshotReadState::fresh && snapshot.has_value(); }

    bool operator==(const WidgetSnapshotRead&) const = default;
};

class WidgetSnapshotReader {
public:
    using Clock = std::function<Date()>;

    static constexpr double defaultStalenessThreshold = 21'600;  // six hours
    static constexpr std::int64_t maximumFileBytes = 1 << 20;

    // No folder: the location rule for this process's user, resolved once here.
    explicit WidgetSnapshotReader(std::optional<std::filesystem::path> directory = std::nullopt,
                                  double stalenessThreshold = defaultStalenessThreshold, Clock clock = {});

    const std::filesystem::path& directory() const { return directory_; }
    double stalenessThreshold() const { return stalenessThreshold_; }
    std::filesystem::path snapshotURL() const;

    // Stale means strictly older than the threshold; a snapshot dated in the future has age 0.
    WidgetSnapshotRead read(std::optional<Date> now = std::nullopt) const;

private:
    std::filesystem::path directory_;
    double stalenessThreshold_;
    Clock clock_;
};

} // namespace corvane
