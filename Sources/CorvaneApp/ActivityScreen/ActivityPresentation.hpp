#pragma once

// Everything the activity screen shows, ready to lay out: which sections appear and every text,
// count and colour token in them. Built by ActivityPresenter from the view model's report, activity
// summary, activity log and settings; the screen binds to it and decides nothing itself. Module
// accents are the modules' own (the screen looks them up by raw value); other colours are theme
// tokens.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneApp/SharedPresentation/ThemeColorToken.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::app {

struct ActivityHeaderButton {
    std::string symbol;
    std::string title;
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const ActivityHeaderButton&) const = default;
};

// One cell of the metric strip.
struct ActivityMetricCell {
    std::string label;
    std::string value;
    std::string detail;
    std::string symbol;
    ThemeColorToken accent;

    bool operator==(const ActivityMetricCell&) const = default;
};

// One tile of the latest scan's module breakdown.
struct ActivityModuleTile {
    CorvaneModule module = CorvaneModule::clean;
    std::string title;
    std::int64_t count = 0;
    std::int64_t bytes = 0; // saturates instead of overflowing
    std::string bytesText;
    std::string countText;
    std::string unitText; // "item" or "items"

    bool operator==(const ActivityModuleTile&) const = default;
};

struct ActivityAnnouncementRow {
    std::string id;
    std::string title;
    std::string detail;
    bool dividerAfter = false;

    bool operator==(const ActivityAnnouncementRow&) const = default;
};

struct ActivityEventRow {
    std::string id;
    std::string symbol;
    ThemeColorToken symbolColor;
    std::string message;
    std::string moduleTitle; // empty: the event names no module
    std::string dateText;
    bool dividerAfter = false;

    bool operator==(const ActivityEventRow&) const = default;
};

struct ActivityHealthSection {
    bool shown = false;
    std::string eyebrow;
    std::string title;
    std::string dateText; // the latest reading's
    ThemeColorToken accent;
    std::string scoreText;
    std::string caption;
    std::string reason;
    bool deltaShown = false;
    bool deltaNegative = false;
    std::string deltaSymbol;
    std::string deltaText;
    ThemeColorToken deltaColor;
    std::string chartAccessibilityLabel;
    std::string chartAccessibilityValue;
    // The shown readings' scores, oldest first: what the chart draws.
    std::vector<int> scores;

    bool operator==(const ActivityHealthSection&) const = default;
};

struct ActivityRecommendationCard {
    std::string id;
    std::string title;
    std::string detail; // empty: no detail line
    CorvaneModule module = CorvaneModule::dashboard;
    std::string moduleTitle;
    std::string reviewTitle;
    std::string reviewAccessibilityLabel;
    std::string reviewAccessibilityHint;
    std::string dismissTitle;
    std::string dismissAccessibilityLabel;
    std::string dismissAccessibilityHint;

    bool operator==(const ActivityRecommendationCard&) const = default;
};

struct ActivityDismissedRow {
    std::string id;
    std::string title;
    std::string dateText;
    bool dividerAfter = false;

    bool operator==(const ActivityDismissedRow&) const = default;
};

struct ActivityRecommendationsSection {
    bool shown = false;
    std::string eyebrow;
    std::string title;
    std::string trailing; // "<n> active", counting every active recommendation
    std::vector<ActivityRecommendationCard> cards;
    std::vector<ActivityDismissedRow> dismissedRows;

    bool operator==(const ActivityRecommendationsSection&) const = default;
};

struct ActivityPresentation {
    // Page frame and header buttons.
    std::string eyebrow;
    std::string title;
    std::string summary;
    ActivityHeaderButton exportButton;
    ActivityHeaderButton clearButton;
    // What Export or Clear last did when it needs saying (where the export went, why it failed);
    // empty: no line.
    std::string message;

    // 1. Metric strip: four cells.
    std::vector<ActivityMetricCell> metrics;

    // 2. Latest scan.
    bool latestScanShown = false;
    std::string latestScanEyebrow;
    std::string latestScanTitle;
    std::string latestScanDateText;
    std::vector<ActivityModuleTile> moduleTiles;

    // 3. Health history and 4. recommendations.
    ActivityHealthSection health;
    ActivityRecommendationsSection recommendations;

    // 5. Announcements.
    bool announcementsShown = false;
    std::string announcementsEyebrow;
    std::string announcementsTitle;
    std::vector<ActivityAnnouncementRow> announcements;

    // 6. Recent events, or the empty state.
    bool eventsShown = false;
    std::string eventsEyebrow;
    std::string eventsTitle;
    std::vector<ActivityEventRow> events;
    bool emptyStateShown = false;
    std::string emptySymbol;
    std::string emptyTitle;
    std::string emptyDetail;
    std::string emptyActionTitle;

    // 7. Latest results: the shared action panel and results list over the report's findings.
    bool latestResultsShown = false;
    std::string latestResultsEyebrow;
    std::string latestResultsTitle;
    std::string latestResultsTrailing;
    std::string latestResultsScopeName;
    int latestResultsMaxRows = 30;

    bool operator==(const ActivityPresentation&) const = default;
};

// The trend chart's drawing, in points of a chart of the given size, 10 points inside its edges.
struct HealthTrendPoint {
    double x = 0;
    double y = 0;

    bool operator==(const HealthTrendPoint&) const = default;
};

struct HealthTrendMarker {
    HealthTrendPoint centre;
    double diameter = 7;
    bool latest = false; // filled in the brand colour; the others in the panel colour

    bool operator==(const HealthTrendMarker&) const = default;
};

struct HealthTrendGeometry {
    double plotWidth = 1;
    double plotHeight = 1;
    // The dashed guides at 25, 50 and 75: each from x 10 to 10 + plotWidth at its y.
    std::vector<double> guideYs;
    double guideStartX = 10;
    double guideEndX = 11;
    // The line through every reading; empty with fewer than two readings.
    std::vector<HealthTrendPoint> line;
    // The area's closed outline (base, readings, base); empty with fewer than two readings.
    std::vector<HealthTrendPoint> area;
    std::vector<HealthTrendMarker> markers;

    bool operator==(const HealthTrendGeometry&) const = default;
};

} // namespace corvane::app
