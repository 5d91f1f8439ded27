#pragma once

// The view model's activity summary, permission checklist and recommendations, answered by the
// engine's insight services for the running program's edition.

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {

// Builds over the built-in announcement catalogue.
class InsightsActivitySummary final : public ActivitySummaryBuilding {
public:
    ActivitySummary build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                          Date now) const override;
};

// Gathers the facts from the machine (current) for the given edition.
class InsightsPermissionReadiness final : public PermissionReadinessEvaluating {
public:
    explicit InsightsPermissionReadiness(CorvaneDistributionPolicy policy = CorvaneDistributionPolicy::current())
        : policy_(std::move(policy)) {}
    PermissionReadinessReport evaluate(const CorvaneSettings& settings, const ScanContext& context) const override;

private:
    CorvaneDistributionPolicy policy_;
};

class InsightsRecommendations final : public RecommendationProviding {
public:
    explicit InsightsRecommendations(CorvaneDistributionPolicy policy = CorvaneDistributionPolicy::current())
        : policy_(std::move(policy)) {}
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>& report,
                                                       const HealthSummary& health,
                                                       const PermissionReadinessReport& permissions,
                                                       const CorvaneSettings& settings,
                                                       const SystemSnapshot& snapshot) const override;

private:
    CorvaneDistributionPolicy policy_;
};

} // namespace corvane::app
