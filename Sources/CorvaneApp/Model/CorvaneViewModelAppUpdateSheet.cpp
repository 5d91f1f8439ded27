// The update install sheet's session: one per pending request, made when the sheet first reads
// it and let go when the request is cleared or replaced. Its passes run on the view model's
// threads, which the view model stops and joins when it goes (the app quitting).

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::appUpdateInstallSession() const {
    const std::string id = pendingAppUpdateInstall_ && updateInstaller_ ? pendingAppUpdateInstall_->id() : std::string();
    if (appUpdateInstallSession_ && (id.empty() || id != appUpdateInstallSessionID_)) {
        appUpdateInstallSession_->deleteLater();
        appUpdateInstallSession_ = nullptr;
    }
    if (!appUpdateInstallSession_ && !id.empty()) {
        auto* self = const_cast<CorvaneViewModel*>(this);
        if (!appUpdatePasses_) appUpdatePasses_ = std::make_shared<AppUpdatePassThreads>();
        appUpdateInstallSession_ =
            new AppUpdateInstallSession(updateInstaller_, *pendingAppUpdateInstall_, {},
                                        [self] { self->dismissAppUpdateInstall(); }, self, appUpdatePasses_);
        appUpdateInstallSessionID_ = id;
    }
    return appUpdateInstallSession_.data();
}

} // namespace corvane::app
