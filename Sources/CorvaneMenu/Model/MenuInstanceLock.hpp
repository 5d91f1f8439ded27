#pragma once

// One agent per user: the agent holds an exclusive flock on "menu.lock" in the private runtime
// folder ($XDG_RUNTIME_DIR/corvane, made 0700 and checked like the app's socket folder) for as
// long as it runs. The kernel drops the lock when the process ends, however it ends, so a crash
// leaves nothing stale behind.

#include <filesystem>
#include <string>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::menu {

class MenuInstanceLock {
public:
    enum class State { acquired, heldElsewhere, unavailable };

    static constexpr const char* fileName = "menu.lock";

    // Tries once, without waiting. `folder`: the private runtime folder.
    static MenuInstanceLock acquire(const std::filesystem::path& folder);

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

} // namespace corvane::menu
