#pragma once

// One recommendation card: one thing the user should do next, ranked by impact and effort.
// Impact and effort have integer raw values (written as JSON numbers); every key is required
// when decoding.

#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// Ordered by raw value.
enum class RecommendationImpact { low = 1, medium = 2, high = 3, critical = 4 };
enum class RecommendationEffort { low = 1, medium = 2, high = 3 };

inline int rawValue(RecommendationImpact impact) { return static_cast<int>(impact); }
inline int rawValue(RecommendationEffort effort) { return static_cast<int>(effort); }
std::optional<RecommendationImpact> recommendationImpactFromRawValue(long long rawValue);
std::optional<RecommendationEffort> recommendationEffortFromRawValue(long long rawValue);

void to_json(Json& json, const RecommendationImpact& impact);
void from_json(const Json& json, RecommendationImpact& impact);
void to_json(Json& json, const RecommendationEffort& effort);
void from_json(const Json& json, RecommendationEffort& effort);

struct CorvaneRecommendation {
    std::string id;  // stable identifier of the card kind, e.g. "low-free-storage"
    CorvaneModule module = CorvaneModule::dashboard;
    std::string title;
    std::string detail;
    std::string actionTitle;
    RecommendationImpact impact = RecommendationImpact::low;
    RecommendationEffort effort = RecommendationEffort::low;
    // "onboarding", "health", "system-monitor", "settings", "permissions" or "scan"
    std::string source;
    std::map<std::string, std::string> metadata;

    bool operator==(const CorvaneRecommendation&) const = default;

    // impact × 10 − effort
    int rankingScore() const { return rawValue(impact) * 10 - rawValue(effort); }
};

void to_json(Json& json, const CorvaneRecommendation& recommendation);
void from_json(const Json& json, CorvaneRecommendation& recommendation);

} // namespace corvane
