#include "CorvaneApp/Composition/AppScreens.hpp"

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSessions.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanels.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthSwapRiskCandidate.hpp"

namespace corvane::app {

AppScreens::AppScreens(CorvaneViewModel& model, AppPreferences& preferences, QObject* parent)
    : QObject(parent), model_(model), preferences_(preferences) {
    // ---- The module screen's sheets, panels and sections
    uninstallReview_ = new UninstallReviewPublisher(model, this);
    appUpdateInstallSessions_ = new AppUpdateInstallSessions(model, this);
    connect(&model, &CorvaneViewModel::appsChanged, this, &AppScreens::appUpdateInstallSessionChanged);
}

AppScreens::~AppScreens() = default;

// ---- The module screen's sheets, panels and sections

QObject* AppScreens::uninstallReviewObject() const { return uninstallReview_; }

QObject* AppScreens::siliconHealthPanelObject() {
    if (!siliconHealthPanel_) siliconHealthPanel_ = makeSiliconHealthPanel(model_, this);
    return siliconHealthPanel_;
}

QObject* AppScreens::storageMapPreviewObject() {
    if (!storageMapPreview_) storageMapPreview_ = makeStorageMapPreview(model_, this);
    return storageMapPreview_;
}

// Without a parent, an object a QML call receives belongs to the JavaScript engine.
QObject* AppScreens::makeLocalAIPanelModel() { return new LocalAIPanelPublisher(model_); }

QObject* AppScreens::makeAppInventoryModel() { return new AppInventoryModel(model_); }

QObject* AppScreens::makeSiliconHealthExtrasModel() {
    return new SiliconHealthExtrasModel(SiliconHealthExtrasModel::systemDependencies(siliconHealthSwapRiskCandidate(model_)));
}

QObject* AppScreens::appUpdateInstallSession() { return appUpdateInstallSessions_->current(); }

} // namespace corvane::app
