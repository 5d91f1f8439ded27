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

std::optional<std::string> PidfdProcessSignaller::send(const ProcessTerminationExecutionPlan& plan) const {
    if (plan.signal != "TERM") return "the signal " + plan.signal + " is not sent by Corvane.";
    if (plan.pid < 2 || plan.pid > INT_MAX || !processes_) return errorText(ESRCH);
    const auto pid = static_cast<pid_t>(plan.pid);

    // Taken before the check, so that the descriptor refers to the process the check sees.
    UniqueFileDescriptor pidfd;
#ifdef SYS_pidfd_open
    const long opened = ::syscall(SYS_pidfd_open, pid, 0);
    if (opened >= 0) {
        pidfd.reset(static_cast<int>(opened));
    } else if (errno != ENOSYS) {
        return errorText(errno);
    }
#endif

    const auto process = processes_->process(pid);
    const auto command = process ? MemoryPressureProcessTerminationPolicy::commandLine(*process) : std::nullopt;
    if (!command) return errorText(ESRCH);  // gone, or a zombie waiting to be reaped
    if (process->startTimeTicks != plan.startTimeTicks ||
        !MemoryPressureProcessTerminationPolicy::isAllowedLocalAIProcessCommand(*command)) {
        return std::string(reusedProcessText);
    }

#ifdef SYS_pidfd_send_signal
    if (pidfd.valid()) {
        if (::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) != 0) return errorText(errno);
        return std::nullopt;
    }
#endif
    if (::kill(pid, SIGTERM) != 0) return errorText(errno);
    return std::nullopt;
}

} // namespace corvane
