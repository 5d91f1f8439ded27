#pragma once

// The theme as QML sees it: `Theme.palette.brand`, `Theme.surface.panel`, `Theme.ink.primary`,
// `Theme.space.l`, `Theme.radius.card`, `Theme.typo.section`, `Theme.cardShadow`, resolved for the
// colour scheme in effect, plus the appearance choice and the accessibility switches the components
// follow (reduce motion, reduce transparency, increased contrast). One instance per process.

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQml/QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "CorvaneUI/Tokens/Appearance.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane::ui {

class DesktopPreferences;
class TokenMap;

class Theme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString colorScheme READ colorSchemeName NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY accessibilityChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY accessibilityChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY accessibilityChanged)

    Q_PROPERTY(QQmlPropertyMap* palette READ palette CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* surface READ surface CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* ink READ ink CONSTANT)
    // The palette for text and symbols on the dark heroes: the same in both appearances.
    Q_PROPERTY(QQmlPropertyMap* hero READ hero CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* space READ space CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* radius READ radius CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* typo READ typo CONSTANT)
    Q_PROPERTY(QQmlPropertyMap* modules READ modules CONSTANT)
    Q_PROPERTY(QColor panelShadow READ panelShadow NOTIFY colorSchemeChanged)
    Q_PROPERTY(QColor cardShadow READ cardShadow NOTIFY colorSchemeChanged)
    Q_PROPERTY(QVariantList brandGradient READ brandGradient NOTIFY colorSchemeChanged)
    Q_PROPERTY(QVariantList heroGradient READ heroGradient CONSTANT)
    Q_PROPERTY(QVariantList appearances READ appearances CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static Theme* instance();
    static Theme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString appearance() const;
    // Accepts "system", "light" or "dark" exactly; any other text leaves the choice unchanged.
    void setAppearance(const QString& rawValue);
    QString colorSchemeName() const;
    bool isDark() const { return scheme_ == ColorScheme::dark; }

    bool reduceMotion() const { return reduceMotion_; }
    bool reduceTransparency() const { return reduceTransparency_; }
    bool increasedContrast() const { return increasedContrast_; }
    // Setting a switch overrides the environment and the desktop for the rest of the process.
    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);
    void setIncreasedContrast(bool on);

    QQmlPropertyMap* palette() const;
    QQmlPropertyMap* surface() const;
    QQmlPropertyMap* ink() const;
    QQmlPropertyMap* hero() const;
    QQmlPropertyMap* space() const;
    QQmlPropertyMap* radius() const;
    QQmlPropertyMap* typo() const;
    QQmlPropertyMap* modules() const;
    QColor panelShadow() const;
    QColor cardShadow() const;
    QVariantList brandGradient() const;
    QVariantList heroGradient() const;
    QVariantList appearances() const;
    QString fontFamily() const;

    // A token by group ("palette", "surface", "ink", "shadow") and name in the scheme in effect;
    // unknown tokens give an invalid colour.
    Q_INVOKABLE QColor color(const QString& group, const QString& name) const;
    // The colour with its alpha multiplied by `opacity` ("accent at opacity 0.3").
    Q_INVOKABLE QColor withOpacity(const QColor& color, qreal opacity) const;
    // Fonts of the text styles: face and size of the style, in the product family.
    Q_INVOKABLE QFont font(const QString& style) const;

signals:
    void appearanceChanged();
    void colorSchemeChanged();
    void accessibilityChanged();

private:
    explicit Theme(QObject* parent = nullptr);
    void refreshScheme();
    void refreshAccessibility();
    void fillColorMaps();
    void fillConstantMaps();

    CorvaneAppearance appearance_ = CorvaneAppearance::system;
    ColorScheme scheme_ = ColorScheme::light;
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
    bool increasedContrast_ = false;
    std::optional<bool> reduceMotionSet_;
    std::optional<bool> reduceTransparencySet_;
    std::optional<bool> increasedContrastSet_;
    DesktopPreferences* desktop_ = nullptr;
    TokenMap* palette_ = nullptr;
    TokenMap* surface_ = nullptr;
    TokenMap* ink_ = nullptr;
    TokenMap* hero_ = nullptr;
    TokenMap* space_ = nullptr;
    TokenMap* radius_ = nullptr;
    TokenMap* typo_ = nullptr;
    TokenMap* modules_ = nullptr;
};

QColor toQColor(const Rgba& rgba);

} // namespace corvane::ui
