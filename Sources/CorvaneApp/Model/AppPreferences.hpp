#pragma once

// The app's user defaults as QML sees them: the stored appearance choice with the appearance in
// effect (CORVANE_FORCE_APPEARANCE wins when it holds a valid value) and the onboarding flag, each
// with a change signal. Writes go straight to the defaults file. An appearance write that fails
// keeps the previous value and says why on `lastError`. The onboarding flag holds for the session
// whatever the disk says, so the tour ends (or reopens) as asked; a failed write of it is reported
// once through `onboardingWriteFailed`, which the app shows on the settings save row.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>
#include <string>

#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"

namespace corvane::app {

class AppPreferences final : public QObject {
    Q_OBJECT
    // The stored text as it is ("weird" included), for the picker: an unknown text checks no entry.
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    // "system", "light" or "dark": what the window takes.
    Q_PROPERTY(QString effectiveAppearance READ effectiveAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY onboardingChanged)
    // [{title: "Auto", value: "system"}, {title: "Light", ...}, {title: "Dark", ...}]
    Q_PROPERTY(QVariantList appearanceChoices READ appearanceChoices CONSTANT)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    AppPreferences(UserDefaultsStore store, std::optional<std::string> forcedAppearance, QObject* parent = nullptr);

    QString appearance() const { return appearance_; }
    // Only "system", "light" and "dark" are stored; anything else changes nothing.
    void setAppearance(const QString& rawValue);
    QString effectiveAppearance() const;
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    void setHasCompletedOnboarding(bool completed);
    QVariantList appearanceChoices() const;
    QString lastError() const { return lastError_; }

signals:
    void appearanceChanged();
    void onboardingChanged();
    void lastErrorChanged();
    // The sentence for a failed write of the onboarding flag.
    void onboardingWriteFailed(const QString& message);

private:
    void setLastError(const QString& error);

    UserDefaultsStore store_;
    std::optional<std::string> forcedAppearance_;
    QString appearance_;
    bool hasCompletedOnboarding_ = false;
    QString lastError_;
};

} // namespace corvane::app
