// The update install sheet: its state rules (progress events, results, phase guards), the texts
// and buttons of every phase, the two passes driven through a scripted installer on their own
// threads, relaunching, and the view model's session for the pending request.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>

#include <sys/stat.h>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSession.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSessions.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using SheetPhase = AppUpdateSheetPhase;
using Step = AppUpdateVerificationStep;
using StepState = AppUpdateStepState;
using P = AppUpdateInstallPhase;
using VerificationStatus = AppUpdateVerificationStatus;
using InstallOutcome = AppUpdateInstallOutcome;

AppUpdateInstallRequest sheetRequest(const std::string& packageURL = "https://updates.example/Example-2.1.zip",
                                     const std::filesystem::path& destination = "/Applications/Example.app") {
    AppUpdateInstallRequest request;
    request.appName = "Example";
    request.currentVersion = "2.0";
    request.manifest.payload.version = "2.1";
    request.manifest.payload.packageURL = *WebAddress::parse(packageURL);
    request.destinationAppURL = destination;
    return request;
}

AppUpdateInstallResult sheetResult(InstallOutcome outcome, std::string message = {},
                                   std::vector<AppUpdateVerificationResult> verification = {}) {
    AppUpdateInstallResult result;
    result.outcome = outcome;
    result.message = std::move(message);
    result.verification = std::move(verification);
    return result;
}

std::vector<AppUpdateVerificationResult> allPassed() {
    return {{Step::hash, VerificationStatus::passed, "Checksum matches."},
            {Step::manifestSignature, VerificationStatus::passed, "Signature valid."},
            {Step::codeSignature, VerificationStatus::passed, "Signed."},
            {Step::notarization, VerificationStatus::passed, "Notarized."}};
}

// Plays the events and result scripted for each call in turn, recording (dryRun, confirmed). A
// held installer waits in install() until released, as a long download would, or until asked to
// stop, as the real installer's download ends.
class ScriptedUpdateInstaller final : public AppUpdateInstalling {
public:
    struct Pass {
        std::vector<AppUpdateInstallProgress> events;
        AppUpdateInstallResult result;
    };
    std::vector<Pass> passes;
    bool held = false;

    AppUpdateInstallResult install(const AppUpdateInstallRequest&, bool dryRun, bool confirmed,
                                   const AppUpdateProgressHandler& progress,
                                   const AppUpdateStopRequest& stopRequested = {}) const override {
        std::unique_lock lock(mutex_);
        const std::size_t index = calls_.size();
        calls_.emplace_back(dryRun, confirmed);
        while (!condition_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !held; })) {
            if (stopRequested && stopRequested()) {
                stopped_ = true;
                return sheetResult(InstallOutcome::failed, AppUpdateInstaller::stoppedMessage);
            }
        }
        const Pass pass = index < passes.size() ? passes[index] : Pass{{}, sheetResult(InstallOutcome::failed, "No script.")};
        lock.unlock();
        for (const auto& event : pass.events) progress(event);
        return pass.result;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            held = false;
        }
        condition_.notify_all();
    }
    std::vector<std::pair<bool, bool>> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    bool stopped() const {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    mutable std::vector<std::pair<bool, bool>> calls_;
    mutable bool stopped_ = false;
};

bool sheetWaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

TEST(AppUpdateSheetStateTest, ProgressEventsSetTheStatusLineAndOnlyDownloadsMoveTheBar) {
    const struct {
        P phase;
        double fraction;
        const char* status;
        double bar;
        std::optional<Step> running;
    } cases[] = {
        {P::preparing, 0.7, "Installer words.", 0.3, std::nullopt},
        {P::downloading, 0.125, "Downloading update package\u2026", 0.125, std::nullopt},
        {P::verifyingHash, 1, "Verifying package checksum\u2026", 0.3, Step::hash},
        {P::verifyingManifestSignature, 1, "Verifying manifest signature\u2026", 0.3, Step::manifestSignature},
        {P::verifyingCodeSignature, 1, "Verifying code signature\u2026", 0.3, Step::codeSignature},
        {P::verifyingNotarization, 1, "Verifying notarization\u2026", 0.3, Step::notarization},
        {P::mounting, 1, "Mounting disk image\u2026", 0.3, std::nullopt},
        {P::unpacking, 1, "Unpacking archive\u2026", 0.3, std::nullopt},
        {P::installing, 1, "Copying the new version into place\u2026", 0.3, std::nullopt},
        {P::backingUp, 0, "Backing up the current version\u2026", 1, std::nullopt},
        {P::detaching, 1, "Detaching disk image\u2026", 0.3, std::nullopt},
        {P::restoringBackup, 1, "Restoring the previous version\u2026", 0.3, std::nullopt},
        {P::completed, 0, "before", 1, std::nullopt},
        {P::failed, 1, "Installer words.", 0.3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.phase)));
        AppUpdateInstallSheetState state;
        state.phase = SheetPhase::verifying;
        state.downloadFraction = 0.3;
        state.statusMessage = "before";
        state.handle(AppUpdateInstallProgress(c.phase, c.fraction, "Installer words."));
        EXPECT_EQ(state.statusMessage, c.status);
        EXPECT_DOUBLE_EQ(state.downloadFraction, c.bar);
        EXPECT_EQ(state.phase, SheetPhase::verifying) << "no event changes the phase";
        for (const auto step : allAppUpdateVerificationSteps()) {
            EXPECT_EQ(state.stepState(step), c.running == step ? StepState::running : StepState::pending);
        }
    }

    // A fraction that is not a number counts as 0, wherever it comes from.
    AppUpdateInstallSheetState state;
    auto broken = AppUpdateInstallProgress(P::downloading, 0.5, "");
    broken.fractionComplete = std::numeric_limits<double>::quiet_NaN();
    state.handle(broken);
    EXPECT_EQ(state.downloadFraction, 0);
    state.downloadFraction = std::numeric_limits<double>::quiet_NaN();
    const auto shown = AppUpdateInstallPresenter::present(state, AppUpdateRequestFacts::of(sheetRequest()));
    EXPECT_EQ(shown.percentText, "0%");
    EXPECT_EQ(shown.barFraction, 0);
}

TEST(AppUpdateSheetStateTest, ResultsSetRowsAndPhaseAndTheGuardsAllowEachPassOnce) {
    AppUpdateInstallSheetState state;
    EXPECT_FALSE(state.beginConfirmedInstall("2.1"));
    ASSERT_TRUE(state.beginVerificationPass());
    EXPECT_FALSE(state.beginVerificationPass());
    EXPECT_EQ(state.statusMessage, "Downloading and verifying\u2026");
    state.handle(AppUpdateInstallProgress(P::verifyingCodeSignature, 1, ""));
    state.apply(sheetResult(InstallOutcome::failed, "Manifest bad.",
                            {{Step::hash, VerificationStatus::skipped, "Not started."},
                             {Step::manifestSignature, VerificationStatus::failed, "Bad signature."},
                             {Step::codeSignature, VerificationStatus::pending, "Not reached."},
                             {Step::notarization, VerificationStatus::passed, "Fine."}}));
    EXPECT_EQ(state.phase, SheetPhase::failed);
    EXPECT_EQ(state.phaseText, "Manifest bad.");
    EXPECT_EQ(state.stepState(Step::hash), StepState::pending);
    EXPECT_EQ(state.stepState(Step::manifestSignature), StepState::failed);
    EXPECT_EQ(state.stepState(Step::codeSignature), StepState::running) << "pending leaves a running row running";
    EXPECT_EQ(state.stepState(Step::notarization), StepState::passed);
    EXPECT_EQ(state.stepMessages.at(Step::codeSignature), "Not reached.");
    EXPECT_FALSE(state.beginConfirmedInstall("2.1")) << "no retry from an end phase";

    AppUpdateInstallSheetState ready;
    ready.beginVerificationPass();
    ready.handle(AppUpdateInstallProgress(P::downloading, 0.6, ""));
    ready.apply(sheetResult(InstallOutcome::dryRunComplete, "ignored", allPassed()));
    EXPECT_EQ(ready.phase, SheetPhase::readyToInstall);
    ASSERT_TRUE(ready.beginConfirmedInstall("2.1"));
    EXPECT_FALSE(ready.beginConfirmedInstall("2.1"));
    EXPECT_EQ(ready.downloadFraction, 0);
    EXPECT_EQ(ready.statusMessage, "Installing 2.1\u2026");
    EXPECT_TRUE(ready.stepMessages.empty());
    for (const auto step : allAppUpdateVerificationSteps()) EXPECT_EQ(ready.stepState(step), StepState::pending);

    auto installed = sheetResult(InstallOutcome::installed, "", allPassed());
    ready.apply(installed);
    EXPECT_EQ(ready.phase, SheetPhase::installed);
    EXPECT_EQ(ready.downloadFraction, 1);
    EXPECT_EQ(ready.statusMessage, "Update installed.");
    EXPECT_FALSE(ready.backupPath);
}

TEST(AppUpdateSheetPresenterTest, PackageKindsAndPercents) {
    const struct { const char* url; const char* label; } kinds[] = {
        {"https://u.example/a.dmg", "Disk image"}, {"https://u.example/a.zip", "Archive"},
        {"https://u.example/a.X.PKG", "Installer package"}, {"https://u.example/a.mpkg", "Installer package"},
        {"https://u.example/update", "Package"}, {"https://u.example/a.tar.gz", "Package"}};
    for (const auto& c : kinds) EXPECT_EQ(AppUpdateInstallPresenter::packageKindLabel(c.url), c.label) << c.url;

    const struct { double fraction; int percent; } percents[] = {
        {0.125, 13}, {0.004, 0}, {0.005, 1}, {1, 100}, {0, 0}, {-0.5, 0}, {7, 100},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 100}};
    for (const auto& c : percents) EXPECT_EQ(AppUpdateInstallPresenter::percent(c.fraction), c.percent) << c.fraction;

    AppUpdateInstallSheetState state;
    state.phase = SheetPhase::verifying;
    state.downloadFraction = 0.125;
    const auto shown = AppUpdateInstallPresenter::present(state, AppUpdateRequestFacts::of(sheetRequest()));
    EXPECT_EQ(shown.percentText, "13%");
    EXPECT_EQ(shown.percentSpoken, "13 percent");
    EXPECT_EQ(shown.statusLine, "Working\u2026");
    EXPECT_EQ(shown.versionAccessibilityLabel, "Updating Example from version 2.0 to version 2.1");
}

TEST(AppUpdateSheetPresenterTest, EachPhaseShowsItsTextsBannerAndButtons) {
    const std::string ready = "Quit Example before installing. A backup of the current version is kept for rollback.";
    const std::string calm = "Nothing changes on your Mac until every check passes and you confirm.";
    const struct {
        SheetPhase phase;
        std::optional<std::string> backup;
        const char* subtitle;
        bool progress;
        const char* banner;
        const char* bannerDetail;
        std::string note;
        // Cancel, its enabled state, Install, its enabled state, Close, Relaunch
        bool cancel, cancelOn, install, installOn, close, relaunch;
    } cases[] = {
        {SheetPhase::preparing, {}, "Preparing a verified download\u2026", false, "", "", calm, true, true, true, false, false, false},
        {SheetPhase::verifying, {}, "Downloading and verifying the update. Nothing is installed yet.", true, "", "", calm,
         true, true, true, false, false, false},
        {SheetPhase::readyToInstall, {}, "Every check passed. Review the details, then install.", false, "", "", ready, true,
         true, true, true, false, false},
        {SheetPhase::installing, {}, "Installing the verified update. A backup of the current version is kept.", true, "", "",
         "Do not close this window while the update is being applied.", true, false, true, false, false, false},
        {SheetPhase::installed, std::string("/data/Update Backups/x/Example.app"),
         "Installed. Relaunch Example to start using the new version.", true, "Example 2.1 installed",
         "The previous version is backed up at /data/Update Backups/x/Example.app until you remove it.", calm, false,
         false, false, false, true, true},
        {SheetPhase::installed, {}, "Installed. Relaunch Example to start using the new version.", true, "Example 2.1 installed",
         "The previous version was backed up before the update was applied.", calm, false, false, false, false, true, true},
        {SheetPhase::failed, {}, "The update was not installed. Your existing app was left untouched.", false, "Update blocked",
         "Words.", calm, true, true, true, false, false, false},
        {SheetPhase::refused, {}, "This update cannot be installed right now.", false, "Install refused", "Words.", calm, true,
         true, true, false, false, false},
        {SheetPhase::requiresUserInstaller, {}, "This update needs Apple's Installer.", false, "Manual step required", "Words.",
         calm, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        AppUpdateInstallSheetState state;
        state.phase = c.phase;
        state.phaseText = "Words.";
        state.backupPath = c.backup;
        const auto shown = AppUpdateInstallPresenter::present(state, AppUpdateRequestFacts::of(sheetRequest()));
        SCOPED_TRACE(c.subtitle);
        EXPECT_EQ(shown.title, "Update Example");
        EXPECT_EQ(shown.subtitle, c.subtitle);
        EXPECT_EQ(shown.showsProgress, c.progress);
        EXPECT_EQ(shown.banner ? shown.banner->title : "", c.banner);
        EXPECT_EQ(shown.banner ? shown.banner->detail : "", c.bannerDetail);
        EXPECT_EQ(shown.footerNote, c.note);
        EXPECT_EQ(shown.showsCancel, c.cancel);
        if (c.cancel) {
            EXPECT_EQ(shown.cancelEnabled, c.cancelOn);
        }
        EXPECT_EQ(shown.showsInstall, c.install);
        EXPECT_EQ(shown.installEnabled, c.installOn);
        EXPECT_EQ(shown.showsClose, c.close);
        EXPECT_EQ(shown.showsRelaunch, c.relaunch);
        EXPECT_EQ(shown.barComplete, c.phase == SheetPhase::installed);
        EXPECT_EQ(shown.installTitle, c.phase == SheetPhase::installing ? "Installing\u2026" : "Install update");
    }
}

TEST(AppUpdateSheetSessionTest, PassesRunOnceInOrderAndTheInstallCannotBeClosed) {
    auto installer = std::make_shared<ScriptedUpdateInstaller>();
    installer->passes = {
        {{AppUpdateInstallProgress(P::preparing, 0, "Preparing update for Example."),
          AppUpdateInstallProgress(P::downloading, 0.25, ""), AppUpdateInstallProgress(P::downloading, 0.5, ""),
          AppUpdateInstallProgress(P::verifyingHash, 1, "")},
         sheetResult(InstallOutcome::dryRunComplete, "Dry run.", allPassed())},
        {{AppUpdateInstallProgress(P::downloading, 0.9, ""), AppUpdateInstallProgress(P::backingUp, 1, "")},
         [] {
             auto result = sheetResult(InstallOutcome::installed, "Installed.", allPassed());
             result.backupPath = "/data/Update Backups/CorvaneAppUpdate-1/Example.app";
             return result;
         }()},
    };
    int dismissed = 0;
    std::vector<std::string> seen;
    AppUpdateInstallSession session(installer, sheetRequest(), {}, [&] { ++dismissed; });
    QObject::connect(&session, &AppUpdateInstallSession::changed, [&] { seen.push_back(session.state().statusMessage); });

    session.startVerificationPass();
    session.startVerificationPass(); // a second appearance
    ASSERT_TRUE(sheetWaitUntil([&] { return session.state().phase == SheetPhase::readyToInstall; }));
    EXPECT_EQ(installer->calls(), (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Downloading and verifying\u2026", "Preparing update for Example.",
                                              "Downloading update package\u2026", "Downloading update package\u2026",
                                              "Verifying package checksum\u2026", "Verifying package checksum\u2026"}));
    EXPECT_DOUBLE_EQ(session.state().downloadFraction, 0.5);

    installer->held = true;
    session.startConfirmedInstall();
    session.startConfirmedInstall(); // Install pressed twice
    EXPECT_EQ(session.current().cancelEnabled, false);
    session.dismiss();
    EXPECT_EQ(dismissed, 0) << "no way out while the install runs";
    installer->release();
    ASSERT_TRUE(sheetWaitUntil([&] { return session.state().phase == SheetPhase::installed; }));
    EXPECT_EQ(installer->calls(), (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_EQ(session.current().banner->detail,
              "The previous version is backed up at /data/Update Backups/CorvaneAppUpdate-1/Example.app until you remove it.");
    session.dismiss();
    EXPECT_EQ(dismissed, 1);

    // A package for the system installer: refused before any event; the rows keep waiting.
    auto refusing = std::make_shared<ScriptedUpdateInstaller>();
    refusing->passes = {{{}, sheetResult(InstallOutcome::requiresUserInstaller, "Open the package yourself.")}};
    AppUpdateInstallSession pkg(refusing, sheetRequest("https://updates.example/Example.pkg"), {}, {});
    pkg.startVerificationPass();
    ASSERT_TRUE(sheetWaitUntil([&] { return pkg.state().phase == SheetPhase::requiresUserInstaller; }));
    const auto shown = pkg.current();
    EXPECT_EQ(shown.banner->title, "Manual step required");
    EXPECT_EQ(shown.banner->detail, "Open the package yourself.");
    EXPECT_FALSE(shown.showsProgress);
    EXPECT_EQ(shown.packageKindLabel, "Installer package");
    for (const auto& row : shown.rows) EXPECT_EQ(row.word, "Waiting") << row.title;
    EXPECT_TRUE(shown.showsClose);
    EXPECT_FALSE(shown.showsCancel || shown.showsInstall || shown.showsRelaunch);
}

TEST(AppUpdateSheetSessionTest, AResultAfterTheSessionEndedChangesNothing) {
    auto installer = std::make_shared<ScriptedUpdateInstaller>();
    installer->held = true;
    installer->passes = {{{AppUpdateInstallProgress(P::downloading, 0.5, "")}, sheetResult(InstallOutcome::dryRunComplete)}};
    // The passes outlive the session, as the screens' objects' do.
    auto passes = std::make_shared<AppUpdatePassThreads>();
    {
        AppUpdateInstallSession session(installer, sheetRequest(), {}, {}, nullptr, passes);
        session.startVerificationPass();
    }
    installer->release();
    ASSERT_TRUE(sheetWaitUntil([&] { return installer->calls().size() == 1; }));
    QThread::msleep(50);
    QCoreApplication::processEvents(); // the posted calls were dropped with the session
    EXPECT_FALSE(installer->stopped());
}

TEST(AppUpdateSheetSessionTest, ClosingLeavesAPassRunningAndQuittingStopsItAndWaitsForIt) {
    auto installer = std::make_shared<ScriptedUpdateInstaller>();
    installer->held = true; // a download that would go on for minutes
    installer->passes = {{{}, sheetResult(InstallOutcome::dryRunComplete)}};
    auto passes = std::make_shared<AppUpdatePassThreads>();
    {
        AppUpdateInstallSession session(installer, sheetRequest(), {}, {}, nullptr, passes);
        session.startVerificationPass();
        ASSERT_TRUE(sheetWaitUntil([&] { return installer->calls().size() == 1; }));
    }
    QThread::msleep(50);
    EXPECT_FALSE(installer->stopped()) << "closing the sheet cancels nothing";
    passes.reset(); // their owner going away, as the app quits
    EXPECT_TRUE(installer->stopped()) << "the pass was asked to stop and had ended before the owner went";

    // A session without shared passes stops its own when it goes.
    auto alone = std::make_shared<ScriptedUpdateInstaller>();
    alone->held = true;
    {
        AppUpdateInstallSession session(alone, sheetRequest(), {}, {});
        session.startVerificationPass();
        ASSERT_TRUE(sheetWaitUntil([&] { return alone->calls().size() == 1; }));
    }
    EXPECT_TRUE(alone->stopped());
}

TEST(AppUpdateSheetSessionTest, RelaunchStartsTheInstalledBundleOrTheCallbackAndCloses) {
    corvane::testing::TempDir temp;
    const auto bundle = temp.mkdir("Example.app");
    const auto marker = temp.path() / "started";
    temp.write("Example.app/Contents/Info.plist",
               "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>Example</string></dict></plist>");
    temp.write("Example.app/Contents/MacOS/Example", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    ASSERT_EQ(::chmod((bundle / "Contents/MacOS/Example").c_str(), 0755), 0);

    int dismissed = 0;
    AppUpdateInstallSession session(std::make_shared<ScriptedUpdateInstaller>(), sheetRequest("https://updates.example/Example-2.1.zip", bundle), {},
                                    [&] { ++dismissed; });
    session.relaunchInstalledApp();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(sheetWaitUntil([&] { return std::filesystem::exists(marker); })) << "the new version was started";

    std::filesystem::path relaunched;
    AppUpdateInstallSession withCallback(std::make_shared<ScriptedUpdateInstaller>(), sheetRequest("https://updates.example/Example-2.1.zip", bundle),
                                         [&](const std::filesystem::path& app) { relaunched = app; }, [&] { ++dismissed; });
    withCallback.relaunchInstalledApp();
    EXPECT_EQ(relaunched, bundle);
    EXPECT_EQ(dismissed, 2);
}

using AppUpdateSheetViewModelTest = vmtest::OperationsFixture;

TEST_F(AppUpdateSheetViewModelTest, OneSessionPerPresentedRequest) {
    environment["CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"] = encodeBase64(P256PrivateKey::generate().publicKey().rawRepresentation());
    auto model = makeModel();
    AppUpdateInstallSessions sessions(*model);
    EXPECT_EQ(sessions.current(), nullptr);
    model->setPendingAppUpdateInstall(sheetRequest());
    QObject* first = sessions.current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sessions.current(), first);
    EXPECT_EQ(qobject_cast<AppUpdateInstallSession*>(first)->current().title, "Update Example");

    QMetaObject::invokeMethod(first, "dismiss");
    EXPECT_FALSE(model->hasPendingAppUpdateInstall());
    EXPECT_EQ(sessions.current(), nullptr);
    model->setPendingAppUpdateInstall(sheetRequest());
    QObject* second = sessions.current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(qobject_cast<AppUpdateInstallSession*>(second)->state().phase, SheetPhase::preparing);
}

} // namespace
} // namespace corvane::app
