#pragma once

// Asks a running application to quit: TERM to each of its processes, never a stronger signal,
// without waiting for them to end.
//
// Which processes: the user's own whose executable (/proc/<pid>/exe) lies inside the bundle,
// read from the live process list, never from a tool's text. A same-named program elsewhere, or
// another user's, is never signalled. Each signal goes through the pidfd signaller, which checks
// again, on the descriptor it will signal through, that the pid still has the start time seen in
// the list and an executable inside the bundle, so a pid reused in between is left alone.
//
// JSON of the result: {"app", "status", "message", "standardOutput", "standardError"}; no tool
// runs here, so standard output stays empty and standard error holds one line per signal that
// could not be sent.

#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Actions/ProcessSignalling.hpp"
#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

struct RunningAppTerminationResult {
    AppRecord app;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;
    std::string standardOutput;
    std::string standardError;

    bool operator==(const RunningAppTerminationResult&) const = default;
};

void to_json(Json& json, const RunningAppTerminationResult& result);
void from_json(const Json& json, RunningAppTerminationResult& result);

class RunningAppTerminator {
public:
    static constexpr const char* unsafeNameMessage =
        "Stopping this app is not supported because its executable name is not safe to target.";
    static constexpr const char* confirmationMessage = "Stopping a running app requires user confirmation.";

    // The live /proc, the pidfd signaller over it and this process's real uid when left empty.
    explicit RunningAppTerminator(std::shared_ptr<const RunningProcessListing> processes = nullptr,
                                  std::shared_ptr<const ProcessSignalling> signaller = nullptr,
                                  std::optional<unsigned> currentUid = std::nullopt);

    // Never throws. A name that is empty or begins with "-" is refused even in a dry run; a dry
    // run reads no process list and sends nothing.
    RunningAppTerminationResult terminate(const AppRecord& app, bool dryRun, bool confirmed) const;

private:
    std::shared_ptr<const RunningProcessListing> processes_;
    std::shared_ptr<const ProcessSignalling> signaller_;
    unsigned currentUid_;
};

} // namespace corvane
