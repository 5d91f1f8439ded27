#pragma once

// Builds the activity screen from the view model's published values: one input in, one
// ActivityPresentation out, nothing kept between calls. The publisher runs it when the report, the
// activity log or its summary, or the settings change, never on a redraw. The report's findings
// are read once per call (the module tiles' counts and byte sums, the store edition's privacy
// count); byte sums saturate at the 64-bit limit. Sizes and dates go through LocaleFormatters for
// the settings' preferred locale.
//
// The health chart's geometry depends on the size the chart is given, so it is built apart, by
// healthTrendGeometry, whenever that size or the readings change.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/ActivityScreen/ActivityPresentation.hpp"
#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Scan/ActivitySummary.hpp"

namespace corvane::app {

struct ActivityInput {
    // The latest report; null before any scan.
    const ScanReport* report = nullptr;
    // The modules the report covers (none given: every module); the breakdown lists only these.
    std::optional<std::set<CorvaneModule>> reportModules;
    ActivitySummary summary;
    // The recommendations that hold now (none given: every active one of the log). The log keeps a
    // recommendation active until dismissed, so one the user has since acted on (threats
    // quarantined, cleanup removed, login item registered) is shown only while it still holds, with
    // its current title and detail.
    std::optional<std::vector<CorvaneRecommendation>> currentRecommendations;
    // The score the sidebar, the dashboard and the widget show, when they show one (with its first
    // reason): the card reads it rather than the last logged reading, which an action since the
    // scan may have moved. None: the last reading.
    std::optional<int> currentScore;
    std::optional<std::string> currentReason;
    // The log, newest first.
    std::vector<ActivityEvent> events;
    // The outcome of the header's last Export or Clear, as the view model words it.
    std::string message;
    std::string preferredLocaleIdentifier = "en_US";
    // What the formatters take from the machine (time zone, digits); empty: the process's own.
    FormattingEnvironment formatting;
    CorvaneDistributionPolicy policy;
    // Picks the words for this desktop's places (PlatformTerms): "this Mac" as named.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

class ActivityPresenter {
public:
    static constexpr std::size_t maximumEventRows = 20;
    static constexpr std::size_t maximumHealthReadings = 8;
    static constexpr std::size_t maximumRecommendationCards = 8;
    static constexpr std::size_t maximumDismissedRows = 6;
    static constexpr int latestResultsMaxRows = 30;

    static ActivityPresentation present(const ActivityInput& input);

    // The readings the health section shows: the last eight, oldest first.
    static std::vector<HealthHistoryPoint> shownReadings(const std::vector<HealthHistoryPoint>& history);
    // The last score minus the first; none with fewer than two readings.
    static std::optional<int> healthDelta(const std::vector<HealthHistoryPoint>& readings);
    // "<n> readings from <first> to <last> out of 100, trending <up|down>."
    static std::string healthTrendDescription(const std::vector<HealthHistoryPoint>& readings);
    // The chart of `scores` (oldest first) drawn in a chart `width` by `height` points.
    static HealthTrendGeometry healthTrendGeometry(const std::vector<int>& scores, double width, double height);
};

} // namespace corvane::app
