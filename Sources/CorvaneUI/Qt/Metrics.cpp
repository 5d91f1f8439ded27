/*
 * Bridges QML to the plain C++ geometry, style and text helpers: each call converts its Qt
 * arguments, asks a helper of the same namespace and packs the answer into a Qt value. Structs
 * become maps whose keys the views read by name, and most colours travel as theme references
 * rather than finished colours. The object keeps no state, so a result depends on the arguments
 * alone and is built anew on each call. Since these are functions and not properties, a QML
 * binding runs again only when something it passes in changes.
 */
#include "CorvaneUI/Qt/Metrics.hpp"

#include <QtGui/QColor>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneUI/Geometry/BrandMark.hpp"
#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Geometry/Arc.hpp"
#include "CorvaneUI/Geometry/Motion.hpp"
#include "CorvaneUI/Geometry/TreemapBar.hpp"
#include "CorvaneUI/Qt/PathConversion.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "CorvaneUI/Tokens/ComponentStyles.hpp"

namespace corvane::ui {
namespace {

// Shared by gradientGlyph and moduleIconTile, so a view can read either result with the same keys.
QVariantMap glyphMap(const GlyphMetrics& m) {
    return {
        {QStringLiteral("cornerRadius"), m.cornerRadius},
        {QStringLiteral("symbolPointSize"), m.symbolPointSize},
        {QStringLiteral("shadowRadius"), m.shadowRadius},
        {QStringLiteral("shadowOffsetY"), m.shadowOffsetY},
    };
}

QString qs(const std::string& text) { return QString::fromStdString(text); }
// A string view need not end in a null character, so the length is passed along with the pointer.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Names a colour instead of resolving it: the view looks up Theme[group][name] itself, so the
// binding follows a change of theme without a new call here. The opacity is a separate entry that
// the view has to apply; it is 1 unless the caller gives another.
QVariantMap refMap(const ColorRef& ref, double opacity = 1) {
    return {{QStringLiteral("group"), qs(toString(ref.group))}, {QStringLiteral("name"), qs(ref.name)},
            {QStringLiteral("opacity"), opacity}};
}

// A fill without a colour becomes an invalid QVariant, which QML sees as undefined. A view must
// test for that before it reads group or name. The explicit QVariant on both sides gives the
// conditional one common type.
QVariant fillMap(const Fill& fill) { return fill.color ? QVariant(refMap(*fill.color, fill.opacity)) : QVariant(); }

// An optional text from QML: undefined and null are absent.
std::optional<std::string> optionalText(const QVariant& value) {
    // An undefined value arrives as an invalid QVariant and a null as a valid one that is null, so
    // both tests are needed. A text that is merely empty, such as "", is still present.
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

std::vector<TreemapSegment> segmentsOf(const QStringList& labels, const QVariantList& weights) {
    std::vector<TreemapSegment> segments;
    // The weights decide how many segments there are. Three weights with one label give three
    // segments, the last two with an empty label; labels beyond the last weight are dropped. A
    // weight that cannot be read as a number becomes 0.
    for (qsizetype i = 0; i < weights.size(); ++i) {
        segments.push_back({i < labels.size() ? labels[i].toStdString() : std::string(), weights[i].toDouble()});
    }
    return segments;
}

} // namespace

Metrics::Metrics(QObject* parent) : QObject(parent) {}

qreal Metrics::progressFillWidth(qreal percent, qreal trackWidth) const {
    // The namespace must be spelled out wherever a helper shares its name with the method: an
    // unqualified name would find the member first, and this call would recurse without end.
    return corvane::ui::progressFillWidth(percent, trackWidth);
}

QVariantMap Metrics::gradientGlyph(qreal size) const { return glyphMap(gradientGlyphMetrics(size)); }

QVariantMap Metrics::moduleIconTile(qreal size) const { return glyphMap(moduleIconTileMetrics(size)); }

QVariantMap Metrics::brandTile(qreal size) const {
    const BrandTileMetrics m = brandTileMetrics(size);
    return {
        {QStringLiteral("cornerRadius"), m.cornerRadius},
        {QStringLiteral("boltWidth"), m.bolt.width},
        {QStringLiteral("boltHeight"), m.bolt.height},
        {QStringLiteral("strokeWidth"), m.strokeWidth},
    };
}

QString Metrics::brandMarkPath(qreal width, qreal height) const {
    // The rectangle starts at the origin, so the path is in the item's own coordinates and the
    // view places the item. The path has to be fetched again when the size changes.
    return toSvgPathData(corvane::ui::brandMarkPath({0, 0, width, height}));
}

QVariantMap Metrics::shadowBlur(qreal shadowRadius) const {
    // Radius and samples come from one conversion and belong together; a view should take both
    // from the same call.
    const RendererBlur blur = rendererBlur(shadowRadius);
    return {{QStringLiteral("radius"), blur.radius}, {QStringLiteral("samples"), blur.samples}};
}

qreal Metrics::symbolFrame(qreal pointSize) const { return symbolFrameForPointSize(pointSize); }

QVariantList Metrics::treemapWidths(const QVariantList& weights, qreal width) const {
    QVariantList widths;
    // Labels play no part in the widths, so an empty list is passed and each segment simply has an
    // empty label.
    for (double w : treemapSegmentWidths(segmentsOf({}, weights), width)) {
        widths.append(w);
    }
    return widths;
}

QString Metrics::treemapAccessibilityValue(const QStringList& labels, const QVariantList& weights) const {
    return qs(corvane::ui::treemapAccessibilityValue(segmentsOf(labels, weights)));
}

QString Metrics::treemapAccessibilityLabel() const { return qs(kTreemapAccessibilityLabel); }

QVariantMap Metrics::glideBar(int index, qreal maxHeight) const {
    // The helpers count time in seconds while QML animations count in milliseconds, hence the
    // factor of 1000 below: a duration of 0.45 leaves as 450. Duration and delay depend on the
    // bar's index alone, not on maxHeight.
    const GlideBarHeights heights = glideBarHeights(index, maxHeight);
    return {
        {QStringLiteral("animating"), heights.animating},
        {QStringLiteral("resting"), heights.resting},
        {QStringLiteral("duration"), glideBarDuration(index) * 1000},
        {QStringLiteral("delay"), glideBarDelay(index) * 1000},
    };
}

qreal Metrics::glideBarSpacing(qreal barWidth) const { return corvane::ui::glideBarSpacing(barWidth); }

QVariantMap Metrics::auraGlow(int index, qreal width, qreal height, bool drifted) const {
    // The point is the glow's centre, not its corner. With a diameter of 200 and x at 300, the
    // item's left edge belongs at 200. Drifting moves only the centre; the diameter depends on
    // index and width.
    const Point center = auraGlowCenter(index, {width, height}, drifted);
    return {{QStringLiteral("diameter"), auraGlowDiameter(index, width)},
            {QStringLiteral("x"), center.x},
            {QStringLiteral("y"), center.y}};
}

qreal Metrics::ringTrimEnd(qreal progress) const { return corvane::ui::ringTrimEnd(progress); }

QString Metrics::ringArcPath(qreal size, qreal lineWidth, qreal fraction) const {
    // Half the size serves as both centre coordinates and as the circle's radius: a size of 80
    // gives the centre (40, 40) and a radius of 40.
    return toSvgPathData(corvane::ui::ringArcPath({size / 2, size / 2}, size / 2, lineWidth, fraction));
}

qreal Metrics::hoverShadowRadius(qreal lift) const { return hoverLiftShadowRadius(lift); }

QVariantMap Metrics::statToneColor(const QString& tone) const {
    return refMap(corvane::ui::statToneColor(parseStatTone(tone.toStdString())));
}

QVariantMap Metrics::pillColors(const QString& tone) const {
    const PillColors colors = corvane::ui::pillColors(parsePillTone(tone.toStdString()));
    return {{QStringLiteral("text"), refMap(colors.text)}, {QStringLiteral("fill"), refMap(colors.fill)}};
}

QVariantMap Metrics::buttonLook(const QString& style, const QString& tone) const {
    const ButtonLook look = corvane::ui::buttonLook(parseButtonStyle(style.toStdString()), parsePrimaryTone(tone.toStdString()));
    // Stays invalid, and so undefined in QML, for a look without a fixed outline.
    QVariant fixedOutline;
    if (look.fixedOutline) {
        // A finished colour rather than a theme reference, so it does not follow the theme as the
        // separate outline entry does. QColor expects each component between 0 and 1.
        fixedOutline = QColor::fromRgbF(look.fixedOutline->red, look.fixedOutline->green, look.fixedOutline->blue,
                                        look.fixedOutline->alpha);
    }
    // The entries released, pressed, fixedOutline and outline may each be undefined, so a view has
    // to check them before use; the other entries are set for every style and tone.
    return {
        {QStringLiteral("label"), refMap(look.label)},
        {QStringLiteral("horizontalPadding"), look.horizontalPadding},
        {QStringLiteral("verticalPadding"), look.verticalPadding},
        {QStringLiteral("cornerRadius"), look.cornerRadius},
        {QStringLiteral("released"), fillMap(look.released)},
        {QStringLiteral("pressed"), fillMap(look.pressed)},
        {QStringLiteral("fixedOutline"), fixedOutline},
        {QStringLiteral("outline"), look.outline ? QVariant(refMap(*look.outline)) : QVariant()},
        {QStringLiteral("disabledOpacity"), look.disabledOpacity},
    };
}

QString Metrics::statAccessibleValue(const QString& value, const QVariant& detail) const {
    // The string view passed below points into this local, which must therefore stay alive until
    // the helper returns. Building it inside the call's conditional expression instead could leave
    // the view pointing at freed text.
    const auto text = optionalText(detail);
    return qs(corvane::ui::statAccessibleValue(value.toStdString(),
                                               text ? std::optional<std::string_view>(*text) : std::nullopt));
}

QString Metrics::sidebarAccessibilityValue(bool selected, const QVariant& badge) const {
    // Kept in a local for the same reason as in statAccessibleValue: the helper only gets a view
    // of it.
    const auto text = optionalText(badge);
    return qs(corvane::ui::sidebarAccessibilityValue(selected, text ? std::optional<std::string_view>(*text) : std::nullopt));
}

QString Metrics::sidebarAccessibilityHint(const QString& title) const {
    return qs(corvane::ui::sidebarAccessibilityHint(title.toStdString()));
}

// Here the detail is a plain string, so this method cannot tell an absent detail from an empty
// one, as statAccessibleValue can.
QString Metrics::metricMosaicAccessibilityValue(const QString& value, const QString& detail) const {
    return qs(corvane::ui::metricMosaicAccessibilityValue(value.toStdString(), detail.toStdString()));
}

QString Metrics::metricTileAccessibilityLabel(const QString& label, const QString& value) const {
    return qs(corvane::ui::metricTileAccessibilityLabel(label.toStdString(), value.toStdString()));
}

QString Metrics::emptyStateActionHint() const { return qs(kEmptyStateActionHint); }

int Metrics::gridColumnCount(qreal available, bool toolCards) const {
    // The minimum and spacing must be the same here and in gridColumnWidth, and a view must pass
    // both the same available width and toolCards. Otherwise the count and the width describe
    // different grids.
    return corvane::ui::gridColumnCount(available, toolCards ? kToolGridMinimumColumn : kGridMinimumColumn, kGridSpacing);
}

qreal Metrics::gridColumnWidth(qreal available, bool toolCards) const {
    return corvane::ui::gridColumnWidth(available, toolCards ? kToolGridMinimumColumn : kGridMinimumColumn, kGridSpacing);
}


QVariantMap Metrics::focusRing() const {
    const FocusRingLook look = focusRingLook();
    return {{QStringLiteral("color"), refMap(look.color)}, {QStringLiteral("width"), look.width},
            {QStringLiteral("offset"), look.offset}};
}

// One value for controls in general; buttons carry their own disabledOpacity in the map from
// buttonLook.
qreal Metrics::controlDisabledOpacity() const { return kControlDisabledOpacity; }

QVariantMap Metrics::switchLook() const {
    // The knob is sent as a finished colour, the same in every theme, while the other colours are
    // references. The knob's outline is the one reference here with an opacity of its own. The
    // animation time goes from seconds to milliseconds: 0.2 becomes 200.
    const SwitchLook look = corvane::ui::switchLook();
    return {
        {QStringLiteral("trackWidth"), look.trackWidth},
        {QStringLiteral("trackHeight"), look.trackHeight},
        {QStringLiteral("knobInset"), look.knobInset},
        {QStringLiteral("trackOn"), refMap(look.trackOn)},
        {QStringLiteral("trackOff"), refMap(look.trackOff)},
        {QStringLiteral("knob"), toQColor(look.knob)},
        {QStringLiteral("knobOutline"), refMap(look.knobOutline, look.knobOutlineOpacity)},
        {QStringLiteral("title"), refMap(look.title)},
        {QStringLiteral("hint"), refMap(look.hint)},
        {QStringLiteral("textSpacing"), look.textSpacing},
        {QStringLiteral("spacing"), look.spacing},
        {QStringLiteral("duration"), look.animationSeconds * 1000},
    };
}

QVariantMap Metrics::segmentedLook() const {
    const SegmentedLook look = corvane::ui::segmentedLook();
    // All colours here are references at opacity 1, so the view resolves each through Theme.
    return {
        {QStringLiteral("trackFill"), refMap(look.trackFill)},
        {QStringLiteral("trackOutline"), refMap(look.trackOutline)},
        {QStringLiteral("cornerRadius"), look.cornerRadius},
        {QStringLiteral("inset"), look.inset},
        {QStringLiteral("selectedFill"), refMap(look.selectedFill)},
        {QStringLiteral("selectedOutline"), refMap(look.selectedOutline)},
        {QStringLiteral("segmentRadius"), look.segmentRadius},
        {QStringLiteral("label"), refMap(look.label)},
        {QStringLiteral("selectedLabel"), refMap(look.selectedLabel)},
        {QStringLiteral("horizontalPadding"), look.horizontalPadding},
        {QStringLiteral("verticalPadding"), look.verticalPadding},
    };
}

QVariantMap Metrics::menuLook() const {
    const MenuLook look = corvane::ui::menuLook();
    // The compiler does not check these keys against the QML that reads them. Renaming one here
    // makes the view read undefined, so both sides must change together.
    return {
        {QStringLiteral("indicator"), refMap(look.indicator)},
        {QStringLiteral("indicatorSize"), look.indicatorSize},
        {QStringLiteral("listFill"), refMap(look.listFill)},
        {QStringLiteral("listOutline"), refMap(look.listOutline)},
        {QStringLiteral("listRadius"), look.listRadius},
        {QStringLiteral("listPadding"), look.listPadding},
        {QStringLiteral("rowHighlight"), refMap(look.rowHighlight)},
        {QStringLiteral("rowRadius"), look.rowRadius},
        {QStringLiteral("rowHorizontalPadding"), look.rowHorizontalPadding},
        {QStringLiteral("rowVerticalPadding"), look.rowVerticalPadding},
        {QStringLiteral("rowText"), refMap(look.rowText)},
        {QStringLiteral("rowSymbol"), refMap(look.rowSymbol)},
        {QStringLiteral("checkmark"), refMap(look.checkmark)},
        {QStringLiteral("symbolSize"), look.symbolSize},
        {QStringLiteral("spacing"), look.spacing},
        {QStringLiteral("listGap"), look.listGap},
        {QStringLiteral("shadowRadius"), look.shadowRadius},
        {QStringLiteral("shadowOffsetY"), look.shadowOffsetY},
    };
}

QVariantMap Metrics::stepperLook() const {
    const StepperLook look = corvane::ui::stepperLook();
    // The glyph's length and thickness are sent as numbers and only its colour as a reference;
    // whether a press is possible comes from stepperTarget.
    return {
        {QStringLiteral("buttonSize"), look.buttonSize},
        {QStringLiteral("cornerRadius"), look.cornerRadius},
        {QStringLiteral("glyph"), refMap(look.glyph)},
        {QStringLiteral("glyphLength"), look.glyphLength},
        {QStringLiteral("glyphThickness"), look.glyphThickness},
        {QStringLiteral("valueText"), refMap(look.valueText)},
        {QStringLiteral("spacing"), look.spacing},
    };
}

QVariantMap Metrics::textFieldLook() const {
    const TextFieldLook look = corvane::ui::textFieldLook();
    return {
        {QStringLiteral("defaultWidth"), look.defaultWidth},
        {QStringLiteral("fill"), refMap(look.fill)},
        {QStringLiteral("outline"), refMap(look.outline)},
        {QStringLiteral("cornerRadius"), look.cornerRadius},
        {QStringLiteral("horizontalPadding"), look.horizontalPadding},
        {QStringLiteral("verticalPadding"), look.verticalPadding},
        {QStringLiteral("text"), refMap(look.text)},
        {QStringLiteral("placeholder"), refMap(look.placeholder)},
        {QStringLiteral("selection"), refMap(look.selection)},
        {QStringLiteral("symbol"), refMap(look.symbol)},
        {QStringLiteral("symbolSize"), look.symbolSize},
        {QStringLiteral("spacing"), look.spacing},
    };
}

QVariantMap Metrics::disclosureLook() const {
    const DisclosureLook look = corvane::ui::disclosureLook();
    return {
        {QStringLiteral("chevron"), refMap(look.chevron)},
        {QStringLiteral("chevronSize"), look.chevronSize},
        {QStringLiteral("title"), refMap(look.title)},
        {QStringLiteral("spacing"), look.spacing},
        {QStringLiteral("rowPadding"), look.rowPadding},
        {QStringLiteral("contentSpacing"), look.contentSpacing},
    };
}

QVariantMap Metrics::spinnerLook() const {
    // The line width is given as a ratio, while ringArcPath expects an absolute width, so it must
    // be turned into a length before it is passed there. The time for one turn becomes
    // milliseconds: 0.8 seconds gives 800.
    const SpinnerLook look = corvane::ui::spinnerLook();
    return {
        {QStringLiteral("defaultSize"), look.defaultSize},
        {QStringLiteral("arc"), refMap(look.arc)},
        {QStringLiteral("track"), refMap(look.track)},
        {QStringLiteral("lineWidthRatio"), look.lineWidthRatio},
        {QStringLiteral("arcFraction"), look.arcFraction},
        {QStringLiteral("duration"), look.secondsPerTurn * 1000},
    };
}

QVariantMap Metrics::sheetLook() const {
    // The backdrop is the exception among the colours: it holds two finished colours under light
    // and dark, and the view picks one itself instead of looking it up in Theme.
    const SheetLook look = corvane::ui::sheetLook();
    return {
        {QStringLiteral("defaultWidth"), look.defaultWidth},
        {QStringLiteral("fill"), refMap(look.fill)},
        {QStringLiteral("outline"), refMap(look.outline)},
        {QStringLiteral("cornerRadius"), look.cornerRadius},
        {QStringLiteral("backdrop"),
         QVariantMap{{QStringLiteral("light"), toQColor(look.backdrop.light)},
                     {QStringLiteral("dark"), toQColor(look.backdrop.dark)}}},
        {QStringLiteral("padding"), look.padding},
        {QStringLiteral("spacing"), look.spacing},
        {QStringLiteral("title"), refMap(look.title)},
        {QStringLiteral("subtitle"), refMap(look.subtitle)},
        {QStringLiteral("titleSpacing"), look.titleSpacing},
        {QStringLiteral("footerSpacing"), look.footerSpacing},
        {QStringLiteral("shadowRadius"), look.shadowRadius},
        {QStringLiteral("shadowOffsetY"), look.shadowOffsetY},
        {QStringLiteral("marginToWindow"), look.marginToWindow},
    };
}

QString Metrics::controlAccessibleDescription(const QString& value, const QString& hint) const {
    return qs(corvane::ui::controlAccessibleDescription(value.toStdString(), hint.toStdString()));
}

QString Metrics::switchAccessibilityValue(bool on) const { return qs(corvane::ui::switchAccessibilityValue(on)); }

QVariantList Metrics::segmentWidths(const QVariantList& contentWidths, qreal available, bool equal) const {
    std::vector<double> widths;
    // An entry that cannot be read as a number counts as a width of 0 and keeps its place, so
    // later entries do not shift.
    for (const QVariant& width : contentWidths) widths.push_back(width.toDouble());
    QVariantList result;
    for (double width : corvane::ui::segmentWidths(widths, available, equal)) result.append(width);
    return result;
}

QVariant Metrics::stepperTarget(qreal value, qreal minimum, qreal maximum, qreal step, bool up) const {
    const std::optional<double> target = corvane::ui::stepperTarget(value, minimum, maximum, step, up);
    // A target of 0 is a real answer: stepping down by 1 from 1 with a minimum of 0 gives 0, and a
    // further press gives undefined. Views must compare with undefined, because a plain truth test
    // in QML would reject the 0 too.
    return target ? QVariant(*target) : QVariant();
}

} // namespace corvane::ui
