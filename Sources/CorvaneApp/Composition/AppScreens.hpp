#pragma once

// The screens' own objects, built beside the view model by the program (and by the screen tests'
// stage), and published to QML as the `Screens` singleton. Each holds the view model and follows
// its change signals; the view model knows none of them, so data flows one way: from the view
// model up to the screens.

#include <QtCore/QObject>

namespace corvane::app {

class AppPreferences;
class AppUpdateInstallSessions;
class CorvaneViewModel;
class ModulePanelPublisher;
class UninstallReviewPublisher;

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

    // ---- The module screen's sheets, panels and sections: the uninstall review, the swap-write
    //      monitor, the storage map preview, the local AI panel, the applications section, the
    //      battery and disk cards, and the update install sheet
public:
    // The uninstall review sheet's `value` (its presentation of the pending uninstall) and `rows`.
    Q_PROPERTY(QObject* uninstallReview READ uninstallReviewObject CONSTANT)
    // Publishers whose `presentation` the panels bind (ModuleScreen/Panels/ModulePanels.hpp).
    Q_PROPERTY(QObject* siliconHealthPanel READ siliconHealthPanelObject CONSTANT)
    Q_PROPERTY(QObject* storageMapPreview READ storageMapPreviewObject CONSTANT)
    // The update install sheet's object for the pending request (a new one per request), while a
    // request is pending and there is an installer; null otherwise.
    Q_PROPERTY(QObject* appUpdateInstallSession READ appUpdateInstallSession NOTIFY appUpdateInstallSessionChanged)
    UninstallReviewPublisher& uninstallReview() const { return *uninstallReview_; }
    QObject* uninstallReviewObject() const;
    // Made when first read.
    QObject* siliconHealthPanelObject();
    QObject* storageMapPreviewObject();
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
    // The swap-write monitor and the storage map preview (ModuleScreen/Panels/).
    ModulePanelPublisher* siliconHealthPanel_ = nullptr;
    ModulePanelPublisher* storageMapPreview_ = nullptr;
    // The update install sheet's sessions and the threads of their passes (AppUpdateInstallSheet/).
    AppUpdateInstallSessions* appUpdateInstallSessions_ = nullptr;
};

} // namespace corvane::app
