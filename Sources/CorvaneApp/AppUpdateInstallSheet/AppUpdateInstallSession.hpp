#pragma once

// The update install sheet's object for one presented request: it holds the sheet's state, runs
// the two installer passes and publishes the presentation. Each pass calls the installer on a
// thread of `passes` (the call blocks for as long as the download and the checks take); every
// progress event is posted to the main thread in the installer's order, then the result. A pass
// whose session is gone by then changes nothing, and closing the sheet cancels nothing: a dry run
// left running after the sheet closed finishes in the background without changing anything. The
// owner of `passes` (AppUpdateInstallSessions) stops and joins them when the app quits.
//
// Relaunching calls `onRelaunch` with the installed bundle when one was given; otherwise the
// bundle's CFBundleExecutable is started detached (no shell), or, without one, the desktop is
// asked to open the bundle. Either way the session then asks to be dismissed.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <filesystem>
#include <functional>
#include <memory>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresenter.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdatePassThreads.hpp"
#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"

namespace corvane::app {

class AppUpdateInstallSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)

public:
    using Relaunch = std::function<void(const std::filesystem::path& destinationAppURL)>;
    using Dismiss = std::function<void()>;

    // Without `passes`, the session keeps its own, and its destruction stops and joins them.
    AppUpdateInstallSession(std::shared_ptr<const AppUpdateInstalling> installer, AppUpdateInstallRequest request,
                            Relaunch onRelaunch, Dismiss onDismiss, QObject* parent = nullptr,
                            std::shared_ptr<AppUpdatePassThreads> passes = nullptr);
    ~AppUpdateInstallSession() override;

    const AppUpdateInstallRequest& request() const { return request_; }
    const AppUpdateInstallSheetState& state() const { return state_; }
    AppUpdateInstallPresentation current() const;
    QVariantMap presentation() const;

    // The sheet's appearance: at most one verification pass per session.
    Q_INVOKABLE void startVerificationPass();
    // The Install button: only from readyToInstall, once.
    Q_INVOKABLE void startConfirmedInstall();
    Q_INVOKABLE void relaunchInstalledApp();
    // Cancel and Close; ignored while the install runs.
    Q_INVOKABLE void dismiss();

    // Main thread; what the passes post.
    void handle(const AppUpdateInstallProgress& progress);
    void apply(const AppUpdateInstallResult& result);

    // Starts `executable` of the bundle detached, else opens the bundle with the desktop's opener.
    static bool launchBundle(const std::filesystem::path& bundle);

signals:
    void changed();

private:
    void runPass(bool dryRun, bool confirmed);

    WorkerResultRelay relay_;
    std::shared_ptr<const AppUpdateInstalling> installer_;
    AppUpdateInstallRequest request_;
    Relaunch onRelaunch_;
    Dismiss onDismiss_;
    AppUpdateInstallSheetState state_;
    std::shared_ptr<AppUpdatePassThreads> passes_;
};

} // namespace corvane::app
