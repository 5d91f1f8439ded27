#include "CorvaneApp/Model/RealtimeProtectionService.hpp"

#include <utility>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"

namespace corvane::app {

RealtimeProtectionService::RealtimeProtectionService(std::shared_ptr<RealtimeProtectionController> controller)
    : controller_(std::move(controller)) {}

std::shared_ptr<RealtimeProtectionService> RealtimeProtectionService::forPaths(const CorvanePaths& paths,
                                                                             const std::filesystem::path& archiveFolder) {
    auto scanner = std::make_shared<const GuardScanner>(MalwareDatabaseStore::atDefaultLocation(paths).load(),
                                                        ArchiveMalwareScanner(archiveFolder),
                                                        CorvaneDistributionPolicy::current().enablesMalwareScanner());
    return std::make_shared<RealtimeProtectionService>(
        makeRealtimeProtectionController(paths, std::move(scanner), ActivityStore(paths.defaultActivityURL())));
}

void RealtimeProtectionService::startIfNeeded(const CorvaneSettings& settings) {
    if (settings.malwareRealtimeMonitorEnabled && controller_->snapshot().isWatching()) return;
    controller_->start(settings);
}

std::string RealtimeProtectionService::statusMessage() const { return statusMessage(controller_->snapshot()); }

std::string RealtimeProtectionService::statusMessage(const RealtimeProtectionSnapshot& snapshot) {
    switch (snapshot.phase) {
    case RealtimeProtectionPhase::watching:
        if (snapshot.watchNotice) return *snapshot.watchNotice;
        if (snapshot.detectionCount > 0) {
            return "Real-time signature watch is active and flagged files that wait for your review as quarantine "
                   "candidates.";
        }
        return "Real-time signature watch is active: new and changed files in the watched folders are checked against "
               "the malware signatures.";
    case RealtimeProtectionPhase::paused:
        return "Real-time signature watch is paused; changes made meanwhile are not seen.";
    case RealtimeProtectionPhase::stopped:
        if (snapshot.explanation == RealtimeProtectionController::editionExplanation) return snapshot.explanation;
        return "Real-time signature watch is stopped.";
    case RealtimeProtectionPhase::idle:
        break;
    }
    return "Real-time malware monitoring is disabled in settings.";
}

} // namespace corvane::app
