// The settings screen's live services in the view model: the real-time watch mirrored on every
// event, the login item applied on save, the database cards, and the self-update installer made
// only from a valid trusted key.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "CorvaneApp/Model/RealtimeProtectionService.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// A watch whose snapshot a test sets; it counts starts and stops and owns a real event stream.
class ProtectionScriptedWatch final : public RealtimeProtectionControlling {
public:
    // Ignores the settings and counts each call, even when the phase is already watching. A count
    // that stays at 1 after a second request therefore shows that the view model held the call
    // back itself.
    void startIfNeeded(const CorvaneSettings&) override {
        std::lock_guard lock(mutex);
        ++starts;
        current.phase = RealtimeProtectionPhase::watching;
    }
    // Leaves the pending count and the detections as they are. Like the start, it yields no event,
    // so a phase that the view model shows straight after the call did not come through the
    // stream.
    void stop() override {
        std::lock_guard lock(mutex);
        ++stops;
        current.phase = RealtimeProtectionPhase::stopped;
    }
    RealtimeProtectionSnapshot snapshot() const override {
        std::lock_guard lock(mutex);
        return current;
    }
    std::vector<RealtimeDetectionRecord> detections() const override {
        std::lock_guard lock(mutex);
        return flagged;
    }
    std::shared_ptr<RealtimeProtectionEventStream> eventStream() const override { return stream; }
    std::string statusMessage() const override { return "scripted"; }

    // Changes the snapshot's pending count and announces it as one event.
    void announce(std::int64_t pending, std::size_t detections) {
        {
            // The lock ends with this block, before the event is yielded. A listener woken by the
            // event calls snapshot() and detections(), which take the same non-recursive mutex and
            // would block if it were still held here.
            std::lock_guard lock(mutex);
            current.pendingFileCount = pending;
            // Adds default-made records or drops the last ones; the tests look only at how many
            // there are.
            flagged.resize(detections);
        }
        // The event carries neither of the new numbers, and the phase has not changed either. The
        // view model can show them only by reading the watch again.
        stream->yield(RealtimeProtectionEvent{RealtimeProtectionEvent::PhaseChanged{}});
    }

    // Mutable because the const readers lock it too.
    mutable std::mutex mutex;
    RealtimeProtectionSnapshot current;
    std::vector<RealtimeDetectionRecord> flagged;
    int starts = 0;
    int stops = 0;
    // Made once and handed out by each eventStream() call, so an observation begun after a stop
    // gets the same stream as the one before it.
    std::shared_ptr<RealtimeProtectionEventStream> stream = std::make_shared<RealtimeProtectionEventStream>();
};

struct ProtectionRoadTest : vmtest::OperationsFixture {
    // The tests keep the concrete type to count calls and announce events, while the services hold
    // the same object as the interface.
    std::shared_ptr<ProtectionScriptedWatch> watch = std::make_shared<ProtectionScriptedWatch>();

    // Runs before each test body, so it is in place when makeModel() is called. A test that needs
    // another service has to replace it before making its model.
    void SetUp() override { services.realtimeProtection = watch; }

    // Waits until the view model shows both numbers at once. Checking them in one condition keeps
    // a half-updated pair, such as the new pending count with the old detections, from passing.
    static bool mirrored(CorvaneViewModel& model, std::int64_t pending, std::size_t detections) {
        return waitFor(model, &CorvaneViewModel::readinessChanged, [&] {
            return model.realtimeProtectionSnapshot().pendingFileCount == pending &&
                   model.realtimeDetections().size() == detections;
        });
    }

    // Writes a small script under the temporary home and makes it executable with mode 0755, then
    // returns its path. The execute bits matter: the startup entry test below shows a program with
    // mode 0644 being refused.
    std::filesystem::path agent(const std::string& relative) const {
        const auto file = home.write(relative, "#!/bin/sh\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }
};

TEST_F(ProtectionRoadTest, EveryEventRepublishesTheWatchAndOneObservationRunsAtATime) {
    auto model = makeModel();
    model->startRealtimeProtectionIfNeeded();
    EXPECT_EQ(watch->starts, 1);
    EXPECT_TRUE(model->realtimeProtectionWatching());
    // The scripted watch would count this call, so the view model must have seen the watching
    // phase and returned early.
    model->startRealtimeProtectionIfNeeded();
    EXPECT_EQ(watch->starts, 1) << "a running watch is not restarted";

    watch->announce(3, 1);
    ASSERT_TRUE(mirrored(*model, 3, 1));

    model->stopRealtimeProtection();
    EXPECT_EQ(watch->stops, 1);
    EXPECT_EQ(model->realtimeProtectionSnapshot().phase, RealtimeProtectionPhase::stopped);
    EXPECT_EQ(model->realtimeDetections().size(), 1u) << "detections keep their last value";

    // Announced while nothing listens: kept by the stream for the next observation.
    watch->announce(5, 2);
    // Gives a queued delivery its chance to run. The mirror still showing 3 and not 5 means that
    // the stop really ended the observation.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->realtimeProtectionSnapshot().pendingFileCount, 3);

    // The stopped phase lets this call through, so the count goes from 1 to 2. The watch already
    // holds 5 pending files and 2 detections from the announcement made in between.
    model->startRealtimeProtectionIfNeeded();
    EXPECT_EQ(watch->starts, 2);
    ASSERT_TRUE(mirrored(*model, 5, 2));
    // Each announcement is waited for before the next one is made, so a lost event cannot be
    // hidden by a later one that brings the mirror up to date.
    watch->announce(7, 2);
    ASSERT_TRUE(mirrored(*model, 7, 2));
    watch->announce(8, 3);
    ASSERT_TRUE(mirrored(*model, 8, 3)) << "every event reaches the one running observation";
}

TEST_F(ProtectionRoadTest, TheStartUpTaskStartsTheWatch) {
    auto model = makeModel();
    // Nothing is waited for afterwards: the watch has been started by the time this call returns.
    model->runStartupTask();
    EXPECT_EQ(watch->starts, 1);
    EXPECT_TRUE(model->realtimeProtectionWatching());
}

TEST_F(ProtectionRoadTest, TheEnginesWatchReachesTheViewModelThroughItsEvents) {
    // The engine's controller on a Downloads folder of the temporary home, scanning quickly.
    const CorvanePaths paths(home.path());
    RealtimeProtectionConfiguration configuration;
    // A short interval, like the debounce below, so that the batch is scanned soon after the file
    // is written.
    configuration.watcher = std::make_shared<FSEventsFileWatcher>(0.05);
    configuration.scanner = std::make_shared<GuardSignatureFileScanner>(
        std::make_shared<const GuardScanner>(MalwareDatabasePayload::defaultLocalDatabase()));
    // The state store and the quarantine folder both come from paths built on the temporary home,
    // which keeps the test out of the real user's files.
    configuration.stateStore = ProtectionStateStore{paths.defaultProtectionStateURL()};
    configuration.homeDirectory = home.path();
    // The folder is made before the watch starts, so its root is there to be watched.
    configuration.watchedRoots = std::vector<std::filesystem::path>{home.mkdir("Downloads")};
    configuration.quarantineDirectory = paths.quarantineDirectory();
    configuration.debounceInterval = 0.05;
    // Takes the place of the scripted watch from SetUp(), and has to do so before the model is
    // made.
    services.realtimeProtection =
        std::make_shared<RealtimeProtectionService>(RealtimeProtectionController::create(configuration));
    auto model = makeModel();
    // Settings are read as a copy, changed and handed back whole. Unlike the scripted watch, this
    // service may act on them, so the monitor is switched on before the start.
    CorvaneSettings settings = model->settings();
    settings.malwareRealtimeMonitorEnabled = true;
    model->setSettings(settings);

    model->startRealtimeProtectionIfNeeded();
    ASSERT_TRUE(model->realtimeProtectionWatching()) << model->realtimeProtectionSnapshot().explanation;
    // Written only once the watch is running, so that it arrives as a change. The script is
    // harmless; the test waits for a finished scan, not for a detection.
    home.write("Downloads/setup.sh", "echo hello\n");
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::readinessChanged,
                        [&] { return model->realtimeProtectionSnapshot().lastBatchScannedAt.has_value(); }))
        << "the batch's events republish the snapshot";

    model->stopRealtimeProtection();
    EXPECT_FALSE(model->realtimeProtectionWatching());
}

TEST_F(ProtectionRoadTest, SavingAppliesTheLoginItemAndRebuildsTheCards) {
    const auto bundle = home.path() / "Corvane.app";
    // The place inside the bundle where the view model looks for the menu agent, as the program
    // path checked after the save confirms.
    const auto program = agent("Corvane.app/Contents/MacOS/CorvaneMenu");
    const auto launchAgent = CorvanePaths(home.path()).defaultMenuLaunchAgentURL();
    ViewModelContext context;
    context.applicationBundle = bundle;
    auto model = makeModel(context);
    EXPECT_EQ(model->databaseStatusCards().size(), 2u);
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(), model->menuLoginItemState().message);

    CorvaneSettings settings = model->settings();
    settings.menuLaunchAtLoginEnabled = true;
    // Flipped rather than set to a fixed value, so cards still holding the old setting fail the
    // check below whatever the default is.
    settings.automaticUpdatesEnabled = !settings.automaticUpdatesEnabled;
    model->setSettings(settings);
    // One save writes the settings, installs the login item and rebuilds the cards, all before it
    // returns.
    model->saveSettings();
    EXPECT_TRUE(std::filesystem::exists(launchAgent));
    EXPECT_TRUE(model->menuLoginItemState().matchesExpectedProgram);
    EXPECT_EQ(model->menuLoginItemState().programPath, program.string());
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(), model->menuLoginItemState().message);
    // Stops the test here if the list is empty, since front() on an empty list is undefined.
    ASSERT_FALSE(model->activityEvents().empty());
    EXPECT_EQ(model->activityEvents().front().message, "Settings saved.");
    // Without this check an empty list would pass the loop below without a single card being
    // looked at.
    ASSERT_EQ(model->databaseStatusCards().size(), 2u);
    for (const auto& card : model->databaseStatusCards()) {
        EXPECT_EQ(card.automaticUpdatesEnabled, settings.automaticUpdatesEnabled) << "rebuilt with the saved settings";
    }

    // The local copy still has the flipped update setting, so the login item is the one thing that
    // changes. Saving with it off removes the launch agent file again.
    settings.menuLaunchAtLoginEnabled = false;
    model->setSettings(settings);
    model->saveSettings();
    EXPECT_FALSE(std::filesystem::exists(launchAgent));
    EXPECT_FALSE(model->menuLoginItemState().isInstalled);
}

TEST_F(ProtectionRoadTest, AFailedLoginItemUpdateIsShownAndOutlivesARefresh) {
    // No agent executable anywhere beside this bundle.
    ViewModelContext context;
    context.applicationBundle = home.path() / "Corvane.app";
    auto model = makeModel(context);
    CorvaneSettings settings = model->settings();
    settings.menuLaunchAtLoginEnabled = true;
    model->setSettings(settings);
    model->saveSettings();
    const std::string failure = model->menuLoginItemMessage().toStdString();
    EXPECT_TRUE(failure.starts_with("Menu login item update failed: ")) << failure;
    // Exactly one full stop at the end: an error text that brings its own must not be given a
    // second.
    EXPECT_TRUE(failure.ends_with(".") && !failure.ends_with("..")) << failure;
    // The state is compared with what a separate manager reports for the same home, so it has to
    // describe the real login item and not the failed attempt.
    EXPECT_EQ(model->menuLoginItemState(), MenuLoginItemManager::forPaths(CorvanePaths(home.path()), HomeLayoutKind::macOS)
                                               .status(model->menuExecutableURL()));
    EXPECT_EQ(model->settingsSaveMessage(), "Settings saved.") << "the settings themselves were written";

    // The agent appears and is installed by hand: a refresh updates the state, not the line.
    const auto program = agent("Corvane.app/Contents/MacOS/CorvaneMenu");
    // Installs past the view model, whose state stays out of date until the refresh.
    MenuLoginItemManager::forPaths(CorvanePaths(home.path()), HomeLayoutKind::macOS).install(program.string());
    model->refreshMenuLoginItemState();
    EXPECT_TRUE(model->menuLoginItemState().matchesExpectedProgram);
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(), failure);
}

// On this desktop the failure names the startup entry, as its status line does, and says the
// reason in a sentence of this desktop's words rather than the login item's error text.
TEST_F(ProtectionRoadTest, AFailedStartupEntryUpdateOnThisDesktopSaysWhyInASentence) {
    // With the fixture's variables gone, the same missing program is reported as a startup entry
    // that was not updated, not as a failed login item.
    environment = {};
    ViewModelContext context;
    context.applicationBundle = home.path() / "Corvane.app";
    auto model = makeModel(context);
    CorvaneSettings settings = model->settings();
    settings.menuLaunchAtLoginEnabled = true;
    model->setSettings(settings);
    model->saveSettings();
    // Asked of the model because the test sets only the bundle, not the program's place. The path
    // is normalised as text alone, which works although no file exists there yet.
    const auto program = model->menuExecutableURL().lexically_normal();
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(),
              "Menu startup entry was not updated. The tray agent's program is not at " + program.string() + ".");

    // The program is there but cannot be run.
    home.write(program.lexically_relative(home.path()).string(), "#!/bin/sh\n");
    ::chmod(program.c_str(), 0644);
    // The settings have not changed since the last save, yet saving tries the entry again. The
    // reason moves from a missing program to one without execute permission.
    model->saveSettings();
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(),
              "Menu startup entry was not updated. The tray agent's program at " + program.string() + " cannot be run.");
}

TEST_F(ProtectionRoadTest, TheRealtimeSwitchStartsOrStopsTheWatchAndSavesEveryPendingEdit) {
    auto model = makeModel();
    const SettingsPublisher settingsScreen(*model);
    const auto settingsFile = CorvanePaths(home.path()).defaultSettingsURL();
    ASSERT_TRUE(model->editSetting("telemetryOptIn", true));
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "an edit stays in the copy";

    // One call changes the setting, saves the whole copy and starts the watch.
    model->setRealtimeMonitorEnabled(true);
    EXPECT_EQ(watch->starts, 1);
    EXPECT_TRUE(model->realtimeProtectionWatching());
    // A second model on the same home loads what was written, so the check does not lean on the
    // first model's memory.
    auto saved = makeModel()->settings();
    EXPECT_TRUE(saved.malwareRealtimeMonitorEnabled);
    EXPECT_TRUE(saved.telemetryOptIn) << "the unrelated pending edit is saved with it";
    EXPECT_EQ(settingsScreen.presentation().malware.realtimeStatus.dotColor.name, "brand");

    // Another unrelated edit, to show that switching off saves pending edits just as switching on
    // does.
    ASSERT_TRUE(model->editSetting("diagnosticsOptIn", true));
    model->setRealtimeMonitorEnabled(false);
    EXPECT_EQ(watch->stops, 1);
    saved = makeModel()->settings();
    EXPECT_FALSE(saved.malwareRealtimeMonitorEnabled);
    EXPECT_TRUE(saved.diagnosticsOptIn);
    EXPECT_EQ(settingsScreen.presentation().malware.realtimeStatus.dotColor.name, "tertiary");
}

TEST_F(ProtectionRoadTest, TheUpdateInstallerExistsOnlyWithAValidTrustedKey) {
    // A new key pair for each run. The cases below show that a newline after the encoded key is
    // accepted, while one after its tenth character makes the key invalid.
    const std::string key = encodeBase64(P256PrivateKey::generate().publicKey().rawRepresentation());
    const struct {
        const char* label;
        std::optional<std::string> value;
        bool installer;
    } cases[] = {
        {"valid key with a trailing newline", key + "\n", true},
        {"line break inside", key.substr(0, 10) + "\n" + key.substr(10), false},
        {"absent", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the value left by the case before, without which the absent case would still find
        // a key.
        environment.erase("CORVANE_UPDATE_TRUSTED_PUBLIC_KEY");
        if (c.value) environment["CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"] = *c.value;
        auto model = makeModel();
        EXPECT_EQ(model->updateInstaller() != nullptr, c.installer);
        if (model->updateInstaller()) {
            // 500 MiB: 500 × 1024 × 1024 = 524,288,000 bytes.
            EXPECT_EQ(model->updateInstaller()->maximumPackageBytes(), 524'288'000);
            EXPECT_EQ(model->updateInstaller()->distributionChannel(), CorvaneDistributionPolicy::current().channel());
        }
    }
}

} // namespace
} // namespace corvane::app
