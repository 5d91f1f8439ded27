#pragma once

// The scan screens' small views: the issues panel (what the scanners could not inspect), the thin
// progress meter with its spoken percentage, and the VellScan hero's orb. Each draws only what it
// is given; these functions work out their texts, counts and clamped fractions.

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

struct ScanIssueRowPresentation {
    std::string id;
    std::string message;
    std::string recovery;
    std::string moduleTitle;
    std::string accessibilityLabel;
    bool dividerAfter = false;

    bool operator==(const ScanIssueRowPresentation&) const = default;
};

struct ScanIssuesPanelPresentation {
    std::string eyebrow;
    std::string title;
    std::string countText;
    std::vector<ScanIssueRowPresentation> rows; // at most six
    std::string overflowText;                   // empty: no overflow line

    bool operator==(const ScanIssuesPanelPresentation&) const = default;
};

struct ScanProgressMeterPresentation {
    // In 0...1; NaN and values below 0 are 0. The view draws at least 4 points.
    double fraction = 0;
    // Palette colour of the bar: "warning" while paused, else "brand".
    std::string barColor;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const ScanProgressMeterPresentation&) const = default;
};

struct ScanHeroOrbInput {
    bool isScanning = false;
    bool isPaused = false;
    bool isCancelling = false;
    bool wasCancelled = false;
    bool hasCompleted = false;
    double progress = 0;
    std::string progressText;
    std::int64_t findings = 0;
};

struct ScanHeroOrbPresentation {
    double ringFraction = 0.08;
    // While a scan runs the ring draws each fraction at once, in step with the percentage.
    bool ringFollows = false;
    // The headline shows the bolt symbol instead of a text.
    bool headlineSymbol = false;
    std::string headlineText;
    // Empty while the "PAUSED" badge stands in its place.
    std::string caption;
    bool pausedBadge = false;

    bool operator==(const ScanHeroOrbPresentation&) const = default;
};

class ScanWidgetsPresenter {
public:
    static ScanIssuesPanelPresentation issuesPanel(const std::vector<ScanIssue>& issues, const std::string& title,
                                                   const CorvaneDistributionPolicy& policy);
    static ScanProgressMeterPresentation progressMeter(double value, bool isPaused);
    static ScanHeroOrbPresentation heroOrb(const ScanHeroOrbInput& input);
};

} // namespace corvane::app
