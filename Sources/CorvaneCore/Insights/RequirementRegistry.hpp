#pragma once

// The product's own requirement catalogue: 195 constant records, one list per area, built once
// on first use and never changed. The support diagnostics report its completion counts.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/Requirement.hpp"

namespace corvane::RequirementRegistry {

const std::vector<CorvaneRequirement>& dashboard();
const std::vector<CorvaneRequirement>& vellScan();
const std::vector<CorvaneRequirement>& clean();
const std::vector<CorvaneRequirement>& guardRequirements();
const std::vector<CorvaneRequirement>& tune();
const std::vector<CorvaneRequirement>& apps();
const std::vector<CorvaneRequirement>& files();
const std::vector<CorvaneRequirement>& storageMap();
const std::vector<CorvaneRequirement>& cloud();
const std::vector<CorvaneRequirement>& localAI();
const std::vector<CorvaneRequirement>& siliconHealth();
const std::vector<CorvaneRequirement>& tools();
const std::vector<CorvaneRequirement>& activity();
// The menu-bar agent's records; they belong to the dashboard module.
const std::vector<CorvaneRequirement>& menu();
const std::vector<CorvaneRequirement>& settings();

// The fifteen lists in the order above.
const std::vector<CorvaneRequirement>& all();

// The first record whose identifier matches exactly (case counts).
std::optional<CorvaneRequirement> requirement(std::string_view id);

// Records per status; a status no record has is absent.
std::map<RequirementStatus, int> completionCounts();

} // namespace corvane::RequirementRegistry
