#pragma once

// Whether a running process has a handler of its own for a signal yet (the "SigCgt" mask of
// /proc/<pid>/status), so a test sends the signal only once the program can take it. Polls until
// the handler is there or the generous guard passes (a guard, not a measured time).

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/types.h>

namespace corvane::testing {

inline bool catchesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigCgt:")) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1ULL;
    }
    return false;
}

inline bool waitUntilCatchesSignal(pid_t pid, int signal, std::chrono::seconds guard = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (std::chrono::steady_clock::now() < end) {
        if (catchesSignal(pid, signal)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace corvane::testing
