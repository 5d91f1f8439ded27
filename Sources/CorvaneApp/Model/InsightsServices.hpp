#pragma once

// The view model's activity summary, permission checklist and recommendations, answered by the
// engine's insight services for the running program's edition.

#include <map>
#include <string>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::app {

// Builds over the built-in announcement catalogue.
class InsightsActivitySummary final : public ActivitySummaryBuilding {
public:
    ActivitySummary build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                          Date now) const override;
};

// Gathers the machine's facts for the given edition, adds the app's own and evaluates. The
// Endpoint Security variable is read from `environment`, the process's as the entry read it.
class InsightsPermissionReadiness final : public PermissionReadinessEvaluating {
public:
    explicit InsightsPermissionReadiness(std::map<std::string, std::string> environment,
                                         CorvaneDistributionPolicy policy = CorvaneDistributionPolicy::current())
        : environment_(std::move(environment)), policy_(std::move(policy)) {}
    PermissionReadinessReport evaluate(const CorvaneSettings& settings, const ScanContext& context,
                                       const PermissionAppState& appState) const override;

private:
    std::map<std::string, std::string> environment_;
    CorvaneDistributionPolicy policy_;
};

class InsightsRecommendations final : public RecommendationProviding {
public:
    explicit InsightsRecommendations(CorvaneDistributionPolicy policy = CorvaneDistributionPolicy::current(),
                                     HomeLayoutKind layout = HomeLayout::processKind())
        : policy_(std::move(policy)), layout_(layout) {}
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>& report,
                                                       const HealthSummary& health,
                                                       const PermissionReadinessReport& permissions,
                                                       const CorvaneSettings& settings,
                                                       const SystemSnapshot& snapshot) const override;

private:
    CorvaneDistributionPolicy policy_;
    HomeLayoutKind layout_;
};

} // namespace corvane::app
