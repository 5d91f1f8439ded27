// The update install sheet's session: one per pending request, made when the sheet first reads
// it and let go when the request is cleared or replaced.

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
        appUpdateInstallSession_ =
            new AppUpdateInstallSession(updateInstaller_, *pendingAppUpdateInstall_, {},
                                        [self] { self->dismissAppUpdateInstall(); }, self);
        appUpdateInstallSessionID_ = id;
    }
    return appUpdateInstallSession_.data();
}

} // namespace corvane::app
