#pragma once

// The swap-write finding a battery and disk card block is made with: the first one among the
// silicon health findings the module screen lists, or none.

#include <optional>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

class CorvaneViewModel;

std::optional<ScanCandidate> siliconHealthSwapRiskCandidate(const CorvaneViewModel& model);

} // namespace corvane::app
