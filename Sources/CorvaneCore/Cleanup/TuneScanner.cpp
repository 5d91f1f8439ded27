#include "CorvaneCore/Cleanup/TuneScanner.hpp"

#include <unistd.h>

#include <chrono>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"

namespace corvane {

TuneScanner::TuneScanner(std::optional<std::set<std::string>> runningProcessNamesOverride)
    : runningProcessNamesOverride(std::move(runningProcessNamesOverride)) {}

TuneScanResult TuneScanner::scan(const ScanContext& context, const CorvaneSettings&) const {
    return scan(context);
}

TuneScanResult TuneScanner::scan(const ScanContext& context) const {
    TuneScanResult result;
    auto append = [&result](std::vector<ScanCandidate> found) {
        for (auto& candidate : found) result.candidates.push_back(std::move(candidate));
    };
    FileSystemUtilities::UnreadableTally unreadable;
    append(maintenanceTasks(context));
    append(launchItemCandidates(context, result.issues, &unreadable));
    append(smLoginItemCandidates(context));
    append(backgroundItemCandidates(context, &unreadable));
    appendUnreadableItemsIssue(result.issues, CorvaneModule::tune, "Tune scan", unreadable, context.homeLayout.kind());
    return result;
}

std::vector<ScanCandidate> TuneScanner::maintenanceTasks(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    const bool desktop = context.homeLayout.kind() == HomeLayoutKind::freedesktop;
    for (const auto& plan : MaintenanceExecutor::plans(maintenanceToolExists, context.homeLayout.kind())) {
        // Here a task that cannot run is no finding: it shows as unavailable where tasks are listed.
        if (desktop && !plan.isAvailable) continue;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::tune;
        candidate.kind = plan.key == MaintenanceTaskKey::timeMachineSnapshotThinning ? CandidateKind::timeMachineSnapshot
                                                                                     : CandidateKind::maintenanceTask;
        candidate.displayName = plan.displayName;
        candidate.sizeBytes = 0;
        candidate.safety =
            plan.requiresConfirmation ? SafetyClassification::reviewRecommended : SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::revealOnly;
        candidate.reason = plan.explanation;
        candidate.metadata = {
            {"taskKey", std::string(toString(plan.key))},
            {"available", plan.isAvailable ? "true" : "false"},
            {"requiresConfirmation", plan.requiresConfirmation ? "true" : "false"},
            {"requiresAdmin", plan.requiresAdmin ? "true" : "false"},
            {"command", plan.command.value_or("internal")},
            {"targetReclaimBytes", plan.targetReclaimBytes ? std::to_string(*plan.targetReclaimBytes) : ""},
            {"targetVolumePath", plan.targetVolumePath.value_or("")},
        };
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::set<std::string> TuneScanner::runningProcessNames() const {
    return runningProcessNamesOverride ? *runningProcessNamesOverride : activeProcessDetector.runningProcessNames();
}

std::vector<RunningProcess> TuneScanner::userProcesses() const {
    if (!runningProcessNamesOverride) return activeProcessDetector.userProcesses();
    std::vector<RunningProcess> processes;
    for (const auto& name : *runningProcessNamesOverride) {
        RunningProcess process;
        process.commandName = name;
        process.arguments = {name};
        process.ownerUid = static_cast<unsigned>(::getuid());
        processes.push_back(std::move(process));
    }
    return processes;
}

std::set<std::string> TuneScanner::activeUserUnitNames() const {
    if (activeUserUnits) return activeUserUnits();
    if (runningProcessNamesOverride) return {};
    constexpr const char* systemctl = "/usr/bin/systemctl";
    if (::access(systemctl, X_OK) != 0) return {};
    const auto output = ProcessRunner().run(
        systemctl, {"--user", "list-units", "--type=service,timer", "--state=active", "--no-legend", "--plain", "--no-pager"},
        10);
    std::set<std::string> units;
    if (output.terminationStatus != 0) return units;
    std::size_t start = 0;
    const auto& text = output.standardOutput;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = std::string_view(text).substr(start, end - start);
        const auto first = line.find_first_not_of(' ');
        if (first != std::string_view::npos) {
            const auto word = line.substr(first, line.find(' ', first) - first);
            if (!word.empty()) units.emplace(word);
        }
        start = end + 1;
    }
    return units;
}

std::string TuneScanner::codeSignStatus(const std::filesystem::path& item) const {
    const auto status = codeSignatureChecker ? codeSignatureChecker->status(item)
                                             : PlatformCodeSignatureChecker().status(item);
    return std::string(toString(status));
}

} // namespace corvane
