/*
 * Starts and ends the menu agent, using the instance lock in the private runtime folder to learn
 * whether one is running and which process holds it. Both calls derive that folder from the stored
 * environment. The in-memory variant imitates the same outcomes with plain fields.
 */
#include "CorvaneCore/MenuSupport/MenuAgentStarter.hpp"

#include <csignal>
#include <cerrno>
#include <cstring>

#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"

namespace corvane {

MenuAgentStarter::MenuAgentStarter(Environment environment) : environment_(std::move(environment)) {}

MenuAgentStart MenuAgentStarter::startIfNotRunning(const std::filesystem::path& program) {
    if (MenuInstanceLock::isHeld(privateRuntimeFolder(environment_))) return {MenuAgentStart::Outcome::alreadyRunning, {}};
    std::vector<std::string> entries;
    entries.reserve(environment_.size());
    // Each entry has the NAME=value form that a new process's environment takes.
    for (const auto& [name, value] : environment_) entries.push_back(name + "=" + value);
    if (!ProcessRunner::startWithoutWaiting(program.string(), {}, entries)) {
        return {MenuAgentStart::Outcome::failed, "Corvane Menu could not be started from " + program.string() + "."};
    }
    return {MenuAgentStart::Outcome::started, {}};
}

MenuAgentStop MenuAgentStarter::stopIfRunning() {
    const auto pid = MenuInstanceLock::holder(privateRuntimeFolder(environment_));
    if (!pid) return {MenuAgentStop::Outcome::notRunning, {}};
    // ESRCH means the holder ended after its pid was read, which counts as stopped. Success only
    // says that the signal was delivered, as nothing waits for the exit.
    if (::kill(*pid, SIGTERM) != 0 && errno != ESRCH) {
        return {MenuAgentStop::Outcome::failed,
                std::string("The running Corvane Menu could not be ended: ") + std::strerror(errno) + "."};
    }
    return {MenuAgentStop::Outcome::stopped, {}};
}

MenuAgentStop InMemoryMenuAgentStarter::stopIfRunning() {
    if (!running) return {MenuAgentStop::Outcome::notRunning, {}};
    running = false;
    ++stopped;
    return {MenuAgentStop::Outcome::stopped, {}};
}

MenuAgentStart InMemoryMenuAgentStarter::startIfNotRunning(const std::filesystem::path& program) {
    // Tested before the running flag, so a set failure wins even while running, and the program is
    // not recorded.
    if (failure) return {MenuAgentStart::Outcome::failed, *failure};
    if (running) return {MenuAgentStart::Outcome::alreadyRunning, {}};
    started.push_back(program);
    running = true;
    return {MenuAgentStart::Outcome::started, {}};
}

} // namespace corvane
