// corvane-bench hung-apps [--quit PID --confirmed] [--dry-run]
//   Prints the hung and stopped processes of this machine as JSON; with --quit, asks the one with
//   that pid to quit (only with --confirmed, re-checked just before the signal) and prints the result.
//   Under the freedesktop layout a process counts only once readings some time apart agree, so the
//   command reads twice, HungAppDetector::minimumUninterruptibleWait apart.

#include <algorithm>
#include <iostream>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"

namespace corvane::bench {
namespace {

int runHungAppsCommand(const CommandArguments& arguments) {
    HungAppDetector detector;
    if (HomeLayout::processKind() == HomeLayoutKind::freedesktop) {
        (void)detector.detect();
        std::this_thread::sleep_for(HungAppDetector::minimumUninterruptibleWait);
    }
    const auto records = detector.detect();
    nlohmann::json out{{"hungApps", records}};
    if (arguments.has("--quit")) {
        const auto pid = static_cast<std::int32_t>(arguments.wholeNumber("--quit", 0));
        const auto found = std::find_if(records.begin(), records.end(), [&](const HungAppRecord& r) { return r.pid == pid; });
        // A pid that is not hung now gets a record without a start time, which the quitter refuses.
        const HungAppRecord record = found != records.end() ? *found : HungAppRecord{pid, "", "", std::nullopt};
        out["quit"] = HungAppQuitter().forceQuit(record, arguments.has("--dry-run"), arguments.has("--confirmed"));
    }
    printJson(out, -1);
    return 0;
}

const bool hungAppsRegistered = registerCommand(
    "hung-apps",
    {"", {wholeNumberOption("--quit", 1, std::numeric_limits<std::int32_t>::max(), "PID"), confirmedOption(), dryRunOption()},
     "Lists the processes that look hung; --quit PID --confirmed quits one of them (--dry-run says what would happen)."},
    runHungAppsCommand);

} // namespace
} // namespace corvane::bench
