// corvane-bench hung-apps [--quit PID --confirmed] [--dry-run]
//   Prints the hung and stopped processes of this machine as JSON; with --quit, asks the one with
//   that pid to quit (only with --confirmed, re-checked just before the signal) and prints the result.
//   Under the freedesktop layout a process counts only once readings some time apart agree, so the
//   command reads twice, HungAppDetector::minimumUninterruptibleWait apart.

#include <algorithm>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"

namespace corvane::bench {
namespace {

constexpr const char* hungAppsUsage = "[--quit PID --confirmed] [--dry-run]";

int runHungAppsCommand(const std::vector<std::string>& arguments) {
    const auto has = [&](const char* flag) { return std::find(arguments.begin(), arguments.end(), flag) != arguments.end(); };
    HungAppDetector detector;
    if (HomeLayout::processKind() == HomeLayoutKind::freedesktop) {
        (void)detector.detect();
        std::this_thread::sleep_for(HungAppDetector::minimumUninterruptibleWait);
    }
    const auto records = detector.detect();
    nlohmann::json out{{"hungApps", records}};
    if (const auto pidText = optionValue(arguments, "--quit"); !pidText.empty()) {
        std::int32_t pid = 0;
        try {
            pid = std::stoi(pidText);
        } catch (const std::exception&) {
            std::cerr << "corvane-bench hung-apps: --quit takes a process id\n";
            return 2;
        }
        const auto found = std::find_if(records.begin(), records.end(), [&](const HungAppRecord& r) { return r.pid == pid; });
        // A pid that is not hung now gets a record without a start time, which the quitter refuses.
        const HungAppRecord record = found != records.end() ? *found : HungAppRecord{pid, "", "", std::nullopt};
        out["quit"] = HungAppQuitter().forceQuit(record, has("--dry-run"), has("--confirmed"));
    }
    printJson(out, -1);
    return 0;
}

const bool hungAppsRegistered = registerCommand("hung-apps", hungAppsUsage, runHungAppsCommand);

} // namespace
} // namespace corvane::bench
