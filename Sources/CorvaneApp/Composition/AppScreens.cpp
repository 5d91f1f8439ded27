#include "CorvaneApp/Composition/AppScreens.hpp"

#include "CorvaneApp/ActivityScreen/ActivityScreenPublisher.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSessions.hpp"
#include "CorvaneApp/Cloud/CloudConnectionsModelFactory.hpp"
#include "CorvaneApp/Cloud/CloudConnectionsViewModel.hpp"
#include "CorvaneApp/DashboardScreen/DashboardPublisher.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanels.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingModel.hpp"
#include "CorvaneApp/ReviewViews/TrashReviewPublisher.hpp"
#include "CorvaneApp/SettingsScreen/SchedulingSettingsModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthSwapRiskCandidate.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"

namespace corvane::app {

AppScreens::AppScreens(CorvaneViewModel& model, QObject* parent) : QObject(parent), model_(model) {
    // ---- The dashboard, the VellScan and review views, the module screen, the activity screen
    dashboard_ = new DashboardPublisher(model, this);
    connect(dashboard_, &DashboardPublisher::changed, this, &AppScreens::dashboardChanged);
    // ---- Settings
    settingsScreen_ = new SettingsPublisher(model_, this);
    connect(settingsScreen_, &SettingsPublisher::changed, this, &AppScreens::settingsScreenChanged);
    reviews_ = new ReviewScreensPublisher(model, this);
    moduleScreen_ = new ModuleScreenPublisher(model, *reviews_, this);
    connect(moduleScreen_, &ModuleScreenPublisher::changed, this, &AppScreens::moduleScreenChanged);
    activityScreen_ = new ActivityScreenPublisher(model, this);
    // ---- The module screen's sheets, panels and sections
    uninstallReview_ = new UninstallReviewPublisher(model, this);
    trashReview_ = new TrashReviewPublisher(model, this);
    appUpdateInstallSessions_ = new AppUpdateInstallSessions(model, this);
    connect(&model, &CorvaneViewModel::appsChanged, this, &AppScreens::appUpdateInstallSessionChanged);
}

AppScreens::~AppScreens() = default;

// ---- Settings, its blocks and the first-run tour

QVariantMap AppScreens::settingsScreen() const { return settingsScreen_->value(); }

void AppScreens::setScanCategoryPreset(const QString& preset) { settingsScreen_->setScanCategoryPreset(preset); }

bool AppScreens::setMenuThreshold(const QString& key, qint64 value) { return settingsScreen_->setMenuThreshold(key, value); }

QObject* AppScreens::makeSchedulingSettingsModel() {
    return new SchedulingSettingsModel(model_.maintenanceScheduleRunner());
}

QObject* AppScreens::cloudConnectionsModel() {
    if (!cloudConnections_) cloudConnections_ = makeCloudConnectionsModel(model_, this);
    return cloudConnections_;
}

QObject* AppScreens::makeOnboardingModel(QObject* preferences) {
    // Without a parent, an object a QML call receives belongs to the JavaScript engine.
    return new OnboardingModel(model_, qobject_cast<AppPreferences*>(preferences),
                               OnboardingFlow::initialStep(model_.environment()));
}

// ---- The dashboard, the VellScan and review views, the module screen, the activity screen

QVariantMap AppScreens::dashboard() const { return dashboard_->value(); }
QObject* AppScreens::reviewsObject() const { return reviews_; }
QVariantMap AppScreens::moduleScreen() const { return moduleScreen_->value(); }
QObject* AppScreens::activityScreenObject() const { return activityScreen_; }

// ---- The module screen's sheets, panels and sections

QObject* AppScreens::uninstallReviewObject() const { return uninstallReview_; }
QObject* AppScreens::trashReviewObject() const { return trashReview_; }

QObject* AppScreens::siliconHealthPanelObject() {
    if (!siliconHealthPanel_) siliconHealthPanel_ = makeSiliconHealthPanel(model_, this);
    return siliconHealthPanel_;
}

QObject* AppScreens::storageMapPreviewObject() {
    if (!storageMapPreview_) storageMapPreview_ = makeStorageMapPreview(model_, this);
    return storageMapPreview_;
}

QObject* AppScreens::guardQuarantineObject() {
    if (!guardQuarantine_) guardQuarantine_ = makeGuardQuarantinePanel(model_, this);
    return guardQuarantine_;
}

// Without a parent, an object a QML call receives belongs to the JavaScript engine.
QObject* AppScreens::makeLocalAIPanelModel() { return new LocalAIPanelPublisher(model_); }

QObject* AppScreens::makeAppInventoryModel() { return new AppInventoryModel(model_); }

QObject* AppScreens::makeSiliconHealthExtrasModel() {
    return new SiliconHealthExtrasModel(SiliconHealthExtrasModel::systemDependencies(siliconHealthSwapRiskCandidate(model_)));
}

QObject* AppScreens::appUpdateInstallSession() { return appUpdateInstallSessions_->current(); }

} // namespace corvane::app
