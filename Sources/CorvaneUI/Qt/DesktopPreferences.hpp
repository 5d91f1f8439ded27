#pragma once

// The desktop's appearance preferences, read from the XDG desktop portal's settings over the session
// bus: colour scheme, contrast and whether animations are enabled. Each is unknown until the portal
// answers, and stays unknown without a session bus or portal. Changes are followed live.

#include <QtCore/QObject>
#include <QtDBus/QDBusVariant>

#include <optional>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::ui {

class DesktopPreferences final : public QObject {
    Q_OBJECT
public:
    explicit DesktopPreferences(QObject* parent = nullptr);

    std::optional<ColorScheme> colorScheme() const { return colorScheme_; }
    std::optional<bool> highContrast() const { return highContrast_; }
    std::optional<bool> animationsEnabled() const { return animationsEnabled_; }

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void request(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    std::optional<ColorScheme> colorScheme_;
    std::optional<bool> highContrast_;
    std::optional<bool> animationsEnabled_;
    bool connected_ = false;
};

} // namespace corvane::ui
