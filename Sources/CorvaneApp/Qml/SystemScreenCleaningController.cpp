#include "SystemScreenCleaningController.hpp"

#include "CorvaneApp/Platform/AppWindowInputLock.hpp"

namespace corvane::app {

namespace {

ScreenCleaningController::Services systemScreenCleaningServices() {
    ScreenCleaningController::Services services;
    services.session.installer = std::make_shared<AppWindowInputLockInstaller>(appWindowProcessEnvironment());
    services.windowFrames = appWindowFrames;
    return services;
}

} // namespace

SystemScreenCleaningController::SystemScreenCleaningController(QObject* parent)
    : ScreenCleaningController(ScreenCleaningConfiguration::standard(HomeLayout::processKind()),
                               systemScreenCleaningServices(), parent) {}

} // namespace corvane::app
