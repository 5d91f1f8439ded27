#pragma once

// Sending a termination plan's signal so that a reused pid is never signalled. The real
// signaller first takes a pidfd for the pid (pidfd_open), then checks through /proc that the pid
// still names the planned process (same start time, a command line with a local AI marker), and
// signals through that pidfd (pidfd_send_signal): if the planned process ended and its pid was
// reused before the pidfd was taken, the start time differs and nothing is sent; if it ends after,
// the pidfd still refers to it and the signal fails instead of reaching another process.
// Without pidfd support (old kernels) it checks and then signals the pid directly.
// sendTerminate() is the same sequence with the caller's own re-check (the application
// terminator asks for the same start time and an executable still inside the bundle).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Actions/ProcessTerminationPolicy.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

class ProcessSignalling {
public:
    virtual ~ProcessSignalling() = default;
    // Nothing when the signal was sent; otherwise why not, as text ("No such process", ...).
    virtual std::optional<std::string> send(const ProcessTerminationExecutionPlan& plan) const = 0;
    // TERM to `pid`, only while the live process has `startTimeTicks` and `stillTheProcess`
    // accepts it. Nothing when sent; otherwise why not. The default sends nothing.
    virtual std::optional<std::string> sendTerminate(int pid, std::uint64_t startTimeTicks,
                                                     const std::function<bool(const RunningProcess&)>& stillTheProcess) const;
};

class PidfdProcessSignaller final : public ProcessSignalling {
public:
    static constexpr const char* reusedProcessText = "the process ID now belongs to another process.";

    explicit PidfdProcessSignaller(std::shared_ptr<const RunningProcessListing> processes =
                                       std::make_shared<ProcRunningProcesses>());

    std::optional<std::string> send(const ProcessTerminationExecutionPlan& plan) const override;
    std::optional<std::string> sendTerminate(int pid, std::uint64_t startTimeTicks,
                                             const std::function<bool(const RunningProcess&)>& stillTheProcess) const override;

private:
    std::shared_ptr<const RunningProcessListing> processes_;
};

} // namespace corvane
