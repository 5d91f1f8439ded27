// corvane-bench realtime --home DIR [--seconds N]
//   Runs the app's real-time protection controller on DIR as the home folder with real-time
//   monitoring switched on, for N seconds (10 by default), and prints every event of the
//   controller as one JSON line as it happens; the final snapshot is the last line. Its stores
//   (protection-state.json, activity.json) are those of DIR.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"

namespace corvane::bench {
namespace {

int runRealtimeCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const double seconds = arguments.decimal("--seconds", 10);

    const CorvanePaths& paths = home.paths;
    const auto controller = makeRealtimeProtectionController(paths, nullptr, ActivityStore(paths.defaultActivityURL()));
    CorvaneSettings settings;
    settings.malwareRealtimeMonitorEnabled = true;
    controller->start(settings);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto& events = controller->events();
    while (true) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        if (auto event = events.next(std::chrono::duration_cast<std::chrono::nanoseconds>(left))) {
            printJson(Json(*event), -1);
        }
    }
    controller->stop();
    for (const auto& event : events.drain()) printJson(Json(event), -1);
    printJson(Json(controller->snapshot()), -1);
    return 0;
}

const bool realtimeRegistered = registerCommand(
    "realtime", {"", {homeOption(), decimalOption("--seconds", 0, 86'400)}}, runRealtimeCommand);

} // namespace
} // namespace corvane::bench
