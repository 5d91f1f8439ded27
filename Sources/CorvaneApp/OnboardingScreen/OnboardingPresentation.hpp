#pragma once

// Everything the first-run tour shows, ready to lay out: the step indicator, one page per step
// (its header and its block), the footer's buttons and the hero column. All three pages are
// built every time, so the screen can cross-fade from one to the next; `step` says which one is
// current. The screen binds to this and decides nothing but the motion and the aura (which follow
// the desktop's Reduce Motion and Reduce Transparency).

#include <string>
#include <vector>

namespace corvane::app {

// A theme colour by group and name ("palette" "brand", "ink" "tertiary").
struct OnboardingTint {
    std::string group;
    std::string name;

    bool operator==(const OnboardingTint&) const = default;
};

struct OnboardingButton {
    std::string title;
    std::string symbol; // empty: text only
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const OnboardingButton&) const = default;
};

struct OnboardingIndicatorItem {
    std::string step; // raw value
    std::string label;
    bool isCurrent = false;
    std::string accessibilityLabel; // "Welcome step"
    std::string accessibilityValue; // "Current" or "Not current"

    bool operator==(const OnboardingIndicatorItem&) const = default;
};

struct OnboardingHeader {
    std::string symbol;
    OnboardingTint accent;
    std::string eyebrow;
    std::string title;
    std::string subtitle;
    // The title's accessibility hint.
    std::string description;

    bool operator==(const OnboardingHeader&) const = default;
};

// A symbol, a title and a detail: the welcome rows (detail only as a hint), the roadmap and tips.
struct OnboardingItem {
    std::string icon;
    OnboardingTint accent;
    std::string title;
    std::string detail;

    bool operator==(const OnboardingItem&) const = default;
};

struct OnboardingWelcome {
    std::vector<OnboardingItem> benefits;
    std::string editionSymbol;
    std::string editionText;
    std::string roadmapHeading;
    std::vector<OnboardingItem> roadmap;

    bool operator==(const OnboardingWelcome&) const = default;
};

struct OnboardingPermissionRow {
    std::string id; // the requirement's raw value
    std::string title;
    std::string symbol;
    OnboardingTint accent;
    std::string pillText;
    std::string pillTone;
    std::string pillHint;
    bool hasRepair = false;
    OnboardingButton repair;
    // A hairline follows this row (every row but the last).
    bool dividerAfter = false;

    bool operator==(const OnboardingPermissionRow&) const = default;
};

struct OnboardingPermissions {
    std::string summary;
    double progress = 0; // percent
    OnboardingButton refresh;
    // No rows: the card shows `emptyText` instead.
    std::vector<OnboardingPermissionRow> rows;
    std::string emptyText;
    // Empty: no repair message line.
    std::string repairMessage;
    std::string blockingText;
    std::string privacySymbol;
    std::string privacyTitle;
    // Only spoken, never drawn.
    std::string privacyHint;

    bool operator==(const OnboardingPermissions&) const = default;
};

struct OnboardingModuleTile {
    std::string module; // raw value
    std::string title;

    bool operator==(const OnboardingModuleTile&) const = default;
};

struct OnboardingMetric {
    std::string label;
    std::string value;
    std::string detail;
    std::string icon;
    OnboardingTint accent;

    bool operator==(const OnboardingMetric&) const = default;
};

struct OnboardingReady {
    // Setup, Scope, Edition.
    std::vector<OnboardingMetric> metrics;
    std::string depthSymbol;
    std::string depthTitle;
    std::string depthHint;
    OnboardingButton editSettings;
    std::string modulesHeading;
    std::vector<OnboardingModuleTile> modules;
    std::string localNoteSymbol;
    std::string localNote;
    std::string tipsHeading;
    std::vector<OnboardingItem> tips;

    bool operator==(const OnboardingReady&) const = default;
};

struct OnboardingFooter {
    bool showsBack = false;
    OnboardingButton back;
    bool showsOpenDashboard = false;
    OnboardingButton openDashboard;
    OnboardingButton primary;

    bool operator==(const OnboardingFooter&) const = default;
};

struct OnboardingColumn {
    std::string wordmark;
    std::string tagline;
    std::string title;
    std::string subtitle;
    std::string glyph;
    std::vector<std::string> orbitingSymbols;
    // {title in `title`, symbol in `icon`}.
    std::vector<OnboardingItem> badges;
    std::string accessibilityLabel;

    bool operator==(const OnboardingColumn&) const = default;
};

struct OnboardingPresentation {
    std::string step; // raw value of the current step
    std::vector<OnboardingIndicatorItem> indicator;
    OnboardingButton skip;
    // In step order: welcome, permissions, ready.
    std::vector<OnboardingHeader> headers;
    OnboardingWelcome welcome;
    OnboardingPermissions permissions;
    OnboardingReady ready;
    OnboardingFooter footer;
    OnboardingColumn column;

    bool operator==(const OnboardingPresentation&) const = default;
};

} // namespace corvane::app
