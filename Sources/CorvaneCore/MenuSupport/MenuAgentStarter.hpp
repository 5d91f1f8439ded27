#pragma once

// Starting the menu-bar agent in the running session, so that switching it on takes effect now
// rather than at the next login, and ending it when it is switched off (a termination request to
// the process that holds the instance lock, which the agent answers by quitting). One agent per user: nothing is started while an agent holds its
// instance lock (MenuInstanceLock), and an agent started twice in one instant finds the other's
// lock and ends by itself. The agent runs through the process runner's detached start: no shell,
// its own process group, nothing kept of its output.
//
// Holders keep a MenuAgentStarting: the real MenuAgentStarter, or InMemoryMenuAgentStarter in tests.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct MenuAgentStart {
    enum class Outcome {
        started,
        alreadyRunning,
        notAvailable,  // nothing can start it from here (a build or mode without a starter)
        failed,
    };
    Outcome outcome = Outcome::notAvailable;
    // A sentence saying why, for failed; empty otherwise.
    std::string message;

    bool operator==(const MenuAgentStart&) const = default;
};

struct MenuAgentStop {
    enum class Outcome { stopped, notRunning, failed };
    Outcome outcome = Outcome::notRunning;
    // A sentence saying why, for failed; empty otherwise.
    std::string message;

    bool operator==(const MenuAgentStop&) const = default;
};

class MenuAgentStarting {
public:
    virtual ~MenuAgentStarting() = default;
    // Starts the agent at `program` unless one already runs for this user; never throws.
    virtual MenuAgentStart startIfNotRunning(const std::filesystem::path& program) = 0;
    // Asks this user's running agent to quit; never throws.
    virtual MenuAgentStop stopIfRunning() = 0;
};

class MenuAgentStarter final : public MenuAgentStarting {
public:
    using Environment = std::map<std::string, std::string>;

    // The agent starts with exactly `environment` (the app's own), and its lock is looked for where
    // the agent keeps it under that environment (privateRuntimeFolder).
    explicit MenuAgentStarter(Environment environment);

    MenuAgentStart startIfNotRunning(const std::filesystem::path& program) override;
    MenuAgentStop stopIfRunning() override;

private:
    Environment environment_;
};

// Starts nothing: records each program it was asked to start and counts as running after the
// first start (as a real agent's lock would), or fails each start with `failure` when set; a stop
// ends the running one and is counted.
class InMemoryMenuAgentStarter final : public MenuAgentStarting {
public:
    MenuAgentStart startIfNotRunning(const std::filesystem::path& program) override;
    MenuAgentStop stopIfRunning() override;

    std::vector<std::filesystem::path> started;
    int stopped = 0;
    bool running = false;
    std::optional<std::string> failure;
};

} // namespace corvane
