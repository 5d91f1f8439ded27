#pragma once

// Everything the widget's window shows for one entry, resolved for one family and colour scheme:
// the texts, the links, every colour, the ring's arc and the bar's fill. The views only place it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneUI/Geometry/Primitives.hpp"
#include "CorvaneWidget/Model/WidgetFamily.hpp"
#include "CorvaneWidget/Model/WidgetTheme.hpp"

namespace corvane::widget {

struct WidgetColors {
    Rgba canvas;
    Rgba brand;
    Rgba inkPrimary;
    Rgba inkSecondary;
    Rgba inkTertiary;
    Rgba track;

    bool operator==(const WidgetColors&) const = default;
};

struct HealthRingPresentation {
    std::int64_t score = 0;    // 0 without a score
    std::string scoreText;     // the score as a decimal integer; an en dash without one
    double size = 0;           // diameter of the circle the strokes follow
    double lineWidth = 0;
    double frame = 0;          // size + lineWidth: the stroke stays inside
    double progress = 0;       // score / 100 within 0...1; the arc runs clockwise from the top
    bool showsArc = false;     // no arc of length 0 (its round caps would draw a dot)
    double fontSize = 0;       // size x 0.32
    Rgba tone;                 // the health tone of the score
    Rgba track;
    Rgba text;
    std::string accessibilityLabel;  // "Mac health"
    std::string accessibilityValue;  // "<score> out of 100", or "Not scanned"

    bool operator==(const HealthRingPresentation&) const = default;
};

struct StorageFreeBarPresentation {
    static constexpr double barHeight = 5;

    double width = 0;          // the bar's full width in its layout
    bool showsFill = false;    // a total above 0 and a free count are known
    double fillWidth = 0;      // the used share: 0 for nothing used, else at least 3 points
    std::string caption;       // "<size> free" or "Storage unavailable"
    Rgba track;
    Rgba fill;                 // brand, energy from 75 % used, danger from 90 %
    Rgba captionColor;
    std::string accessibilityLabel;  // "Storage free"
    std::string accessibilityValue;  // "<pct> percent used, <size> available" with a fill

    bool operator==(const StorageFreeBarPresentation&) const = default;
};

struct WidgetModuleRow {
    std::string id;
    std::string title;
    std::string detail;               // empty without one
    std::optional<std::string> link;  // only for a module's raw value

    bool operator==(const WidgetModuleRow&) const = default;
};

struct WidgetEmptyState {
    bool showsBolt = false;       // else the symbol below
    std::string symbol;           // "clock.arrow.circlepath" when stale
    ui::Path bolt;                // the bolt in its 15 x 22 frame
    std::string title;
    std::string message;          // two lines
    std::string accessibilityLabel;  // the message on one line
    std::string link;

    bool operator==(const WidgetEmptyState&) const = default;
};

struct WidgetDataLayout {
    HealthRingPresentation ring;
    std::string reclaimedText;
    double reclaimedFontSize = 0;     // shrinks to 60 % of this before it is cut
    std::string reclaimedLabel;       // "reclaimed"
    StorageFreeBarPresentation bar;
    std::string footerText;
    std::optional<std::string> link;  // small: the whole widget opens the dashboard
    // Medium only.
    std::string modulesHeader;              // "Top modules"
    std::optional<std::string> modulesEmptyText;  // "Run a scan to see module status."
    std::vector<WidgetModuleRow> rows;      // at most three
    std::string footerSymbol;               // "calendar" beside a run, "memorychip" beside the pressure

    bool operator==(const WidgetDataLayout&) const = default;
};

struct WidgetPresentation {
    static constexpr double inset = 16;
    static constexpr double cornerRadius = 20;

    WidgetFamily family = WidgetFamily::small;
    ColorScheme scheme = ColorScheme::light;
    ui::Size size;
    WidgetColors colors;
    // Exactly one of the two.
    std::optional<WidgetEmptyState> empty;
    std::optional<WidgetDataLayout> data;

    bool operator==(const WidgetPresentation&) const = default;
};

} // namespace corvane::widget
