// corvane-bench menu refresh --home D [--ticks N]
//   Runs the menu-bar agent's refresh N times (default 2) as the agent does, with D as the home
//   folder and this machine's readings and tools: D's settings, protection state, schedules and
//   activity log are read; D's network-throughput and notification histories are written (the
//   notifications themselves go nowhere). Prints the last refresh as JSON with the keys
//   "statusItemTitle", "dashboard", "scheduleSummary" and "monitorSamples", and on stderr
//   "refresh: median X ms, p95 Y ms" over the N refreshes.

#include <algorithm>
#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"

namespace corvane::bench {
namespace {

Json menuScheduleSummaryJson(const menu::MenuScheduleSummary& summary) {
    return Json{{"nextRunAt", summary.nextRunAt ? Json(formatISO8601(*summary.nextRunAt)) : Json(nullptr)},
                {"dueCount", summary.dueCount},
                {"executesInApp", summary.executesInApp}};
}

int runMenuCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional != std::vector<std::string>{"refresh"}) throw UsageError("the one subcommand is refresh");
    const auto home = requireHome(arguments);
    const auto ticks = arguments.wholeNumber("--ticks", 2);
    const CorvanePaths& paths = home.paths;
    auto notifications = std::make_shared<MenuNotificationService>(
        MenuNotificationStore(paths.defaultMenuNotificationHistoryURL()), std::make_shared<InMemoryMenuNotificationDeliverer>());
    menu::MenuRefreshPipeline pipeline(menu::MenuRefreshEnvironment::system(paths, std::move(notifications)));

    std::vector<double> milliseconds;
    std::optional<menu::MenuRefreshResult> last;
    for (long long tick = 0; tick < ticks; ++tick) {
        const auto started = std::chrono::steady_clock::now();
        last = pipeline.run(std::nullopt);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    Json samples = Json::object();
    for (const auto& [metric, series] : last->monitorSamples) samples[std::string(toString(metric))] = series;
    // No scan runs here, so the title is the dashboard's.
    printJson(Json{{"statusItemTitle", last->dashboard.statusItemTitle},
                   {"dashboard", last->dashboard},
                   {"scheduleSummary", menuScheduleSummaryJson(last->scheduleSummary)},
                   {"monitorSamples", samples}});
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double fraction) {
        return milliseconds[std::min(milliseconds.size() - 1, static_cast<std::size_t>(fraction * milliseconds.size()))];
    };
    std::cerr << "refresh: median " << at(0.5) << " ms, p95 " << at(0.95) << " ms\n";
    return 0;
}

const bool menuRegistered = registerCommand(
    "menu", {"refresh", {homeOption(), wholeNumberOption("--ticks", 1, 10'000)}}, runMenuCommand);

} // namespace
} // namespace corvane::bench
