#pragma once

// One agent per user: the agent holds an exclusive flock on "menu.lock" in the private runtime
// folder ($XDG_RUNTIME_DIR/corvane, made 0700 and checked like the app's socket folder) for as
// long as it runs. The kernel drops the lock when the process ends, however it ends, so a crash
// leaves nothing stale behind. The app asks isHeld before it starts an agent in the session.
// The holder writes its process id into the file, so the app can end the running agent when the
// user switches it off (holder).

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

class MenuInstanceLock {
public:
    enum class State { acquired, heldElsewhere, unavailable };

    static constexpr const char* fileName = "menu.lock";

    // Tries once, without waiting. `folder`: the private runtime folder.
    static MenuInstanceLock acquire(const std::filesystem::path& folder);

    // Whether an agent holds the lock in `folder` now. Makes nothing: a missing folder or file means
    // no agent. The look takes a shared lock for an instant; an agent starting in that instant
    // finds it taken and ends, which is why the caller starts one after a "no".
    static bool isHeld(const std::filesystem::path& folder);

    // The process that holds the lock in `folder` now: the id the holder wrote, taken only when that
    // process has this very file open (so neither a stale id nor a reused one is ever named).
    static std::optional<pid_t> holder(const std::filesystem::path& folder);

    State state() const { return state_; }
    // Why the lock could not be taken; empty when acquired.
    const std::string& message() const { return message_; }

private:
    MenuInstanceLock(State state, std::string message, UniqueFileDescriptor descriptor)
        : state_(state), message_(std::move(message)), descriptor_(std::move(descriptor)) {}

    State state_;
    std::string message_;
    UniqueFileDescriptor descriptor_;
};

} // namespace corvane
