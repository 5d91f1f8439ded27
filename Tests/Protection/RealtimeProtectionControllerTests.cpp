// The real-time controller's phases, events, roots, persistence and watch notices.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stop_token>
#include <thread>
#include <string>
#include <vector>

#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "RealtimeProtectionFixture.hpp"

namespace corvane {
namespace {

using testing::RealtimeProtectionFixture;
using Event = RealtimeProtectionEvent;

class RealtimeControllerTest : public RealtimeProtectionFixture {};

TEST_F(RealtimeControllerTest, DebounceAndBatchSizeAreClamped) {
    struct Row {
        double debounce;
        double storedDebounce;
        std::int64_t batch;
        std::int64_t storedBatch;
    };
    const std::vector<Row> rows = {{0, 0.01, 0, 1},
                                   {0.5, 0.5, -3, 1},
                                   {std::numeric_limits<double>::quiet_NaN(), 0.01, 1, 1},
                                   {-2, 0.01, 2, 2}};
    for (const auto& row : rows) {
        auto configuration = this->configuration();
        configuration.debounceInterval = row.debounce;
        configuration.maximumFilesPerBatch = row.batch;
        const auto controller = RealtimeProtectionController::create(configuration);
        EXPECT_EQ(controller->debounceInterval(), row.storedDebounce);
        EXPECT_EQ(controller->maximumFilesPerBatch(), row.storedBatch);
    }
}

TEST_F(RealtimeControllerTest, ANewControllerIsIdleAndWritesNothing) {
    const auto controller = RealtimeProtectionController::create(configuration());
    RealtimeProtectionSnapshot expected;
    expected.explanation = "Real-time monitoring is disabled in settings. No file watching is active.";
    EXPECT_EQ(controller->snapshot(), expected);
    EXPECT_FALSE(controller->snapshot().isWatching());
    EXPECT_TRUE(controller->events().drain().empty());
    EXPECT_FALSE(std::filesystem::exists(paths.defaultProtectionStateURL()));
    EXPECT_EQ(watcher->starts, 0);
}

TEST_F(RealtimeControllerTest, SettingOffGivesExactlyPhaseChangedIdleAndPersistsTheStatus) {
    const auto controller = RealtimeProtectionController::create(configuration());
    const RealtimeProtectionSnapshot snapshot = controller->start(CorvaneSettings{});
    EXPECT_EQ(snapshot.phase, RealtimeProtectionPhase::idle);
    EXPECT_EQ(snapshot.explanation, "Real-time monitoring is disabled in settings. No file watching is active.");
    EXPECT_EQ(controller->events().drain(), std::vector<Event>{Event{Event::PhaseChanged{RealtimeProtectionPhase::idle}}});
    const MalwareProtectionState state = ProtectionStateStore{paths.defaultProtectionStateURL()}.load();
    EXPECT_FALSE(state.realtimeStatus.requested);
    EXPECT_EQ(state.realtimeStatus.availability, RealtimeMonitorAvailability::disabledInSettings);
    EXPECT_EQ(state.databaseVersion, "fake-db-3");
    EXPECT_EQ(controller->protectionState(), state);
    EXPECT_EQ(watcher->starts, 0);
}

TEST_F(RealtimeControllerTest, AnEditionWithoutMalwareScanningReportsTheFailedStartThenStopped) {
    auto configuration = this->configuration();
    configuration.malwareScanningEnabled = false;
    const auto controller = RealtimeProtectionController::create(configuration);
    const RealtimeProtectionSnapshot snapshot = controller->start(realtimeOn());
    const std::string edition =
        "Malware scanning is not available on this distribution channel, so the realtime signature watch cannot run.";
    EXPECT_EQ(snapshot.phase, RealtimeProtectionPhase::stopped);
    EXPECT_EQ(snapshot.explanation, edition);
    EXPECT_EQ(controller->events().drain(),
              (std::vector<Event>{Event{Event::WatcherStartFailed{edition}},
                                  Event{Event::PhaseChanged{RealtimeProtectionPhase::stopped}}}));
    // The settings were not kept: pause and resume have nothing to resume.
    controller->resume();
    EXPECT_EQ(controller->currentPhase(), RealtimeProtectionPhase::stopped);
    EXPECT_EQ(watcher->starts, 0);
    // The status computed from the settings is still recorded.
    EXPECT_TRUE(ProtectionStateStore{paths.defaultProtectionStateURL()}.load().realtimeStatus.requested);
}

TEST_F(RealtimeControllerTest, SettingOnWatchesWithTheEntitlementTexts) {
    const std::string watch = std::string(RealtimeProtectionController::watchText);
    struct Row {
        bool entitled;
        RealtimeMonitorAvailability availability;
        std::string explanation;
    };
    const std::vector<Row> rows = {
        {false, RealtimeMonitorAvailability::missingEndpointSecurityEntitlement, watch},
        {true, RealtimeMonitorAvailability::available,
         watch + " An EndpointSecurity entitlement is present, but no EndpointSecurity client is integrated yet; "
                 "monitoring remains FSEvents-based."},
    };
    for (const auto& row : rows) {
        auto configuration = this->configuration();
        configuration.endpointSecurityEntitled = row.entitled;
        const auto controller = RealtimeProtectionController::create(configuration);
        const RealtimeProtectionSnapshot snapshot = controller->start(realtimeOn());
        EXPECT_TRUE(snapshot.isWatching());
        EXPECT_EQ(snapshot.engine, RealtimeProtectionEngine::fseventsSignatureWatch);
        EXPECT_EQ(snapshot.availability, row.availability);
        EXPECT_EQ(snapshot.explanation, row.explanation);
        EXPECT_EQ(controller->events().drain(),
                  (std::vector<Event>{
                      Event{Event::WatchingStarted{{downloads.string()}, RealtimeProtectionEngine::fseventsSignatureWatch,
                                                   row.availability, row.explanation}},
                      Event{Event::PhaseChanged{RealtimeProtectionPhase::watching}}}));
        controller->stop();
    }
}

TEST_F(RealtimeControllerTest, RootsAreStandardizedSortedUniqueAndExisting) {
    const auto agents = temp.mkdir("home/Library/LaunchAgents");
    auto configuration = this->configuration();
    configuration.watchedRoots = std::vector<std::filesystem::path>{
        downloads, home / "Missing", agents, home / "Downloads/./", home / "Library/../Downloads"};
    const auto controller = RealtimeProtectionController::create(configuration);
    const auto snapshot = controller->start(realtimeOn());
    const std::vector<std::string> expected = {downloads.string(), agents.string()};
    EXPECT_EQ(snapshot.watchedRoots, expected);
    EXPECT_EQ(watcher->startedPaths, expected);

    configuration.watchedRoots = std::vector<std::filesystem::path>{};
    const auto empty = RealtimeProtectionController::create(configuration);
    const auto emptySnapshot = empty->start(realtimeOn());
    EXPECT_TRUE(emptySnapshot.isWatching());
    EXPECT_TRUE(emptySnapshot.watchedRoots.empty());
    watcher->report({(downloads / "x.sh").string()});
    EXPECT_EQ(empty->snapshot().pendingFileCount, 0);
}

TEST_F(RealtimeControllerTest, DefaultRootsFollowTheLayoutAndLeaveMissingFoldersOut) {
    const auto macRoots = RealtimeProtectionController::defaultWatchedRoots(home, true);
    const std::vector<std::filesystem::path> expected = {
        home / "Downloads",
        home / "Library/LaunchAgents",
        home / "Library/Safari/Extensions",
        home / "Library/Application Support/Google/Chrome/Default/Extensions",
        "/Applications",
        "/Library/LaunchAgents",
        "/Library/LaunchDaemons"};
    EXPECT_EQ(macRoots, expected);
    EXPECT_EQ(RealtimeProtectionController::defaultWatchedRoots(home, false).size(), 4u);

    temp.write("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
    const auto linuxRoots =
        RealtimeProtectionController::defaultWatchedRoots(home, false, HomeLayout::freedesktop(home, {}));
    EXPECT_EQ(linuxRoots.front(), home / "Telechargements");
    EXPECT_NE(std::find(linuxRoots.begin(), linuxRoots.end(), home / ".config/google-chrome/Default/Extensions"),
              linuxRoots.end());

    auto configuration = this->configuration();
    configuration.watchedRoots.reset();
    const auto controller = RealtimeProtectionController::create(configuration);
    const auto roots = controller->start(realtimeOn()).watchedRoots;
    EXPECT_NE(std::find(roots.begin(), roots.end(), downloads.string()), roots.end());
    for (const auto& root : roots) {
        EXPECT_EQ(root.find("Chrome"), std::string::npos) << "no Chrome here, so no Chrome root";
        EXPECT_TRUE(std::filesystem::exists(root)) << root;
    }
}

TEST_F(RealtimeControllerTest, StopIsRecordedOnceAndASecondStopDoesNothing) {
    const auto controller = RealtimeProtectionController::create(configuration());
    controller->start(realtimeOn());
    (void)controller->events().drain();
    controller->stop();
    EXPECT_EQ(controller->events().drain(),
              std::vector<Event>{Event{Event::PhaseChanged{RealtimeProtectionPhase::stopped}}});
    EXPECT_EQ(controller->snapshot().explanation,
              "Real-time monitoring is not running. Kernel-level EndpointSecurity monitoring is blocked pending Apple "
              "entitlement approval.");
    std::filesystem::remove(paths.defaultProtectionStateURL());
    controller->stop();
    EXPECT_TRUE(controller->events().drain().empty());
    EXPECT_FALSE(std::filesystem::exists(paths.defaultProtectionStateURL()));
}

TEST_F(RealtimeControllerTest, PauseAndResumeOnlyFromTheirPhases) {
    const auto controller = RealtimeProtectionController::create(configuration());
    controller->pause();
    EXPECT_EQ(controller->currentPhase(), RealtimeProtectionPhase::idle);
    controller->start(realtimeOn());
    controller->resume();
    EXPECT_EQ(watcher->starts, 1);
    (void)controller->events().drain();

    std::filesystem::remove(paths.defaultProtectionStateURL());
    controller->pause();
    EXPECT_EQ(controller->currentPhase(), RealtimeProtectionPhase::paused);
    controller->resume();
    EXPECT_EQ(watcher->starts, 2);
    EXPECT_EQ(watcher->startedPaths, std::vector<std::string>{downloads.string()});
    EXPECT_EQ(controller->events().drain(),
              (std::vector<Event>{Event{Event::PhaseChanged{RealtimeProtectionPhase::paused}},
                                  Event{Event::PhaseChanged{RealtimeProtectionPhase::watching}}}));
    EXPECT_FALSE(std::filesystem::exists(paths.defaultProtectionStateURL())) << "pause and resume persist nothing";
}

TEST_F(RealtimeControllerTest, RecentEventsKeepTheLast100AndTheStreamTheNewest256) {
    const auto controller = RealtimeProtectionController::create(configuration());
    controller->start(realtimeOn()); // watchingStarted, phaseChanged(watching)
    for (int i = 0; i < 99; ++i) controller->start(CorvaneSettings{});
    const auto recent = controller->recentEvents();
    ASSERT_EQ(recent.size(), 100u);
    EXPECT_EQ(recent.front(), Event{Event::PhaseChanged{RealtimeProtectionPhase::watching}});

    for (int i = 0; i < 200; ++i) controller->start(CorvaneSettings{});
    EXPECT_EQ(controller->events().drain().size(), RealtimeProtectionEventStream::capacity);
}

// A listener waiting for the next event is woken by its own stop request, with nothing, while
// the stream goes on for the next listener.
TEST(RealtimeProtectionEventStreamStop, AStopRequestWakesAWaitingListenerAndTheStreamGoesOn) {
    RealtimeProtectionEventStream stream;
    std::optional<RealtimeProtectionEvent> received{Event{Event::PhaseChanged{RealtimeProtectionPhase::watching}}};
    std::atomic<bool> waiting{false};
    std::jthread listener([&](std::stop_token stop) {
        waiting = true;
        received = stream.next(stop);
    });
    while (!waiting) std::this_thread::yield();
    listener.request_stop();
    listener.join();
    EXPECT_FALSE(received.has_value());
    EXPECT_FALSE(stream.isFinished());

    const Event idle{Event::PhaseChanged{RealtimeProtectionPhase::idle}};
    stream.yield(idle);
    std::stop_source source;
    EXPECT_EQ(stream.next(source.get_token()), std::optional<Event>(idle));
    source.request_stop();
    EXPECT_FALSE(stream.next(source.get_token()).has_value()); // already stopped: no wait at all
}

TEST_F(RealtimeControllerTest, AnUnwritableStateFolderIsReportedFirstAndKeepsThePreviousState) {
    const auto blocker = temp.write("blocker", "not a folder");
    auto configuration = this->configuration();
    configuration.stateStore = ProtectionStateStore{blocker / "Corvane" / "protection-state.json"};
    const auto controller = RealtimeProtectionController::create(configuration);
    const MalwareProtectionState before = controller->protectionState();

    for (const bool on : {false, true}) {
        const auto snapshot = controller->start(on ? realtimeOn() : CorvaneSettings{});
        EXPECT_EQ(snapshot.phase, on ? RealtimeProtectionPhase::watching : RealtimeProtectionPhase::idle);
        const auto events = controller->events().drain();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().caseName(), "statePersistenceFailed");
        EXPECT_FALSE(events.front().as<Event::StatePersistenceFailed>()->message.empty());
        EXPECT_EQ(events.back(), Event{Event::PhaseChanged{snapshot.phase}});
    }
    configuration.malwareScanningEnabled = false;
    const auto edition = RealtimeProtectionController::create(configuration);
    edition->start(realtimeOn());
    const std::vector<std::string> names = eventNames(*edition);
    EXPECT_EQ(names, (std::vector<std::string>{"statePersistenceFailed", "watcherStartFailed", "phaseChanged"}));
    EXPECT_EQ(controller->protectionState(), before);
}

TEST_F(RealtimeControllerTest, WatchNoticesArePublishedAndKeptUntilTheNextStart) {
    const auto controller = RealtimeProtectionController::create(configuration());
    controller->start(realtimeOn());
    (void)controller->events().drain();
    watcher->notice(RealtimeWatchNotice::eventsLost);
    watcher->notice(RealtimeWatchNotice::watchLimitReached);
    const std::string lost =
        "Real-time watch missed some file changes because too many arrived at once; run a scan to check the watched "
        "folders.";
    const std::string limit =
        "Real-time watch covers only part of the watched folders: the system limit of folder watches was reached.";
    EXPECT_EQ(controller->snapshot().watchNotice, limit);
    EXPECT_EQ(controller->events().drain(),
              (std::vector<Event>{Event{Event::WatchNotice{lost}}, Event{Event::WatchNotice{limit}}}));

    controller->start(realtimeOn());
    EXPECT_FALSE(controller->snapshot().watchNotice.has_value());
}

TEST_F(RealtimeControllerTest, ReportsOfAnEarlierWatchOrWhilePausedQueueNothing) {
    const auto controller = RealtimeProtectionController::create(configuration());
    controller->start(realtimeOn());
    const auto firstHandler = watcher->currentHandler();
    controller->start(realtimeOn());
    firstHandler({(downloads / "late.sh").string()});
    EXPECT_EQ(controller->snapshot().pendingFileCount, 0);

    const auto currentHandler = watcher->currentHandler();
    controller->pause();
    currentHandler({(downloads / "paused.sh").string()});
    EXPECT_EQ(controller->snapshot().pendingFileCount, 0);
    controller->resume();
    watcher->report({(downloads / "now.sh").string()});
    EXPECT_EQ(controller->snapshot().pendingFileCount, 1);
    controller->stop();
    currentHandler({(downloads / "after-stop.sh").string()});
    EXPECT_EQ(controller->snapshot().pendingFileCount, 0);
}

TEST_F(RealtimeControllerTest, AReleasedControllerFinishesItsStreamAndDropsLateReports) {
    auto controller = RealtimeProtectionController::create(configuration());
    controller->start(realtimeOn());
    const auto handler = watcher->currentHandler();
    const auto stream = controller->eventStream();
    const auto weak = std::weak_ptr<RealtimeProtectionController>(controller);
    controller.reset();
    EXPECT_TRUE(weak.expired());
    handler({(downloads / "x.sh").string()}); // must not touch the gone controller
    EXPECT_EQ(stream->drain().size(), 2u);
    EXPECT_TRUE(stream->isFinished());
    EXPECT_FALSE(stream->next().has_value());
}

} // namespace
} // namespace corvane
