#pragma once

// The screens' own objects, built beside the view model by the program (and by the screen tests'
// stage), and published to QML as the `Screens` singleton. Each holds the view model and follows
// its change signals; the view model knows none of them, so data flows one way: from the view
// model up to the screens.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

namespace corvane::app {

class AppPreferences;
class CloudConnectionsViewModel;
class CorvaneViewModel;
class SettingsPublisher;

class AppScreens final : public QObject {
    Q_OBJECT
public:
    AppScreens(CorvaneViewModel& model, AppPreferences& preferences, QObject* parent = nullptr);
    ~AppScreens() override;
    AppScreens(const AppScreens&) = delete;
    AppScreens& operator=(const AppScreens&) = delete;

    CorvaneViewModel& model() const { return model_; }

private:
    CorvaneViewModel& model_;
    AppPreferences& preferences_;

    // ---- Settings, its blocks (scheduling, cloud connections) and the first-run tour
public:
    // The settings screen, ready to show (SettingsScreen/SettingsPresentationVariant.hpp).
    Q_PROPERTY(QVariantMap settingsScreen READ settingsScreen NOTIFY settingsScreenChanged)
    QVariantMap settingsScreen() const;
    SettingsPublisher& settingsPublisher() const { return *settingsScreen_; }
    // The exclusions block's presets and the menu alerts block's steppers (SettingsPublisher).
    Q_INVOKABLE void setScanCategoryPreset(const QString& preset);
    Q_INVOKABLE bool setMenuThreshold(const QString& key, qint64 value);
    // A new model of the scheduled maintenance block over the process's schedule runner; QML owns it.
    Q_INVOKABLE QObject* makeSchedulingSettingsModel();
    // The cloud connections block's model (Cloud/CloudConnectionsModelFactory.hpp); made on first
    // use and kept, so a rebuilt block finds the same model and its running sign-ins.
    Q_INVOKABLE QObject* cloudConnectionsModel();
    // A fresh tour at the step CORVANE_ONBOARDING_STEP names (else welcome); the flag is kept by
    // `preferences` (the app's AppPreferences). QML owns it.
    Q_INVOKABLE QObject* makeOnboardingModel(QObject* preferences);

signals:
    void settingsScreenChanged();

private:
    // Children of this object.
    SettingsPublisher* settingsScreen_ = nullptr;
    CloudConnectionsViewModel* cloudConnections_ = nullptr;
};

} // namespace corvane::app
