#include "CorvaneUI/Tokens/ComponentStyles.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {
namespace {

constexpr ColorRef palette(std::string_view name) { return {ColorGroup::palette, name}; }
constexpr ColorRef surface(std::string_view name) { return {ColorGroup::surface, name}; }
constexpr ColorRef ink(std::string_view name) { return {ColorGroup::ink, name}; }

} // namespace

StatTone parseStatTone(std::string_view text) {
    if (text == "brand") return StatTone::brand;
    if (text == "energy") return StatTone::energy;
    if (text == "danger") return StatTone::danger;
    return StatTone::neutral;
}

PillTone parsePillTone(std::string_view text) {
    if (text == "brand") return PillTone::brand;
    if (text == "energy") return PillTone::energy;
    if (text == "danger") return PillTone::danger;
    if (text == "soft") return PillTone::soft;
    return PillTone::neutral;
}

PrimaryTone parsePrimaryTone(std::string_view text) {
    if (text == "energy") return PrimaryTone::energy;
    if (text == "danger") return PrimaryTone::danger;
    return PrimaryTone::brand;
}

ButtonStyle parseButtonStyle(std::string_view text) {
    if (text == "ghost") return ButtonStyle::ghost;
    if (text == "quiet") return ButtonStyle::quiet;
    return ButtonStyle::primary;
}

ColorRef statToneColor(StatTone tone) {
    switch (tone) {
    case StatTone::neutral: return ink("primary");
    case StatTone::brand: return palette("brand");
    case StatTone::energy: return palette("energy");
    case StatTone::danger: return palette("danger");
    }
    return ink("primary");
}

PillColors pillColors(PillTone tone) {
    switch (tone) {
    case PillTone::brand: return {palette("brand"), palette("brandSoft")};
    case PillTone::energy: return {palette("warning"), palette("energySoft")};
    case PillTone::danger: return {palette("danger"), palette("dangerSoft")};
    case PillTone::neutral:
    case PillTone::soft: return {ink("secondary"), surface("control")};
    }
    return {ink("secondary"), surface("control")};
}

ColorRef primaryToneColor(PrimaryTone tone) {
    switch (tone) {
    case PrimaryTone::brand: return palette("brand");
    case PrimaryTone::energy: return palette("warning");
    case PrimaryTone::danger: return palette("danger");
    }
    return palette("brand");
}

ButtonLook buttonLook(ButtonStyle style, PrimaryTone tone) {
    switch (style) {
    case ButtonStyle::primary: {
        const ColorRef fill = primaryToneColor(tone);
        return {ink("onBrand"), 14, 7, 8, {fill, 1}, {fill, 0.78}, Rgba{1, 1, 1, 0.12}, std::nullopt};
    }
    case ButtonStyle::ghost:
        return {ink("primary"), 12, 7, 8, {surface("control"), 1}, {surface("controlHover"), 1}, std::nullopt,
                surface("hairlineStrong")};
    case ButtonStyle::quiet:
        return {ink("secondary"), 8, 4, 6, {std::nullopt, 1}, {surface("controlHover"), 1}, std::nullopt, std::nullopt};
    }
    return buttonLook(ButtonStyle::primary, tone);
}

std::string statAccessibleValue(std::string_view value, std::optional<std::string_view> detail) {
    std::string text(value);
    if (detail && !detail->empty()) {
        text += ", ";
        text += *detail;
    }
    return text;
}

std::string sidebarAccessibilityValue(bool selected, std::optional<std::string_view> badge) {
    std::string text = selected ? "Selected" : "Not selected";
    if (badge) {
        text += ", ";
        text += *badge;
        text += " results";
    }
    return text;
}

std::string sidebarAccessibilityHint(std::string_view title) { return "Opens the " + std::string(title) + " section."; }

std::string metricMosaicAccessibilityValue(std::string_view value, std::string_view detail) {
    return std::string(value) + ", " + std::string(detail);
}

std::string metricTileAccessibilityLabel(std::string_view label, std::string_view value) {
    return std::string(label) + ": " + std::string(value);
}

int gridColumnCount(double available, double minimum, double spacing) {
    const double width = nonNegative(finiteOr(available, 0));
    const double column = std::max(1.0, nonNegative(finiteOr(minimum, 1)));
    const double gap = nonNegative(finiteOr(spacing, 0));
    const double fit = std::floor((width + gap) / (column + gap));
    return static_cast<int>(std::clamp(fit, 1.0, 1000.0));
}

double gridColumnWidth(double available, double minimum, double spacing) {
    const int columns = gridColumnCount(available, minimum, spacing);
    const double width = nonNegative(finiteOr(available, 0));
    const double gap = nonNegative(finiteOr(spacing, 0));
    return std::max(0.0, (width - gap * (columns - 1)) / columns);
}


FocusRingLook focusRingLook() { return {palette("focusRing"), 2, 2}; }

SwitchLook switchLook() {
    return {32, 18, 2, palette("brand"), surface("hairlineStrong"), Rgba{1, 1, 1, 1}, ink("primary"), 0.12, ink("primary"),
            ink("secondary"), 2, 12, 0.15};
}

SegmentedLook segmentedLook() {
    return {surface("control"), surface("hairline"), 8, 2, surface("panelRaised"), surface("hairlineStrong"), 6,
            ink("secondary"), ink("primary"), 12, 5};
}

MenuLook menuLook() {
    return {ink("tertiary"), 10, surface("panelRaised"), surface("hairlineStrong"), 10, 4, palette("brandSoft"), 6, 8, 5,
            ink("primary"), ink("secondary"), palette("brand"), 12, 8, 4, 12, 4};
}

StepperLook stepperLook() { return {22, 6, ink("primary"), 8, 1.5, ink("primary"), 8}; }

TextFieldLook textFieldLook() {
    return {220, surface("panelRaised"), surface("hairlineStrong"), 8, 10, 6, ink("primary"), ink("tertiary"),
            palette("brandSoft"), ink("tertiary"), 12, 6};
}

DisclosureLook disclosureLook() { return {ink("tertiary"), 11, ink("primary"), 6, 4, 8}; }

SpinnerLook spinnerLook() { return {16, palette("brand"), surface("track"), 0.12, 0.7, 1}; }

SheetLook sheetLook() {
    return {520,
            surface("panel"),
            surface("hairline"),
            16,
            {Rgba{0.071, 0.094, 0.082, 0.28}, Rgba{0, 0, 0, 0.5}},
            20,
            16,
            ink("primary"),
            ink("secondary"),
            2,
            8,
            28,
            10,
            24};
}

std::string controlAccessibleDescription(std::string_view value, std::string_view hint) {
    std::string text(value);
    if (!text.empty() && !hint.empty()) text += ". ";
    text += hint;
    return text;
}

std::string_view switchAccessibilityValue(bool on) { return on ? "On" : "Off"; }

std::vector<double> segmentWidths(const std::vector<double>& contentWidths, double available, bool equal) {
    std::vector<double> widths;
    widths.reserve(contentWidths.size());
    for (double width : contentWidths) widths.push_back(nonNegative(finiteOr(width, 0)));
    if (widths.empty()) return widths;
    const double room = nonNegative(finiteOr(available, 0));
    const auto count = static_cast<double>(widths.size());
    if (equal) {
        const double widest = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), std::max(widest, room / count));
        return widths;
    }
    double total = 0;
    for (double width : widths) total += width;
    if (room > total) {
        for (double& width : widths) width = total > 0 ? width * room / total : room / count;
    }
    return widths;
}

std::optional<double> stepperTarget(double value, double minimum, double maximum, double step, bool up) {
    if (!std::isfinite(value) || !std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(step) ||
        step <= 0 || minimum > maximum) {
        return std::nullopt;
    }
    if (up ? value >= maximum : value <= minimum) return std::nullopt;
    return std::clamp(up ? value + step : value - step, minimum, maximum);
}

} // namespace corvane::ui
