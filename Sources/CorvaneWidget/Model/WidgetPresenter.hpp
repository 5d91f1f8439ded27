#pragma once

// Turns one timeline entry into what the widget shows, for a family and a colour scheme, with
// sizes and times in the given locale and time zone (the system's: the widget follows the machine,
// not the app's chosen interface language).
//
// Only a fresh read with a snapshot is drawn as data; stale, missing and unreadable reads become
// the empty state, which opens the dashboard. A module row links "corvane://module/<id>" only when
// its id is a module's raw value: the snapshot file is writable by any program of the user, so any
// other id is shown without a link rather than pasted into one.

#include <cstdint>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"
#include "CorvaneWidget/Model/WidgetPresentation.hpp"

namespace corvane::widget {

namespace CorvaneWidgetLinks {
inline constexpr std::string_view scheme = "corvane";
inline constexpr std::string_view modulePrefix = "corvane://module/";
std::string dashboard();
// A link for a module's raw value; nothing for any other text.
std::optional<std::string> module(std::string_view id);
} // namespace CorvaneWidgetLinks

class WidgetPresenter {
public:
    static constexpr double smallContentWidth = 170 - 2 * WidgetPresentation::inset;
    static constexpr double mediumLeftColumnWidth = 120;
    static constexpr std::size_t mediumRowLimit = 3;

    // `localeIdentifier` serves both the digits of sizes and the time of day; an empty zone is
    // the process's own. `layout` names the machine ("Mac health") by its words (PlatformTerms).
    explicit WidgetPresenter(std::string localeIdentifier, std::string timeZoneIdentifier = {},
                             HomeLayoutKind layout = HomeLayoutKind::macOS);

    WidgetPresentation present(const CorvaneWidgetEntry& entry, WidgetFamily family, ColorScheme scheme) const;

    // "Next run <time>" (with its day when the run is not on the day of `now`) or the
    // memory-pressure line.
    std::string footerText(const WidgetSnapshot& snapshot, Date now) const;
    // The symbol beside that line: the calendar beside the run, the memory chip beside the pressure.
    static std::string footerSymbol(const WidgetSnapshot& snapshot);
    // The fill is the used share of the disk, toned by it (90 % and more danger, 75 % energy);
    // the caption names the free amount. With the used bytes (the volume's size less every free
    // block, as `df` counts them) the share is of what the user can reach, so blocks reserved for
    // the administrator fill nothing; without them (an older snapshot) the total less the free.
    StorageFreeBarPresentation storageFreeBar(std::optional<std::int64_t> freeBytes,
                                              std::optional<std::int64_t> totalBytes, double width,
                                              ColorScheme scheme,
                                              std::optional<std::int64_t> usedBytes = std::nullopt) const;
    // The entry's bar: the live reading of the home's volume when it has one (the figure the
    // Monitor shows), else the snapshot's figures with the time they were read ("… free as of 10:05 AM").
    StorageFreeBarPresentation storageBar(const CorvaneWidgetEntry& entry, double width, ColorScheme scheme) const;
    // Without a score (the app has none yet) the ring is its track with a dash.
    static HealthRingPresentation healthRing(std::optional<std::int64_t> score, double size, double lineWidth,
                                             ColorScheme scheme, HomeLayoutKind layout = HomeLayoutKind::macOS);
    static WidgetEmptyState emptyState(WidgetSnapshotReadState state);
    static ui::Size familySize(WidgetFamily family);

private:
    LocaleFormatters formatters_;
    HomeLayoutKind layout_;
};

} // namespace corvane::widget
