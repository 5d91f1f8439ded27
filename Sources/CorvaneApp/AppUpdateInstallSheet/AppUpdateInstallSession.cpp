#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresentationVariant.hpp"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"

namespace corvane::app {

AppUpdateInstallSession::AppUpdateInstallSession(std::shared_ptr<const AppUpdateInstalling> installer,
                                                 AppUpdateInstallRequest request, Relaunch onRelaunch,
                                                 Dismiss onDismiss, QObject* parent,
                                                 std::shared_ptr<AppUpdatePassThreads> passes)
    : QObject(parent),
      relay_(this),
      installer_(std::move(installer)),
      request_(std::move(request)),
      onRelaunch_(std::move(onRelaunch)),
      onDismiss_(std::move(onDismiss)),
      passes_(passes ? std::move(passes) : std::make_shared<AppUpdatePassThreads>()) {}

AppUpdateInstallSession::~AppUpdateInstallSession() { relay_.detach(); }

AppUpdateInstallPresentation AppUpdateInstallSession::current() const {
    return AppUpdateInstallPresenter::present(state_, AppUpdateRequestFacts::of(request_), HomeLayout::processKind());
}

QVariantMap AppUpdateInstallSession::presentation() const { return appUpdateInstallPresentationVariant(current()); }

void AppUpdateInstallSession::startVerificationPass() {
    if (!state_.beginVerificationPass()) return;
    emit changed();
    runPass(true, false);
}

void AppUpdateInstallSession::startConfirmedInstall() {
    if (!state_.beginConfirmedInstall(request_.newVersion())) return;
    emit changed();
    runPass(false, true);
}

void AppUpdateInstallSession::runPass(bool dryRun, bool confirmed) {
    // The relay runs a posted call only while this session lives, so the calls may name it.
    passes_->start([self = this, installer = installer_, request = request_, relay = relay_, dryRun,
                    confirmed](const AppUpdateStopRequest& stopRequested) {
        auto result = installer->install(
            request, dryRun, confirmed,
            [self, &relay](const AppUpdateInstallProgress& progress) {
                relay.post([self, progress] { self->handle(progress); });
            },
            stopRequested);
        relay.post([self, result = std::move(result)] { self->apply(result); });
    });
}

void AppUpdateInstallSession::handle(const AppUpdateInstallProgress& progress) {
    state_.handle(progress);
    emit changed();
}

void AppUpdateInstallSession::apply(const AppUpdateInstallResult& result) {
    state_.apply(result);
    emit changed();
}

void AppUpdateInstallSession::relaunchInstalledApp() {
    if (onRelaunch_) {
        onRelaunch_(request_.destinationAppURL);
    } else {
        launchBundle(request_.destinationAppURL);
    }
    if (onDismiss_) onDismiss_();
}

void AppUpdateInstallSession::dismiss() {
    if (state_.phase == AppUpdateSheetPhase::installing) return;
    if (onDismiss_) onDismiss_();
}

bool AppUpdateInstallSession::launchBundle(const std::filesystem::path& bundle) {
    if (const auto executable = CleanScanner::appExecutableURL(bundle)) {
        return QProcess::startDetached(QString::fromStdString(executable->string()), {});
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(bundle.string())});
}

} // namespace corvane::app
