#pragma once

// What the shared components show for their inputs: tone colours, button looks, accessibility texts
// and the card grids' columns. Tones and styles are named by their raw values ("brand", "ghost") as
// the components receive them; an unknown name takes the first case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::ui {

enum class StatTone { neutral, brand, energy, danger };      // also the metric tile's tones
enum class PillTone { neutral, brand, energy, danger, soft };
enum class PrimaryTone { brand, energy, danger };
enum class ButtonStyle { primary, ghost, quiet };

StatTone parseStatTone(std::string_view text);
PillTone parsePillTone(std::string_view text);
PrimaryTone parsePrimaryTone(std::string_view text);
ButtonStyle parseButtonStyle(std::string_view text);

ColorRef statToneColor(StatTone tone);
struct PillColors {
    ColorRef text;
    ColorRef fill;
};
PillColors pillColors(PillTone tone);
ColorRef primaryToneColor(PrimaryTone tone);

// A fill is a token at an opacity, or nothing.
struct Fill {
    std::optional<ColorRef> color;
    double opacity = 1;
};

struct ButtonLook {
    ColorRef label;
    double horizontalPadding;
    double verticalPadding;
    double cornerRadius;
    Fill released;
    Fill pressed;
    std::optional<Rgba> fixedOutline;  // primary: white at 0.12 in both appearances
    std::optional<ColorRef> outline;   // ghost: the strong hairline
    double disabledOpacity = 0.45;
};
// The primary look uses `tone` for its fills; the other styles ignore it.
ButtonLook buttonLook(ButtonStyle style, PrimaryTone tone = PrimaryTone::brand);

// Accessibility texts of the components.
std::string statAccessibleValue(std::string_view value, std::optional<std::string_view> detail);
std::string sidebarAccessibilityValue(bool selected, std::optional<std::string_view> badge);
std::string sidebarAccessibilityHint(std::string_view title);
std::string metricMosaicAccessibilityValue(std::string_view value, std::string_view detail);
std::string metricTileAccessibilityLabel(std::string_view label, std::string_view value);
inline constexpr std::string_view kEmptyStateActionHint = "Runs the primary action for this empty state.";
inline constexpr std::string_view kTreemapAccessibilityLabel = "Size distribution";

// Card grids: as many columns of at least `minimum` as fit `available` with `spacing` between them
// (at least one), sharing the rest of the width.
inline constexpr double kGridMinimumColumn = 250;
inline constexpr double kToolGridMinimumColumn = 320;
inline constexpr double kGridSpacing = 12;
int gridColumnCount(double available, double minimum, double spacing);
double gridColumnWidth(double available, double minimum, double spacing);

// Form controls (switch, pickers, stepper, text field, disclosure section, spinner) and the modal
// sheet: the looks below are the one place their colours and sizes are chosen, so every screen's
// controls match. Colours are token references; lengths are points; durations seconds.

// Drawn outside a control that has keyboard focus, `offset` clear of its edge.
struct FocusRingLook {
    ColorRef color;
    double width;
    double offset;
};
FocusRingLook focusRingLook();
// Every form control is dimmed as a whole while disabled (as the buttons are).
inline constexpr double kControlDisabledOpacity = 0.45;

struct SwitchLook {
    double trackWidth;
    double trackHeight;
    double knobInset;
    ColorRef trackOn;
    ColorRef trackOff;
    Rgba knob;           // white in both appearances, as on a lit switch
    ColorRef knobOutline;
    double knobOutlineOpacity;
    ColorRef title;      // the optional title and hint beside the switch
    ColorRef hint;
    double textSpacing;  // between the title and its hint
    double spacing;      // between the texts and the switch
    double animationSeconds;
};
SwitchLook switchLook();

struct SegmentedLook {
    ColorRef trackFill;
    ColorRef trackOutline;
    double cornerRadius;
    double inset;        // between the track's edge and the selected segment
    ColorRef selectedFill;
    ColorRef selectedOutline;
    double segmentRadius;
    ColorRef label;
    ColorRef selectedLabel;
    double horizontalPadding;
    double verticalPadding;
};
SegmentedLook segmentedLook();

struct MenuLook {
    ColorRef indicator;  // the chevron of the closed picker
    double indicatorSize;
    ColorRef listFill;
    ColorRef listOutline;
    double listRadius;
    double listPadding;
    ColorRef rowHighlight;
    double rowRadius;
    double rowHorizontalPadding;
    double rowVerticalPadding;
    ColorRef rowText;
    ColorRef rowSymbol;
    ColorRef checkmark;
    double symbolSize;
    double spacing;
    double listGap;      // between the picker and its list
    double shadowRadius;
    double shadowOffsetY;
};
MenuLook menuLook();

struct StepperLook {
    double buttonSize;
    double cornerRadius;
    ColorRef glyph;
    double glyphLength;
    double glyphThickness;
    ColorRef valueText;
    double spacing;
};
StepperLook stepperLook();

struct TextFieldLook {
    double defaultWidth; // until the caller lays it out
    ColorRef fill;
    ColorRef outline;
    double cornerRadius;
    double horizontalPadding;
    double verticalPadding;
    ColorRef text;
    ColorRef placeholder;
    ColorRef selection;
    ColorRef symbol;     // the leading symbol and the clear button
    double symbolSize;
    double spacing;
};
TextFieldLook textFieldLook();

struct DisclosureLook {
    ColorRef chevron;
    double chevronSize;
    ColorRef title;
    double spacing;      // between the chevron and the title
    double rowPadding;   // above and below the title row
    double contentSpacing;
};
DisclosureLook disclosureLook();

struct SpinnerLook {
    double defaultSize;
    ColorRef arc;
    ColorRef track;
    double lineWidthRatio;  // of the spinner's side
    double arcFraction;     // of a turn
    double secondsPerTurn;
};
SpinnerLook spinnerLook();

struct SheetLook {
    double defaultWidth;
    ColorRef fill;
    ColorRef outline;
    double cornerRadius;
    AdaptiveColor backdrop;  // the dim laid over the window behind the sheet
    double padding;
    double spacing;
    ColorRef title;
    ColorRef subtitle;
    double titleSpacing;     // between the title and the subtitle
    double footerSpacing;    // between the footer's buttons
    double shadowRadius;
    double shadowOffsetY;
    double marginToWindow;   // the least room kept around the sheet inside the window
};
SheetLook sheetLook();

// Accessibility of the form controls: the control's current value first, then its hint, joined
// into one description ("On. Toggles Sound."); either may be empty.
std::string controlAccessibleDescription(std::string_view value, std::string_view hint);
std::string_view switchAccessibilityValue(bool on); // "On" or "Off"

// Segmented picker widths: every segment as wide as the widest when `equal` (spreading over
// `available` when that is wider), else each as wide as its own content, growing in proportion to
// fill `available`. Negative or non-finite widths count as zero.
std::vector<double> segmentWidths(const std::vector<double>& contentWidths, double available, bool equal);

// The value a stepper moves to when pressed `up` (or down) from `value` by `step`, kept within
// the range (a value outside it moves into it); nothing when the press would leave the range or
// the bounds or step are unusable.
std::optional<double> stepperTarget(double value, double minimum, double maximum, double step, bool up);

} // namespace corvane::ui
