#pragma once

// The agent's sparkline samples: at each refresh at most one sample per metric, all stamped with
// the time given (the refresh's reading time), kept 60 per metric in memory only. Nothing is
// recorded when no monitor runs; a monitor switched off stops its metrics growing and keeps what
// they hold.
//
//   cpu          load since the previous refresh × 100 (the first refresh only primes the sampler)
//   memory       used memory (MemTotal − MemAvailable of the readings), and its share of the
//                snapshot's physical memory when that is above 0
//   storage      the startup volume's available bytes (not its free bytes)
//   battery      the charge in percent, when known
//   network      receive and send rates of the primary interface (primaryRate)
//   swapHealth   used swap (SwapTotal − SwapFree of the readings); where the readings have no swap
//                figure, "/usr/sbin/sysctl vm.swapusage" (5 s) is asked, and a failing or
//                unreadable answer gives no sample
//
// A failed measurement skips only its own metric. record() is called by one refresh at a time;
// the history and the sampler guard their own state, so reading the history from another thread
// is safe.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Monitoring/CPULoadSampler.hpp"
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"
#include "CorvaneCore/Monitoring/NetworkThroughputHistory.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {
class ProcessRunning;
}

namespace corvane::menu {

class MenuMonitorSampleCollector {
public:
    static constexpr int historyCapacity = 60;
    static constexpr double swapQueryTimeoutSeconds = 5;

    // `readings` gives memory and swap and, unless `ticks` is given, the CPU tick counters;
    // `runner` answers the swap query where the readings have no swap figure.
    MenuMonitorSampleCollector(LinuxSystemReadings readings, std::shared_ptr<const ProcessRunning> runner,
                               CPULoadSampler::TickProvider ticks = {});

    void record(const SystemSnapshot& snapshot, const std::set<MenuMonitorKind>& enabledMonitors,
                const std::vector<NetworkThroughputRate>& networkRates, Date at);

    const MonitorHistoryStore& store() const { return store_; }
    // Every metric recorded so far, oldest first.
    std::map<MonitorMetricKind, std::vector<MonitorSample>> exportSeries() const { return store_.exportSeries(); }

    // The rate of the first active interface when there is one for it, else the first rate.
    static std::optional<NetworkThroughputRate> primaryRate(const std::vector<NetworkThroughputRate>& rates,
                                                            const std::vector<NetworkInterfaceMetric>& interfaces);

private:
    std::optional<std::int64_t> usedSwapBytes(const std::optional<std::map<std::string, std::int64_t>>& memory) const;

    LinuxSystemReadings readings_;
    std::shared_ptr<const ProcessRunning> runner_;
    MonitorHistoryStore store_{historyCapacity};
    CPULoadSampler cpuSampler_;
};

} // namespace corvane::menu
