#pragma once

// Sums of sizes and counts that come from outside (file systems, stored records) must never
// overflow: they stop at the largest (or smallest) representable value instead.

#include <cstdint>
#include <limits>

namespace corvane {

inline std::int64_t saturatingAdd(std::int64_t total, std::int64_t value) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, value, &sum)) {
        return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace corvane
