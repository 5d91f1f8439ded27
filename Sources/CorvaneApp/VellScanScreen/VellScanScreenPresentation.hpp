#pragma once

// Everything the VellScan screen shows, ready to lay out: the frame, the depth picker, the hero
// (status chip, lines, toggle and stop buttons, metrics, progress block, orb) and the sections
// below it (module progress, coverage, results header and notices, action bar, action results).
// Built by VellScanScreenPresenter; the screen binds to it and decides nothing itself.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneApp/ReviewViews/ReviewPresentation.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"
#include "CorvaneApp/SharedPresentation/ThemeColorToken.hpp"

namespace corvane::app {

struct VellScanDepthOption {
    std::string value; // raw value: quick, balanced, deep
    std::string title;

    bool operator==(const VellScanDepthOption&) const = default;
};

struct VellScanMetric {
    std::string label;
    std::string value;
    // The value rolls to `count` (an animated number); otherwise it is plain text.
    bool counted = false;
    std::int64_t count = 0;
    bool warning = false;

    bool operator==(const VellScanMetric&) const = default;
};

// One row of the module progress list.
struct VellScanModuleRow {
    std::string module;
    std::string title;
    std::string message;
    std::string state; // "done", "scanning" or "queued"
    std::string pillText;
    std::string pillTone; // the scanning state draws its own capsule with a spinner
    bool highlighted = false;
    bool dimmed = false;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool dividerAfter = false;

    bool operator==(const VellScanModuleRow&) const = default;
};

struct VellScanCoverageTile {
    std::string module;
    std::string title;
    std::string summary;
    bool enabled = true;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const VellScanCoverageTile&) const = default;
};

struct VellScanActionRow {
    std::string id;
    std::string name;
    std::string message;
    std::string symbol;
    ThemeColorToken tone;
    std::string word;
    bool dividerAfter = false;

    bool operator==(const VellScanActionRow&) const = default;
};

struct VellScanScreenPresentation {
    // Frame and header controls.
    std::string eyebrow;
    std::string title;
    std::string summary;
    std::vector<VellScanDepthOption> depthOptions;
    std::string depth;
    bool depthPickerEnabled = true;
    std::string depthAccessibilityLabel;
    std::string depthAccessibilityValue;
    std::string depthAccessibilityHint;
    std::string configureTitle;
    std::string configureAccessibilityLabel;
    std::string configureAccessibilityHint;

    // Hero.
    std::string heroAccessibilityLabel;
    std::string heroAccessibilityValue;
    std::string heroEyebrow;
    std::string heroDepth;
    std::string statusText;
    ThemeColorToken statusColor;
    std::string statusLine;
    std::string supportingLine;
    bool supportingElidesMiddle = false;
    // "run", "pause" or "resume".
    std::string toggleAction;
    ReviewButton toggle;
    bool stopShown = false;
    ReviewButton stop;
    std::vector<VellScanMetric> metrics;
    bool progressShown = false;
    double progressFraction = 0;
    std::string percentText;
    std::string workLine;
    std::string progressAccessibilityLabel;
    ScanHeroOrbPresentation orb;
    bool completed = false;

    // Module progress.
    bool moduleProgressShown = false;
    std::string moduleEyebrow;
    std::string moduleTitle;
    std::string moduleTrailing;
    std::vector<VellScanModuleRow> moduleRows;

    // Below the hero: "none" (scanning), "results" or "coverage".
    std::string below;

    // Coverage.
    std::string coverageEyebrow;
    std::string coverageTitle;
    std::string coverageTrailing;
    std::vector<VellScanCoverageTile> coverageTiles;

    // Results.
    std::string resultsEyebrow;
    std::string resultsTitle;
    std::string resultsTrailing;
    bool issuesShown = false;
    ScanIssuesPanelPresentation issues;
    bool hasCandidates = false;
    std::string emptyIcon;
    std::string emptyTitle;
    std::string emptyDetail;
    std::string emptyActionTitle;

    // Action bar.
    std::string actionEyebrow;
    std::string actionCount;
    std::string actionUnitLine;
    std::string actionMessage;
    bool actionExecuting = false;
    // "pause" or "resume" while a batch runs.
    std::string actionPauseAction;
    std::string actionPauseTitle;
    std::string actionCancelTitle;
    std::string actionRunTitle;
    bool actionRunEnabled = false;

    // Action results: at most eight rows.
    bool actionResultsShown = false;
    std::string actionResultsEyebrow;
    std::string actionResultsTitle;
    std::vector<VellScanActionRow> actionRows;

    bool operator==(const VellScanScreenPresentation&) const = default;
};

} // namespace corvane::app
