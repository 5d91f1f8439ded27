/*
 * Keeps one install session in step with the view model's pending request: current() compares
 * request ids on every call, drops a session that no longer matches and builds the next one on the
 * shared pass threads.
 */
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSessions.hpp"

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdatePassThreads.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

AppUpdateInstallSessions::AppUpdateInstallSessions(CorvaneViewModel& model, QObject* parent)
    : QObject(parent), model_(model) {}

AppUpdateInstallSessions::~AppUpdateInstallSessions() = default;

AppUpdateInstallSession* AppUpdateInstallSessions::current() {
    const auto& pending = model_.pendingAppUpdateInstall();
    const std::string id = pending && model_.updateInstaller() ? pending->id() : std::string();
    if (session_ && (id.empty() || id != sessionID_)) {
        session_->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, so the QPointer would
        // still be set; clearing it here lets the block below make the replacement in this same
        // call.
        session_ = nullptr;
    }
    if (!session_ && !id.empty()) {
        if (!passes_) passes_ = std::make_shared<AppUpdatePassThreads>();
        auto& model = model_;
        session_ = new AppUpdateInstallSession(model_.updateInstaller(), *pending, {},
                                               [&model] { model.dismissAppUpdateInstall(); }, this, passes_);
        sessionID_ = id;
    }
    return session_.data();
}

} // namespace corvane::app
