#pragma once

// Everything the Ridev Edoz dashboard shows, ready to lay out: every text, count, enabled state,
// colour token and spoken value. Built by DashboardPresenter from the view model's published
// values; the screen binds to it and decides nothing itself.

#include <string>
#include <vector>

#include "CorvaneApp/SharedPresentation/ThemeColorToken.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::app {

// What a hero button does when pressed; the screen calls the matching view-model operation.
enum class DashboardButtonAction { pause, resume, stop, reviewResults, scanAgain, runScan };

struct DashboardButton {
    DashboardButtonAction action = DashboardButtonAction::runScan;
    // Filled brand button; otherwise the translucent capsule of the hero.
    bool primary = true;
    std::string symbol;
    std::string title;
    bool enabled = true;
    std::string accessibilityLabel;
    std::string accessibilityHint; // empty: none

    bool operator==(const DashboardButton&) const = default;
};

// The health orb of the hero.
struct DashboardOrb {
    // Ring fill in 0...1 (never NaN).
    double fill = 0;
    // While a scan runs the ring draws each fill at once, in step with the percentage.
    bool fillFollows = false;
    // The numeral shows the score through an easing counter; otherwise `numeralText` as it is.
    bool numeralAnimated = false;
    int score = 0;
    std::string numeralText;
    std::string caption;
    // "PAUSED", a band word ("Attention", "Watch", "Healthy") or empty.
    std::string statusWord;
    bool statusPaused = false;

    bool operator==(const DashboardOrb&) const = default;
};

struct DashboardMetricCard {
    CorvaneModule module = CorvaneModule::dashboard;
    std::string title;
    std::string icon;
    std::string value;
    std::string detail; // spoken, not drawn
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const DashboardMetricCard&) const = default;
};

struct DashboardRecommendationRow {
    CorvaneModule module = CorvaneModule::dashboard;
    std::string title;
    std::string moduleTitle;
    std::string accessibilityValue;
    std::string accessibilityHint;
    // A hairline follows this row (every shown row but the last).
    bool dividerAfter = false;

    bool operator==(const DashboardRecommendationRow&) const = default;
};

struct DashboardStatusTile {
    std::string label;
    std::string value;
    std::string symbol;
    std::string accessibilityHint; // empty: none
    std::string detail;            // a line under the label saying what the value is about; empty: none

    bool operator==(const DashboardStatusTile&) const = default;
};

// One care surface of the coverage grid.
struct DashboardCareTile {
    CorvaneModule module = CorvaneModule::dashboard;
    std::string title;
    std::string countText; // a plain integer, or "–" before any scan
    ThemeColorToken countColor;
    ThemeColorToken dotColor;
    std::string detail;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const DashboardCareTile&) const = default;
};

struct DashboardPresentation {
    // Page frame.
    std::string eyebrow;
    std::string title;
    std::string summary;

    // Hero.
    std::string heroEyebrow;
    bool heroPulse = false;
    std::string timingLine;
    std::string headline;
    std::string heroAccessibilityLabel;
    std::string heroAccessibilityValue;
    DashboardOrb orb;
    std::vector<DashboardButton> buttons;

    // Metric mosaic: four cards, two rows of two.
    bool storeMosaic = false;
    std::vector<DashboardMetricCard> metricCards;

    // Recommendations: at most four rows; an empty list shows the all-clear card.
    std::string recommendationsEyebrow;
    std::string recommendationsTitle;
    std::string recommendationsTrailing;
    std::vector<DashboardRecommendationRow> recommendationRows;
    std::string allClearTitle;
    std::string allClearDetail;

    // Status panel.
    std::string statusEyebrow;
    std::string statusTitle;
    std::vector<DashboardStatusTile> statusTiles;

    // Care coverage.
    std::string careEyebrow;
    std::string careTitle;
    std::string careTrailing;
    std::vector<DashboardCareTile> careTiles;

    bool operator==(const DashboardPresentation&) const = default;
};

} // namespace corvane::app
