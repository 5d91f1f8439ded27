#include "CorvaneCore/Monitoring/CPULoadSampler.hpp"

#include <cmath>

#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

CPULoadSampler::CPULoadSampler(TickProvider tickProvider) : tickProvider_(std::move(tickProvider)) {}

std::optional<CPULoadReading> CPULoadSampler::sample(Date now) {
    const auto current = tickProvider_ ? tickProvider_() : std::nullopt;
    if (!current) return std::nullopt;
    std::optional<CPULoadTicks> previous;
    {
        const std::lock_guard guard(lock_);
        previous = previousTicks_;
        previousTicks_ = current;
    }
    if (!previous) return std::nullopt;
    const auto fraction = utilization(*previous, *current);
    if (!fraction) return std::nullopt;
    return CPULoadReading{*fraction, now};
}

void CPULoadSampler::reset() {
    const std::lock_guard guard(lock_);
    previousTicks_.reset();
}

std::optional<CPULoadTicks> CPULoadSampler::readHostTicks() { return readHostTicksFrom(LinuxSystemReadings()); }

std::optional<CPULoadTicks> CPULoadSampler::readHostTicksFrom(const LinuxSystemReadings& readings) {
    const auto times = readings.processorTimes();
    if (!times) return std::nullopt;
    // Sums in 64 bits, then reduced modulo 2^32 like the counters they stand for.
    const auto wrap = [](std::uint64_t value) { return static_cast<std::uint32_t>(value); };
    return CPULoadTicks{wrap(times->user), wrap(times->system + times->irq + times->softirq + times->steal),
                        wrap(times->idle + times->iowait), wrap(times->nice)};
}

std::optional<double> CPULoadSampler::utilization(const CPULoadTicks& previous, const CPULoadTicks& current) {
    const std::uint64_t user = tickDelta(previous.user, current.user);
    const std::uint64_t system = tickDelta(previous.system, current.system);
    const std::uint64_t idle = tickDelta(previous.idle, current.idle);
    const std::uint64_t nice = tickDelta(previous.nice, current.nice);
    const std::uint64_t busy = user + system + nice;
    const std::uint64_t total = busy + idle;
    if (total == 0) return std::nullopt;
    const double fraction = static_cast<double>(busy) / static_cast<double>(total);
    if (!(fraction > 0)) return 0.0;  // also NaN
    return fraction > 1 ? 1.0 : fraction;
}

} // namespace corvane
