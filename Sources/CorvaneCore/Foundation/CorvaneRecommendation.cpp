/*
 * Converts recommendation cards and their impact and effort levels to and from JSON. A level is
 * written as its raw number; on reading, the number passes a shared whole-number check and then
 * the range check of its own enum before it is cast. A card is decoded member by member into a
 * local value, which replaces the caller's card once the last member has been read.
 */
#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>


namespace corvane {

namespace {

// Accepts JSON integers only, so 3.0 and "3" are refused. `what` is the type name put into the
// error text.
long long requireIntegerValue(const Json& json, const char* what) {
    if (!json.is_number_integer()) throw CorvaneError(std::string("Expected a whole number for ") + what + ".");
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        // Refuses large unsigned numbers before the signed cast. 4 is the highest raw value of
        // either enum; an effort of 4 passes here and is refused by the effort range check
        // instead.
        if (value > 4) throw CorvaneError(std::string("Unknown ") + what + " value.");
        return static_cast<long long>(value);
    }
    return json.get<long long>();
}

} // namespace

std::optional<RecommendationImpact> recommendationImpactFromRawValue(long long rawValue) {
    // A cast would accept numbers that name no enumerator, so the range is checked first: 4 gives
    // critical, while 0 and 5 give nullopt.
    if (rawValue < 1 || rawValue > 4) return std::nullopt;
    return static_cast<RecommendationImpact>(rawValue);
}

std::optional<RecommendationEffort> recommendationEffortFromRawValue(long long rawValue) {
    // Effort stops at 3, one short of impact, so a 4 gives nullopt here. A new enumerator needs
    // this bound raised.
    if (rawValue < 1 || rawValue > 3) return std::nullopt;
    return static_cast<RecommendationEffort>(rawValue);
}

void to_json(Json& json, const RecommendationImpact& impact) { json = rawValue(impact); }

void from_json(const Json& json, RecommendationImpact& impact) {
    auto parsed = recommendationImpactFromRawValue(requireIntegerValue(json, "RecommendationImpact"));
    if (!parsed) throw CorvaneError("Unknown RecommendationImpact value.");
    impact = *parsed;
}

void to_json(Json& json, const RecommendationEffort& effort) { json = rawValue(effort); }

void from_json(const Json& json, RecommendationEffort& effort) {
    auto parsed = recommendationEffortFromRawValue(requireIntegerValue(json, "RecommendationEffort"));
    if (!parsed) throw CorvaneError("Unknown RecommendationEffort value.");
    effort = *parsed;
}

void to_json(Json& json, const CorvaneRecommendation& recommendation) {
    json = Json{
        {"id", recommendation.id},
        {"module", recommendation.module},
        {"title", recommendation.title},
        {"detail", recommendation.detail},
        {"actionTitle", recommendation.actionTitle},
        {"impact", recommendation.impact},
        {"effort", recommendation.effort},
        {"source", recommendation.source},
        {"metadata", recommendation.metadata},
    };
}

void from_json(const Json& json, CorvaneRecommendation& recommendation) {
    CorvaneRecommendation decoded;
    decoded.id = requireMember<std::string>(json, "id");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.actionTitle = requireMember<std::string>(json, "actionTitle");
    decoded.impact = requireMember<RecommendationImpact>(json, "impact");
    decoded.effort = requireMember<RecommendationEffort>(json, "effort");
    decoded.source = requireMember<std::string>(json, "source");
    decoded.metadata = requireMember<std::map<std::string, std::string>>(json, "metadata");
    // Assigned last, so a member that throws leaves the caller's card as it was.
    recommendation = std::move(decoded);
}

} // namespace corvane
