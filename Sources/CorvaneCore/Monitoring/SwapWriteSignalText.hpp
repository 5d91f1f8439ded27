#pragma once

// The swap-write signal a silicon health finding carries ("writeCycleSignal", or the trend's
// "trendSignal" where it wins: "high", "elevated", "normal", "moderate") in the words a user
// reads, for every text that shows it on this desktop: "Swap writes are moderate". Any other
// value, and none, reads as moderate, as the Silicon Health screen's swap tile reads it.

#include <string_view>

namespace corvane {

// A clause with no full stop, so it ends a sentence or stands in a list line.
std::string_view swapWriteSignalWords(std::string_view signal);

} // namespace corvane
