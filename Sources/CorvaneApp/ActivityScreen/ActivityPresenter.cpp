#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <array>

#include "CorvaneCore/Foundation/LocaleDateFormatter.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"

namespace corvane::app {

namespace {

ThemeColorToken activityPalette(const char* name) { return {"palette", name, 1.0}; }

std::string activityCount(std::int64_t value) { return std::to_string(value); }

// One slot per module, by the enumeration's value.
constexpr std::size_t activityModuleSlots = kCorvaneModuleNames.entries.size();
using ActivityModuleFigures = std::array<std::int64_t, activityModuleSlots>;

std::size_t activitySlot(CorvaneModule module) { return static_cast<std::size_t>(module); }

// The figures of the report the screen shows, gathered in one pass over its findings.
struct ActivityReportFigures {
    ActivityModuleFigures counts{};
    ActivityModuleFigures bytes{};
    // The report's reclaimable total (ScanReport::totalReclaimableBytes).
    std::int64_t reclaimableBytes = 0;
};

ActivityReportFigures activityReportFigures(const ScanReport& report) {
    ActivityReportFigures figures;
    // Every total counts a folder listed with its own children once, as on every other screen; how
    // the findings nest is worked out once for all of them.
    const FindingNesting nesting(report.candidates);
    std::vector<FindingNesting::Total> bytes(activityModuleSlots, FindingNesting::Total(nesting));
    FindingNesting::Total reclaimable(nesting, true);
    for (std::size_t i = 0; i < report.candidates.size(); ++i) {
        const auto& candidate = report.candidates[i];
        if (addsToReclaimableTotal(candidate)) reclaimable.add(i);
        const auto slot = activitySlot(candidate.module);
        if (slot >= activityModuleSlots) continue;
        ++figures.counts[slot];
        bytes[slot].add(i);
    }
    for (std::size_t slot = 0; slot < activityModuleSlots; ++slot) figures.bytes[slot] = bytes[slot].bytes();
    figures.reclaimableBytes = reclaimable.bytes();
    return figures;
}

std::int64_t activityFigure(const ActivityModuleFigures& figures, CorvaneModule module) {
    const auto slot = activitySlot(module);
    return slot < activityModuleSlots ? figures[slot] : 0;
}

std::vector<ActivityMetricCell> activityMetrics(const ActivityInput& in, const LocaleFormatters& formatters,
                                                const ActivityReportFigures* figures) {
    const auto& totals = in.summary.totals;
    std::vector<ActivityMetricCell> cells;
    cells.push_back({"Reviewable", formatters.fileSize(totals.reviewableSpaceBytes),
                     activityCount(totals.scanCount) + (totals.scanCount == 1 ? " scan" : " scans"), "internaldrive",
                     activityPalette("sky")});
    cells.push_back({"Reclaimed", formatters.fileSize(totals.reclaimedSpaceBytes),
                     activityCount(totals.filesRemovedOrMoved) + " actions", "sparkles", activityPalette("brand")});
    if (in.policy.enablesMalwareScanner()) {
        cells.push_back({"Threats", activityCount(totals.threatsHandled), "Quarantined or removed",
                         "shield.lefthalf.filled", activityPalette(totals.threatsHandled > 0 ? "danger" : "amber")});
    } else {
        const std::int64_t privacy = figures ? activityFigure(figures->counts, CorvaneModule::guardModule) : 0;
        cells.push_back({"Privacy", activityCount(privacy), "Review findings", "hand.raised", activityPalette("amber")});
    }
    cells.push_back({"Updates", activityCount(totals.appsUpdated),
                     activityCount(totals.maintenanceTasksRun) + " maintenance", "arrow.triangle.2.circlepath",
                     activityPalette("violet")});
    return cells;
}

struct ActivityEventLook {
    const char* symbol;
    ThemeColorToken color;
};

ActivityEventLook activityEventLook(ActivityEventType type) {
    switch (type) {
    case ActivityEventType::scanCompleted: return {"checkmark.circle", activityPalette("brand")};
    case ActivityEventType::actionCompleted: return {"play.circle", activityPalette("brand")};
    case ActivityEventType::recommendation: return {"lightbulb", activityPalette("energy")};
    case ActivityEventType::malwareIncident: return {"shield", activityPalette("danger")};
    case ActivityEventType::settingsChanged: return {"gearshape", {"ink", "secondary", 1.0}};
    }
    return {"gearshape", {"ink", "secondary", 1.0}};
}

ThemeColorToken activityScoreAccent(int score) {
    if (score < 60) return activityPalette("danger");
    if (score < 80) return activityPalette("amber");
    return activityPalette("brand");
}

ActivityHealthSection activityHealth(const ActivityInput& in, const LocaleDateFormatter& dates) {
    ActivityHealthSection health;
    const auto readings = ActivityPresenter::shownReadings(in.summary.healthHistory);
    if (readings.empty()) return health;
    const auto& latest = readings.back();
    health.shown = true;
    health.eyebrow = "Trend";
    health.title = "Health history";
    health.dateText = dates.date(latest.date);
    const int current = in.currentScore ? std::clamp(*in.currentScore, 0, 100) : latest.score;
    health.accent = activityScoreAccent(current);
    health.scoreText = std::to_string(current);
    health.caption = "CURRENT SCORE";
    if (in.currentScore && in.currentReason) {
        health.reason = *in.currentReason;
    } else {
        health.reason = latest.reason ? *latest.reason : "System health across recent scans.";
    }
    if (const auto delta = ActivityPresenter::healthDelta(readings)) {
        health.deltaShown = true;
        health.deltaNegative = *delta < 0;
        health.deltaSymbol = health.deltaNegative ? "arrow.down.right" : "arrow.up.right";
        health.deltaText = std::to_string(std::abs(static_cast<std::int64_t>(*delta))) + " pts since first reading";
        health.deltaColor = activityPalette(health.deltaNegative ? "danger" : "brand");
    }
    health.chartAccessibilityLabel = "Health score trend";
    health.chartAccessibilityValue = ActivityPresenter::healthTrendDescription(readings);
    health.scores.reserve(readings.size());
    for (const auto& reading : readings) health.scores.push_back(reading.score);
    return health;
}

ActivityRecommendationsSection activityRecommendations(const ActivityInput& in, const LocaleDateFormatter& dates) {
    ActivityRecommendationsSection section;
    std::vector<RecommendationActivityItem> active;
    for (const auto& item : in.summary.activeRecommendations) {
        if (!in.currentRecommendations) {
            active.push_back(item);
            continue;
        }
        const auto& current = *in.currentRecommendations;
        const auto found = std::find_if(current.begin(), current.end(),
                                        [&](const CorvaneRecommendation& recommendation) { return recommendation.id == item.id; });
        if (found == current.end()) continue;
        auto shown = item;
        shown.title = found->title;
        shown.detail = found->detail;
        active.push_back(std::move(shown));
    }
    const auto& dismissed = in.summary.dismissedRecommendations;
    if (active.empty() && dismissed.empty()) return section;
    section.shown = true;
    section.eyebrow = "Recommendations";
    section.title = "Active & dismissed";
    section.trailing = std::to_string(active.size()) + " active";
    const auto cardCount = std::min(active.size(), ActivityPresenter::maximumRecommendationCards);
    for (std::size_t i = 0; i < cardCount; ++i) {
        const auto& item = active[i];
        ActivityRecommendationCard card;
        card.id = item.id;
        card.title = item.title;
        card.detail = item.detail.value_or("");
        card.module = item.module.value_or(CorvaneModule::dashboard);
        card.moduleTitle = std::string(corvane::title(card.module, in.policy));
        card.reviewTitle = "Review";
        card.reviewAccessibilityLabel = "Review " + item.title;
        card.reviewAccessibilityHint = "Opens the related " + card.moduleTitle + " care surface.";
        card.dismissTitle = "Dismiss";
        card.dismissAccessibilityLabel = "Dismiss " + item.title;
        card.dismissAccessibilityHint = "Hides this recommendation from the active Activity list.";
        section.cards.push_back(std::move(card));
    }
    const auto rowCount = std::min(dismissed.size(), ActivityPresenter::maximumDismissedRows);
    for (std::size_t i = 0; i < rowCount; ++i) {
        const auto& item = dismissed[i];
        section.dismissedRows.push_back({item.id, item.title, dates.date(item.lastUpdatedAt), i + 1 < rowCount});
    }
    return section;
}

} // namespace

ActivityPresentation ActivityPresenter::present(const ActivityInput& in) {
    const LocaleFormatters formatters(in.preferredLocaleIdentifier, in.formatting);
    // One date formatter for every dated row (up to 30 of them).
    const LocaleDateFormatter dates(formatters);
    std::optional<ActivityReportFigures> figures;
    if (in.report) figures = activityReportFigures(*in.report);

    ActivityPresentation p;
    p.eyebrow = "History";
    p.title = "Activity";
    p.summary = "Local scan, action, recommendation, and health history for " +
                std::string(PlatformTerms(in.layout)[PlatformTerm::thisMac]) + ".";
    p.exportButton = {"square.and.arrow.up", "Export", "Export activity history",
                      "Exports the local Corvane activity history for review or support."};
    p.clearButton = {"trash", "Clear", "Clear activity history", "Clears local Corvane activity records after confirmation."};
    p.message = in.message;

    p.metrics = activityMetrics(in, formatters, figures ? &*figures : nullptr);

    if (in.report) {
        p.latestScanShown = true;
        p.latestScanEyebrow = "Latest scan";
        p.latestScanTitle = "Module breakdown";
        p.latestScanDateText = dates.date(in.report->completedAt);
        for (const auto module : in.policy.exposedCareModules()) {
            if (in.reportModules && !in.reportModules->contains(module)) continue;
            ActivityModuleTile tile;
            tile.module = module;
            tile.title = std::string(corvane::title(module, in.policy));
            tile.count = activityFigure(figures->counts, module);
            tile.bytes = activityFigure(figures->bytes, module);
            tile.bytesText = formatters.fileSize(tile.bytes);
            tile.countText = activityCount(tile.count);
            tile.unitText = tile.count == 1 ? "item" : "items";
            p.moduleTiles.push_back(std::move(tile));
        }
    }

    p.health = activityHealth(in, dates);
    p.recommendations = activityRecommendations(in, dates);

    const auto& announcements = in.summary.visibleAnnouncements;
    if (!announcements.empty()) {
        p.announcementsShown = true;
        p.announcementsEyebrow = "Product";
        p.announcementsTitle = "Announcements";
        for (std::size_t i = 0; i < announcements.size(); ++i) {
            const auto& a = announcements[i];
            p.announcements.push_back({a.id, a.title, a.detail, i + 1 < announcements.size()});
        }
    }

    if (!in.events.empty()) {
        p.eventsShown = true;
        p.eventsEyebrow = "Log";
        p.eventsTitle = "Recent events";
        const auto rowCount = std::min(in.events.size(), maximumEventRows);
        p.events.reserve(rowCount);
        for (std::size_t i = 0; i < rowCount; ++i) {
            const auto& event = in.events[i];
            const auto look = activityEventLook(event.type);
            ActivityEventRow row;
            row.id = event.id;
            row.symbol = look.symbol;
            row.symbolColor = look.color;
            row.message = event.message;
            if (event.module) row.moduleTitle = std::string(corvane::title(*event.module, in.policy));
            row.dateText = dates.date(event.date);
            row.dividerAfter = i + 1 < rowCount;
            p.events.push_back(std::move(row));
        }
    } else if (!in.report) {
        p.emptyStateShown = true;
        p.emptySymbol = "clock";
        p.emptyTitle = "No activity yet";
        p.emptyDetail = "Run VellScan to create local scan history, recommendations, and action records.";
        p.emptyActionTitle = "Run VellScan";
    }

    if (in.report && !in.report->candidates.empty()) {
        p.latestResultsShown = true;
        p.latestResultsEyebrow = "Findings";
        p.latestResultsTitle = "Latest results";
        p.latestResultsTrailing = formatters.fileSize(figures->reclaimableBytes);
        p.latestResultsScopeName = "Latest scan";
        p.latestResultsMaxRows = latestResultsMaxRows;
    }
    return p;
}

std::vector<HealthHistoryPoint> ActivityPresenter::shownReadings(const std::vector<HealthHistoryPoint>& history) {
    const auto skipped = history.size() > maximumHealthReadings ? history.size() - maximumHealthReadings : 0;
    return {history.begin() + static_cast<std::ptrdiff_t>(skipped), history.end()};
}

std::optional<int> ActivityPresenter::healthDelta(const std::vector<HealthHistoryPoint>& readings) {
    if (readings.size() < 2) return std::nullopt;
    return readings.back().score - readings.front().score;
}

std::string ActivityPresenter::healthTrendDescription(const std::vector<HealthHistoryPoint>& readings) {
    if (readings.empty()) return "No health readings yet.";
    const int first = readings.front().score;
    const int last = readings.back().score;
    return std::to_string(readings.size()) + " readings from " + std::to_string(first) + " to " +
           std::to_string(last) + " out of 100, trending " + (last < first ? "down" : "up") + ".";
}

HealthTrendGeometry ActivityPresenter::healthTrendGeometry(const std::vector<int>& scores, double width, double height) {
    constexpr double inset = 10;
    // A size not yet laid out (or not a number) draws as the smallest plot.
    const double w = std::isfinite(width) ? width : 0;
    const double h = std::isfinite(height) ? height : 0;
    HealthTrendGeometry g;
    g.plotWidth = std::max(w - 2 * inset, 1.0);
    g.plotHeight = h - 2 * inset >= 1 ? h - 2 * inset : 1;
    const auto yOf = [&](double score) { return inset + (1 - score / 100) * g.plotHeight; };
    g.guideStartX = inset;
    g.guideEndX = inset + g.plotWidth;
    for (const double guide : {25.0, 50.0, 75.0}) g.guideYs.push_back(yOf(guide));

    const auto n = scores.size();
    const double step = n >= 2 ? g.plotWidth / static_cast<double>(n - 1) : 0;
    std::vector<HealthTrendPoint> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) points.push_back({inset + static_cast<double>(i) * step, yOf(scores[i])});
    for (std::size_t i = 0; i < n; ++i) {
        const bool latest = i + 1 == n;
        g.markers.push_back({points[i], latest ? 10.0 : 7.0, latest});
    }
    if (n >= 2) {
        const double base = inset + g.plotHeight;
        g.area.push_back({points.front().x, base});
        g.area.insert(g.area.end(), points.begin(), points.end());
        g.area.push_back({points.back().x, base});
        g.line = std::move(points);
    }
    return g;
}

} // namespace corvane::app
