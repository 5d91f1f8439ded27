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
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"

namespace corvane::bench {
namespace {

constexpr const char* realtimeUsage = "--home DIR [--seconds N]";

int realtimeFail(const std::string& message) {
    std::cerr << "corvane-bench realtime: " << message << "\nusage: corvane-bench realtime " << realtimeUsage << "\n";
    return 2;
}

int runRealtimeCommand(const std::vector<std::string>& arguments) {
    const std::string homeOption = optionValue(arguments, "--home");
    if (homeOption.empty()) return realtimeFail("--home DIR is required");
    const auto home = std::filesystem::absolute(homeOption).lexically_normal();
    if (!std::filesystem::is_directory(home)) return realtimeFail("no folder at " + home.string());
    double seconds = 10;
    if (const auto text = optionValue(arguments, "--seconds"); !text.empty()) {
        try {
            seconds = std::stod(text);
        } catch (const std::exception&) {
            return realtimeFail("--seconds takes a number");
        }
        if (!(seconds >= 0 && seconds <= 86'400)) return realtimeFail("--seconds takes 0 to 86400");
    }

    const CorvanePaths paths(home);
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
            std::cout << Json(*event).dump() << std::endl;
        }
    }
    controller->stop();
    for (const auto& event : events.drain()) std::cout << Json(event).dump() << "\n";
    std::cout << Json(controller->snapshot()).dump() << std::endl;
    return 0;
}

const bool realtimeRegistered = registerCommand("realtime", realtimeUsage, runRealtimeCommand);

} // namespace
} // namespace corvane::bench
