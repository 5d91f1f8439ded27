/*
 * Sends SIGTERM to a process after confirming that the pid still names the intended one. A plan is
 * first screened for its signal and pid range, then goes through the general routine with a
 * re-check of the command line. That routine takes a pidfd, reads the live process, compares it
 * and only then signals, and this order must be kept.
 */
#include "CorvaneCore/Actions/ProcessSignalling.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

namespace {

std::string errorText(int code) { return std::strerror(code); }

} // namespace

PidfdProcessSignaller::PidfdProcessSignaller(std::shared_ptr<const RunningProcessListing> processes)
    : processes_(std::move(processes)) {}

// Lets a signaller that implements only send() refuse here instead of signalling unchecked.
std::optional<std::string> ProcessSignalling::sendTerminate(int, std::uint64_t,
                                                            const std::function<bool(const RunningProcess&)>&) const {
    return std::string("this signaller cannot stop other processes.");
}

std::optional<std::string> PidfdProcessSignaller::send(const ProcessTerminationExecutionPlan& plan) const {
    if (plan.signal != "TERM") return "the signal " + plan.signal + " is not sent by Corvane.";
    // kill treats 0 and negative pids as groups or broadcasts, and 1 is init. The upper bound
    // protects the cast: 4294967298 could otherwise turn into pid 2.
    if (plan.pid < 2 || plan.pid > INT_MAX) return errorText(ESRCH);
    return sendTerminate(static_cast<int>(plan.pid), plan.startTimeTicks, [](const RunningProcess& process) {
        const auto command = MemoryPressureProcessTerminationPolicy::commandLine(process);
        return command && MemoryPressureProcessTerminationPolicy::isAllowedLocalAIProcessCommand(*command);
    });
}

std::optional<std::string> PidfdProcessSignaller::sendTerminate(
    int pid, std::uint64_t startTimeTicks, const std::function<bool(const RunningProcess&)>& stillTheProcess) const {
    if (pid < 2 || !processes_) return errorText(ESRCH);

    // Taken before the check, so that the descriptor refers to the process the check sees.
    UniqueFileDescriptor pidfd;
#ifdef SYS_pidfd_open
    const long opened = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (opened >= 0) {
        pidfd.reset(static_cast<int>(opened));
    } else if (errno != ENOSYS) {
        // Only ENOSYS, a kernel without this call, continues without a pidfd; other errors, such
        // as ESRCH for an ended process, stop here.
        return errorText(errno);
    }
#endif

    const auto process = processes_->process(pid);
    // Gone, or a zombie waiting to be reaped (no command line left).
    if (!process || !MemoryPressureProcessTerminationPolicy::commandLine(*process)) return errorText(ESRCH);
    // A reused pid shows in the start time: 81200 ticks planned against 95400 live is refused
    // before the callback runs.
    if (process->startTimeTicks != startTimeTicks || !stillTheProcess(*process)) return std::string(reusedProcessText);

#ifdef SYS_pidfd_send_signal
    if (pidfd.valid()) {
        // A failure here is returned rather than retried with kill, which could reach a new owner
        // of the pid.
        if (::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) != 0) return errorText(errno);
        return std::nullopt;
    }
#endif
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) return errorText(errno);
    return std::nullopt;
}

} // namespace corvane
