#pragma once

// Readable failure output for the signed-update records: GoogleTest prints them as their JSON
// instead of raw bytes.

#include <ostream>

#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"

namespace corvane {

inline void PrintTo(DatabaseUpdateStatus status, std::ostream* out) { *out << toString(status); }
inline void PrintTo(DatabaseFreshnessStatus status, std::ostream* out) { *out << toString(status); }
inline void PrintTo(const DatabaseUpdateResult& result, std::ostream* out) { *out << Json(result).dump(); }
inline void PrintTo(const DatabaseFreshness& freshness, std::ostream* out) { *out << Json(freshness).dump(); }

} // namespace corvane
