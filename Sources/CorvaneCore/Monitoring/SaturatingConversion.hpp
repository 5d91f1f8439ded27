#pragma once

// Readings and rates are computed in double precision and stored as 64-bit integers; a value
// beyond the 64-bit range (a broken counter, a fixture, a tiny interval) saturates instead of
// making the conversion undefined, and NaN reads as 0. The fraction is dropped (toward zero).

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane {

inline std::int64_t saturatedInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.223372036854775807e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.223372036854775808e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace corvane
