#pragma once

// The tone of a health score, the one rule every program shows a score by (the app's sidebar,
// dashboard and status text, the agent's popover): below 50 "Attention", 50 to 79 "Watch", 80 and
// above "Healthy". A score outside 0...100 falls into the nearer end band.

#include <cstdint>
#include <string_view>

namespace corvane {

enum class HealthBand { attention, watch, healthy };

HealthBand healthBand(std::int64_t score);
std::string_view title(HealthBand band);  // "Attention", "Watch", "Healthy"

} // namespace corvane
