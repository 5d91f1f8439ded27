#pragma once

// A running process as /proc lists it, for the tests that decide which processes belong to an
// application (by executable path, name and owner).

#include <optional>
#include <string>
#include <utility>

#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane::testing {

inline RunningProcess listedProcess(int pid, std::optional<std::string> executable, std::optional<unsigned> owner,
                                    std::string commandName = {}) {
    RunningProcess process;
    process.pid = pid;
    process.executablePath = std::move(executable);
    process.commandName = std::move(commandName);
    process.ownerUid = owner;
    return process;
}

} // namespace corvane::testing
