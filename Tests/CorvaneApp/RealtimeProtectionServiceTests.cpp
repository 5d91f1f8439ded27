// The view model's real-time protection: when it starts the engine's watch and what the status
// line says.

#include "CorvaneApp/Model/RealtimeProtectionService.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

using corvane::testing::TempDir;

// Runs RealtimeProtectionService over a controller with a file watcher, a signature scanner and a
// state file, all rooted in a temporary home. The first test takes one service through off, on, on
// again and off, and reads the controller's phase, its events and the status sentence after each
// stage. The second feeds hand-built snapshots to the static statusMessage to pin which sentence
// wins, then checks a controller whose scanning is switched off.
class RealtimeProtectionServiceTest : public ::testing::Test {
protected:
    TempDir temp;
    // Initialised from temp, so it has to stay declared after it.
    CorvanePaths paths{temp.mkdir("home")};

    std::shared_ptr<RealtimeProtectionController> controller(bool malwareScanningEnabled = true) const {
        RealtimeProtectionConfiguration configuration;
        configuration.watcher = std::make_shared<FSEventsFileWatcher>(0.1);
        configuration.scanner = std::make_shared<GuardSignatureFileScanner>(
            std::make_shared<const GuardScanner>(MalwareDatabasePayload::defaultLocalDatabase()));
        configuration.stateStore = ProtectionStateStore{paths.defaultProtectionStateURL()};
        configuration.homeDirectory = paths.homeDirectory();
        // The watched root lies inside the temporary home, so the test never depends on the user's
        // own folders.
        configuration.watchedRoots = std::vector<std::filesystem::path>{temp.mkdir("home/Downloads")};
        configuration.quarantineDirectory = paths.quarantineDirectory();
        configuration.malwareScanningEnabled = malwareScanningEnabled;
        return RealtimeProtectionController::create(configuration);
    }

    static CorvaneSettings realtime(bool on) {
        CorvaneSettings settings;
        settings.malwareRealtimeMonitorEnabled = on;
        return settings;
    }
};

TEST_F(RealtimeProtectionServiceTest, StartsOnceWhenOnAndRecordsOffOtherwise) {
    RealtimeProtectionService service(controller());
    service.startIfNeeded(realtime(false));
    EXPECT_EQ(service.controller()->currentPhase(), RealtimeProtectionPhase::idle);
    EXPECT_EQ(service.statusMessage(), "Real-time malware monitoring is disabled in settings.");
    // Being switched off still writes the state file, although no watch has started.
    EXPECT_TRUE(std::filesystem::exists(paths.defaultProtectionStateURL()));

    service.startIfNeeded(realtime(true));
    service.startIfNeeded(realtime(true));
    std::vector<std::string> names;
    // Draining only here puts the events of all three calls in one list. A second start would add
    // another watchingStarted.
    for (const auto& event : service.controller()->events().drain()) names.emplace_back(event.caseName());
    EXPECT_EQ(names, (std::vector<std::string>{"phaseChanged", "watchingStarted", "phaseChanged"}))
        << "a second call while watching does not restart the watch";
    EXPECT_EQ(service.statusMessage(),
              "Real-time signature watch is active: new and changed files in the watched folders are checked against the "
              "malware signatures.");

    // Switching the setting off also ends a running watch; startIfNeeded does more than skip the
    // start.
    service.startIfNeeded(realtime(false));
    EXPECT_EQ(service.controller()->currentPhase(), RealtimeProtectionPhase::idle);
}

TEST_F(RealtimeProtectionServiceTest, StatusSentencesFollowTheSnapshot) {
    RealtimeProtectionSnapshot watching;
    watching.phase = RealtimeProtectionPhase::watching;
    RealtimeProtectionSnapshot flagged = watching;
    flagged.detectionCount = 2;
    // Built on flagged, so it has both a detection count of 2 and a notice. Its row expects the
    // notice, which therefore outranks the sentence about flagged files.
    RealtimeProtectionSnapshot noticed = flagged;
    noticed.watchNotice = std::string(RealtimeProtectionController::watchLimitNotice);
    RealtimeProtectionSnapshot paused;
    paused.phase = RealtimeProtectionPhase::paused;
    RealtimeProtectionSnapshot stopped;
    stopped.phase = RealtimeProtectionPhase::stopped;
    // Differs from stopped only by the explanation, so its row shows that an explanation replaces
    // the plain stopped sentence.
    RealtimeProtectionSnapshot edition = stopped;
    edition.explanation = std::string(RealtimeProtectionController::editionExplanation);
    const std::vector<std::pair<RealtimeProtectionSnapshot, std::string>> rows = {
        {RealtimeProtectionSnapshot{}, "Real-time malware monitoring is disabled in settings."},
        {flagged, "Real-time signature watch is active and flagged files that wait for your review as quarantine "
                  "candidates."},
        {noticed, std::string(RealtimeProtectionController::watchLimitNotice)},
        {paused, "Real-time signature watch is paused; changes made meanwhile are not seen."},
        {stopped, "Real-time signature watch is stopped."},
        {edition, std::string(RealtimeProtectionController::editionExplanation)},
    };
    for (const auto& [snapshot, sentence] : rows) EXPECT_EQ(RealtimeProtectionService::statusMessage(snapshot), sentence);

    // With malware scanning off in the configuration, turning the setting on yields the edition
    // explanation instead of the active sentence.
    RealtimeProtectionService service(controller(false));
    service.startIfNeeded(realtime(true));
    EXPECT_EQ(service.statusMessage(), std::string(RealtimeProtectionController::editionExplanation));
}

} // namespace
} // namespace corvane::app
