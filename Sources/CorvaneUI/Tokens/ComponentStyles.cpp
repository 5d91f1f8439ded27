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

} // namespace corvane::ui
