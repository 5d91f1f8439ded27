#pragma once

// Everything the local AI module's management panel shows, ready to lay out: the header count, the
// four statistics, the storage map (category bar, legend and provider tiles), the ask-before-wipe
// queue, the provider tiles and the review of command-line and editor caches. Built by
// LocalAIPanelPresenter from the module's findings; the views bind to it and decide nothing.
// Tones are the design system's names ("neutral", "brand", "energy", "danger", "soft"); colours are
// theme references "<group>.<name>" ("palette.brand", "ink.tertiary") or a fixed "#rrggbb".

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::app {

struct LocalAIStatItem {
    std::string label;
    std::string value;
    std::string detail;
    std::string tone;

    bool operator==(const LocalAIStatItem&) const = default;
};

// One provider's totals over the findings it owns.
struct LocalAIProviderSummary {
    std::string provider;
    std::int64_t bytes = 0;
    std::int64_t count = 0;
    std::int64_t privacyCount = 0;
    std::vector<std::string> categories; // distinct, plain byte order
    std::string largestName = "None";
    std::int64_t largestBytes = 0;
    std::string action;

    bool operator==(const LocalAIProviderSummary&) const = default;
};

struct LocalAIProviderTile {
    std::string provider;
    std::string countLine; // "3 items · 1.2 GB"
    bool showsPrivacy = false;
    std::string largestLine;
    std::string action;
    std::vector<std::string> categoryPills; // at most three, hyphens shown as blanks
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const LocalAIProviderTile&) const = default;
};

struct LocalAIBarSegment {
    std::string label;
    double weight = 1; // never below 1, so an empty node still shows
    std::string color;

    bool operator==(const LocalAIBarSegment&) const = default;
};

struct LocalAIMapLegendRow {
    std::string title;
    std::string countLine;
    std::string sizeText;
    std::string color;

    bool operator==(const LocalAIMapLegendRow&) const = default;
};

struct LocalAIMapProviderTile {
    std::string title;
    std::string countLine;
    std::string purgePolicy;
    std::string purgeTone;
    std::vector<LocalAIBarSegment> segments; // empty: no bar
    std::string barAccessibilityLabel;
    std::string subtitle;
    std::string commandPill; // empty: none
    std::string privatePill; // empty: none
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const LocalAIMapProviderTile&) const = default;
};

struct LocalAIMapPresentation {
    std::string trailing; // "2 providers · 4 GB"
    std::vector<LocalAIBarSegment> segments; // empty: no bar and no legend
    std::vector<LocalAIMapLegendRow> legend;
    std::vector<LocalAIMapProviderTile> tiles; // at most eight

    bool operator==(const LocalAIMapPresentation&) const = default;
};

// One finding of the ask-before-wipe queue, with its two buttons.
struct LocalAIActionTile {
    std::string candidateID;
    std::string icon;
    std::string displayName;
    std::string sizeLine; // "<size> · <category>"
    std::string safetyLabel;
    std::string safetyTone;
    std::string detail;
    std::string path;
    bool revealEnabled = false;
    std::string revealAccessibilityLabel;
    std::string revealAccessibilityHint;
    std::string primaryTitle;
    std::string primarySymbol;
    std::string primaryTone;
    // The finding allows its action; the button is also off while an action batch runs.
    bool canRunPrimaryAction = false;
    bool primaryEnabled = false;
    std::string primaryAccessibilityLabel;
    std::string primaryAccessibilityHint;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const LocalAIActionTile&) const = default;
};

// One command-line or editor cache; information only.
struct LocalAICacheTile {
    std::string candidateID;
    std::string icon;
    bool promptOrWorkspace = false; // energy colours and "Ask first"; else brand and "Close app"
    std::string displayName;
    std::string sizeLine; // "<size> · <role>"
    std::string pill;
    std::string pillTone;
    std::string detail;
    std::string path;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const LocalAICacheTile&) const = default;
};

struct LocalAIPanelPresentation {
    bool shown = false; // the module has findings
    std::string providerCountText;
    std::vector<LocalAIStatItem> stats;
    LocalAIMapPresentation map;
    std::string queueTrailing; // "<n> shown"
    std::vector<LocalAIActionTile> queue;
    std::vector<LocalAIProviderTile> providerTiles; // at most six
    bool showsCacheReview = false;
    std::string cacheTrailing;
    std::vector<LocalAICacheTile> cacheTiles; // at most eight

    bool operator==(const LocalAIPanelPresentation&) const = default;
};

} // namespace corvane::app
