/*
 * Splits a time into the two 32-bit halves of its seconds and its nanoseconds, and converts a Date
 * into that form.
 */
#include "CorvaneCore/Foundation/FileTime.hpp"

#include <algorithm>
#include <limits>

namespace corvane {

FileTime FileTime::fromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    FileTime time;
    const auto bits = static_cast<std::uint64_t>(seconds);
    time.secondsLow_ = static_cast<std::uint32_t>(bits);
    time.secondsHigh_ = static_cast<std::uint32_t>(bits >> 32);
    // The clamp also keeps a present time from ever holding kAbsent, the mark of an absent one.
    time.nanoseconds_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(nanoseconds, 0, 999'999'999));
    return time;
}

FileTime::FileTime(Date date) {
    constexpr DateTicks perSecond = 1'000'000'000;
    const DateTicks ticks = date.time_since_epoch().count();
    // Division truncates toward zero: -1 tick gives 0 seconds and -1 nanoseconds, which the step
    // below turns into -1 and 999,999,999.
    DateTicks seconds = ticks / perSecond;
    DateTicks nanoseconds = ticks % perSecond;
    if (nanoseconds < 0) { // toward the past, so the nanoseconds stay positive
        seconds -= 1;
        nanoseconds += perSecond;
    }
    // The range is tested in DateTicks, before the cast to 64 bits could lose anything.
    constexpr DateTicks lowest = std::numeric_limits<std::int64_t>::min();
    constexpr DateTicks highest = std::numeric_limits<std::int64_t>::max();
    if (seconds < lowest) *this = fromUnix(std::numeric_limits<std::int64_t>::min(), 0);
    else if (seconds > highest) *this = fromUnix(std::numeric_limits<std::int64_t>::max(), 999'999'999);
    else *this = fromUnix(static_cast<std::int64_t>(seconds), static_cast<std::int64_t>(nanoseconds));
}

} // namespace corvane
