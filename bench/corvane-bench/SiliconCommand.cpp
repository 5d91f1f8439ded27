// corvane-bench silicon --home DIR [--proc DIR] [--sys DIR] [--repeat N]
// Reads swap, paging and per-process memory once (from the given /proc and /sys, the real ones by
// default), runs the Silicon Health scan over DIR as the home folder (its baseline and trend live
// there), and prints {"candidates", "issues", "battery", "disk"} as JSON: the reports keyed by
// field name, enumerations as their raw values. The readings' time goes to stderr (the best of
// --repeat reads, default 5), to compare with "ps -axww -o pid=,args=,rss=".

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"
#include "CorvaneCore/Monitoring/SysfsBatteryInfoSource.hpp"

namespace corvane::bench {
namespace {

// Hands the scanner the readings already taken, so the scan does not read a second time.
class SiliconTakenReadings final : public SiliconHealthReading {
public:
    explicit SiliconTakenReadings(SiliconHealthReadings readings) : readings_(std::move(readings)) {}
    SiliconHealthReadings read() const override { return readings_; }

private:
    SiliconHealthReadings readings_;
};

int runSiliconCommand(const CommandArguments& arguments) {
    const auto [home, layout, paths] = requireHome(arguments);
    const std::string procOption = arguments.value("--proc");
    const std::string sysOption = arguments.value("--sys");
    const std::filesystem::path procRoot = procOption.empty() ? "/proc" : std::filesystem::absolute(procOption);
    const std::filesystem::path sysRoot = sysOption.empty() ? "/sys" : std::filesystem::absolute(sysOption);
    for (const auto& root : {procRoot, sysRoot}) {
        if (!std::filesystem::is_directory(root)) throw UsageError("no folder at " + shellQuoted(root.native()));
    }
    const int repeat = static_cast<int>(arguments.wholeNumber("--repeat", 5));

    // Fixture trees are read as the kernel's; without them, whatever this machine offers.
    const auto source = procOption.empty() && sysOption.empty()
                            ? makeSystemSiliconHealthReadings(procRoot, sysRoot)
                            : std::make_shared<const ProcSiliconHealthReadings>(procRoot, sysRoot);
    SiliconHealthReadings readings;
    double best = 0;
    for (int run = 0; run < repeat; ++run) {
        const auto started = std::chrono::steady_clock::now();
        readings = source->read();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        best = run == 0 ? seconds : std::min(best, seconds);
    }

    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = layout;
    context.now = std::chrono::system_clock::now();
    const auto result = AppleSiliconHealthScanner(std::make_shared<SiliconTakenReadings>(readings)).scan(context);

    std::optional<ScanCandidate> swapCandidate;
    for (const auto& candidate : result.candidates) {
        if (candidate.kind == CandidateKind::ssdSwapWriteRisk) {
            swapCandidate = candidate;
            break;
        }
    }
    DiskHealthCollector disk;
    disk.procRoot = procRoot;
    disk.sysRoot = sysRoot;
    disk.layout = layout.kind();
    const Json output = {
        {"candidates", result.candidates},
        {"issues", result.issues},
        {"battery", BatteryHealthReport::collect(SysfsBatteryInfoSource(sysRoot))},
        {"disk", disk.collect(swapCandidate, context.now)},
    };
    printJson(output);
    std::cerr << "silicon readings: " << readings.processes.size() << " processes, best of " << repeat << " reads in "
              << best << " s\n";
    return 0;
}

const bool siliconRegistered = registerCommand(
    "silicon", {"", {homeOption(), procOption(), sysOption(), wholeNumberOption("--repeat", 1, 1000)}}, runSiliconCommand);

} // namespace
} // namespace corvane::bench
