#pragma once

// Whole-machine CPU utilisation between two successive readings of the cumulative tick counters,
// as a fraction from 0 to 1. The sampler has no timer: its owner decides when to sample (the live
// monitor every 2 s, the menu-bar agent at each refresh), and each owner keeps its own sampler.
//
// The first successful sample (after construction or reset()) only primes. A failed read changes
// nothing, so the next good reading covers the whole span since the last good one. Counters are
// 32-bit and differenced with wrapping subtraction, so a counter that passed 2^32 - 1 still
// yields the ticks that really elapsed. The lock guards only the exchange of the previous
// counters; the provider and the arithmetic run outside it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

class LinuxSystemReadings;

struct CPULoadTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    bool operator==(const CPULoadTicks&) const = default;

    // Wrapping 32-bit sums.
    std::uint32_t busy() const { return user + system + nice; }
    std::uint32_t total() const { return user + system + idle + nice; }
};

struct CPULoadReading {
    double utilization = 0;  // 0.0 ... 1.0
    Date capturedAt{};       // the `now` given to sample()
    bool operator==(const CPULoadReading&) const = default;
};

class CPULoadSampler {
public:
    using TickProvider = std::function<std::optional<CPULoadTicks>()>;

    // Reads the host's ticks from /proc/stat by default.
    explicit CPULoadSampler(TickProvider tickProvider = readHostTicks);

    std::optional<CPULoadReading> sample(Date now);
    void reset();

    // The "cpu" line of <procRoot>/stat: user, nice, system + irq + softirq + steal and
    // idle + iowait, each taken modulo 2^32. Nothing when the line cannot be read.
    static std::optional<CPULoadTicks> readHostTicks();
    static std::optional<CPULoadTicks> readHostTicksFrom(const LinuxSystemReadings& readings);

    // Busy share of the elapsed ticks, clamped into 0...1; nothing when no tick elapsed.
    static std::optional<double> utilization(const CPULoadTicks& previous, const CPULoadTicks& current);
    static std::uint32_t tickDelta(std::uint32_t previous, std::uint32_t current) { return current - previous; }

private:
    const TickProvider tickProvider_;
    std::mutex lock_;
    std::optional<CPULoadTicks> previousTicks_;
};

} // namespace corvane
