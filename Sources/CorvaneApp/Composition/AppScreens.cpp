#include "CorvaneApp/Composition/AppScreens.hpp"

#include "CorvaneApp/ActivityScreen/ActivityScreenPublisher.hpp"
#include "CorvaneApp/DashboardScreen/DashboardPublisher.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"

namespace corvane::app {

AppScreens::AppScreens(CorvaneViewModel& model, AppPreferences& preferences, QObject* parent)
    : QObject(parent), model_(model), preferences_(preferences) {
    // ---- The dashboard, the VellScan and review views, the module screen, the activity screen
    dashboard_ = new DashboardPublisher(model, this);
    connect(dashboard_, &DashboardPublisher::changed, this, &AppScreens::dashboardChanged);
    reviews_ = new ReviewScreensPublisher(model, this);
    moduleScreen_ = new ModuleScreenPublisher(model, *reviews_, this);
    connect(moduleScreen_, &ModuleScreenPublisher::changed, this, &AppScreens::moduleScreenChanged);
    activityScreen_ = new ActivityScreenPublisher(model, this);
}

AppScreens::~AppScreens() = default;

// ---- The dashboard, the VellScan and review views, the module screen, the activity screen

QVariantMap AppScreens::dashboard() const { return dashboard_->value(); }
QObject* AppScreens::reviewsObject() const { return reviews_; }
QVariantMap AppScreens::moduleScreen() const { return moduleScreen_->value(); }
QObject* AppScreens::activityScreenObject() const { return activityScreen_; }

} // namespace corvane::app
