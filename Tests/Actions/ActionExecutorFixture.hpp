#pragma once

// A temporary home folder with the support folder laid out as the app lays it out, and the
// executor built over it: audit log, quarantine folder and catalogue, the home's own Trash (or a
// test double), a scripted process runner and a recording signaller.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

inline constexpr auto completed = ActionExecutionStatus::completed;
inline constexpr auto skipped = ActionExecutionStatus::skipped;

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records each plan and answers with a fixed refusal (nothing: the signal was "sent").
class RecordingSignaller final : public ProcessSignalling {
public:
    std::optional<std::string> answer;

    std::optional<std::string> send(const ProcessTerminationExecutionPlan& plan) const override {
        std::lock_guard lock(mutex_);
        plans_.push_back(plan);
        return answer;
    }
    std::vector<ProcessTerminationExecutionPlan> plans() const {
        std::lock_guard lock(mutex_);
        return plans_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<ProcessTerminationExecutionPlan> plans_;
};

struct ExecutorFixture {
    // `homeFolder`: where the home folder lies inside the temporary folder.
    explicit ExecutorFixture(const std::string& homeFolder = "home")
        : home(std::filesystem::canonical(temp.mkdir(homeFolder))), paths(home) {}

    TempDir temp;
    // Canonical, so that the paths the executor resolves compare equal to the ones written here.
    std::filesystem::path home;
    CorvanePaths paths;
    std::shared_ptr<TrashMoving> trash = std::make_shared<Trash>(home);
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    std::shared_ptr<RecordingSignaller> signaller = std::make_shared<RecordingSignaller>();
    LocalAIProviderCommandPolicy providerPolicy;
    MemoryPressureProcessTerminationPolicy terminationPolicy;
    bool withAudit = true;
    bool withCatalogue = true;

    ActionExecutor executor() const {
        return ActionExecutor(paths.quarantineDirectory(), home,
                              withAudit ? std::optional<ActionAuditStore>(ActionAuditStore(paths.defaultActionAuditURL()))
                                        : std::nullopt,
                              withCatalogue ? std::optional<QuarantineStore>(QuarantineStore(paths.defaultQuarantineCatalogURL(), home))
                                            : std::nullopt,
                              providerPolicy, terminationPolicy, ActionExecutor::Services{trash, runner, signaller});
    }

    // A file below the home folder; returns its absolute path.
    std::filesystem::path file(const std::string& relative, const std::string& contents = "data") const {
        const std::filesystem::path target = home / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << contents;
        return target;
    }

    static ScanCandidate candidate(const std::string& name, std::optional<std::string> path,
                                   RemovalBehavior behavior = RemovalBehavior::moveToTrash,
                                   SafetyClassification safety = SafetyClassification::safeDefault) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = CandidateKind::userCache;
        candidate.displayName = name;
        candidate.path = std::move(path);
        candidate.behavior = behavior;
        candidate.safety = safety;
        return candidate;
    }

    // A token as a caller that never looked at the item issues it: no identity unless the
    // candidate's metadata records one.
    static ActionConfirmationToken tokenFor(const ScanCandidate& candidate, double ttlSeconds = 300) {
        return ActionConfirmationToken::issue(candidate, ttlSeconds, std::chrono::system_clock::now());
    }
    // A token as the app issues it when the user confirms: bound to the item found at the path now.
    ActionConfirmationToken confirm(const ScanCandidate& candidate) const {
        return executor().issueConfirmationToken(candidate, 300, std::chrono::system_clock::now());
    }

    std::vector<ActionAuditEvent> audit() const { return ActionAuditStore(paths.defaultActionAuditURL()).load(); }
    std::vector<QuarantineRecord> catalogue() const {
        return QuarantineStore(paths.defaultQuarantineCatalogURL(), home).load();
    }
};

} // namespace corvane::testing
