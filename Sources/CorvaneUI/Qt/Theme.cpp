#include "CorvaneUI/Qt/Theme.hpp"

#include <QtGui/QGuiApplication>

#include <algorithm>
#include <QtGui/QScreen>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>

#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Qt/DesktopPreferences.hpp"
#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Qt/MaskedTextAccessibility.hpp"
#include "CorvaneUI/Qt/TokenMap.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"

namespace corvane::ui {
namespace {

QString themeText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::optional<bool> environmentSwitch(const char* name) {
    const QByteArray value = qgetenv(name);
    return parseSwitchOverride(value.isNull() ? nullptr : value.constData());
}

QFont::Weight weightOf(FontFace face) {
    switch (face) {
    case FontFace::regular: return QFont::Normal;
    case FontFace::medium: return QFont::Medium;
    case FontFace::semibold: return QFont::DemiBold;
    }
    return QFont::Normal;
}

double logicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont makeFont(const TextStyle& style) {
    QFont font(interfaceFontFamily());
    font.setWeight(weightOf(style.face));
    font.setPointSizeF(rendererPointSize(style.points, logicalDpi()));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QColor toQColor(const Rgba& rgba) { return QColor::fromRgbF(rgba.red, rgba.green, rgba.blue, rgba.alpha); }

Theme* Theme::instance() {
    static Theme* theme = new Theme(); // lives for the process, shared by every engine
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    Theme* theme = instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

Theme::Theme(QObject* parent)
    : QObject(parent),
      palette_(new TokenMap(this)),
      surface_(new TokenMap(this)),
      ink_(new TokenMap(this)),
      hero_(new TokenMap(this)),
      space_(new TokenMap(this)),
      radius_(new TokenMap(this)),
      typo_(new TokenMap(this)),
      modules_(new TokenMap(this)) {
    desktop_ = new DesktopPreferences(this);
    connect(desktop_, &DesktopPreferences::changed, this, [this] {
        refreshScheme();
        refreshAccessibility();
    });
    fillConstantMaps();
    fillColorMaps();
    refreshAccessibility();
    installMaskedTextAccessibility();
}

QString Theme::appearance() const { return themeText(toString(appearance_)); }

void Theme::setAppearance(const QString& rawValue) {
    const auto parsed = parseCorvaneAppearance(rawValue.toStdString());
    if (!parsed || *parsed == appearance_) {
        return;
    }
    appearance_ = *parsed;
    emit appearanceChanged();
    refreshScheme();
}

QString Theme::colorSchemeName() const { return isDark() ? QStringLiteral("dark") : QStringLiteral("light"); }

void Theme::refreshScheme() {
    const ColorScheme scheme = effectiveColorScheme(appearance_, desktop_->colorScheme());
    if (scheme == scheme_) {
        return;
    }
    scheme_ = scheme;
    fillColorMaps();
    emit colorSchemeChanged();
}

void Theme::refreshAccessibility() {
    const bool motion = reduceMotionSet_.value_or(
        reduceMotionInEffect(environmentSwitch("CORVANE_REDUCE_MOTION"), desktop_->animationsEnabled()));
    const bool transparency =
        reduceTransparencySet_.value_or(environmentSwitch("CORVANE_REDUCE_TRANSPARENCY").value_or(false));
    const bool contrast = increasedContrastSet_.value_or(
        environmentSwitch("CORVANE_INCREASE_CONTRAST").value_or(desktop_->highContrast().value_or(false)));
    if (motion == reduceMotion_ && transparency == reduceTransparency_ && contrast == increasedContrast_) {
        return;
    }
    reduceMotion_ = motion;
    reduceTransparency_ = transparency;
    increasedContrast_ = contrast;
    emit accessibilityChanged();
}

void Theme::setReduceMotion(bool on) {
    reduceMotionSet_ = on;
    refreshAccessibility();
}

void Theme::setReduceTransparency(bool on) {
    reduceTransparencySet_ = on;
    refreshAccessibility();
}

void Theme::setIncreasedContrast(bool on) {
    increasedContrastSet_ = on;
    refreshAccessibility();
}

void Theme::fillColorMaps() {
    const auto fill = [this](TokenMap* map, ColorGroup group) {
        for (const auto& token : colorTokens(group)) {
            map->insert(themeText(token.name), toQColor(token.color.resolved(scheme_)));
        }
    };
    fill(palette_, ColorGroup::palette);
    fill(surface_, ColorGroup::surface);
    fill(ink_, ColorGroup::ink);

    const auto styleMap = [this](std::string_view module) {
        const ModuleStyle style = moduleStyle(module);
        return QVariantMap{
            {QStringLiteral("accent"), toQColor(style.accent.resolved(scheme_))},
            {QStringLiteral("accentSecondary"), toQColor(style.accentSecondary.resolved(scheme_))},
            {QStringLiteral("surfaceIcon"), themeText(style.surfaceIcon)},
            {QStringLiteral("sidebarIcon"), themeText(style.sidebarIcon)},
        };
    };
    for (std::string_view module : knownModuleRawValues()) {
        modules_->insert(themeText(module), styleMap(module));
    }
    // What an area without a style of its own looks like.
    modules_->insert(QStringLiteral("fallback"), styleMap(""));
}

void Theme::fillConstantMaps() {
    for (const auto& token : spaceTokens()) {
        space_->insert(themeText(token.name), token.points);
    }
    for (const auto& token : radiusTokens()) {
        radius_->insert(themeText(token.name), token.points);
    }
    for (const auto& style : textStyles()) {
        typo_->insert(themeText(style.name), makeFont(style));
    }
    for (const auto& token : colorTokens(ColorGroup::palette)) {
        hero_->insert(themeText(token.name), toQColor(onHero(token.color)));
    }
}

QQmlPropertyMap* Theme::palette() const { return palette_; }
QQmlPropertyMap* Theme::surface() const { return surface_; }
QQmlPropertyMap* Theme::ink() const { return ink_; }
QQmlPropertyMap* Theme::hero() const { return hero_; }
QQmlPropertyMap* Theme::space() const { return space_; }
QQmlPropertyMap* Theme::radius() const { return radius_; }
QQmlPropertyMap* Theme::typo() const { return typo_; }
QQmlPropertyMap* Theme::modules() const { return modules_; }

QColor Theme::panelShadow() const { return color(QStringLiteral("shadow"), QStringLiteral("panelShadow")); }
QColor Theme::cardShadow() const { return color(QStringLiteral("shadow"), QStringLiteral("cardShadow")); }

QVariantList Theme::brandGradient() const {
    QVariantList stops;
    for (const ColorRef& ref : brandGradientStops()) {
        stops.append(toQColor(resolve(ref).resolved(scheme_)));
    }
    return stops;
}

QVariantList Theme::heroGradient() const {
    QVariantList stops;
    for (const Rgba& rgba : heroGradientColors()) {
        stops.append(toQColor(rgba));
    }
    return stops;
}

QVariantList Theme::appearances() const {
    QVariantList list;
    for (CorvaneAppearance appearance : allCorvaneAppearances()) {
        list.append(QVariantMap{
            {QStringLiteral("rawValue"), themeText(toString(appearance))},
            {QStringLiteral("title"), themeText(title(appearance))},
            {QStringLiteral("symbol"), themeText(symbol(appearance))},
        });
    }
    return list;
}

QString Theme::fontFamily() const { return interfaceFontFamily(); }

QColor Theme::color(const QString& group, const QString& name) const {
    const auto parsedGroup = parseColorGroup(group.toStdString());
    if (!parsedGroup) {
        return {};
    }
    const auto token = colorToken(*parsedGroup, name.toStdString());
    return token ? toQColor(token->resolved(scheme_)) : QColor();
}

QColor Theme::withOpacity(const QColor& color, qreal opacity) const {
    QColor result = color;
    result.setAlphaF(std::clamp(color.alphaF() * static_cast<float>(opacity), 0.0f, 1.0f));
    return result;
}

QFont Theme::font(const QString& style) const {
    const auto found = textStyle(style.toStdString());
    return found ? makeFont(*found) : makeFont(*textStyle("body"));
}

} // namespace corvane::ui
