#pragma once

// The screens' own objects, built beside the view model by the program (and by the screen tests'
// stage), and published to QML as the `Screens` singleton. Each holds the view model and follows
// its change signals; the view model knows none of them, so data flows one way: from the view
// model up to the screens.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

namespace corvane::app {

class ActivityScreenPublisher;
class AppUpdateInstallSessions;
class CloudConnectionsViewModel;
class CorvaneViewModel;
class DashboardPublisher;
class ModulePanelPublisher;
class ModuleScreenPublisher;
class ReviewScreensPublisher;
class SettingsPublisher;
class TrashReviewPublisher;
class UninstallReviewPublisher;

class AppScreens final : public QObject {
    Q_OBJECT
    // ---- The dashboard, the VellScan and review views, the module screen, the activity screen
    // The Ridev Edoz dashboard, ready to show (DashboardScreen/DashboardPresentationVariant.hpp).
    Q_PROPERTY(QVariantMap dashboard READ dashboard NOTIFY dashboardChanged)
    // The VellScan presentation, the lists' pages and panels, their operations.
    Q_PROPERTY(QObject* reviews READ reviewsObject CONSTANT)
    // The selected module's screen, ready to show.
    Q_PROPERTY(QVariantMap moduleScreen READ moduleScreen NOTIFY moduleScreenChanged)
    // The activity screen's presentation.
    Q_PROPERTY(QObject* activityScreen READ activityScreenObject CONSTANT)

public:
    explicit AppScreens(CorvaneViewModel& model, QObject* parent = nullptr);
    ~AppScreens() override;
    AppScreens(const AppScreens&) = delete;
    AppScreens& operator=(const AppScreens&) = delete;

    CorvaneViewModel& model() const { return model_; }

    // ---- The dashboard, the VellScan and review views, the module screen, the activity screen
    QVariantMap dashboard() const;
    const DashboardPublisher& dashboardPublisher() const { return *dashboard_; }
    ReviewScreensPublisher& reviews() const { return *reviews_; }
    QObject* reviewsObject() const;
    QVariantMap moduleScreen() const;
    const ModuleScreenPublisher& moduleScreenPublisher() const { return *moduleScreen_; }
    const ActivityScreenPublisher& activityScreen() const { return *activityScreen_; }
    QObject* activityScreenObject() const;

signals:
    // ---- The dashboard, the module screen
    void dashboardChanged();
    void moduleScreenChanged();

private:
    CorvaneViewModel& model_;

    // ---- The dashboard, the VellScan and review views, the module screen, the activity screen (child objects)
    // The dashboard (DashboardScreen/).
    DashboardPublisher* dashboard_ = nullptr;
    // The VellScan screen and the review views the module and activity screens share (VellScanScreen/).
    ReviewScreensPublisher* reviews_ = nullptr;
    // The module screen (ModuleScreen/): it reads the review views' indices, so it comes after them.
    ModuleScreenPublisher* moduleScreen_ = nullptr;
    // The activity screen (ActivityScreen/).
    ActivityScreenPublisher* activityScreen_ = nullptr;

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

    // ---- The module screen's sheets, panels and sections: the uninstall review, the swap-write
    //      monitor, the storage map preview, the local AI panel, the applications section, the
    //      battery and disk cards, and the update install sheet
public:
    // The uninstall review sheet's `value` (its presentation of the pending uninstall) and `rows`.
    Q_PROPERTY(QObject* uninstallReview READ uninstallReviewObject CONSTANT)
    // The Trash review sheet's `value` (ReviewViews/TrashReviewPublisher.hpp).
    Q_PROPERTY(QObject* trashReview READ trashReviewObject CONSTANT)
    // Publishers whose `presentation` the panels bind (ModuleScreen/Panels/ModulePanels.hpp).
    Q_PROPERTY(QObject* siliconHealthPanel READ siliconHealthPanelObject CONSTANT)
    Q_PROPERTY(QObject* storageMapPreview READ storageMapPreviewObject CONSTANT)
    Q_PROPERTY(QObject* guardQuarantine READ guardQuarantineObject CONSTANT)
    // The update install sheet's object for the pending request (a new one per request), while a
    // request is pending and there is an installer; null otherwise.
    Q_PROPERTY(QObject* appUpdateInstallSession READ appUpdateInstallSession NOTIFY appUpdateInstallSessionChanged)
    UninstallReviewPublisher& uninstallReview() const { return *uninstallReview_; }
    QObject* uninstallReviewObject() const;
    TrashReviewPublisher& trashReview() const { return *trashReview_; }
    QObject* trashReviewObject() const;
    // Made when first read.
    QObject* siliconHealthPanelObject();
    QObject* storageMapPreviewObject();
    QObject* guardQuarantineObject();
    // A new publisher of the local AI management panel; QML owns it.
    Q_INVOKABLE QObject* makeLocalAIPanelModel();
    // A new model of the applications section's search, selection and presentation; QML owns it.
    Q_INVOKABLE QObject* makeAppInventoryModel();
    // A new loader for one battery and disk card block, given the swap-write finding the module
    // screen lists (SiliconHealthExtras/SiliconHealthSwapRiskCandidate.hpp); QML owns it.
    Q_INVOKABLE QObject* makeSiliconHealthExtrasModel();
    // Made on first read for the pending request (AppUpdateInstallSessions); relaunching starts
    // the installed bundle.
    QObject* appUpdateInstallSession();

signals:
    // Follows the view model's applications (which hold the pending update request).
    void appUpdateInstallSessionChanged();

private:
    // Children of this object.
    // The uninstall review sheet (ModuleScreen/).
    UninstallReviewPublisher* uninstallReview_ = nullptr;
    // The Trash review sheet (ReviewViews/).
    TrashReviewPublisher* trashReview_ = nullptr;
    // The swap-write monitor, the storage map preview and Guard's quarantine list (ModuleScreen/Panels/).
    ModulePanelPublisher* siliconHealthPanel_ = nullptr;
    ModulePanelPublisher* storageMapPreview_ = nullptr;
    ModulePanelPublisher* guardQuarantine_ = nullptr;
    // The update install sheet's sessions and the threads of their passes (AppUpdateInstallSheet/).
    AppUpdateInstallSessions* appUpdateInstallSessions_ = nullptr;
};

} // namespace corvane::app
